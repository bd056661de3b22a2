/*
 * Builds the process's syllable code table from a constant row list and answers lookups by code
 * text. Each row gives one syllable's code, Zhuyin and pinyin, listed in ascending code order, and
 * the static_assert ties the list's length to kRows. The constructor appends the rows in that
 * order to a keyed three-field table, so lookups need no sorting step. Instance builds the single
 * table on first use and hands out a const reference, and FindCode turns away an empty code before
 * it searches.
 */
#include "wrapper/core/syllable_code_table.h"

namespace {

// The three texts of one syllable, in the field order the table stores: field 0 is the code, field
// 1 the Zhuyin and field 2 the pinyin, which is empty for the codes that have none.
struct SyllableRow {
  // Three decimal digits with leading zeros ("015", not "15"). This text is the table's key, so
  // lookups must use the same three-digit form.
  const char16_t* code;
  const char16_t* zhuyin;
  const char16_t* pinyin;
};

// clang-format off
constexpr SyllableRow kSyllableRows[] = {
    {u"015", u"ㄚ", u"a"}, {u"016", u"ㄞ", u"ai"}, {u"017", u"ㄢ", u"an"}, {u"018", u"ㄤ", u"ang"}, {u"019", u"ㄠ", u"ao"},
    {u"020", u"ㄅㄚ", u"ba"}, {u"021", u"ㄅㄞ", u"bai"}, {u"022", u"ㄅㄢ", u"ban"}, {u"023", u"ㄅㄤ", u"bang"},
    {u"024", u"ㄅㄠ", u"bao"}, {u"025", u"ㄅㄟ", u"bei"}, {u"026", u"ㄅㄣ", u"ben"}, {u"027", u"ㄅㄥ", u"beng"},
    {u"028", u"ㄅㄧ", u"bi"}, {u"029", u"ㄅㄧㄢ", u"bian"}, {u"030", u"ㄅㄧㄠ", u"biao"}, {u"031", u"ㄅㄧㄝ", u"bie"},
    {u"032", u"ㄅㄧㄣ", u"bin"}, {u"033", u"ㄅㄧㄥ", u"bing"}, {u"034", u"ㄅㄛ", u"bo"}, {u"035", u"ㄅㄨ", u"bu"},
    {u"036", u"ㄘㄚ", u"ca"}, {u"037", u"ㄘㄞ", u"cai"}, {u"038", u"ㄘㄢ", u"can"}, {u"039", u"ㄘㄤ", u"cang"},
    {u"040", u"ㄘㄠ", u"cao"}, {u"041", u"ㄘㄜ", u"ce"}, {u"042", u"ㄘㄣ", u"cen"}, {u"043", u"ㄘㄥ", u"ceng"},
    {u"044", u"ㄔㄚ", u"cha"}, {u"045", u"ㄔㄞ", u"chai"}, {u"046", u"ㄔㄢ", u"chan"}, {u"047", u"ㄔㄤ", u"chang"},
    {u"048", u"ㄔㄠ", u"chao"}, {u"049", u"ㄔㄜ", u"che"}, {u"050", u"ㄔㄣ", u"chen"}, {u"051", u"ㄔㄥ", u"cheng"},
    {u"052", u"ㄔ", u"chi"}, {u"053", u"ㄔㄨㄥ", u"chong"}, {u"054", u"ㄔㄡ", u"chou"}, {u"055", u"ㄔㄨ", u"chu"},
    {u"056", u"ㄔㄨㄞ", u"chuai"}, {u"057", u"ㄔㄨㄢ", u"chuan"}, {u"058", u"ㄔㄨㄤ", u"chuang"}, {u"059", u"ㄔㄨㄟ", u"chui"},
    {u"060", u"ㄔㄨㄣ", u"chun"}, {u"061", u"ㄔㄨㄛ", u"chuo"}, {u"062", u"ㄘ", u"ci"}, {u"063", u"ㄘㄨㄥ", u"cong"},
    {u"064", u"ㄘㄡ", u"cou"}, {u"065", u"ㄘㄨ", u"cu"}, {u"066", u"ㄘㄨㄢ", u"cuan"}, {u"067", u"ㄘㄨㄟ", u"cui"},
    {u"068", u"ㄘㄨㄣ", u"cun"}, {u"069", u"ㄘㄨㄛ", u"cuo"}, {u"070", u"ㄉㄚ", u"da"}, {u"071", u"ㄉㄞ", u"dai"},
    {u"072", u"ㄉㄢ", u"dan"}, {u"073", u"ㄉㄤ", u"dang"}, {u"074", u"ㄉㄠ", u"dao"}, {u"075", u"ㄉㄜ", u"de"},
    {u"076", u"ㄉㄟ", u"dei"}, {u"077", u"ㄉㄣ", u"den"}, {u"078", u"ㄉㄥ", u"deng"}, {u"079", u"ㄉㄧ", u"di"},
    {u"080", u"ㄉㄧㄚ", u"dia"}, {u"081", u"ㄉㄧㄢ", u"dian"}, {u"082", u"ㄉㄧㄠ", u"diao"}, {u"083", u"ㄉㄧㄝ", u"die"},
    {u"084", u"ㄉㄧㄥ", u"ding"}, {u"085", u"ㄉㄧㄡ", u"diu"}, {u"086", u"ㄉㄨㄥ", u"dong"}, {u"087", u"ㄉㄡ", u"dou"},
    {u"088", u"ㄉㄨ", u"du"}, {u"089", u"ㄉㄨㄢ", u"duan"}, {u"090", u"ㄉㄨㄟ", u"dui"}, {u"091", u"ㄉㄨㄣ", u"dun"},
    {u"092", u"ㄉㄨㄛ", u"duo"}, {u"093", u"ㄜ", u"e"}, {u"094", u"ㄟ", u"ei"}, {u"095", u"ㄣ", u"en"},
    {u"096", u"ㄦ", u"er"}, {u"097", u"ㄈㄚ", u"fa"}, {u"098", u"ㄈㄢ", u"fan"}, {u"099", u"ㄈㄤ", u"fang"},
    {u"100", u"ㄈㄟ", u"fei"}, {u"101", u"ㄈㄣ", u"fen"}, {u"102", u"ㄈㄥ", u"feng"}, {u"103", u"ㄈㄛ", u"fo"},
    {u"104", u"ㄈㄡ", u"fou"}, {u"105", u"ㄈㄨ", u"fu"}, {u"106", u"ㄍㄚ", u"ga"}, {u"107", u"ㄍㄞ", u"gai"},
    {u"108", u"ㄍㄢ", u"gan"}, {u"109", u"ㄍㄤ", u"gang"}, {u"110", u"ㄍㄠ", u"gao"}, {u"111", u"ㄍㄜ", u"ge"},
    {u"112", u"ㄍㄟ", u"gei"}, {u"113", u"ㄍㄣ", u"gen"}, {u"114", u"ㄍㄥ", u"geng"}, {u"115", u"ㄍㄨㄥ", u"gong"},
    {u"116", u"ㄍㄡ", u"gou"}, {u"117", u"ㄍㄨ", u"gu"}, {u"118", u"ㄍㄨㄚ", u"gua"}, {u"119", u"ㄍㄨㄞ", u"guai"},
    {u"120", u"ㄍㄨㄢ", u"guan"}, {u"121", u"ㄍㄨㄤ", u"guang"}, {u"122", u"ㄍㄨㄟ", u"gui"}, {u"123", u"ㄍㄨㄣ", u"gun"},
    {u"124", u"ㄍㄨㄛ", u"guo"}, {u"125", u"ㄏㄚ", u"ha"}, {u"126", u"ㄏㄞ", u"hai"}, {u"127", u"ㄏㄢ", u"han"},
    {u"128", u"ㄏㄤ", u"hang"}, {u"129", u"ㄏㄠ", u"hao"}, {u"130", u"ㄏㄜ", u"he"}, {u"131", u"ㄏㄟ", u"hei"},
    {u"132", u"ㄏㄣ", u"hen"}, {u"133", u"ㄏㄥ", u"heng"}, {u"134", u"ㄏㄨㄥ", u"hong"}, {u"135", u"ㄏㄡ", u"hou"},
    {u"136", u"ㄏㄨ", u"hu"}, {u"137", u"ㄏㄨㄚ", u"hua"}, {u"138", u"ㄏㄨㄞ", u"huai"}, {u"139", u"ㄏㄨㄢ", u"huan"},
    {u"140", u"ㄏㄨㄤ", u"huang"}, {u"141", u"ㄏㄨㄟ", u"hui"}, {u"142", u"ㄏㄨㄣ", u"hun"}, {u"143", u"ㄏㄨㄛ", u"huo"},
    {u"144", u"ㄐㄧ", u"ji"}, {u"145", u"ㄐㄧㄚ", u"jia"}, {u"146", u"ㄐㄧㄢ", u"jian"}, {u"147", u"ㄐㄧㄤ", u"jiang"},
    {u"148", u"ㄐㄧㄠ", u"jiao"}, {u"149", u"ㄐㄧㄝ", u"jie"}, {u"150", u"ㄐㄧㄣ", u"jin"}, {u"151", u"ㄐㄧㄥ", u"jing"},
    {u"152", u"ㄐㄩㄥ", u"jiong"}, {u"153", u"ㄐㄧㄡ", u"jiu"}, {u"154", u"ㄐㄩ", u"ju"}, {u"155", u"ㄐㄩㄢ", u"juan"},
    {u"156", u"ㄐㄩㄝ", u"jue"}, {u"157", u"ㄐㄩㄣ", u"jun"}, {u"158", u"ㄎㄚ", u"ka"}, {u"159", u"ㄎㄞ", u"kai"},
    {u"160", u"ㄎㄢ", u"kan"}, {u"161", u"ㄎㄤ", u"kang"}, {u"162", u"ㄎㄠ", u"kao"}, {u"163", u"ㄎㄜ", u"ke"},
    {u"164", u"ㄎㄟ", u"kei"}, {u"165", u"ㄎㄣ", u"ken"}, {u"166", u"ㄎㄥ", u"keng"}, {u"167", u"ㄎㄨㄥ", u"kong"},
    {u"168", u"ㄎㄡ", u"kou"}, {u"169", u"ㄎㄨ", u"ku"}, {u"170", u"ㄎㄨㄚ", u"kua"}, {u"171", u"ㄎㄨㄞ", u"kuai"},
    {u"172", u"ㄎㄨㄢ", u"kuan"}, {u"173", u"ㄎㄨㄤ", u"kuang"}, {u"174", u"ㄎㄨㄟ", u"kui"}, {u"175", u"ㄎㄨㄣ", u"kun"},
    {u"176", u"ㄎㄨㄛ", u"kuo"}, {u"177", u"ㄌㄚ", u"la"}, {u"178", u"ㄌㄞ", u"lai"}, {u"179", u"ㄌㄢ", u"lan"},
    {u"180", u"ㄌㄤ", u"lang"}, {u"181", u"ㄌㄠ", u"lao"}, {u"182", u"ㄌㄜ", u"le"}, {u"183", u"ㄌㄟ", u"lei"},
    {u"184", u"ㄌㄥ", u"leng"}, {u"185", u"ㄌㄧ", u"li"}, {u"186", u"ㄌㄧㄚ", u"lia"}, {u"187", u"ㄌㄧㄢ", u"lian"},
    {u"188", u"ㄌㄧㄤ", u"liang"}, {u"189", u"ㄌㄧㄠ", u"liao"}, {u"190", u"ㄌㄧㄝ", u"lie"}, {u"191", u"ㄌㄧㄣ", u"lin"},
    {u"192", u"ㄌㄧㄥ", u"ling"}, {u"193", u"ㄌㄧㄡ", u"liu"}, {u"194", u"ㄌㄛ", u"lo"}, {u"195", u"ㄌㄨㄥ", u"long"},
    {u"196", u"ㄌㄡ", u"lou"}, {u"197", u"ㄌㄨ", u"lu"}, {u"198", u"ㄌㄨㄢ", u"luan"}, {u"199", u"ㄌㄩㄝ", u"lue"},
    {u"200", u"ㄌㄨㄣ", u"lun"}, {u"201", u"ㄌㄨㄛ", u"luo"}, {u"202", u"ㄌㄩ", u"lv"}, {u"203", u"ㄇㄚ", u"ma"},
    {u"204", u"ㄇㄞ", u"mai"}, {u"205", u"ㄇㄢ", u"man"}, {u"206", u"ㄇㄤ", u"mang"}, {u"207", u"ㄇㄠ", u"mao"},
    {u"208", u"ㄇㄜ", u"me"}, {u"209", u"ㄇㄟ", u"mei"}, {u"210", u"ㄇㄣ", u"men"}, {u"211", u"ㄇㄥ", u"meng"},
    {u"212", u"ㄇㄧ", u"mi"}, {u"213", u"ㄇㄧㄢ", u"mian"}, {u"214", u"ㄇㄧㄠ", u"miao"}, {u"215", u"ㄇㄧㄝ", u"mie"},
    {u"216", u"ㄇㄧㄣ", u"min"}, {u"217", u"ㄇㄧㄥ", u"ming"}, {u"218", u"ㄇㄧㄡ", u"miu"}, {u"219", u"ㄇㄛ", u"mo"},
    {u"220", u"ㄇㄡ", u"mou"}, {u"221", u"ㄇㄨ", u"mu"}, {u"222", u"ㄋㄚ", u"na"}, {u"223", u"ㄋㄞ", u"nai"},
    {u"224", u"ㄋㄢ", u"nan"}, {u"225", u"ㄋㄤ", u"nang"}, {u"226", u"ㄋㄠ", u"nao"}, {u"227", u"ㄋㄜ", u"ne"},
    {u"228", u"ㄋㄟ", u"nei"}, {u"229", u"ㄋㄣ", u"nen"}, {u"230", u"ㄋㄥ", u"neng"}, {u"231", u"ㄋㄧ", u"ni"},
    {u"232", u"ㄋㄧㄢ", u"nian"}, {u"233", u"ㄋㄧㄤ", u"niang"}, {u"234", u"ㄋㄧㄠ", u"niao"}, {u"235", u"ㄋㄧㄝ", u"nie"},
    {u"236", u"ㄋㄧㄣ", u"nin"}, {u"237", u"ㄋㄧㄥ", u"ning"}, {u"238", u"ㄋㄧㄡ", u"niu"}, {u"239", u"ㄋㄨㄥ", u"nong"},
    {u"240", u"ㄋㄡ", u"nou"}, {u"241", u"ㄋㄨ", u"nu"}, {u"242", u"ㄋㄨㄢ", u"nuan"}, {u"243", u"ㄋㄩㄝ", u"nue"},
    {u"244", u"ㄋㄨㄛ", u"nuo"}, {u"245", u"ㄋㄩ", u"nv"}, {u"246", u"ㄛ", u"o"}, {u"247", u"ㄡ", u"ou"},
    {u"248", u"ㄆㄚ", u"pa"}, {u"249", u"ㄆㄞ", u"pai"}, {u"250", u"ㄆㄢ", u"pan"}, {u"251", u"ㄆㄤ", u"pang"},
    {u"252", u"ㄆㄠ", u"pao"}, {u"253", u"ㄆㄟ", u"pei"}, {u"254", u"ㄆㄣ", u"pen"}, {u"255", u"ㄆㄥ", u"peng"},
    {u"256", u"ㄆㄧ", u"pi"}, {u"257", u"ㄆㄧㄢ", u"pian"}, {u"258", u"ㄆㄧㄠ", u"piao"}, {u"259", u"ㄆㄧㄝ", u"pie"},
    {u"260", u"ㄆㄧㄣ", u"pin"}, {u"261", u"ㄆㄧㄥ", u"ping"}, {u"262", u"ㄆㄛ", u"po"}, {u"263", u"ㄆㄡ", u"pou"},
    {u"264", u"ㄆㄨ", u"pu"}, {u"265", u"ㄑㄧ", u"qi"}, {u"266", u"ㄑㄧㄚ", u"qia"}, {u"267", u"ㄑㄧㄢ", u"qian"},
    {u"268", u"ㄑㄧㄤ", u"qiang"}, {u"269", u"ㄑㄧㄠ", u"qiao"}, {u"270", u"ㄑㄧㄝ", u"qie"}, {u"271", u"ㄑㄧㄣ", u"qin"},
    {u"272", u"ㄑㄧㄥ", u"qing"}, {u"273", u"ㄑㄩㄥ", u"qiong"}, {u"274", u"ㄑㄧㄡ", u"qiu"}, {u"275", u"ㄑㄩ", u"qu"},
    {u"276", u"ㄑㄩㄢ", u"quan"}, {u"277", u"ㄑㄩㄝ", u"que"}, {u"278", u"ㄑㄩㄣ", u"qun"}, {u"279", u"ㄖㄢ", u"ran"},
    {u"280", u"ㄖㄤ", u"rang"}, {u"281", u"ㄖㄠ", u"rao"}, {u"282", u"ㄖㄜ", u"re"}, {u"283", u"ㄖㄣ", u"ren"},
    {u"284", u"ㄖㄥ", u"reng"}, {u"285", u"ㄖ", u"ri"}, {u"286", u"ㄖㄨㄥ", u"rong"}, {u"287", u"ㄖㄡ", u"rou"},
    {u"288", u"ㄖㄨ", u"ru"}, {u"289", u"ㄖㄨㄢ", u"ruan"}, {u"290", u"ㄖㄨㄟ", u"rui"}, {u"291", u"ㄖㄨㄣ", u"run"},
    {u"292", u"ㄖㄨㄛ", u"ruo"}, {u"293", u"ㄙㄚ", u"sa"}, {u"294", u"ㄙㄞ", u"sai"}, {u"295", u"ㄙㄢ", u"san"},
    {u"296", u"ㄙㄤ", u"sang"}, {u"297", u"ㄙㄠ", u"sao"}, {u"298", u"ㄙㄜ", u"se"}, {u"299", u"ㄙㄣ", u"sen"},
    {u"300", u"ㄙㄥ", u"seng"}, {u"301", u"ㄕㄚ", u"sha"}, {u"302", u"ㄕㄞ", u"shai"}, {u"303", u"ㄕㄢ", u"shan"},
    {u"304", u"ㄕㄤ", u"shang"}, {u"305", u"ㄕㄠ", u"shao"}, {u"306", u"ㄕㄜ", u"she"}, {u"307", u"ㄕㄟ", u"shei"},
    {u"308", u"ㄕㄣ", u"shen"}, {u"309", u"ㄕㄥ", u"sheng"}, {u"310", u"ㄕ", u"shi"}, {u"311", u"ㄕㄡ", u"shou"},
    {u"312", u"ㄕㄨ", u"shu"}, {u"313", u"ㄕㄨㄚ", u"shua"}, {u"314", u"ㄕㄨㄞ", u"shuai"}, {u"315", u"ㄕㄨㄢ", u"shuan"},
    {u"316", u"ㄕㄨㄤ", u"shuang"}, {u"317", u"ㄕㄨㄟ", u"shui"}, {u"318", u"ㄕㄨㄣ", u"shun"}, {u"319", u"ㄕㄨㄛ", u"shuo"},
    {u"320", u"ㄙ", u"si"}, {u"321", u"ㄙㄨㄥ", u"song"}, {u"322", u"ㄙㄡ", u"sou"}, {u"323", u"ㄙㄨ", u"su"},
    {u"324", u"ㄙㄨㄢ", u"suan"}, {u"325", u"ㄙㄨㄟ", u"sui"}, {u"326", u"ㄙㄨㄣ", u"sun"}, {u"327", u"ㄙㄨㄛ", u"suo"},
    {u"328", u"ㄊㄚ", u"ta"}, {u"329", u"ㄊㄞ", u"tai"}, {u"330", u"ㄊㄢ", u"tan"}, {u"331", u"ㄊㄤ", u"tang"},
    {u"332", u"ㄊㄠ", u"tao"}, {u"333", u"ㄊㄜ", u"te"}, {u"334", u"ㄊㄟ", u"tei"}, {u"335", u"ㄊㄥ", u"teng"},
    {u"336", u"ㄊㄧ", u"ti"}, {u"337", u"ㄊㄧㄢ", u"tian"}, {u"338", u"ㄊㄧㄠ", u"tiao"}, {u"339", u"ㄊㄧㄝ", u"tie"},
    {u"340", u"ㄊㄧㄥ", u"ting"}, {u"341", u"ㄊㄨㄥ", u"tong"}, {u"342", u"ㄊㄡ", u"tou"}, {u"343", u"ㄊㄨ", u"tu"},
    {u"344", u"ㄊㄨㄢ", u"tuan"}, {u"345", u"ㄊㄨㄟ", u"tui"}, {u"346", u"ㄊㄨㄣ", u"tun"}, {u"347", u"ㄊㄨㄛ", u"tuo"},
    {u"348", u"ㄨㄚ", u"wa"}, {u"349", u"ㄨㄞ", u"wai"}, {u"350", u"ㄨㄢ", u"wan"}, {u"351", u"ㄨㄤ", u"wang"},
    {u"352", u"ㄨㄟ", u"wei"}, {u"353", u"ㄨㄣ", u"wen"}, {u"354", u"ㄨㄥ", u"weng"}, {u"355", u"ㄨㄛ", u"wo"},
    {u"356", u"ㄨ", u"wu"}, {u"357", u"ㄒㄧ", u"xi"}, {u"358", u"ㄒㄧㄚ", u"xia"}, {u"359", u"ㄒㄧㄢ", u"xian"},
    {u"360", u"ㄒㄧㄤ", u"xiang"}, {u"361", u"ㄒㄧㄠ", u"xiao"}, {u"362", u"ㄒㄧㄝ", u"xie"}, {u"363", u"ㄒㄧㄣ", u"xin"},
    {u"364", u"ㄒㄧㄥ", u"xing"}, {u"365", u"ㄒㄩㄥ", u"xiong"}, {u"366", u"ㄒㄧㄡ", u"xiu"}, {u"367", u"ㄒㄩ", u"xu"},
    {u"368", u"ㄒㄩㄢ", u"xuan"}, {u"369", u"ㄒㄩㄝ", u"xue"}, {u"370", u"ㄒㄩㄣ", u"xun"}, {u"371", u"ㄧㄚ", u"ya"},
    {u"372", u"ㄧㄢ", u"yan"}, {u"373", u"ㄧㄤ", u"yang"}, {u"374", u"ㄧㄠ", u"yao"}, {u"375", u"ㄧㄝ", u"ye"},
    {u"376", u"ㄧ", u"yi"}, {u"377", u"ㄧㄣ", u"yin"}, {u"378", u"ㄧㄥ", u"ying"}, {u"379", u"ㄧㄛ", u"yo"},
    {u"380", u"ㄩㄥ", u"yong"}, {u"381", u"ㄧㄡ", u"you"}, {u"382", u"ㄩ", u"yu"}, {u"383", u"ㄩㄢ", u"yuan"},
    {u"384", u"ㄩㄝ", u"yue"}, {u"385", u"ㄩㄣ", u"yun"}, {u"386", u"ㄗㄚ", u"za"}, {u"387", u"ㄗㄞ", u"zai"},
    {u"388", u"ㄗㄢ", u"zan"}, {u"389", u"ㄗㄤ", u"zang"}, {u"390", u"ㄗㄠ", u"zao"}, {u"391", u"ㄗㄜ", u"ze"},
    {u"392", u"ㄗㄟ", u"zei"}, {u"393", u"ㄗㄣ", u"zen"}, {u"394", u"ㄗㄥ", u"zeng"}, {u"395", u"ㄓㄚ", u"zha"},
    {u"396", u"ㄓㄞ", u"zhai"}, {u"397", u"ㄓㄢ", u"zhan"}, {u"398", u"ㄓㄤ", u"zhang"}, {u"399", u"ㄓㄠ", u"zhao"},
    {u"400", u"ㄓㄜ", u"zhe"}, {u"401", u"ㄓㄟ", u"zhei"}, {u"402", u"ㄓㄣ", u"zhen"}, {u"403", u"ㄓㄥ", u"zheng"},
    {u"404", u"ㄓ", u"zhi"}, {u"405", u"ㄓㄨㄥ", u"zhong"}, {u"406", u"ㄓㄡ", u"zhou"}, {u"407", u"ㄓㄨ", u"zhu"},
    {u"408", u"ㄓㄨㄚ", u"zhua"}, {u"409", u"ㄓㄨㄞ", u"zhuai"}, {u"410", u"ㄓㄨㄢ", u"zhuan"}, {u"411", u"ㄓㄨㄤ", u"zhuang"},
    {u"412", u"ㄓㄨㄟ", u"zhui"}, {u"413", u"ㄓㄨㄣ", u"zhun"}, {u"414", u"ㄓㄨㄛ", u"zhuo"}, {u"415", u"ㄗ", u"zi"},
    {u"416", u"ㄗㄨㄥ", u"zong"}, {u"417", u"ㄗㄡ", u"zou"}, {u"418", u"ㄗㄨ", u"zu"}, {u"419", u"ㄗㄨㄢ", u"zuan"},
    {u"420", u"ㄗㄨㄟ", u"zui"}, {u"421", u"ㄗㄨㄣ", u"zun"}, {u"422", u"ㄗㄨㄛ", u"zuo"}, {u"423", u"ㄝ", u""},
    {u"424", u"ㄙㄟ", u""}, {u"425", u"ㄧㄞ", u""}, {u"426", u"ㄔㄨㄚ", u""}, {u"427", u"ㄌㄩㄢ", u""}, {u"428", u"ㄌㄩㄣ", u""},
    {u"429", u"ㄥ", u""}, {u"430", u"ㄈㄧㄠ", u""}, {u"431", u"ㄈㄨㄥ", u""},
};
// clang-format on

static_assert(sizeof kSyllableRows / sizeof kSyllableRows[0] == CSyllableCodeTable::kRows);

}  // namespace

