// kvtbl: converts between the suite's table files and their text form.
//   kvtbl dump [--header TEXT] [--fields N] [--key TEXT] FILE.TBL > out.txt
//   kvtbl make IN.TXT FILE.TBL          (IN.TXT "-" reads standard input)
// The text form is described in text_form.h. Errors go to standard error
// and end the program with exit code 1 (2 for a wrong command line).
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/codepage.h"
#include "shared/host_file.h"
#include "shared/table_keys.h"
#include "tools/kvtbl/text_form.h"
#include "tools/kvtbl/tool_table.h"

namespace {

using kvtbl::Kind;
using kvtbl::TextTable;
using kvtbl::ToolTable;

constexpr const char* kUsage =
    "usage: kvtbl dump [--header TEXT] [--fields N] [--key TEXT] FILE.TBL\n"
    "       kvtbl make IN.TXT FILE.TBL   (IN.TXT may be - for standard input)\n"
    "The header and key options take the escapes of the text form (\\uXXXX ...).\n";

int fail(const std::string& message) {
  std::fprintf(stderr, "kvtbl: %s\n", message.c_str());
  return 1;
}

std::u16string argPath(const std::string& arg) { return kv::win32::fromUtf8(arg); }

std::string describe(LONG code, const TableErrorCodes& codes) {
  if (code == codes.badHeader) return "its header is short or not the table's header";
  if (code == codes.corrupt) return "it is truncated or corrupt (counts, slots or extras do not fit the file)";
  if (code == codes.allocStore) return "out of memory";
  if (code == 0) return "it cannot be read";
  return "error " + std::to_string(code);
}

// The kind of a file: the suite's kind whose header the file starts with
// (longest header first), else a table without header, whose field count
// follows from the counts and the file size.
std::optional<Kind> detectKind(const std::vector<BYTE>& bytes, std::string& why) {
  const TableKind* best = nullptr;
  for (const auto& kind : KnownTableKinds()) {
    if (kind.header.empty() || bytes.size() < kind.header.size() * 2) continue;
    bool same = true;
    for (size_t i = 0; i < kind.header.size() && same; ++i)
      same = bytes[2 * i] == (kind.header[i] & 0xFF) && bytes[2 * i + 1] == (kind.header[i] >> 8);
    if (same && (!best || kind.header.size() > best->header.size())) best = &kind;
  }
  if (best) return kvtbl::defaultKind(std::u16string(best->header), best->fields);
  if (bytes.size() < 8) {
    why = "the file is too short for a table";
    return std::nullopt;
  }
  auto int32At = [&](size_t at) {
    return static_cast<LONG>(DWORD{bytes[at]} | (DWORD{bytes[at + 1]} << 8) | (DWORD{bytes[at + 2]} << 16) |
                             (DWORD{bytes[at + 3]} << 24));
  };
  const long long records = int32At(0), pool = int32At(4);
  const long long slots = static_cast<long long>(bytes.size()) - 8 - 2 * pool;
  if (records == 0 && slots == 0) return kvtbl::defaultKind(u"", 2);
  if (records > 0 && slots > 0 && slots % (8 * records) == 0) {
    int fields = static_cast<int>(slots / (8 * records));
    return kvtbl::defaultKind(u"", fields);
  }
  why = "the header is none the suite knows; name it with --header (and --fields, --key)";
  return std::nullopt;
}

int dump(const std::vector<std::string>& args) {
  std::optional<std::u16string> header, key;
  std::optional<int> fields;
  std::string path;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::u16string& out) {
      std::string error;
      if (i + 1 >= args.size() || !kvtbl::unescapeText(args[++i], out, error)) return false;
      return true;
    };
    if (a == "--header") {
      if (!value(header.emplace())) return fail("--header needs a text"), 2;
    } else if (a == "--key") {
      if (!value(key.emplace())) return fail("--key needs a text"), 2;
    } else if (a == "--fields") {
      if (i + 1 >= args.size()) return fail("--fields needs a number"), 2;
      int n = std::atoi(args[++i].c_str());
      if (n < 1 || n > 1000) return fail("--fields needs a number from 1 to 1000"), 2;
      fields = n;
    } else if (path.empty() && (a.empty() || a[0] != '-')) {
      path = a;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (path.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::vector<BYTE> bytes;
  if (kv::shared::readHostFile(kv::shared::toHostPath(argPath(path)), bytes) != kv::shared::ReadStatus::Ok)
    return fail("cannot read " + path);
  Kind kind;
  if (header) {
    kind = kvtbl::defaultKind(*header, fields.value_or(0));
    if (!fields) {
      for (const auto& k : KnownTableKinds())
        if (k.header == *header) {
          kind = kvtbl::defaultKind(*header, k.fields);
          break;
        }
      if (kind.fields == 0) return fail("give the field count of a header the suite does not know with --fields");
    }
  } else {
    std::string why;
    auto detected = detectKind(bytes, why);
    if (!detected) return fail(path + ": " + why);
    kind = *detected;
    if (fields) kind = kvtbl::defaultKind(kind.header, *fields);
  }
  if (key) kind.key = *key;

  ToolTable table(kind);
  if (!table.ParseImage(bytes)) return fail(path + " is not a table of header \"" +
                                            kv::win32::toUtf8(kind.header) + "\" with " +
                                            std::to_string(kind.fields) + " fields: " +
                                            describe(table.GetLastError(), table.ErrorCodes()));
  std::string why;
  if (!table.IsCanonical(why))
    std::fprintf(stderr, "kvtbl: note: %s; a make writes the same records in a compact layout\n", why.c_str());
  if (bytes.size() > table.FileSize())
    std::fprintf(stderr, "kvtbl: note: %llu bytes after the pool are not kept\n",
                 static_cast<unsigned long long>(bytes.size()) - table.FileSize());

  TextTable text;
  text.header = kind.header;
  text.fields = kind.fields;
  if (kind.key != kvtbl::defaultKind(kind.header, kind.fields).key) text.key = kind.key;
  if (kind.extras != TableExtras::None) {
    std::vector<LONG> stored;
    for (const auto& entry : table.m_index) stored.push_back(entry.second);
    if (stored != table.DefaultIndex()) text.index = std::vector<long>(stored.begin(), stored.end());
  }
  if (kind.extras == TableExtras::HeaderCopyAndIndex && table.m_headerCopy != kind.header)
    text.headerCopy = table.m_headerCopy;
  text.records.resize(static_cast<size_t>(table.GetCount()));
  for (LONG r = 0; r < table.GetCount(); ++r) {
    auto& record = text.records[static_cast<size_t>(r)];
    record.resize(static_cast<size_t>(kind.fields));
    for (int f = 0; f < kind.fields; ++f) {
      if (f == table.UniqueField() && table.IsRemoved(r)) {
        record[static_cast<size_t>(f)].removed = true;
      } else {
        record[static_cast<size_t>(f)].text = std::u16string(table.GetField(r, f));
      }
    }
  }
  std::string out = kvtbl::writeTextForm(text);
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
    return fail("cannot write the text");
  return 0;
}

int make(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& input = args[0];
  const std::string& output = args[1];
  std::string content;
  if (input == "-") {
    content.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::vector<BYTE> bytes;
    if (kv::shared::readHostFile(kv::shared::toHostPath(argPath(input)), bytes) != kv::shared::ReadStatus::Ok)
      return fail("cannot read " + input);
    content.assign(bytes.begin(), bytes.end());
  }
  TextTable text;
  std::string error;
  if (!kvtbl::readTextForm(content, text, error)) return fail(input + ": " + error);

  Kind kind = kvtbl::defaultKind(text.header, text.fields);
  if (text.key) kind.key = *text.key;
  ToolTable table(kind);
  unsigned long long units = 0;
  for (const auto& record : text.records)
    for (const auto& field : record) units += field.text.size() + 1;
  table.SetCapacities(text.records.empty() ? 1 : static_cast<LONG>(text.records.size()),
                      units > 0x7FFFFFF0ull ? 0x7FFFFFF0 : static_cast<LONG>(units == 0 ? 1 : units));
  std::vector<std::u16string_view> views(static_cast<size_t>(kind.fields));
  for (size_t r = 0; r < text.records.size(); ++r) {
    const auto& record = text.records[r];
    for (size_t f = 0; f < record.size(); ++f) {
      if (record[f].removed && static_cast<int>(f) != table.UniqueField())
        return fail(input + ": record " + std::to_string(r + 1) + ": only field 0 can carry the removed mark \\-");
      views[f] = record[f].text;
    }
    if (!table.Append(views))
      return fail(input + ": record " + std::to_string(r + 1) + ": " +
                  (table.GetLastError() == table.ErrorCodes().textTooLong ? "a field is longer than 65,534 units"
                                                                           : describe(table.GetLastError(), table.ErrorCodes())));
    if (record[0].removed) table.MarkRemoved(static_cast<LONG>(r));
  }
  if (kind.extras != TableExtras::None) {
    std::vector<LONG> index;
    if (text.index) {
      if (text.index->size() != text.records.size())
        return fail(input + ": the index has " + std::to_string(text.index->size()) + " entries for " +
                    std::to_string(text.records.size()) + " records");
      for (long n : *text.index) {
        if (n >= static_cast<long>(text.records.size())) return fail(input + ": an index entry names no record");
        index.push_back(static_cast<LONG>(n));
      }
    } else {
      index = table.DefaultIndex();
    }
    for (LONG n : index) table.m_index.emplace_back(0, n);
  } else if (text.index || text.headerCopy) {
    return fail(input + ": this kind of table has no index or header copy");
  }
  table.m_headerCopy = text.headerCopy.value_or(kind.header);
  if (text.headerCopy && text.headerCopy->size() != kind.header.size())
    return fail(input + ": the header copy must be as long as the header");
  if (!table.Save(argPath(output).c_str(), FALSE)) return fail("cannot write " + output);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  std::string command = args[0];
  args.erase(args.begin());
  if (command == "dump") return dump(args);
  if (command == "make") return make(args);
  std::fputs(kUsage, stderr);
  return 2;
}
