// The wrapper's user dictionary: .dic lines, the table files it loads, and
// the markup of request texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"
#include "platform/win32/paths.h"
#include "wrapper/core/tts_user_dic.h"

namespace {

namespace fs = std::filesystem;

// A UTF-16LE .dic file.
void writeDic(const std::u16string& path, const std::u16string& text) {
  std::ofstream out(kv::win32::hostPath(path), std::ios::binary);
  out.write("\xFF\xFE", 2);
  for (char16_t c : text) {
    out.put(static_cast<char>(c & 0xFF));
    out.put(static_cast<char>(c >> 8));
  }
}

class UserDicTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(kv::win32::hostPath(u"C:\\dic")); }
  // The dictionary made from .dic lines, through its table file, as the
  // wrapper loads it.
  void load(const std::u16string& lines, const std::u16string& name = u"C:\\dic\\words") {
    CTtsUserDic maker;
    writeDic(name + u".txt", lines);
    ASSERT_TRUE(maker.LoadDic(name + u".txt"));
    ASSERT_TRUE(maker.SaveTable(name + u".tbl"));
    ASSERT_TRUE(dic.Load(name + u".dic"));
  }
  CTtsUserDic dic;
};

TEST_F(UserDicTest, DicLines) {
  const struct {
    const char16_t* line;
    const char16_t* word;  // null: no record
    const char16_t* pron;
  } cases[] = {
      {u"銀行\tyin2 hang2", u"銀行", u"yin 2 hang 2"},
      {u"  \t銀行,yin2hang2", u"銀行", u"yin 2 hang 2"},
      {u"銀行\t\tyin2\thang2,comment", u"銀行", u"yin 2 hang 2"},
      {u"行 長\tzhang3", u"行 長", u"zhang 3"},
      {u"了\tle5xyz", u"了", u"le 5"},
      {u"銀行\t2hang2", nullptr, nullptr},
      {u"銀行\t", nullptr, nullptr},
      {u"\tyin2", nullptr, nullptr},
      {u"銀行 yin2", nullptr, nullptr},
      {u"x", nullptr, nullptr},
      {u"銀行\tyin", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kv::win32::toUtf8(c.line));
    CTtsUserDic d;
    writeDic(u"C:\\dic\\one.txt", c.line);
    ASSERT_TRUE(d.LoadDic(u"C:\\dic\\one.txt"));
    if (!c.word) {
      EXPECT_EQ(d.GetCount(), 0);
      continue;
    }
    ASSERT_EQ(d.GetCount(), 1);
    EXPECT_EQ(d.Markup(c.word), std::u16string(u"<pron sym=\"") + c.pron + u"\">" + c.word + u"</pron>");
  }
}

TEST_F(UserDicTest, Markup) {
  load(u"銀行\tyin2 hang2\r\n銀\tyin2\r\n一二三四五六七八九十一\tyi1\r\nA&B\tei1\r\n引號\tyin\"3 hao4\r\n");
  const struct {
    const char16_t* text;
    const char16_t* marked;
  } cases[] = {
      {u"到銀行去", u"到<pron sym=\"yin 2 hang 2\">銀行</pron>去"},
      {u"銀子", u"<pron sym=\"yin 2\">銀</pron>子"},
      // Longer than ten units: never a word.
      {u"一二三四五六七八九十一", u"一二三四五六七八九十一"},
      // Tags and attribute values are not text.
      {u"<context id=\"銀行\">到銀行</context>",
       u"<context id=\"銀行\">到<pron sym=\"yin 2 hang 2\">銀行</pron></context>"},
      {u"<pron sym=\"yin 4 hang 2\">銀行</pron>銀行",
       u"<pron sym=\"yin 4 hang 2\">銀行</pron><pron sym=\"yin 2 hang 2\">銀行</pron>"},
      // Escaped: the word and the pronunciation.
      {u"A&amp;B", u"<pron sym=\"ei 1\">A&amp;B</pron>"},
      {u"A&B < 銀", u"<pron sym=\"ei 1\">A&amp;B</pron> &lt; <pron sym=\"yin 2\">銀</pron>"},
      {u"引號", u"<pron sym=\"yin&quot; 3 hao 4\">引號</pron>"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(dic.Markup(c.text), c.marked) << kv::win32::toUtf8(c.text);
}

TEST_F(UserDicTest, EachLoadReplacesTheTable) {
  EXPECT_EQ(dic.Markup(u"a & <b"), u"a & <b");  // empty: unchanged
  load(u"銀行\tyin2 hang2\r\n", u"C:\\dic\\first");
  EXPECT_EQ(dic.Markup(u"銀行"), u"<pron sym=\"yin 2 hang 2\">銀行</pron>");
  load(u"行長\thang2 zhang3\r\n", u"C:\\dic\\second");
  EXPECT_EQ(dic.GetCount(), 1);
  EXPECT_EQ(dic.Markup(u"銀行行長"), u"銀行<pron sym=\"hang 2 zhang 3\">行長</pron>");
  // A name without .dic is read as given; one that cannot be read empties
  // the dictionary.
  EXPECT_TRUE(dic.Load(u"C:\\dic\\first.tbl"));
  EXPECT_EQ(dic.Markup(u"行長"), u"行長");
  EXPECT_FALSE(dic.Load(u"C:\\dic\\missing.dic"));
  EXPECT_EQ(dic.GetCount(), 0);
  EXPECT_EQ(dic.Markup(u"銀行"), u"銀行");
}

}  // namespace