// Keyed order holds because every code has three digits, and equal-width digit strings sort as
// their numbers do, so the ascending list is already in key order.
CSyllableCodeTable::CSyllableCodeTable() : CTableFile<3>(TableOrder::Keyed) {
  // Failures of this table are reported with the wrapper's error codes.
  SetErrorCodes(TableErrorCodes::ForWrapper());
  // Room for the kRows rows is reserved before any row is appended.
  SetCapacities(kRows, 4096);
  // Rows are appended in list order, which is the key order; a row placed out of order in the list
  // would make lookups miss.
  for (const SyllableRow& row : kSyllableRows) Append({row.code, row.zhuyin, row.pinyin});
}

LONG CSyllableCodeTable::FindCode(std::u16string_view code) const {
  // An empty code is answered with -1 before it reaches Find.
  if (code.empty()) return -1;
  // The codes run without gaps from 015 to 431, so a code's row is its number minus 15: "015" is
  // row 0, "020" is row 5 and "431" is row 416. A code outside that range, or written with another
  // width, gives -1.
  return Find(code);
}

const CSyllableCodeTable& CSyllableCodeTable::Instance() {
  // C++ runs the initialisation of a function-local static only once, even when several threads
  // call at the same time. The table is const after that, so readers need no lock.
  static const CSyllableCodeTable table;
  return table;
}
