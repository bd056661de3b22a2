/*
 * Gives a dictionary word one of the closed-class tags the engine tests, or the noun tag, using
 * fixed word lists and numeral patterns. TagOfWord tries the classes in a fixed order and the
 * first match wins: time word, measure word, numeral, pronoun, particle, interjection,
 * conjunction, 有, then noun. So 三月 becomes a time word before the numeral test can see it, and 兩,
 * which is in no measure list, becomes a numeral.
 */
#include "install/builders/engine_data/word_classes.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The analysis's numeral characters.
constexpr std::u16string_view kNumerals =
    u"一二三四五六七八九十零兩廿卅百千萬億兆點壹貳參肆伍陸柒捌玖拾佰仟";

bool among(std::u16string_view word, std::initializer_list<std::u16string_view> list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// The empty word is not a numeral, so it falls through to the noun tag.
bool allNumerals(std::u16string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char16_t c) {
    return kNumerals.find(c) != std::u16string_view::npos;
  });
}

bool isMeasureWord(std::u16string_view w) {
  // Characters that are measure words far more often than anything else,
  // and the common measure words of two characters. 兩 and 點 stay numerals.
  return among(
      w, {u"個",   u"本",   u"張",   u"隻",   u"條",   u"件",   u"位",   u"次",   u"種",   u"支",
          u"枝",   u"輛",   u"台",   u"架",   u"艘",   u"棵",   u"朵",   u"杯",   u"碗",   u"瓶",
          u"盒",   u"包",   u"雙",   u"塊",   u"片",   u"顆",   u"粒",   u"座",   u"匹",   u"封",
          u"篇",   u"首",   u"部",   u"份",   u"項",   u"筆",   u"場",   u"頓",   u"遍",   u"趟",
          u"層",   u"歲",   u"元",   u"分",   u"斤",   u"倍",   u"度",   u"套",   u"群",   u"堆",
          u"串",   u"幅",   u"扇",   u"根",   u"股",   u"陣",   u"公斤", u"公克", u"公里", u"公尺",
          u"公分", u"公升", u"毫升", u"英里", u"分鐘", u"秒鐘", u"小時"});
}

bool isTimeWord(std::u16string_view w) {
  if (among(w, {u"年",   u"月",   u"日",   u"號",   u"今天", u"明天", u"昨天", u"後天", u"前天",
                u"今年", u"明年", u"去年", u"早上", u"上午", u"中午", u"下午", u"晚上", u"今晚",
                u"星期", u"禮拜", u"週末", u"現在", u"以前", u"以後", u"剛才", u"目前", u"當時",
                u"將來", u"未來", u"時候", u"春天", u"夏天", u"秋天", u"冬天", u"元旦", u"除夕"})) {
    return true;
  }
  // A numeral and a calendar unit: 三月, 二十日, 五號, 一九九九年, 星期三.
  if (w.size() >= 2 && allNumerals(w.substr(0, w.size() - 1)) &&
      std::u16string_view(u"月日號年").find(w.back()) != std::u16string_view::npos) {
    return true;
  }
  // Only a single numeral may follow: 星期三 matches, while 禮拜天 does not, because 天 is not in
  // kNumerals.
  return w.size() == 3 && (w.starts_with(u"星期") || w.starts_with(u"禮拜")) &&
         allNumerals(w.substr(2));
}

}  // namespace

// The order of these tests decides words that fit more than one class, such as 三月, a numeral
// followed by a calendar unit.
PosTag TagOfWord(std::u16string_view w) {
  if (isTimeWord(w)) return PosTag::TimeWord;
  if (isMeasureWord(w)) return PosTag::MeasureWord;
  if (allNumerals(w)) return PosTag::Numeral;
  if (among(w, {u"我",   u"你",   u"妳",   u"您",   u"他",   u"她",   u"它",
                u"牠",   u"我們", u"你們", u"妳們", u"他們", u"她們", u"它們",
                u"咱們", u"自己", u"大家", u"別人", u"人家", u"彼此"})) {
    return PosTag::Pronoun;
  }
  if (among(w, {u"啊", u"呀", u"吧", u"呢", u"嗎", u"啦", u"喔", u"嘛", u"囉", u"耶", u"哩"}))
    return PosTag::Particle;
  if (among(w, {u"哇", u"唉", u"哎", u"喂", u"咦", u"嗨", u"嘿", u"噢", u"欸", u"哎呀", u"哎喲",
                u"唉呀"})) {
    return PosTag::Interjection;
  }
  if (among(w, {u"和", u"與", u"及", u"或", u"以及", u"或是", u"或者"})) return PosTag::Conjunction;
  if (w == u"有") return PosTag::Have;
  return PosTag::Noun;
}
