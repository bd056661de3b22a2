// kvtbl: converts between the suite's table files and their text form.
//   kvtbl dump [--header TEXT] [--fields N] [--key TEXT] FILE.TBL > out.txt
//   kvtbl make IN.TXT FILE.TBL          (IN.TXT "-" reads standard input)
// The text form is described in text_form.h. Errors go to standard error
// and end the program with exit code 1 (2 for a wrong command line).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/byte_io.h"
#include "platform/base/unique_fd.h"
#include "platform/win32/codepage.h"
#include "platform/win32/file_read.h"
#include "shared/host_file.h"
#include "shared/table_keys.h"
#include "tools/kvtbl/text_form.h"
#include "tools/kvtbl/tool_table.h"

namespace {

using kvtbl::Kind;
using kvtbl::TextTable;
using kvtbl::ToolTable;

// Printed to standard error with exit code 2 for a wrong command line, and to standard output with
// exit code 0 for --help or -h.
constexpr const char* kUsage =
    "usage: kvtbl dump [--header TEXT] [--fields N] [--key TEXT] FILE.TBL\n"
    "       kvtbl make IN.TXT FILE.TBL   (IN.TXT may be - for standard input)\n"
    "The header and key options take the escapes of the text form (\\uXXXX ...).\n";

// Always returns 1, so callers can write `return fail(...)`; parseDumpArguments uses `fail(...),
// 2` to print the message but end with code 2.
int fail(const std::string& message) {
  std::fprintf(stderr, "kvtbl: %s\n", message.c_str());
  return 1;
}

// Command-line paths come as UTF-8 and are turned into UTF-16 before both reading (through
// toHostPath) and Save.
std::u16string argPath(const std::string& arg) { return kv::win32::fromUtf8(arg); }

// Turns the table's last error code into the words after the colon in dump and fillTable messages;
// the named codes are compared before 0, and any other code is shown by number, e.g. 7 gives
// "error 7".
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
std::optional<Kind> detectKind(std::span<const BYTE> bytes, std::string& why) {
  // Of all known kinds whose header the file starts with, the one with the longest header is kept,
  // so a header that is a prefix of another does not win over it.
  const TableKind* best = nullptr;
  for (const auto& kind : KnownTableKinds()) {
    // Kinds without a header are skipped, as is any header longer than the file; each header unit
    // takes two bytes, so a 9-unit header needs at least 18 bytes.
    if (kind.header.empty() || bytes.size() < kind.header.size() * 2) continue;
    bool same = true;
    for (size_t i = 0; i < kind.header.size() && same; ++i) same = kv::loadLe16(&bytes[2 * i]) == kind.header[i];
    if (same && (!best || kind.header.size() > best->header.size())) best = &kind;
  }
  // A header match settles the kind with the suite's field count; whether the counts fit the file
  // is left to ParseImage.
  if (best) return kvtbl::defaultKind(std::u16string(best->header), best->fields);
  if (bytes.size() < 8) {
    why = "the file is too short for a table";
    return std::nullopt;
  }
  // The two leading 32-bit counts are read as signed LONG and then widened, so a stored 0xFFFFFFFF
  // becomes -1 and fails the positive checks below.
  const long long records = static_cast<LONG>(kv::loadLe32(&bytes[0]));
  const long long pool = static_cast<LONG>(kv::loadLe32(&bytes[4]));
  // The bytes left for record slots after the 8-byte counts and the pool of 2-byte units. Example:
  // 2 records with a 10-unit pool in a 60-byte file leave 60 - 8 - 20 = 32 bytes, and 32 / (8 * 2)
  // gives 2 fields.
  const long long slots = static_cast<long long>(bytes.size()) - 8 - 2 * pool;
  // An empty table gives no way to find its field count, so 2 is taken.
  if (records == 0 && slots == 0) return kvtbl::defaultKind(u"", 2);
  // A zero or negative slot space, or one that is not a whole multiple of 8 bytes per record,
  // leaves the kind unknown and asks for --header.
  if (records > 0 && slots > 0 && slots % (8 * records) == 0) {
    int fields = static_cast<int>(slots / (8 * records));
    return kvtbl::defaultKind(u"", fields);
  }
  why = "the header is none the suite knows; name it with --header (and --fields, --key)";
  return std::nullopt;
}

// The most a text form may hold: its escapes (\uXXXX) take up to three
// times the bytes of the table texts they stand for, so four times the
// largest table file.
constexpr size_t kMaxTextFormBytes = 4 * kMaxTableFileBytes;

// The bytes of a regular file of at most `limit` bytes, or of standard input
// for "-" (read up to the same limit); false with a message.
bool readInput(const std::string& name, size_t limit, std::string& bytes, std::string& error) {
  // A named file goes to readWholeFile with the limit; a true ReadError means failure and its
  // reason becomes the message.
  if (name != "-") {
    const kv::win32::ReadError read = kv::win32::readWholeFile(kv::shared::toHostPath(argPath(name)), bytes, limit);
    if (read) error = "cannot read " + name + ": " + read.reason;
    return !read;
  }
  bytes.clear();
  // A pipe or a file; a device such as /dev/zero would never end.
  struct stat st {};
  // A failing fstat is not refused; only input that fstat reports as a character or block device
  // or a folder is.
  if (::fstat(STDIN_FILENO, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISDIR(st.st_mode)))
    return error = "standard input is not a file or a pipe", false;
  char block[65536];
  for (;;) {
    // A count below the block size is taken as the end of input.
    const long long n = kv::readFull(STDIN_FILENO, block, sizeof block);
    if (n < 0) return error = std::string("cannot read standard input: ") + std::strerror(errno), false;
    bytes.append(block, static_cast<size_t>(n));
    // The limit is checked after each block, so at most one block more than the limit is held
    // before refusing; exactly `limit` bytes pass.
    if (bytes.size() > limit)
      return error = "standard input holds more than " + std::to_string(limit) + " bytes", false;
    if (static_cast<size_t>(n) < sizeof block) return true;
  }
}

// Options left unset stay nullopt, so dumpKind can tell an option not given from one given; an
// empty path means no file was named.
struct DumpRequest {
  std::optional<std::u16string> header, key;
  std::optional<int> fields;
  std::string path;
};

// The dump's command line; 0 when understood, else the exit code.
int parseDumpArguments(const std::vector<std::string>& args, DumpRequest& request) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's text and moves i past it; it fails when no argument
    // follows or its escapes do not decode, and the decoding error is dropped for the fixed
    // message.
    auto value = [&](std::u16string& out) {
      std::string error;
      if (i + 1 >= args.size() || !kvtbl::unescapeText(args[++i], out, error)) return false;
      return true;
    };
    if (a == "--header") {
      if (!value(request.header.emplace())) return fail("--header needs a text"), 2;
    } else if (a == "--key") {
      if (!value(request.key.emplace())) return fail("--key needs a text"), 2;
    } else if (a == "--fields") {
      if (i + 1 >= args.size()) return fail("--fields needs a number"), 2;
      // atoi gives 0 for a text that is not a number, which the range check refuses; "12abc" reads
      // as 12.
      int n = std::atoi(args[++i].c_str());
      if (n < 1 || n > 1000) return fail("--fields needs a number from 1 to 1000"), 2;
      request.fields = n;
    } else if (request.path.empty() && (a.empty() || a[0] != '-')) {
      request.path = a;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (request.path.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return 0;
}

// The kind a dump reads the file as: the one named, else the one detected.
std::optional<Kind> dumpKind(const DumpRequest& request, std::span<const BYTE> bytes, std::string& error) {
  Kind kind;
  if (request.header) {
    // With --header the named header is used; the field count stays 0 until --fields or a known
    // kind gives one.
    kind = kvtbl::defaultKind(*request.header, request.fields.value_or(0));
    if (!request.fields) {
      // Without --fields, the count comes from the first of the suite's kinds with exactly this
      // header.
      for (const auto& k : KnownTableKinds())
        if (k.header == *request.header) {
          kind = kvtbl::defaultKind(*request.header, k.fields);
          break;
        }
      if (kind.fields == 0) {
        error = "give the field count of a header the suite does not know with --fields";
        return std::nullopt;
      }
    }
  } else {
    std::string why;
    auto detected = detectKind(bytes, why);
    if (!detected) {
      error = request.path + ": " + why;
      return std::nullopt;
    }
    kind = *detected;
    // --fields replaces the detected count but keeps the detected header.
    if (request.fields) kind = kvtbl::defaultKind(kind.header, *request.fields);
  }
  // --key applies to a named or detected kind alike.
  if (request.key) kind.key = *request.key;
  return kind;
}

// The text form of a loaded table.
TextTable textOf(const ToolTable& table) {
  const Kind& kind = table.GetKind();
  TextTable text;
  text.header = kind.header;
  text.fields = kind.fields;
  // The key is written only when it differs from the default key for this header and field count,
  // so make rebuilds the same key from the default.
  if (kind.key != kvtbl::defaultKind(kind.header, kind.fields).key) text.key = kind.key;
  if (kind.extras != TableExtras::None) {
    std::vector<LONG> stored;
    // Only the second member of each stored index pair is kept; make stores every entry back with
    // 0 as the first member.
    for (const auto& entry : table.storedIndex) stored.push_back(entry.second);
    // An index equal to DefaultIndex is left out of the text, and make then fills in the default
    // again.
    if (stored != table.DefaultIndex()) text.index = std::vector<long>(stored.begin(), stored.end());
  }
  // A header copy equal to the header is left out; make falls back to the header when the text has
  // none.
  if (kind.extras == TableExtras::HeaderCopyAndIndex && table.headerCopy != kind.header)
    text.headerCopy = table.headerCopy;
  text.records.resize(static_cast<size_t>(table.GetCount()));
  for (LONG r = 0; r < table.GetCount(); ++r) {
    auto& record = text.records[static_cast<size_t>(r)];
    record.resize(static_cast<size_t>(kind.fields));
    for (int f = 0; f < kind.fields; ++f) {
      // A removed record is shown by the removed mark on its unique field instead of that field's
      // text.
      if (f == table.UniqueField() && table.IsRemoved(r)) {
        record[static_cast<size_t>(f)].removed = true;
      } else {
        record[static_cast<size_t>(f)].text = std::u16string(table.GetField(r, f));
      }
    }
  }
  return text;
}

int dump(const std::vector<std::string>& args) {
  DumpRequest request;
  if (int status = parseDumpArguments(args, request)) return status;

  std::string file, error;
  // A table file is read up to kMaxTableFileBytes; the text form allows four times that.
  if (!readInput(request.path, kMaxTableFileBytes, file, error)) return fail(error);
  const std::span<const BYTE> bytes(reinterpret_cast<const BYTE*>(file.data()), file.size());
  const std::optional<Kind> kind = dumpKind(request, bytes, error);
  if (!kind) return fail(error);

  ToolTable table(*kind);
  // On failure the message names the header and field count that were tried, so a wrong --header
  // or --fields can be seen.
  if (!table.ParseImage(bytes))
    return fail(request.path + " is not a table of header \"" + kv::win32::toUtf8(kind->header) + "\" with " +
                std::to_string(kind->fields) + " fields: " + describe(table.GetLastError(), table.ErrorCodes()));
  std::string why;
  // A layout that is not canonical, and bytes past the end of the table, only give notes; the dump
  // still exits 0.
  if (!table.IsCanonical(why))
    std::fprintf(stderr, "kvtbl: note: %s; a make writes the same records in a compact layout\n", why.c_str());
  if (bytes.size() > table.FileSize())
    std::fprintf(stderr, "kvtbl: note: %llu bytes after the pool are not kept\n",
                 static_cast<unsigned long long>(bytes.size()) - table.FileSize());

  std::string out = kvtbl::writeTextForm(textOf(table));
  // fflush is checked as well as fwrite, so text still held in the buffer and not written also
  // ends in exit code 1.
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
    return fail("cannot write the text");
  return 0;
}

// Fills `table` with the records, index and header copy of the text; false
// with a message naming what does not fit.
bool fillTable(const TextTable& text, const std::string& input, ToolTable& table, std::string& error) {
  const Kind& kind = table.GetKind();
  // Each field needs one pool unit more than its length, e.g. a record of "ab" and "" needs 3 + 1
  // = 4 units.
  unsigned long long units = 0;
  for (const auto& record : text.records)
    for (const auto& field : record) units += field.text.size() + 1;
  // Both capacities are at least 1 so an empty text still gets a table, and the unit count is
  // capped at 0x7FFFFFF0 to stay within a LONG.
  table.SetCapacities(text.records.empty() ? 1 : static_cast<LONG>(text.records.size()),
                      units > 0x7FFFFFF0ull ? 0x7FFFFFF0 : static_cast<LONG>(units == 0 ? 1 : units));
  // One set of views is reused for every record; the views point into `text`, which outlives the
  // loop.
  std::vector<std::u16string_view> views(static_cast<size_t>(kind.fields));
  for (size_t r = 0; r < text.records.size(); ++r) {
    const auto& record = text.records[r];
    for (size_t f = 0; f < record.size(); ++f) {
      // Only the unique field may carry the removed mark; a mark anywhere else refuses the whole
      // text.
      if (record[f].removed && static_cast<int>(f) != table.UniqueField())
        return error = input + ": record " + std::to_string(r + 1) + ": only field 0 can carry the removed mark \\-",
               false;
      views[f] = record[f].text;
    }
    if (!table.Append(views))
      return error = input + ": record " + std::to_string(r + 1) + ": " +
                     (table.GetLastError() == table.ErrorCodes().textTooLong
                          ? "a field is longer than 65,534 units"
                          : describe(table.GetLastError(), table.ErrorCodes())),
             false;
    // A record can be marked removed only after Append has made it.
    if (record[0].removed) table.MarkRemoved(static_cast<LONG>(r));
  }
  if (kind.extras != TableExtras::None) {
    std::vector<LONG> index;
    if (text.index) {
      // A given index needs one entry per record, and each entry must name a record: with 3
      // records, 2 passes and 3 is refused.
      if (text.index->size() != text.records.size())
        return error = input + ": the index has " + std::to_string(text.index->size()) + " entries for " +
                       std::to_string(text.records.size()) + " records",
               false;
      for (long n : *text.index) {
        if (n >= static_cast<long>(text.records.size()))
          return error = input + ": an index entry names no record", false;
        index.push_back(static_cast<LONG>(n));
      }
    } else {
      index = table.DefaultIndex();
    }
    // Each entry is stored with 0 as its first member, the form textOf reads back.
    for (LONG n : index) table.storedIndex.emplace_back(0, n);
  } else if (text.index || text.headerCopy) {
    return error = input + ": this kind of table has no index or header copy", false;
  }
  table.headerCopy = text.headerCopy.value_or(kind.header);
  // The length check comes after the assignment, but a false return stops make before Save, so no
  // file is written.
  if (text.headerCopy && text.headerCopy->size() != kind.header.size())
    return error = input + ": the header copy must be as long as the header", false;
  return true;
}

// Nothing is written to the output path before Save, so any failure while reading, decoding,
// parsing or filling leaves no file.
int make(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& input = args[0];
  const std::string& output = args[1];
  std::string bytes, content, error;
  if (!readInput(input, kMaxTextFormBytes, bytes, error)) return fail(error);
  TextTable text;
  // textFormUtf8 takes the byte order mark into account and gives UTF-8 text to the reader; either
  // failure puts the input's name before the error.
  if (!kvtbl::textFormUtf8(bytes, content, error) || !kvtbl::readTextForm(content, text, error))
    return fail(input + ": " + error);

  // The kind comes only from the text's header and field count, with its key when the text gives
  // one.
  Kind kind = kvtbl::defaultKind(text.header, text.fields);
  if (text.key) kind.key = *text.key;
  ToolTable table(kind);
  if (!fillTable(text, input, table, error)) return fail(error);
  if (!table.Save(argPath(output).c_str(), FALSE)) return fail("cannot write " + output);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0] is dropped; the command is then taken off the front, so dump and make see only their
  // own arguments.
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
