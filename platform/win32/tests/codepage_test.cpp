/*
 * Tests the code page layer: WideCharToMultiByte, MultiByteToWideChar and the toMultiByte, toWide,
 * toUtf8 and fromUtf8 helpers for code pages 950, 936 and UTF-8. Cases cover round trips, default
 * characters, best fit, invalid input, terminator handling, buffer sizes, argument checks and use
 * from many threads. The process's ANSI code page is 950, which is why the CP_ACP, CP_OEMCP and
 * CP_THREAD_ACP cases expect the same bytes as 950 and IsDBCSLeadByte follows 950.
 */
#include "platform/win32/codepage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/error.h"

namespace {

// Uses the two-call pattern: a first call with a null buffer returns the size needed, a second
// fills it. A size of 0 yields an empty string. usedDefault is passed to both calls, so it
// reflects the second.
std::string bytesOf(UINT cp, std::u16string_view text, DWORD flags = 0, BOOL* usedDefault = nullptr,
                    const char* defaultChar = nullptr) {
  int n =
      WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar, usedDefault);
  std::string out(static_cast<std::size_t>(n), '\0');
  if (n > 0)
    WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), out.data(), n, defaultChar, usedDefault);
  return out;
}

// Same two-call pattern in the decoding direction; a failing size call yields an empty string.
std::u16string textOf(UINT cp, std::string_view bytes, DWORD flags = 0) {
  int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  if (n > 0) MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

TEST(CodePage, ConvertsKnownCharactersBothWays) {
  struct Case {
    UINT codePage;
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {950, u"你", "\xA7\x41"},
      {950, u"碁", "\xF9\xD6"},
      {950, u"€", "\xA3\xE1"},
      {950, u"　", "\xA1\x40"},
      {950, u"A你b",
       "A\xA7\x41"
       "b"},
      {CP_ACP, u"你", "\xA7\x41"},
      {CP_OEMCP, u"碁", "\xF9\xD6"},
      {CP_THREAD_ACP, u"€", "\xA3\xE1"},
      {936, u"简", "\xBC\xF2"},
      {936, u"你", "\xC4\xE3"},
      {936, u"€", "\x80"},
      {CP_UTF8, u"你", "\xE4\xBD\xA0"},
      {CP_UTF8, u"\U0001F600", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code page " << c.codePage << " bytes " << testing::PrintToString(c.bytes));
    BOOL usedDefault = TRUE;
    // UTF-8 gets no flag pointer because passing one with CP_UTF8 is refused, as
    // RefusesBadArguments checks.
    BOOL* flag = c.codePage == CP_UTF8 ? nullptr : &usedDefault;
    EXPECT_EQ(bytesOf(c.codePage, c.text, 0, flag), c.bytes);
    // usedDefault starts TRUE, so this proves the call cleared it.
    if (flag) {
      EXPECT_FALSE(usedDefault);
    }
    EXPECT_EQ(textOf(c.codePage, c.bytes), c.text);
    EXPECT_EQ(kv::win32::toMultiByte(c.text, c.codePage), c.bytes);
    EXPECT_EQ(kv::win32::toWide(c.bytes, c.codePage), c.text);
  }
}

TEST(CodePage, UnmappableCharactersBecomeTheDefaultCharacter) {
  struct Case {
    std::u16string text;
    DWORD flags;
    const char* defaultChar;
    std::string bytes;
  } cases[] = {
      {u"简", 0, nullptr, "?"},                         // simplified only: not in Big5
      {u"a简b", 0, "*", "a*b"},                         // the caller's default character
      {u"简", 0, "\xA1\xBC", "\xA1\xBC"},               // a double-byte default character
      {u"\U0001F600", 0, nullptr, "?"},                 // a surrogate pair is one character
      {u"\xD800x", 0, nullptr, "?x"},                   // a lone surrogate
      {u"\u00C0", WC_NO_BEST_FIT_CHARS, nullptr, "?"},  // no best fit asked
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // Starts FALSE, so the check below proves the call set it.
    BOOL usedDefault = FALSE;
    EXPECT_EQ(bytesOf(950, c.text, c.flags, &usedDefault, c.defaultChar), c.bytes);
    EXPECT_TRUE(usedDefault);
  }
  bool used = false;
  // Each unmappable input character becomes its own default character, one byte each here.
  EXPECT_EQ(kv::win32::toMultiByte(u"简门", 950, &used), "??");
  EXPECT_TRUE(used);
}

TEST(CodePage, BestFitIsUsedUnlessRefused) {
  BOOL usedDefault = TRUE;
  EXPECT_EQ(bytesOf(950, u"\u00C0", 0, &usedDefault), "A");  // À
  // A best-fit replacement is not counted as using the default character.
  EXPECT_FALSE(usedDefault);
}

TEST(CodePage, DecodesEdgeBytesOf950) {
  struct Case {
    std::string bytes;
    std::u16string text;
    bool valid;
  } cases[] = {
      {"\x80", u"\u0080", true},      // single byte, not a lead byte
      {"\xFF", u"\uF8F8", true},      // single byte mapped into the private use area
      {"\x81\x40", u"\uEEB8", true},  // user-defined area
      {"\xA4\x30",
       u"\uFFFD"
       u"0",
       false},                         // impossible trail: the '0' is read on its own
      {"\xA3\xE2", u"\uFFFD", false},  // a two-byte code without a character
      {"a\xA4", u"a\uFFFD", false},    // a lead byte that ends the input
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // Each case is decoded leniently first, then with MB_ERR_INVALID_CHARS, where any invalid
    // sequence fails the whole call with 0 instead of producing replacements.
    EXPECT_EQ(textOf(950, c.bytes), c.text);
    SetLastError(0);
    int n =
        MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, c.bytes.data(), static_cast<int>(c.bytes.size()), nullptr, 0);
    if (c.valid) {
      EXPECT_EQ(n, static_cast<int>(c.text.size()));
    } else {
      EXPECT_EQ(n, 0);
      EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    }
  }
}

TEST(CodePage, LeadBytesOf950And936) {
  struct Case {
    UINT codePage;
    BYTE byte;
    BOOL lead;
  } cases[] = {
      {950, 0x7F, FALSE}, {950, 0x80, FALSE}, {950, 0x81, TRUE}, {950, 0xA4, TRUE}, {950, 0xFE, TRUE},
      {950, 0xFF, FALSE}, {936, 0x80, FALSE}, {936, 0x81, TRUE}, {936, 0xFE, TRUE}, {CP_UTF8, 0xE4, FALSE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsDBCSLeadByteEx(c.codePage, c.byte), c.lead) << c.codePage << " " << int(c.byte);
  EXPECT_TRUE(IsDBCSLeadByte(0xA7));
  EXPECT_FALSE(IsDBCSLeadByte('A'));
  EXPECT_EQ(GetACP(), 950u);
  EXPECT_TRUE(IsValidCodePage(950));
  EXPECT_TRUE(IsValidCodePage(936));
  EXPECT_TRUE(IsValidCodePage(CP_UTF8));
  EXPECT_FALSE(IsValidCodePage(1234));
}

TEST(CodePage, MinusOneLengthConvertsTheTerminator) {
  // With -1 the terminator is converted and counted: two characters plus NUL give 3 units, and on
  // the narrow side two double-byte characters plus NUL give 5 bytes.
  EXPECT_EQ(MultiByteToWideChar(950, 0, "\xA7\x41\xA6\x6E", -1, nullptr, 0), 3);  // 你好 + NUL
  char16_t wide[3] = {1, 1, 1};
  ASSERT_EQ(MultiByteToWideChar(950, 0, "\xA7\x41\xA6\x6E", -1, wide, 3), 3);
  EXPECT_EQ(std::u16string(wide), u"你好");

  EXPECT_EQ(WideCharToMultiByte(950, 0, u"你好", -1, nullptr, 0, nullptr, nullptr), 5);
  char narrow[5] = {1, 1, 1, 1, 1};
  ASSERT_EQ(WideCharToMultiByte(950, 0, u"你好", -1, narrow, 5, nullptr, nullptr), 5);
  EXPECT_STREQ(narrow, "\xA7\x41\xA6\x6E");
  // An explicit length leaves the terminator out.
  EXPECT_EQ(WideCharToMultiByte(950, 0, u"你好", 2, nullptr, 0, nullptr, nullptr), 4);
}

TEST(CodePage, TooSmallBufferFails) {
  char16_t wide[2];
  SetLastError(0);
  // Three units are needed and only two given.
  EXPECT_EQ(MultiByteToWideChar(950, 0, "\xA7\x41\xA6\x6E", -1, wide, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  char narrow[3];
  SetLastError(0);
  // Two double-byte characters need 4 bytes and only 3 are given.
  EXPECT_EQ(WideCharToMultiByte(950, 0, u"你好", 2, narrow, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  SetLastError(0);
  // This character takes 3 bytes in UTF-8, one more than the buffer.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"你", 1, narrow, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(CodePage, RefusesBadArguments) {
  char16_t wide[8];
  char narrow[8];
  BOOL used = FALSE;
  struct Case {
    const char* what;
    std::function<int()> call;
    DWORD error;
  } cases[] = {
      {"unknown code page", [&] { return MultiByteToWideChar(1234, 0, "a", 1, wide, 8); }, ERROR_INVALID_PARAMETER},
      {"zero length", [&] { return MultiByteToWideChar(950, 0, "a", 0, wide, 8); }, ERROR_INVALID_PARAMETER},
      {"length below -1", [&] { return MultiByteToWideChar(950, 0, "a", -2, wide, 8); }, ERROR_INVALID_PARAMETER},
      {"null source", [&] { return MultiByteToWideChar(950, 0, nullptr, 1, wide, 8); }, ERROR_INVALID_PARAMETER},
      {"null destination", [&] { return MultiByteToWideChar(950, 0, "a", 1, nullptr, 8); }, ERROR_INVALID_PARAMETER},
      {"flag UTF-8 does not take", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 8); },
       ERROR_INVALID_FLAGS},
      {"unknown flag", [&] { return WideCharToMultiByte(950, 0x1, u"a", 1, narrow, 8, nullptr, nullptr); },
       ERROR_INVALID_FLAGS},
      {"UTF-8 with a default flag", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 8, nullptr, &used); },
       ERROR_INVALID_PARAMETER},
      {"UTF-8 with a default character",
       [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 8, "?", nullptr); }, ERROR_INVALID_PARAMETER},
      {"negative destination size", [&] { return WideCharToMultiByte(950, 0, u"a", 1, narrow, -1, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    // The last error is cleared before each call, so the check proves that the call set it.
    SetLastError(0);
    EXPECT_EQ(c.call(), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST(CodePage, IllFormedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"\xC3", u"\uFFFD"},      // cut short
      {"\xE4\xBD", u"\uFFFD"},  // cut short: one replacement for the whole start
      {"\xE4\xBDx", u"\uFFFDx"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"a\xFF"
       "b",
       u"a\uFFFD"
       "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // fromUtf8 must agree with the lenient MultiByteToWideChar, while the strict call fails on
    // every case.
    EXPECT_EQ(kv::win32::fromUtf8(c.bytes), c.text);
    EXPECT_EQ(textOf(CP_UTF8, c.bytes), c.text);
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), static_cast<int>(c.bytes.size()),
                                  nullptr, 0),
              0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  }
}

TEST(CodePage, Utf8RoundTripsSupplementaryCharacters) {
  std::u16string text = u"a\U0001F600你\U00020000z";
  std::string utf8 = kv::win32::toUtf8(text);
  EXPECT_EQ(utf8, "a\xF0\x9F\x98\x80\xE4\xBD\xA0\xF0\xA0\x80\x80z");
  EXPECT_EQ(kv::win32::fromUtf8(utf8), text);
  EXPECT_EQ(bytesOf(CP_UTF8, text), utf8);
  EXPECT_EQ(textOf(CP_UTF8, utf8), text);
}

TEST(CodePage, LoneSurrogateInUtf8Output) {
  EXPECT_EQ(kv::win32::toUtf8(u"a\xDC00"), "a\xEF\xBF\xBD");
  SetLastError(0);
  // toUtf8 substitutes U+FFFD for a lone surrogate, but the strict flag makes the conversion fail
  // instead.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"a\xDC00", 2, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

// Every two-byte code of 950 that decodes to a character of its own encodes
// back to a code of the same character: catches misplaced table entries.
TEST(CodePage, EveryBig5CodeRoundTripsThroughItsCharacter) {
  int checked = 0;
  // Scans every lead from 0x81 to 0xFE with every trail from 0x40 to 0xFE; pairs that fail strict
  // decoding to one unit are skipped. WC_NO_BEST_FIT_CHARS means only an exact mapping passes, and
  // the code found may differ from the original pair as long as it decodes to the same unit.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char16_t unit = 0;
      if (MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, pair, 2, &unit, 1) != 1) continue;
      BOOL usedDefault = FALSE;
      char back[2];
      int n = WideCharToMultiByte(950, WC_NO_BEST_FIT_CHARS, &unit, 1, back, 2, nullptr, &usedDefault);
      ASSERT_EQ(n, 2) << std::hex << lead << " " << trail;
      ASSERT_FALSE(usedDefault);
      char16_t again = 0;
      ASSERT_EQ(MultiByteToWideChar(950, 0, back, 2, &again, 1), 1);
      ASSERT_EQ(again, unit) << std::hex << lead << " " << trail;
      ++checked;
    }
  }
  EXPECT_GT(checked, 13000);  // Big5 has 13,000-odd characters plus the user area
}

TEST(CodePage, ConvertsFromManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 200; ++i) {
        // Eight threads alternate between 950 and 936 by iteration; each counts failures in its
        // own slot, so the threads share no written data.
        UINT cp = (t + i) % 2 ? 950 : 936;
        std::u16string text = u"你好，世界";
        if (kv::win32::toWide(kv::win32::toMultiByte(text, cp), cp) != text) ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
