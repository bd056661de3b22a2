/*
 * Converts between toneless pinyin spellings and the suite's syllable codes, and parses phone
 * strings into engine phone ids. One table of 408 syllables, sorted by pinyin, gives each syllable
 * its code by position (15 plus the row index), so a spelling is found by binary search and a code
 * by indexing. chinesePhonesToIds scans a string token by token: blanks are skipped, a separator
 * symbol or a tone digit each add one id, and any other run of characters must spell a syllable
 * from the table. Both directions rest on the table's order staying fixed.
 */
#include "platform/sapi/chinese_phones.h"

#include <algorithm>
#include <string>

namespace kv::sapi {
namespace {

// One row: a syllable's zhuyin and its pinyin; the pinyin, lowercase ASCII with v for ü, is the
// search key.
struct Syllable {
  std::u16string_view zhuyin;
  std::string_view pinyin;
};

// Codes 15..422 in order: the syllables in the alphabetical order of their
// pinyin spelling.
constexpr Syllable kSyllables[] = {
    {u"ㄚ", "a"},         {u"ㄞ", "ai"},         {u"ㄢ", "an"},        {u"ㄤ", "ang"},        {u"ㄠ", "ao"},
    {u"ㄅㄚ", "ba"},      {u"ㄅㄞ", "bai"},      {u"ㄅㄢ", "ban"},     {u"ㄅㄤ", "bang"},     {u"ㄅㄠ", "bao"},
    {u"ㄅㄟ", "bei"},     {u"ㄅㄣ", "ben"},      {u"ㄅㄥ", "beng"},    {u"ㄅㄧ", "bi"},       {u"ㄅㄧㄢ", "bian"},
    {u"ㄅㄧㄠ", "biao"},  {u"ㄅㄧㄝ", "bie"},    {u"ㄅㄧㄣ", "bin"},   {u"ㄅㄧㄥ", "bing"},   {u"ㄅㄛ", "bo"},
    {u"ㄅㄨ", "bu"},      {u"ㄘㄚ", "ca"},       {u"ㄘㄞ", "cai"},     {u"ㄘㄢ", "can"},      {u"ㄘㄤ", "cang"},
    {u"ㄘㄠ", "cao"},     {u"ㄘㄜ", "ce"},       {u"ㄘㄣ", "cen"},     {u"ㄘㄥ", "ceng"},     {u"ㄔㄚ", "cha"},
    {u"ㄔㄞ", "chai"},    {u"ㄔㄢ", "chan"},     {u"ㄔㄤ", "chang"},   {u"ㄔㄠ", "chao"},     {u"ㄔㄜ", "che"},
    {u"ㄔㄣ", "chen"},    {u"ㄔㄥ", "cheng"},    {u"ㄔ", "chi"},       {u"ㄔㄨㄥ", "chong"},  {u"ㄔㄡ", "chou"},
    {u"ㄔㄨ", "chu"},     {u"ㄔㄨㄞ", "chuai"},  {u"ㄔㄨㄢ", "chuan"}, {u"ㄔㄨㄤ", "chuang"}, {u"ㄔㄨㄟ", "chui"},
    {u"ㄔㄨㄣ", "chun"},  {u"ㄔㄨㄛ", "chuo"},   {u"ㄘ", "ci"},        {u"ㄘㄨㄥ", "cong"},   {u"ㄘㄡ", "cou"},
    {u"ㄘㄨ", "cu"},      {u"ㄘㄨㄢ", "cuan"},   {u"ㄘㄨㄟ", "cui"},   {u"ㄘㄨㄣ", "cun"},    {u"ㄘㄨㄛ", "cuo"},
    {u"ㄉㄚ", "da"},      {u"ㄉㄞ", "dai"},      {u"ㄉㄢ", "dan"},     {u"ㄉㄤ", "dang"},     {u"ㄉㄠ", "dao"},
    {u"ㄉㄜ", "de"},      {u"ㄉㄟ", "dei"},      {u"ㄉㄣ", "den"},     {u"ㄉㄥ", "deng"},     {u"ㄉㄧ", "di"},
    {u"ㄉㄧㄚ", "dia"},   {u"ㄉㄧㄢ", "dian"},   {u"ㄉㄧㄠ", "diao"},  {u"ㄉㄧㄝ", "die"},    {u"ㄉㄧㄥ", "ding"},
    {u"ㄉㄧㄡ", "diu"},   {u"ㄉㄨㄥ", "dong"},   {u"ㄉㄡ", "dou"},     {u"ㄉㄨ", "du"},       {u"ㄉㄨㄢ", "duan"},
    {u"ㄉㄨㄟ", "dui"},   {u"ㄉㄨㄣ", "dun"},    {u"ㄉㄨㄛ", "duo"},   {u"ㄜ", "e"},          {u"ㄟ", "ei"},
    {u"ㄣ", "en"},        {u"ㄦ", "er"},         {u"ㄈㄚ", "fa"},      {u"ㄈㄢ", "fan"},      {u"ㄈㄤ", "fang"},
    {u"ㄈㄟ", "fei"},     {u"ㄈㄣ", "fen"},      {u"ㄈㄥ", "feng"},    {u"ㄈㄛ", "fo"},       {u"ㄈㄡ", "fou"},
    {u"ㄈㄨ", "fu"},      {u"ㄍㄚ", "ga"},       {u"ㄍㄞ", "gai"},     {u"ㄍㄢ", "gan"},      {u"ㄍㄤ", "gang"},
    {u"ㄍㄠ", "gao"},     {u"ㄍㄜ", "ge"},       {u"ㄍㄟ", "gei"},     {u"ㄍㄣ", "gen"},      {u"ㄍㄥ", "geng"},
    {u"ㄍㄨㄥ", "gong"},  {u"ㄍㄡ", "gou"},      {u"ㄍㄨ", "gu"},      {u"ㄍㄨㄚ", "gua"},    {u"ㄍㄨㄞ", "guai"},
    {u"ㄍㄨㄢ", "guan"},  {u"ㄍㄨㄤ", "guang"},  {u"ㄍㄨㄟ", "gui"},   {u"ㄍㄨㄣ", "gun"},    {u"ㄍㄨㄛ", "guo"},
    {u"ㄏㄚ", "ha"},      {u"ㄏㄞ", "hai"},      {u"ㄏㄢ", "han"},     {u"ㄏㄤ", "hang"},     {u"ㄏㄠ", "hao"},
    {u"ㄏㄜ", "he"},      {u"ㄏㄟ", "hei"},      {u"ㄏㄣ", "hen"},     {u"ㄏㄥ", "heng"},     {u"ㄏㄨㄥ", "hong"},
    {u"ㄏㄡ", "hou"},     {u"ㄏㄨ", "hu"},       {u"ㄏㄨㄚ", "hua"},   {u"ㄏㄨㄞ", "huai"},   {u"ㄏㄨㄢ", "huan"},
    {u"ㄏㄨㄤ", "huang"}, {u"ㄏㄨㄟ", "hui"},    {u"ㄏㄨㄣ", "hun"},   {u"ㄏㄨㄛ", "huo"},    {u"ㄐㄧ", "ji"},
    {u"ㄐㄧㄚ", "jia"},   {u"ㄐㄧㄢ", "jian"},   {u"ㄐㄧㄤ", "jiang"}, {u"ㄐㄧㄠ", "jiao"},   {u"ㄐㄧㄝ", "jie"},
    {u"ㄐㄧㄣ", "jin"},   {u"ㄐㄧㄥ", "jing"},   {u"ㄐㄩㄥ", "jiong"}, {u"ㄐㄧㄡ", "jiu"},    {u"ㄐㄩ", "ju"},
    {u"ㄐㄩㄢ", "juan"},  {u"ㄐㄩㄝ", "jue"},    {u"ㄐㄩㄣ", "jun"},   {u"ㄎㄚ", "ka"},       {u"ㄎㄞ", "kai"},
    {u"ㄎㄢ", "kan"},     {u"ㄎㄤ", "kang"},     {u"ㄎㄠ", "kao"},     {u"ㄎㄜ", "ke"},       {u"ㄎㄟ", "kei"},
    {u"ㄎㄣ", "ken"},     {u"ㄎㄥ", "keng"},     {u"ㄎㄨㄥ", "kong"},  {u"ㄎㄡ", "kou"},      {u"ㄎㄨ", "ku"},
    {u"ㄎㄨㄚ", "kua"},   {u"ㄎㄨㄞ", "kuai"},   {u"ㄎㄨㄢ", "kuan"},  {u"ㄎㄨㄤ", "kuang"},  {u"ㄎㄨㄟ", "kui"},
    {u"ㄎㄨㄣ", "kun"},   {u"ㄎㄨㄛ", "kuo"},    {u"ㄌㄚ", "la"},      {u"ㄌㄞ", "lai"},      {u"ㄌㄢ", "lan"},
    {u"ㄌㄤ", "lang"},    {u"ㄌㄠ", "lao"},      {u"ㄌㄜ", "le"},      {u"ㄌㄟ", "lei"},      {u"ㄌㄥ", "leng"},
    {u"ㄌㄧ", "li"},      {u"ㄌㄧㄚ", "lia"},    {u"ㄌㄧㄢ", "lian"},  {u"ㄌㄧㄤ", "liang"},  {u"ㄌㄧㄠ", "liao"},
    {u"ㄌㄧㄝ", "lie"},   {u"ㄌㄧㄣ", "lin"},    {u"ㄌㄧㄥ", "ling"},  {u"ㄌㄧㄡ", "liu"},    {u"ㄌㄛ", "lo"},
    {u"ㄌㄨㄥ", "long"},  {u"ㄌㄡ", "lou"},      {u"ㄌㄨ", "lu"},      {u"ㄌㄨㄢ", "luan"},   {u"ㄌㄩㄝ", "lue"},
    {u"ㄌㄨㄣ", "lun"},   {u"ㄌㄨㄛ", "luo"},    {u"ㄌㄩ", "lv"},      {u"ㄇㄚ", "ma"},       {u"ㄇㄞ", "mai"},
    {u"ㄇㄢ", "man"},     {u"ㄇㄤ", "mang"},     {u"ㄇㄠ", "mao"},     {u"ㄇㄜ", "me"},       {u"ㄇㄟ", "mei"},
    {u"ㄇㄣ", "men"},     {u"ㄇㄥ", "meng"},     {u"ㄇㄧ", "mi"},      {u"ㄇㄧㄢ", "mian"},   {u"ㄇㄧㄠ", "miao"},
    {u"ㄇㄧㄝ", "mie"},   {u"ㄇㄧㄣ", "min"},    {u"ㄇㄧㄥ", "ming"},  {u"ㄇㄧㄡ", "miu"},    {u"ㄇㄛ", "mo"},
    {u"ㄇㄡ", "mou"},     {u"ㄇㄨ", "mu"},       {u"ㄋㄚ", "na"},      {u"ㄋㄞ", "nai"},      {u"ㄋㄢ", "nan"},
    {u"ㄋㄤ", "nang"},    {u"ㄋㄠ", "nao"},      {u"ㄋㄜ", "ne"},      {u"ㄋㄟ", "nei"},      {u"ㄋㄣ", "nen"},
    {u"ㄋㄥ", "neng"},    {u"ㄋㄧ", "ni"},       {u"ㄋㄧㄢ", "nian"},  {u"ㄋㄧㄤ", "niang"},  {u"ㄋㄧㄠ", "niao"},
    {u"ㄋㄧㄝ", "nie"},   {u"ㄋㄧㄣ", "nin"},    {u"ㄋㄧㄥ", "ning"},  {u"ㄋㄧㄡ", "niu"},    {u"ㄋㄨㄥ", "nong"},
    {u"ㄋㄡ", "nou"},     {u"ㄋㄨ", "nu"},       {u"ㄋㄨㄢ", "nuan"},  {u"ㄋㄩㄝ", "nue"},    {u"ㄋㄨㄛ", "nuo"},
    {u"ㄋㄩ", "nv"},      {u"ㄛ", "o"},          {u"ㄡ", "ou"},        {u"ㄆㄚ", "pa"},       {u"ㄆㄞ", "pai"},
    {u"ㄆㄢ", "pan"},     {u"ㄆㄤ", "pang"},     {u"ㄆㄠ", "pao"},     {u"ㄆㄟ", "pei"},      {u"ㄆㄣ", "pen"},
    {u"ㄆㄥ", "peng"},    {u"ㄆㄧ", "pi"},       {u"ㄆㄧㄢ", "pian"},  {u"ㄆㄧㄠ", "piao"},   {u"ㄆㄧㄝ", "pie"},
    {u"ㄆㄧㄣ", "pin"},   {u"ㄆㄧㄥ", "ping"},   {u"ㄆㄛ", "po"},      {u"ㄆㄡ", "pou"},      {u"ㄆㄨ", "pu"},
    {u"ㄑㄧ", "qi"},      {u"ㄑㄧㄚ", "qia"},    {u"ㄑㄧㄢ", "qian"},  {u"ㄑㄧㄤ", "qiang"},  {u"ㄑㄧㄠ", "qiao"},
    {u"ㄑㄧㄝ", "qie"},   {u"ㄑㄧㄣ", "qin"},    {u"ㄑㄧㄥ", "qing"},  {u"ㄑㄩㄥ", "qiong"},  {u"ㄑㄧㄡ", "qiu"},
    {u"ㄑㄩ", "qu"},      {u"ㄑㄩㄢ", "quan"},   {u"ㄑㄩㄝ", "que"},   {u"ㄑㄩㄣ", "qun"},    {u"ㄖㄢ", "ran"},
    {u"ㄖㄤ", "rang"},    {u"ㄖㄠ", "rao"},      {u"ㄖㄜ", "re"},      {u"ㄖㄣ", "ren"},      {u"ㄖㄥ", "reng"},
    {u"ㄖ", "ri"},        {u"ㄖㄨㄥ", "rong"},   {u"ㄖㄡ", "rou"},     {u"ㄖㄨ", "ru"},       {u"ㄖㄨㄢ", "ruan"},
    {u"ㄖㄨㄟ", "rui"},   {u"ㄖㄨㄣ", "run"},    {u"ㄖㄨㄛ", "ruo"},   {u"ㄙㄚ", "sa"},       {u"ㄙㄞ", "sai"},
    {u"ㄙㄢ", "san"},     {u"ㄙㄤ", "sang"},     {u"ㄙㄠ", "sao"},     {u"ㄙㄜ", "se"},       {u"ㄙㄣ", "sen"},
    {u"ㄙㄥ", "seng"},    {u"ㄕㄚ", "sha"},      {u"ㄕㄞ", "shai"},    {u"ㄕㄢ", "shan"},     {u"ㄕㄤ", "shang"},
    {u"ㄕㄠ", "shao"},    {u"ㄕㄜ", "she"},      {u"ㄕㄟ", "shei"},    {u"ㄕㄣ", "shen"},     {u"ㄕㄥ", "sheng"},
    {u"ㄕ", "shi"},       {u"ㄕㄡ", "shou"},     {u"ㄕㄨ", "shu"},     {u"ㄕㄨㄚ", "shua"},   {u"ㄕㄨㄞ", "shuai"},
    {u"ㄕㄨㄢ", "shuan"}, {u"ㄕㄨㄤ", "shuang"}, {u"ㄕㄨㄟ", "shui"},  {u"ㄕㄨㄣ", "shun"},   {u"ㄕㄨㄛ", "shuo"},
    {u"ㄙ", "si"},        {u"ㄙㄨㄥ", "song"},   {u"ㄙㄡ", "sou"},     {u"ㄙㄨ", "su"},       {u"ㄙㄨㄢ", "suan"},
    {u"ㄙㄨㄟ", "sui"},   {u"ㄙㄨㄣ", "sun"},    {u"ㄙㄨㄛ", "suo"},   {u"ㄊㄚ", "ta"},       {u"ㄊㄞ", "tai"},
    {u"ㄊㄢ", "tan"},     {u"ㄊㄤ", "tang"},     {u"ㄊㄠ", "tao"},     {u"ㄊㄜ", "te"},       {u"ㄊㄟ", "tei"},
    {u"ㄊㄥ", "teng"},    {u"ㄊㄧ", "ti"},       {u"ㄊㄧㄢ", "tian"},  {u"ㄊㄧㄠ", "tiao"},   {u"ㄊㄧㄝ", "tie"},
    {u"ㄊㄧㄥ", "ting"},  {u"ㄊㄨㄥ", "tong"},   {u"ㄊㄡ", "tou"},     {u"ㄊㄨ", "tu"},       {u"ㄊㄨㄢ", "tuan"},
    {u"ㄊㄨㄟ", "tui"},   {u"ㄊㄨㄣ", "tun"},    {u"ㄊㄨㄛ", "tuo"},   {u"ㄨㄚ", "wa"},       {u"ㄨㄞ", "wai"},
    {u"ㄨㄢ", "wan"},     {u"ㄨㄤ", "wang"},     {u"ㄨㄟ", "wei"},     {u"ㄨㄣ", "wen"},      {u"ㄨㄥ", "weng"},
    {u"ㄨㄛ", "wo"},      {u"ㄨ", "wu"},         {u"ㄒㄧ", "xi"},      {u"ㄒㄧㄚ", "xia"},    {u"ㄒㄧㄢ", "xian"},
    {u"ㄒㄧㄤ", "xiang"}, {u"ㄒㄧㄠ", "xiao"},   {u"ㄒㄧㄝ", "xie"},   {u"ㄒㄧㄣ", "xin"},    {u"ㄒㄧㄥ", "xing"},
    {u"ㄒㄩㄥ", "xiong"}, {u"ㄒㄧㄡ", "xiu"},    {u"ㄒㄩ", "xu"},      {u"ㄒㄩㄢ", "xuan"},   {u"ㄒㄩㄝ", "xue"},
    {u"ㄒㄩㄣ", "xun"},   {u"ㄧㄚ", "ya"},       {u"ㄧㄢ", "yan"},     {u"ㄧㄤ", "yang"},     {u"ㄧㄠ", "yao"},
    {u"ㄧㄝ", "ye"},      {u"ㄧ", "yi"},         {u"ㄧㄣ", "yin"},     {u"ㄧㄥ", "ying"},     {u"ㄧㄛ", "yo"},
    {u"ㄩㄥ", "yong"},    {u"ㄧㄡ", "you"},      {u"ㄩ", "yu"},        {u"ㄩㄢ", "yuan"},     {u"ㄩㄝ", "yue"},
    {u"ㄩㄣ", "yun"},     {u"ㄗㄚ", "za"},       {u"ㄗㄞ", "zai"},     {u"ㄗㄢ", "zan"},      {u"ㄗㄤ", "zang"},
    {u"ㄗㄠ", "zao"},     {u"ㄗㄜ", "ze"},       {u"ㄗㄟ", "zei"},     {u"ㄗㄣ", "zen"},      {u"ㄗㄥ", "zeng"},
    {u"ㄓㄚ", "zha"},     {u"ㄓㄞ", "zhai"},     {u"ㄓㄢ", "zhan"},    {u"ㄓㄤ", "zhang"},    {u"ㄓㄠ", "zhao"},
    {u"ㄓㄜ", "zhe"},     {u"ㄓㄟ", "zhei"},     {u"ㄓㄣ", "zhen"},    {u"ㄓㄥ", "zheng"},    {u"ㄓ", "zhi"},
    {u"ㄓㄨㄥ", "zhong"}, {u"ㄓㄡ", "zhou"},     {u"ㄓㄨ", "zhu"},     {u"ㄓㄨㄚ", "zhua"},   {u"ㄓㄨㄞ", "zhuai"},
    {u"ㄓㄨㄢ", "zhuan"}, {u"ㄓㄨㄤ", "zhuang"}, {u"ㄓㄨㄟ", "zhui"},  {u"ㄓㄨㄣ", "zhun"},   {u"ㄓㄨㄛ", "zhuo"},
    {u"ㄗ", "zi"},        {u"ㄗㄨㄥ", "zong"},   {u"ㄗㄡ", "zou"},     {u"ㄗㄨ", "zu"},       {u"ㄗㄨㄢ", "zuan"},
    {u"ㄗㄨㄟ", "zui"},   {u"ㄗㄨㄣ", "zun"},    {u"ㄗㄨㄛ", "zuo"},
};
// A code is kFirstCode plus the row index, so row 0 ("a") is 15 and row 5 ("ba") is 20. Inserting
// or moving a row renumbers every code after it.
constexpr int kFirstCode = 15;
constexpr int kSyllableCount = sizeof(kSyllables) / sizeof(kSyllables[0]);
// Fixes the table at 408 rows, so the highest code is 15 + 407 = 422, the top of the range the
// header gives.
static_assert(kSyllableCount == 408);

// Ids 1..7 of the separator symbols; 0 means not a separator, and callers use it as false.
int separatorId(char16_t c) {
  switch (c) {
    case u'-':
      return 1;
    case u'!':
      return 2;
    case u'&':
      return 3;
    case u',':
      return 4;
    case u'.':
      return 5;
    case u'?':
      return 6;
    case u'_':
      return 7;
    default:
      return 0;
  }
}

// Only space, tab, CR and LF end a token; any other character joins the run being read as a
// syllable.
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

int syllableCodeOfPinyin(std::u16string_view pinyin) {
  // No table spelling is longer than six letters, so input over eight is rejected before a key is
  // built; empty input also gives 0.
  if (pinyin.empty() || pinyin.size() > 8) return 0;
  std::string key;
  for (char16_t c : pinyin) {
    // ASCII capitals fold to lower case and ü in either case to v, so "Lü", "LV" and "lv" give the
    // same key.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c == u'ü' || c == u'Ü') c = u'v';
    // Any other character outside a..z, including digits and non-ASCII letters, makes the spelling
    // invalid.
    if (c < u'a' || c > u'z') return 0;
    key.push_back(static_cast<char>(c));
  }
  // lower_bound needs kSyllables sorted by the byte order of pinyin; it finds the first row not
  // less than key, and a mismatch there means the spelling is absent. For "ba" it lands on row 5,
  // and the result is 20.
  auto it = std::lower_bound(std::begin(kSyllables), std::end(kSyllables), key,
                             [](const Syllable& s, const std::string& k) { return s.pinyin < k; });
  if (it == std::end(kSyllables) || it->pinyin != key) return 0;
  return kFirstCode + static_cast<int>(it - std::begin(kSyllables));
}

std::u16string_view pinyinOfSyllableCode(int code) {
  // The char16_t copies are built once, on the first call, and live for the rest of the program,
  // so the returned views stay valid.
  static const auto table = [] {
    std::vector<std::u16string> t;
    for (const auto& s : kSyllables) t.emplace_back(s.pinyin.begin(), s.pinyin.end());
    return t;
  }();
  // Codes below 15 (separators and tones) and above 422 give an empty view.
  if (code < kFirstCode || code >= kFirstCode + kSyllableCount) return {};
  return table[code - kFirstCode];
}

bool chinesePhonesToIds(std::u16string_view sym, std::vector<SPPHONEID>& out) {
  // Ids collect in a local vector, so out changes only when the whole string converts.
  std::vector<SPPHONEID> ids;
  size_t i = 0;
  while (i < sym.size()) {
    if (isBlank(sym[i])) {
      ++i;
      continue;
    }
    // Separators are tested before digits and letters, so a symbol such as "-" never starts a
    // syllable.
    if (int sep = separatorId(sym[i])) {
      ids.push_back(static_cast<SPPHONEID>(sep));
      ++i;
      continue;
    }
    // Digits 1..5 become 10..14 (9 + digit). The id before must be a syllable (15 or more), so a
    // tone at the start, after a separator or after another tone returns false: "yin 2 2" fails at
    // the second 2.
    if (sym[i] >= u'1' && sym[i] <= u'5') {
      // A tone belongs to the syllable just before it.
      if (ids.empty() || ids.back() < kFirstCode) return false;
      ids.push_back(static_cast<SPPHONEID>(9 + (sym[i] - u'0')));
      ++i;
      continue;
    }
    // A syllable runs up to a blank, a separator or any digit, which is how "yin2" splits into
    // "yin" and tone 2. A digit 0 or 6..9 leaves an empty run, which syllableCodeOfPinyin rejects.
    size_t start = i;
    while (i < sym.size() && !isBlank(sym[i]) && !separatorId(sym[i]) && !(sym[i] >= u'0' && sym[i] <= u'9')) ++i;
    int code = syllableCodeOfPinyin(sym.substr(start, i - start));
    // One unknown spelling rejects the whole string.
    if (code == 0) return false;
    ids.push_back(static_cast<SPPHONEID>(code));
  }
  // A string of only blanks yields no ids and is refused.
  if (ids.empty()) return false;
  // The 0 ends the id list: "yin2 hang2" gives the code of yin, 11, the code of hang, 11, then 0.
  ids.push_back(0);
  out = std::move(ids);
  return true;
}

}  // namespace kv::sapi
