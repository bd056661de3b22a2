/*
 * Tests the Chinese traditional/simplified mapping: whole-string conversion that keeps every
 * UTF-16 unit in place, single-character lookups in both directions, LCMapStringW's size and error
 * conventions, and identical results from concurrent callers.
 */
#include "platform/win32/chinese_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/win32/error.h"

namespace {

TEST(ChineseMapping, MapsOneCharacterForOne) {
  struct Case {
    std::u16string traditional;
    std::u16string simplified;  // what the simplified mapping gives
  } cases[] = {
      {u"後來發現", u"后来发现"},
      {u"乾隆皇帝", u"干隆皇帝"},  // character for character, no word rules
      {u"麽", u"麽"},              // our exception: ICU would give 么
      {u"abc 123，。", u"abc 123，。"},
      {u"\U00020000x", u"\U00020000x"},  // surrogates pass unchanged
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kv::win32::toSimplifiedChinese(c.traditional), c.simplified);
    // Equal sizes show the mapping replaces units one for one and never adds or drops any,
    // including for surrogates and the empty string.
    EXPECT_EQ(kv::win32::toSimplifiedChinese(c.traditional).size(), c.traditional.size());
  }
  EXPECT_EQ(kv::win32::toTraditionalChinese(u"后来发现么"), u"後來發現麼");
  EXPECT_EQ(kv::win32::traditionalOf(u'\u4E48'), u'\u9EBC');
  EXPECT_EQ(kv::win32::simplifiedOf(u'\u9EBD'), u'\u9EBD');
}

TEST(ChineseMapping, LCMapStringFollowsWin32Lengths) {
  const char16_t src[] = u"發現";
  // With length -1 the count includes the terminator, 3 for two characters; with an explicit
  // length of 2 it does not. A null output with size 0 asks only for the size.
  EXPECT_EQ(LCMapStringW(0x0804, LCMAP_SIMPLIFIED_CHINESE, src, -1, nullptr, 0), 3);
  EXPECT_EQ(LCMapStringW(0x0804, LCMAP_SIMPLIFIED_CHINESE, src, 2, nullptr, 0), 2);
  char16_t out[3] = {u'x', u'x', u'x'};
  EXPECT_EQ(LCMapStringW(0x0804, LCMAP_SIMPLIFIED_CHINESE, src, -1, out, 3), 3);
  EXPECT_EQ(std::u16string(out), u"发现");

  SetLastError(0);
  // A buffer of 2 is one short of the 3 needed, so the call fails rather than truncating.
  EXPECT_EQ(LCMapStringW(0x0804, LCMAP_SIMPLIFIED_CHINESE, src, -1, out, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(LCMapStringW(0x0804, LCMAP_SIMPLIFIED_CHINESE | LCMAP_TRADITIONAL_CHINESE, src, -1, out, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  EXPECT_EQ(LCMapStringW(0x0804, LCMAP_TRADITIONAL_CHINESE, src, 0, out, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ChineseMapping, SameResultFromManyThreads) {
  const std::u16string text = u"這是一個測試，後來發現乾燥。";
  const std::u16string expected = kv::win32::toSimplifiedChinese(text);
  std::vector<std::thread> threads;
  std::vector<std::u16string> results(4);
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      // Four threads each convert 200 times, each writing only its own slot; every last result
      // must equal the single-thread one.
      for (int k = 0; k < 200; ++k) results[static_cast<size_t>(i)] = kv::win32::toSimplifiedChinese(text);
    });
  for (std::thread& t : threads) t.join();
  for (const std::u16string& r : results) EXPECT_EQ(r, expected);
}

}  // namespace
