/*
 * Builds per-symbol text tables over big5's symbol range. One gives the text to read in place of a
 * symbol and one gives a spoken name for it; a third, 128-entry table names the ASCII codes. Each
 * symbol table starts with every entry set to the symbol's own two Big5 bytes, then rows of Set
 * calls overwrite entries with Big5-encoded texts. Rows run in order and a later row replaces an
 * earlier one for the same code, so the order of the rows decides the result. Every table is a
 * function-local static built on its first lookup and handed out by const reference.
 */
#include "engine/text/symbol_tables.h"

#include <array>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/text/big5.h"

namespace {

using Table = std::array<std::string, big5::kSymbolCount>;

// Every symbol reads as itself unless a row says otherwise.
void FillWithSymbols(Table& t) {
  // Entries follow the symbol index order, and SymbolCode turns each index back into its code.
  for (int i = 0; i < big5::kSymbolCount; ++i) {
    const std::uint16_t code = big5::SymbolCode(i);
    // The default is the code's two bytes, high byte first; for example, code 0xABCD gives the
    // bytes 0xAB then 0xCD. An entry that no row touches therefore reads as the symbol character
    // itself.
    t[static_cast<std::size_t>(i)] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  }
}

void Set(Table& t, std::uint16_t code, std::u16string_view text) {
  // SymbolIndex gives a negative index for a code it does not place. Such a code is skipped
  // without notice and no entry changes.
  const int i = big5::SymbolIndex(code);
  if (i >= 0) t[static_cast<std::size_t>(i)] = big5::Encode(text);
}

// Several codes to one text.
void SetAll(Table& t, std::initializer_list<std::uint16_t> codes, std::u16string_view text) {
  // Each code gets its own encoded copy of the same text.
  for (std::uint16_t c : codes) Set(t, c, text);
}

// Consecutive symbols from `code` on, one text each.
void SetRun(Table& t, std::uint16_t code, std::initializer_list<std::u16string_view> texts) {
  // Steps through symbol indices rather than raw code values, so the run follows the table's index
  // order from `code` on. The number of entries set equals the number of texts.
  int i = big5::SymbolIndex(code);
  for (std::u16string_view text : texts) Set(t, big5::SymbolCode(i++), text);
}

// Codes given one by one, texts in the same order.
void SetEach(Table& t, std::initializer_list<std::uint16_t> codes, std::initializer_list<std::u16string_view> texts) {
  // Pairs codes and texts by position. When the texts run out, the remaining codes keep their
  // earlier value, and any extra texts are ignored.
  auto text = texts.begin();
  for (std::uint16_t c : codes) {
    if (text == texts.end()) break;
    Set(t, c, *text++);
  }
}

// Each name keeps its trailing blank, which becomes part of the encoded text.
constexpr std::initializer_list<std::u16string_view> kGreek = {
    u"alpha ", u"beta ",  u"gamma ",  u"delta ",   u"epsilon ", u"zeta ", u"eta ",     u"theta ",
    u"iota ",  u"kappa ", u"lambda ", u"mu ",      u"nu ",      u"xi ",   u"omicron ", u"pi ",
    u"rho ",   u"sigma ", u"tau ",    u"upsilon ", u"phi ",     u"chi ",  u"psi ",     u"omega "};

// The rows both tables share: letters and Greek letters.
void SetLetters(Table& t) {
  // For letter k, the symbol k places after 0xA2CF reads as the upper-case ASCII letter, and the
  // one k places after 0xA2E9 as the lower-case letter. For example, k = 2 gives "C" and "c".
  for (int k = 0; k < 26; ++k) {
    const char16_t upper[] = {static_cast<char16_t>(u'A' + k), 0};
    const char16_t lower[] = {static_cast<char16_t>(u'a' + k), 0};
    Set(t, big5::SymbolCode(big5::SymbolIndex(0xA2CF) + k), upper);
    Set(t, big5::SymbolCode(big5::SymbolIndex(0xA2E9) + k), lower);
  }
  // The same 24 Greek names are laid over two runs of 24 symbols, one starting at each code.
  SetRun(t, 0xA344, kGreek);
  SetRun(t, 0xA35C, kGreek);
}

// Most rows here fold several symbol codes into one shared text, so codes that share a text read
// the same.
Table BuildPlain() {
  Table t;
  FillWithSymbols(t);
  Set(t, 0xA140, u" ");
  SetAll(t, {0xA141, 0xA14D, 0xA14B}, u",");
  SetAll(t, {0xA142, 0xA14E}, u"、");
  Set(t, 0xA143, u"。");
  SetAll(t, {0xA144, 0xA145, 0xA14F, 0xA150}, u"．");
  SetAll(t, {0xA146, 0xA151}, u";");
  SetAll(t, {0xA147, 0xA14A, 0xA152}, u":");
  SetAll(t, {0xA148, 0xA153}, u"?");
  SetAll(t, {0xA149, 0xA154}, u"!");
  SetAll(t, {0xA155, 0xA156, 0xA157, 0xA158, 0xA159, 0xA15A}, u"－");
  // The nine codes here read as "(" and the nine on the next row as ")"; the two lists are
  // separate, so each needs its own entry.
  SetAll(t, {0xA15D, 0xA15F, 0xA161, 0xA163, 0xA165, 0xA167, 0xA17D, 0xA1A1, 0xA1A3}, u"(");
  SetAll(t, {0xA15E, 0xA160, 0xA162, 0xA164, 0xA166, 0xA168, 0xA17E, 0xA1A2, 0xA1A4}, u")");
  SetAll(
      t,
      {0xA169, 0xA16B, 0xA16D, 0xA16F, 0xA171, 0xA173, 0xA175, 0xA177, 0xA179, 0xA17B, 0xA1A5, 0xA1A7, 0xA1A9, 0xA1AB},
      u"「");
  SetAll(
      t,
      {0xA16A, 0xA16C, 0xA16E, 0xA170, 0xA172, 0xA174, 0xA176, 0xA178, 0xA17A, 0xA17C, 0xA1A6, 0xA1A8, 0xA1AA, 0xA1AC},
      u"」");
  Set(t, 0xA1B3, u"零");
  Set(t, 0xA1D0, u"-");
  Set(t, 0xA1E3, u"~");
  SetRun(t, 0xA1EA, {u"log", u"ln"});
  SetRun(t, 0xA1EE, {u"因為", u"所以"});
  Set(t, 0xA1FE, u"/");
  SetAll(t, {0xA243, 0xA24C}, u"$");
  SetAll(t, {0xA248, 0xA24D}, u"%");
  SetAll(t, {0xA249, 0xA24E}, u"@");
  SetRun(t, 0xA24A, {u"度西", u"度F"});
  // "公里" appears twice because two consecutive symbols in this run both read that way; dropping
  // one copy would shift every later text onto the wrong code.
  SetRun(t, 0xA250, {u"毫米", u"公分", u"公里", u"公里", u"平方公尺", u"公克", u"公斤", u"cc", u"度"});
  SetRun(t, 0xA25F, {u"家侖", u"千瓦", u"米釐"});
  // The digit run sets ten entries and the next run ten more. The run after that sets twelve,
  // ending in the two-character numerals.
  SetRun(t, 0xA2AF, {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"});
  SetRun(t, 0xA2B9, {u"一", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十"});
  SetRun(t, 0xA2C3, {u"一", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十", u"二十", u"三十"});
  // The letter rows come after every other row, so they win over any earlier row that set the same
  // codes.
  SetLetters(t);
  // Five consecutive symbols get the five texts in this order.
  SetRun(t, 0xA3BB, {u"輕聲", u"一聲", u"二聲", u"三聲", u"四聲"});
  return t;
}

// Starts from the same defaults as the plain table, but names the symbols instead of replacing
// them with a short reading.
Table BuildNames() {
  Table t;
  FillWithSymbols(t);
  // A run of 21 names from 0xA140, in index order. Several codes that the plain table sets one by
  // one get their names here by position.
  SetRun(t, 0xA140,
         {u"空白符號", u"逗號",   u"頓號", u"句號", u"點號", u"點號", u"分號", u"冒號", u"問號", u"驚嘆號", u"冒號",
          u"等等等",   u"刪折號", u"逗號", u"頓號", u"句號", u"句號", u"分號", u"冒號", u"問號", u"驚嘆號"});
  // Only the three listed codes change. Codes between them keep whatever an earlier row or the
  // default gave them.
  SetEach(t, {0xA156, 0xA158, 0xA15A}, {u"減號", u"破折號", u"底線號"});
  // A run of 26 names from 0xA15D in index order. Repeated names are intended positions, not
  // duplicates to remove.
  SetRun(t, 0xA15D, {u"左小括號",   u"右小括號",   u"上小括號", u"下小括號", u"左大括號", u"右大括號",   u"上大括號",
                     u"下大括號",   u"左中括號",   u"右中括號", u"上中括號", u"下中括號", u"左粗中括號", u"右粗中括號",
                     u"上粗中括號", u"下粗中括號", u"左書名號", u"右書名號", u"上書名號", u"下書名號",   u"左角括號",
                     u"右角括號",   u"上角括號",   u"下角括號", u"左單引號", u"右單引號"});
  // These scattered codes are set after the run above, so any of them that the run also covered
  // end up with these names.
  SetEach(t, {0xA179, 0xA17A, 0xA17D, 0xA17E, 0xA1A1, 0xA1A2, 0xA1A3, 0xA1A4},
          {u"左雙引號", u"右雙引號", u"左小括號", u"右小括號", u"左大括號", u"右大括號", u"左中括號", u"右中括號"});
  // A run of 28 names from 0xA1A5; repeated names hold positions in the run.
  SetRun(t, 0xA1A5,
         {u"左單引號", u"右單引號", u"左雙引號",     u"右雙引號",     u"左雙引號",     u"右雙引號",     u"左單引號",
          u"右單引號", u"井號",     u"而且號",       u"米字號",       u"重點符號",     u"章節符號",     u"右雙引號",
          u"空心圓圈", u"實心圓圈", u"空心上三角形", u"實心上三角形", u"雙圓圈",       u"空心星號",     u"實心星號",
          u"空心菱形", u"實心菱形", u"空心方形",     u"實心方形",     u"空心下三角形", u"實心下三角形", u"正字標記"});
  // A run of 48 names from 0xA1CC.
  SetRun(t, 0xA1CC,
         {u"井號",           u"而且號",         u"米字號",   u"加號",       u"減號",         u"乘號",
          u"除號",           u"正負號",         u"開根號",   u"小於符號",   u"大於符號",     u"等號",
          u"小於或等於符號", u"大於或等於符號", u"不等號",   u"無窮大符號", u"大約等於符號", u"全等符號",
          u"正號",           u"負號",           u"小於符號", u"大於符號",   u"等號",         u"相似符號",
          u"交集符號",       u"聯集符號",       u"垂直符號", u"角度符號",   u"直角符號",     u"直角三角形符號",
          u"常用對數符號",   u"自然對數符號",   u"積分符號", u"線積分符號", u"因為",         u"所以",
          u"女性符號",       u"男性符號",       u"十字圓形", u"中心點圓形", u"上箭號",       u"下箭號",
          u"左箭號",         u"右箭號",         u"左上箭號", u"右上箭號",   u"左下箭號",     u"右下箭號"});
  // Pairs of codes share one name here; for example, 0xA243 and 0xA24C both get the first name.
  SetEach(t, {0xA243, 0xA244, 0xA246, 0xA247, 0xA248, 0xA249, 0xA24C, 0xA24D, 0xA24E},
          {u"錢號", u"日圓符號", u"仙士符號", u"英鎊符號", u"百分比", u"老鼠號", u"錢號", u"百分比", u"老鼠號"});
  // Twelve codes and twelve names, matched by position.
  SetEach(t, {0xA24A, 0xA24B, 0xA24F, 0xA250, 0xA251, 0xA252, 0xA253, 0xA254, 0xA255, 0xA256, 0xA257, 0xA258},
          {u"攝氏溫度符號", u"華氏溫度符號", u"毫升符號", u"毫米符號", u"公分符號", u"公里符號", u"公里符號",
           u"平方公尺符號", u"公克符號", u"公斤符號", u"立方公分符號", u"溫度符號"});
  // Six codes and six names; codes between the listed ones keep their earlier value.
  SetEach(t, {0xA259, 0xA25A, 0xA25D, 0xA25F, 0xA260, 0xA261},
          {u"十克符號", u"千克符號", u"百克符號", u"家侖", u"千瓦符號", u"米釐符號"});
  // One run of 32 entries starting where the plain table's three runs start. It gives each
  // position the text shown, including a separate first entry.
  SetRun(t, 0xA2AF, {u"零", u"壹", u"二", u"三", u"四", u"五", u"六", u"七", u"八",   u"九",  u"壹",
                     u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十",   u"壹",  u"二",
                     u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十", u"二十", u"三十"});
  // The letter rows run after the numeral run, so they win where the two touch the same codes.
  SetLetters(t);
  // Seventeen codes and seventeen single characters, matched by position.
  SetEach(t,
          {0xA374, 0xA375, 0xA376, 0xA377, 0xA378, 0xA379, 0xA37A, 0xA37B, 0xA37C, 0xA37D, 0xA37E, 0xA3A1, 0xA3A2,
           0xA3A3, 0xA3A4, 0xA3A5, 0xA3A6},
          {u"撥", u"潑", u"摸", u"發", u"的", u"忒", u"呢", u"勒", u"歌", u"科", u"喝", u"機", u"漆", u"西", u"之",
           u"吃", u"師"});
  // ㄖ (0xA3A7) and ㄟ (0xA3B0) keep themselves.
  SetRun(t, 0xA3A8, {u"資", u"疵", u"司", u"阿", u"喔", u"婀", u"噎", u"哀"});
  // Fifteen entries from 0xA3B1: ten single characters, then five tone names.
  SetRun(t, 0xA3B1,
         {u"凹", u"歐", u"安", u"恩", u"骯", u"翁", u"兒", u"依", u"屋", u"淤", u"輕聲符號", u"第一聲符號",
          u"第二聲符號", u"第三聲符號", u"第四聲符號"});
  return t;
}

// Indexed directly by the ASCII code 0..127, so the order must match the code values exactly. The
// texts stay UTF-16 until AsciiName encodes them.
constexpr std::array<std::u16string_view, 128> kAsciiNames{u"空字元",
                                                           u"檔頭起始符號",
                                                           u"傳輸起始符號",
                                                           u"傳輸結束符號",
                                                           u"本文結束符號",
                                                           u"查詢符號",
                                                           u"確認符號",
                                                           u"鈴聲符號",
                                                           u"倒退鍵符號",
                                                           u"水平定位鍵符號",
                                                           u"換行符號",
                                                           u"垂直定位鍵符號",
                                                           u"換頁符號",
                                                           u"回歸鍵符號",
                                                           u"移出符號",
                                                           u"移入符號",
                                                           u"資料連結跳脫符號",
                                                           u"裝置控制壹符號",
                                                           u"裝置控制二符號",
                                                           u"裝置控制三符號",
                                                           u"裝置控制四符號",
                                                           u"否認字符",
                                                           u"同步閒置符號",
                                                           u"傳輸區塊結束符號",
                                                           u"取消符號",
                                                           u"媒體結束符號",
                                                           u"取代符號",
                                                           u"跳脫符號",
                                                           u"欄位分隔符號",
                                                           u"群體分隔符號",
                                                           u"記錄分隔符號",
                                                           u"單元分隔符號",
                                                           u"空白符號",
                                                           u"驚嘆號",
                                                           u"雙引號",
                                                           u"井號",
                                                           u"錢號",
                                                           u"百分比",
                                                           u"而且號",
                                                           u"單引號",
                                                           u"左小括號",
                                                           u"右小括號",
                                                           u"星號",
                                                           u"加號",
                                                           u"逗號",
                                                           u"減號",
                                                           u"句號",
                                                           u"斜線",
                                                           u"零",
                                                           u"壹",
                                                           u"二",
                                                           u"三",
                                                           u"四",
                                                           u"五",
                                                           u"六",
                                                           u"七",
                                                           u"八",
                                                           u"九",
                                                           u"冒號",
                                                           u"分號",
                                                           u"小餘符號",
                                                           u"等於符號",
                                                           u"大於符號",
                                                           u"問號",
                                                           u"老鼠號",
                                                           u"大寫A",
                                                           u"大寫B",
                                                           u"大寫C",
                                                           u"大寫D",
                                                           u"大寫E",
                                                           u"大寫F",
                                                           u"大寫G",
                                                           u"大寫H",
                                                           u"大寫I",
                                                           u"大寫J",
                                                           u"大寫K",
                                                           u"大寫L",
                                                           u"大寫M",
                                                           u"大寫N",
                                                           u"大寫O",
                                                           u"大寫P",
                                                           u"大寫Q",
                                                           u"大寫R",
                                                           u"大寫S",
                                                           u"大寫T",
                                                           u"大寫U",
                                                           u"大寫V",
                                                           u"大寫W",
                                                           u"大寫X",
                                                           u"大寫Y",
                                                           u"大寫Z",
                                                           u"左中括號",
                                                           u"倒斜線",
                                                           u"右中括號",
                                                           u"抑揚符號",
                                                           u"底線符號",
                                                           u"單引號",
                                                           u"小寫a",
                                                           u"小寫b",
                                                           u"小寫c",
                                                           u"小寫d",
                                                           u"小寫e",
                                                           u"小寫f",
                                                           u"小寫g",
                                                           u"小寫h",
                                                           u"小寫i",
                                                           u"小寫j",
                                                           u"小寫k",
                                                           u"小寫l",
                                                           u"小寫m",
                                                           u"小寫n",
                                                           u"小寫o",
                                                           u"小寫p",
                                                           u"小寫q",
                                                           u"小寫r",
                                                           u"小寫s",
                                                           u"小寫t",
                                                           u"小寫u",
                                                           u"小寫v",
                                                           u"小寫w",
                                                           u"小寫x",
                                                           u"小寫y",
                                                           u"小寫z",
                                                           u"左大括號",
                                                           u"直條符號",
                                                           u"右大括號",
                                                           u"波浪符號 ",
                                                           u"刪除字元"};

// A code with no symbol index gets a static empty string, so the returned reference stays valid
// for any input.
const std::string& Lookup(const Table& t, std::uint16_t code) {
  static const std::string none;
  const int i = big5::SymbolIndex(code);
  return i >= 0 ? t[static_cast<std::size_t>(i)] : none;
}

}  // namespace

const std::string& PlainReadingOfSymbol(std::uint16_t code) {
  // The full table is built on the first call; later calls only look up the code.
  static const Table table = BuildPlain();
  return Lookup(table, code);
}

const std::string& NameOfSymbol(std::uint16_t code) {
  // Built on the first call and kept, like the plain table.
  static const Table table = BuildNames();
  return Lookup(table, code);
}

const std::string& AsciiName(std::uint8_t code) {
  // The lambda runs once and encodes all 128 names to Big5.
  static const std::array<std::string, 128> names = [] {
    std::array<std::string, 128> n;
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = big5::Encode(kAsciiNames[i]);
    return n;
  }();
  static const std::string none;
  // Codes 128..255 get the empty string.
  return code < 128 ? names[code] : none;
}
