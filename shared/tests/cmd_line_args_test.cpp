/*
 * Checks how CCmdLineArgs splits text into tokens, tests one token for a substring, and reads the
 * running program's own command line. Each Parse adds to the tokens already held, so every case
 * starts from a fresh object.
 */
#include "shared/cmd_line_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the tokens in index order so that a whole parse can be compared with one vector equality.
std::vector<std::u16string> tokens(const CCmdLineArgs& args) {
  std::vector<std::u16string> out;
  for (int i = 0; i < args.GetCount(); ++i) out.push_back(args.GetAt(i));
  return out;
}

TEST(CmdLineArgsTest, SplitsIntoTokens) {
  struct Case {
    std::u16string text;
    char16_t separator;
    std::vector<std::u16string> tokens;
  };
  const Case cases[] = {
      {u"/s /beta", u' ', {u"/s", u"/beta"}},
      {u"/open \"C:\\My Files\\a b.txt\"", u' ', {u"/open", u"C:\\My Files\\a b.txt"}},
      {u"2024-01-31", u'-', {u"2024", u"01", u"31"}},
      {u"  \b/x ", u' ', {u"/x"}},        // leading blanks and backspaces skipped
      {u"/a  /b", u' ', {u"/a", u"/b"}},  // runs of blanks
      {u"\"unclosed text", u' ', {u"unclosed text"}},
      {u"\"q\"rest", u' ', {u"q", u"rest"}},  // nothing after a quote is lost
      {u"", u' ', {}},
      {u"   ", u' ', {}},
  };
  for (const auto& c : cases) {
    CCmdLineArgs args;
    // Parse returns the count of tokens held after the call, which for a fresh object equals the
    // size of the expected list.
    EXPECT_EQ(args.Parse(c.text, c.separator), static_cast<int>(c.tokens.size()));
    EXPECT_EQ(tokens(args), c.tokens) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(CmdLineArgsTest, FindTestsOneTokenForASubstring) {
  CCmdLineArgs args;
  args.Parse(u"/s /beta /allx", u' ');
  struct Case {
    std::u16string switchText;
    int index;
    BOOL found;
  };
  const Case cases[] = {
      {u"/s", 1, FALSE},   {u"/beta", 1, TRUE}, {u"/s", 0, TRUE},   {u"/all", 2, TRUE},
      {u"/ALL", 2, FALSE}, {u"/s", 3, FALSE},   {u"/s", -1, FALSE},
  };
  // Find looks only at the token at the given index and matches case-sensitively: "/all" lies
  // inside "/allx" at index 2 but "/ALL" does not, and indexes 3 and -1 fall outside the three
  // tokens.
  for (const auto& c : cases) EXPECT_EQ(args.Find(c.switchText, c.index), c.found) << c.index;
}

TEST(CmdLineArgsTest, ParseAppendsAndGetAtOutOfRangeIsEmpty) {
  CCmdLineArgs args;
  args.Parse(u"a", u' ');
  // The count includes the earlier "a", so it is 3, valid indexes run from 0 to 2, and GetAt(3) is
  // past the end.
  EXPECT_EQ(args.Parse(u"b c", u' '), 3);
  EXPECT_EQ(args.GetAt(3), u"");
  EXPECT_EQ(args.GetAt(-1), u"");
}

TEST(CmdLineArgsTest, ReadsTheProgramsOwnCommandLine) {
  // The test program runs with gtest's own arguments at least when CTest
  // starts it with a filter; the program's name is never a token.
  CCmdLineArgs args(1);
  for (int i = 0; i < args.GetCount(); ++i)
    EXPECT_EQ(args.GetAt(i).find(u"shared_cmd_line_args_test"), std::u16string::npos);
}

}  // namespace
