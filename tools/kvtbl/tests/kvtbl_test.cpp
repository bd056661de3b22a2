/*
 * Runs the built kvtbl program through the shell with its standard output and error sent to files,
 * each test in a fresh folder, and checks exit codes, message texts and file bytes. Tables written
 * by the library are dumped and made again and must give identical bytes and an identical second
 * dump. Other tests cover a hand-written text, dictionary extras, field counts of tables without
 * header, refused inputs with exit code 1 and no output file, inputs that are not files, byte
 * order marks, and in-process escaping of every UTF-16 unit.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"
#include "platform/win32/file_read.h"
#include "platform/win32/special_folders.h"
#include "shared/dict_table.h"
#include "shared/user_table.h"
#include "tools/kvtbl/text_form.h"

namespace {

namespace fs = std::filesystem;

// Removing the folder first keeps files from an earlier run, such as made.tbl, from passing or
// failing the exists checks.
fs::path folderFor(const std::string& name) {
  auto folder = fs::path(kvtest::machineRoot()) / "kvtbl-tests" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string readFile(const fs::path& path) {
  std::string bytes;
  // readWholeFile's result is true on failure; a file that cannot be read then compares as an
  // empty string.
  if (kv::win32::readWholeFile(path, bytes, std::size_t{1} << 30)) return {};
  return bytes;
}

void writeFile(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// Single quotes make the shell take spaces in paths literally; a path must not hold a single quote
// itself.
std::string quote(const std::string& s) { return "'" + s + "'"; }

// The built tool. The programs and the tests share one output folder, so
// that folder also serves when the test runs without KV_BIN_DIR.
std::string toolPath() {
  // With KV_BIN_DIR set the tool is looked for there, else next to the test program.
  if (std::getenv("KV_BIN_DIR")) return kvtest::binDir() + "/kvtbl";
  return (kv::win32::programFolder() / "kvtbl").string();
}

// Runs kvtbl with its standard output and error in files; the exit code.
int kvtbl(const std::string& args, const fs::path& out, const fs::path& err) {
  std::string command = quote(toolPath()) + " " + args + " >" + quote(out.string()) + " 2>" + quote(err.string());
  int status = std::system(command.c_str());
  // A tool ended by a signal gives -1, which matches none of the expected codes.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Texts that a line-based form could break: separators, escapes, zero units,
// control characters, pairs and unpaired surrogates, long texts.
std::u16string trickyText(int i) {
  // The case is i % 12, e.g. i = 13 gives "tab\there"; case 0 adds a unit from 0x4E00 on that
  // changes with i.
  switch (i % 12) {
    case 0:
      return u"字" + std::u16string(1, static_cast<char16_t>(0x4E00 + i % 20000));
    case 1:
      return u"tab\there";
    case 2:
      return u"line\nbreak\r\n";
    case 3:
      return u"back\\slash \\t not an escape";
    case 4:
      // The length 9 is given so that the zero unit and the text after it are kept.
      return std::u16string(u"zero\0unit", 9);
    case 5:
      // U+20000 takes a surrogate pair in UTF-16.
      return u"\U00020000 beyond the plane";
    case 6:
      // A high surrogate with no low one after it.
      return std::u16string(1, char16_t(0xD800)) + u"lone";
    case 7:
      return u"";
    case 8:
      return u"\x01\x1F\x7F controls";
    case 9:
      return u"\\-";  // the removed mark's spelling, as a plain text
    case 10:
      return std::u16string(300 + i % 50, u'長');
    default:
      return u"  blanks around  ";
  }
}

TEST(KvtblTest, RoundTripsTenThousandRecordsToIdenticalBytes) {
  auto folder = folderFor("ten-thousand");
  CUserWordTable table;
  for (int i = 0; i < 10000; ++i) {
    // Field 0 ends in "#" and a digit from i % 10, and field 1 uses case i + 5, so the two fields
    // of a record differ.
    std::u16string word = trickyText(i) + u"#" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
    ASSERT_TRUE(table.Append({word, trickyText(i + 5)}));
  }
  const fs::path original = folder / "original.tbl";
  ASSERT_TRUE(table.Save(original.u16string().c_str(), FALSE));

  ASSERT_EQ(kvtbl("dump " + quote(original.string()), folder / "table.txt", folder / "err1"), 0)
      << readFile(folder / "err1");
  // An empty error output means neither note was printed: the layout is canonical and no bytes
  // follow the pool.
  EXPECT_EQ(readFile(folder / "err1"), "") << "a table the library wrote is in the compact layout";
  ASSERT_EQ(kvtbl("make " + quote((folder / "table.txt").string()) + " " + quote((folder / "remade.tbl").string()),
                  folder / "out2", folder / "err2"),
            0)
      << readFile(folder / "err2");
  EXPECT_TRUE(readFile(original) == readFile(folder / "remade.tbl")) << "the bytes differ";

  ASSERT_EQ(kvtbl("dump " + quote((folder / "remade.tbl").string()), folder / "again.txt", folder / "err3"), 0);
  // The remade table must also dump to exactly the same text.
  EXPECT_TRUE(readFile(folder / "table.txt") == readFile(folder / "again.txt"));

  CUserWordTable loaded;
  ASSERT_TRUE(loaded.Load((folder / "remade.tbl").u16string().c_str()));
  ASSERT_EQ(loaded.GetCount(), 10000);
  // Records 4 and 6 hold the zero-unit and lone-surrogate texts, the two most likely to be cut or
  // changed.
  EXPECT_EQ(loaded.GetField(4, 0), table.GetField(4, 0));
  EXPECT_EQ(loaded.GetField(6, 0), table.GetField(6, 0));
}

TEST(KvtblTest, TextFormIsReadable) {
  auto folder = folderFor("readable");
  // The file has the version line, a '#' comment line, header, fields and records lines, then one
  // line per record with tab-separated fields; "a\\tb" here puts the escape \t in the file, which
  // reads back as a tab, and the trailing tab leaves field 1 empty.
  writeFile(folder / "in.txt",
            "kvtbl-table 1\n"
            "# a word list\n"
            "header\tKV-R-USER\n"
            "fields\t2\n"
            "records\t2\n"
            "銀行\tㄧㄣˊ ㄏㄤˊ\n"
            "a\\tb\t\n");
  ASSERT_EQ(kvtbl("make " + quote((folder / "in.txt").string()) + " " + quote((folder / "t.tbl").string()),
                  folder / "out", folder / "err"),
            0)
      << readFile(folder / "err");
  CUserWordTable table;
  ASSERT_TRUE(table.Load((folder / "t.tbl").u16string().c_str()));
  ASSERT_EQ(table.GetCount(), 2);
  EXPECT_EQ(table.GetField(0, 0), u"銀行");
  EXPECT_EQ(table.GetField(0, 1), u"ㄧㄣˊ ㄏㄤˊ");
  EXPECT_EQ(table.GetField(1, 0), u"a\tb");
  EXPECT_EQ(table.GetField(1, 1), u"");
}

// The stored index of a 1.1 dictionary and the header copy of a 1.3 user
// table come back as they were.
TEST(KvtblTest, DictionaryExtrasRoundTrip) {
  // Gives a dictionary the 1.1 header and lets the test set its stored index directly, so a
  // non-default index gets saved.
  struct Dict11 : CDictTable {
    std::u16string_view GetHeader() const override { return u"KV-R ZuDictTBL 1.1"; }
    void SetIndex(std::vector<LONG> index) { index_ = std::move(index); }
  };
  auto folder = folderFor("extras");
  auto fill = [](CTableStore& t) {
    for (int r = 0; r < 4; ++r) {
      std::vector<std::u16string> texts(10, std::u16string(1, static_cast<char16_t>(u'a' + r)));
      // Field 3 holds 4, 3, 2 and then 1 'x', so the records differ in length as well as in
      // letter.
      texts[3] = std::u16string(static_cast<size_t>(4 - r), u'x');
      std::vector<std::u16string_view> views(texts.begin(), texts.end());
      t.Append(views);
    }
  };
  Dict11 dict11;
  fill(dict11);
  dict11.SetIndex({3, 1, 0, 2});
  CDictTable dict12;
  fill(dict12);
  CUserTBL13 user13;
  fill(user13);
  // A 1.1 dictionary with a set index, a 1.2 dictionary, and a 1.3 user table, each dumped and
  // made again.
  const std::pair<const char*, CTableStore*> tables[] = {
      {"d11.tbl", &dict11}, {"d12.tbl", &dict12}, {"u13.tbl", &user13}};
  for (const auto& [name, t] : tables) {
    const fs::path path = folder / name;
    ASSERT_TRUE(t->Save(path.u16string().c_str(), FALSE)) << name;
    ASSERT_EQ(kvtbl("dump " + quote(path.string()), folder / "t.txt", folder / "err"), 0) << readFile(folder / "err");
    ASSERT_EQ(kvtbl("make " + quote((folder / "t.txt").string()) + " " + quote((folder / "remade").string()),
                    folder / "out", folder / "err"),
              0)
        << readFile(folder / "err");
    EXPECT_TRUE(readFile(path) == readFile(folder / "remade")) << name;
    if (std::string(name) == "d11.tbl") {
      // Only the 1.1 dictionary's set index is expected as an index line, in its stored order.
      EXPECT_NE(readFile(folder / "t.txt").find("index\t3 1 0 2\n"), std::string::npos);
    }
  }
}

TEST(KvtblTest, TablesWithoutHeaderGetTheirFieldCountFromTheFile) {
  auto folder = folderFor("no-header");
  // Two records of "v" per table, so detectKind has to derive 2 or 10 fields from the counts and
  // the file size.
  for (int fields : {2, 10}) {
    CTableStore* table = nullptr;
    CTableFile<2> two;
    CTableFile<10> ten;
    table = fields == 2 ? static_cast<CTableStore*>(&two) : &ten;
    std::vector<std::u16string_view> texts(static_cast<size_t>(fields), u"v");
    table->Append(texts);
    table->Append(texts);
    auto path = folder / ("t" + std::to_string(fields));
    ASSERT_TRUE(table->Save(path.u16string().c_str(), FALSE));
    ASSERT_EQ(kvtbl("dump " + quote(path.string()), folder / "t.txt", folder / "err"), 0) << readFile(folder / "err");
    EXPECT_NE(readFile(folder / "t.txt").find("fields\t" + std::to_string(fields) + "\n"), std::string::npos);
  }
}

TEST(KvtblTest, RefusesBadInputWithAMessage) {
  auto folder = folderFor("bad");
  const std::string good = "kvtbl-table 1\nheader\tKV-R-USER\nfields\t2\nrecords\t1\na\tb\n";
  writeFile(folder / "good.txt", good);
  ASSERT_EQ(kvtbl("make " + quote((folder / "good.txt").string()) + " " + quote((folder / "good.tbl").string()),
                  folder / "out", folder / "err"),
            0);
  const std::string table = readFile(folder / "good.tbl");
  // Cutting 3 bytes leaves counts that no longer fit the file, which ParseImage reports as
  // truncated or corrupt.
  writeFile(folder / "truncated.tbl", table.substr(0, table.size() - 3));
  // Matches no header the suite knows, so the dump is expected to end in the hint that names
  // --header.
  writeFile(folder / "alien.tbl", "XYZW-not-a-table-at-all-really");

  struct Case {
    const char* name;
    std::string text;      // the text given to make, or empty for a dump case
    std::string dumpArgs;  // the dump arguments when text is empty
    std::string message;   // part of the error message
  };
  // A dump case has empty text and names a file; a make case writes its text to in.txt.
  const Case cases[] = {
      {"missing table", "", "missing.tbl", "cannot read"},
      {"truncated table", "", "truncated.tbl", "truncated or corrupt"},
      {"unknown header", "", "alien.tbl", "--header"},
      {"not a text table", "hello\n", "", "kvtbl-table 1"},
      {"bad escape", "kvtbl-table 1\nheader\tKV-R-USER\nfields\t2\nrecords\t1\na\\q\tb\n", "", "unknown escape"},
      {"short record", "kvtbl-table 1\nheader\tKV-R-USER\nfields\t2\nrecords\t1\nonly\n", "", "expected 2 fields"},
      {"count mismatch", "kvtbl-table 1\nheader\tKV-R-USER\nfields\t2\nrecords\t2\na\tb\n", "", "says 2 records"},
      {"removed mark elsewhere", "kvtbl-table 1\nheader\tKV-R-USER\nfields\t2\nrecords\t1\na\t\\-\n", "", "field 0"},
      {"bad utf-8", "kvtbl-table 1\nheader\tKV-R-USER\nfields\t2\nrecords\t1\n\xC3(\tb\n", "", "UTF-8"},
      {"index mismatch",
       "kvtbl-table 1\nheader\tKV-R ZuDictTBL 1.1\nfields\t10\nindex\t0 1\nrecords\t1\n"
       "a\tb\tc\td\te\tf\tg\th\ti\tj\n",
       "", "index has 2 entries"},
      {"no records line", "kvtbl-table 1\nheader\tKV-R-USER\nfields\t2\n", "", "\"records\""},
  };
  for (const auto& c : cases) {
    std::string args;
    if (c.text.empty()) {
      args = "dump " + quote((folder / c.dumpArgs).string());
    } else {
      writeFile(folder / "in.txt", c.text);
      args = "make " + quote((folder / "in.txt").string()) + " " + quote((folder / "made.tbl").string());
    }
    EXPECT_EQ(kvtbl(args, folder / "out", folder / "err"), 1) << c.name;
    EXPECT_NE(readFile(folder / "err").find(c.message), std::string::npos)
        << c.name << ": " << readFile(folder / "err");
    // made.tbl must be absent after every failing make, as the folder starts empty and failures
    // stop before Save.
    EXPECT_FALSE(fs::exists(folder / "made.tbl")) << c.name;
  }
  // No arguments and an unknown command both print the usage and give 2.
  EXPECT_EQ(kvtbl("", folder / "out", folder / "err"), 2);
  EXPECT_EQ(kvtbl("frobnicate x", folder / "out", folder / "err"), 2);
}

// Inputs that are not regular files are refused unread (/dev/zero would
// never end, a FIFO would wait for a writer), and so are files larger than
// any table (256 MiB) or its text form (1 GiB); standard input may be a
// pipe or a file, not a device.
TEST(KvtblTest, RefusesInputsThatAreNotFilesOrTooLarge) {
  auto folder = folderFor("not-files");
  // The link leads to /dev/zero, which must be refused as not a regular file rather than read
  // forever.
  fs::create_symlink("/dev/zero", folder / "zero-link");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  writeFile(folder / "huge.tbl", "x");
  // One byte over the 256 MiB table limit; resize_file makes it without writing the bytes.
  fs::resize_file(folder / "huge.tbl", (256u << 20) + 1);
  writeFile(folder / "huge.txt", "x");
  // One byte over the 1 GiB limit of the text form, four times the table limit.
  fs::resize_file(folder / "huge.txt", (1ull << 30) + 1);
  const std::string made = quote((folder / "made.tbl").string());
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"dump " + quote(folder.string()), ": is a folder"},
      {"dump /dev/zero", "cannot read /dev/zero: is not a regular file"},
      {"dump " + quote((folder / "zero-link").string()), ": is not a regular file"},
      {"dump " + quote((folder / "fifo").string()), ": is not a regular file"},
      {"dump " + quote((folder / "huge.tbl").string()), ": is larger than 268435456 bytes"},
      {"make /dev/zero " + made, "cannot read /dev/zero: is not a regular file"},
      {"make " + quote((folder / "fifo").string()) + " " + made, ": is not a regular file"},
      {"make " + quote((folder / "huge.txt").string()) + " " + made, ": is larger than 1073741824 bytes"},
      {"make - " + made + " </dev/zero", "standard input is not a file or a pipe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(kvtbl(c.args, folder / "out", folder / "err"), 1);
    EXPECT_NE(readFile(folder / "err").find(c.message), std::string::npos) << readFile(folder / "err");
    EXPECT_FALSE(fs::exists(folder / "made.tbl"));
  }
}

// The text form may come as UTF-8 with or without its mark, or as UTF-16
// with its mark; all give the same table.
TEST(KvtblTest, ReadsTheTextFormByItsByteOrderMark) {
  auto folder = folderFor("marks");
  const std::string text =
      "kvtbl-table "
      "1\nheader\tKV-R-USER\nfields\t2\nrecords\t1\n\xE9\x8A\x80\xE8\xA1\x8C\t\xE3\x84\xA7\n";
  // Each UTF-16 text starts with its byte order mark, then every unit in low-high or high-low byte
  // order.
  std::string utf16le = "\xFF\xFE", utf16be = "\xFE\xFF";
  for (char16_t unit : kv::win32::fromUtf8(text)) {
    utf16le += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    utf16be += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
  }
  const std::pair<const char*, std::string> inputs[] = {
      {"utf-8", text}, {"utf-8 with mark", "\xEF\xBB\xBF" + text}, {"utf-16le", utf16le}, {"utf-16be", utf16be}};
  std::string first;
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(name);
    writeFile(folder / "in.txt", bytes);
    ASSERT_EQ(kvtbl("make " + quote((folder / "in.txt").string()) + " " + quote((folder / "t.tbl").string()),
                    folder / "out", folder / "err"),
              0)
        << readFile(folder / "err");
    const std::string table = readFile(folder / "t.tbl");
    // The first table made is the reference that all four inputs must match byte for byte.
    if (first.empty()) first = table;
    EXPECT_EQ(table, first);
  }
  CUserWordTable table;
  ASSERT_TRUE(table.Load((folder / "t.tbl").u16string().c_str()));
  EXPECT_EQ(table.GetField(0, 0), u"銀行");
}

TEST(KvtblTest, EscapingRoundTripsAnyUnit) {
  std::u16string all;
  // Every 7th unit from 0 up to 0xFFFE, 9363 in all, takes in controls, surrogates and other units
  // that need escapes.
  for (char32_t c = 0; c < 0x10000; c += 7) all += static_cast<char16_t>(c);
  all += u"\\\t\n\r";
  // A lone low surrogate, then a high surrogate followed by a whole pair, so that a high surrogate
  // sits right before another high one.
  all += std::u16string(1, char16_t(0xDC00)) + std::u16string(1, char16_t(0xD83D)) + u"\U0001F600";
  std::string escaped = kvtbl::escapeText(all);
  // The escaped text must hold no tab or newline, as these separate fields and records in the text
  // form.
  EXPECT_EQ(escaped.find('\t'), std::string::npos);
  EXPECT_EQ(escaped.find('\n'), std::string::npos);
  std::u16string back;
  std::string error;
  ASSERT_TRUE(kvtbl::unescapeText(escaped, back, error)) << error;
  EXPECT_TRUE(back == all);
}

}  // namespace
