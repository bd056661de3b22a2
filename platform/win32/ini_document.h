// One INI file in memory, for the private-profile functions (ini.h): its
// lines as stored, so that a write changes only the lines it must and keeps
// comments, order, blank lines, line ends and encoding. Sections and keys
// compare ignoring case; lines before the first section belong to none; a
// line starting with ';' is a comment; the first of several sections or keys
// of one name is the one read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace kv::win32 {

class IniDocument {
 public:
  enum class Encoding { Ansi, Utf8, Utf16 };  // Ansi: code page 950, no mark

  // A new, empty file: ANSI with CR LF line ends.
  IniDocument() = default;
  // Decodes a file's bytes by its byte-order mark (FF FE UTF-16LE, EF BB BF
  // UTF-8, else code page 950).
  static IniDocument parse(std::string_view bytes);
  // Reads a file. A missing file gives an empty document; a file that cannot
  // be read (or is unreasonably large) gives nothing, with the last error.
  static std::optional<IniDocument> load(const std::filesystem::path& file, bool* existed = nullptr);

  Encoding encoding() const { return encoding_; }

  // Section names in file order, each name once.
  std::vector<std::u16string> sectionNames() const;
  // The key names of a section in file order; empty when there is none.
  std::vector<std::u16string> keyNames(std::u16string_view section) const;
  // The value, trimmed and without one pair of surrounding quotes.
  std::optional<std::u16string> value(std::u16string_view section, std::u16string_view key) const;

  // Edits; each returns whether the document changed.
  bool setValue(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  bool removeKey(std::u16string_view section, std::u16string_view key);
  bool removeSection(std::u16string_view section);

  // The file's bytes. Text that code page 950 cannot hold turns an ANSI
  // document into UTF-16LE with a byte-order mark rather than losing it.
  std::string serialise();

 private:
  struct Line {
    std::u16string text;  // without the line end
    std::string raw;      // the stored bytes of an unchanged line
    bool changed = false;
  };
  struct Parsed {
    enum Kind { Blank, Comment, Section, Entry, Other } kind = Other;
    std::u16string_view name;   // section or key name, trimmed
    std::u16string_view value;  // entry value, trimmed
  };
  static Parsed parseLine(std::u16string_view text);
  // [first, end) of the lines of the first section named `section` (after
  // its header line), or nothing.
  std::optional<std::pair<size_t, size_t>> sectionRange(std::u16string_view section) const;
  std::string encode(std::u16string_view text, bool* lossy) const;

  Encoding encoding_ = Encoding::Ansi;
  std::string lineEnd_ = "\r\n";
  bool finalLineEnd_ = true;
  std::vector<Line> lines_;
};

}  // namespace kv::win32
