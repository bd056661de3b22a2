/*
 * Writes a dump of each sentence's units to a file named by a request file in the user folder, in
 * place of speech. OpenRequest reads and checks the request, then creates the dump file with only
 * its head. WriteSentence appends binary records or UTF-16 text for the open mode to an in-memory
 * buffer. Finish patches the record count into the binary modes and rewrites the whole file from
 * the buffer. The mode, file path, buffer and record count are shared by these steps, and Finish
 * resets them so the same object can open another request.
 */
#include "engine/sapi/phonetic_dump.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/data/data_file.h"
#include "engine/sapi/phone_code.h"
#include "engine/text/chinese_codes.h"
#include "platform/base/byte_io.h"
#include "platform/base/diagnostics.h"
#include "platform/win32/codepage.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"

namespace {

// The request is a number and a name; anything longer is not a request.
constexpr std::size_t kRequestReadLimit = 4096;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool IsDumpMode(int mode) {
  return mode == kDumpSyllables || mode == kDumpReadingText || mode == kDumpWords || mode == kDumpSpelledText;
}

// The two binary modes begin with a 32-bit record count, and the two text modes begin with a
// UTF-16 little-endian byte order mark.
bool HasRecordCount(int mode) { return mode == kDumpSyllables || mode == kDumpWords; }

// A fixed-size ANSI field of a unit, up to its terminator or its end.
std::string_view Field(const char (&text)[kWordTextSize]) { return {text, strnlen(text, kWordTextSize)}; }

}  // namespace

CPhoneticDump::~CPhoneticDump() { Finish(); }

// Reads leading blanks, an optional sign and decimal digits, then the first blank-delimited word
// as the name. The name may be empty, and OpenRequest refuses that case.
bool CPhoneticDump::ParseRequest(std::string_view text, int* mode, std::string* name) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digits = i;
  std::int64_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i++] - '0');
    // Stops at 2^31 while reading, so a long digit string cannot overflow int64, and "-2147483648"
    // still fits.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
  }
  if (i == digits) return false;
  if (negative) value = -value;
  // Refuses +2147483648; then only the low 16 bits become the mode. For example, "-65535" gives
  // 0xFFFF0001 and so mode 1, and "65738" gives 202.
  if (value > std::numeric_limits<std::int32_t>::max()) return false;
  *mode = static_cast<int>(static_cast<std::uint32_t>(value) & 0xFFFF);

  while (i < text.size() && IsBlank(text[i])) ++i;
  const std::size_t start = i;
  while (i < text.size() && !IsBlank(text[i]) && text[i] != '\0') ++i;
  name->assign(text.substr(start, i - start));
  return true;
}

bool CPhoneticDump::IsPlainFileName(std::string_view ansiName) {
  // Decoded first: a Big5 trail byte may be 0x5C, which is no backslash.
  const std::u16string name = kv::win32::toWide(ansiName, 950);
  // Any ".." inside the name is refused, so "a..b" is refused as well.
  if (name.empty() || name.find(u"..") != std::u16string::npos || name == u".") return false;
  return std::none_of(name.begin(), name.end(),
                      [](char16_t ch) { return ch == u'\\' || ch == u'/' || ch == u':' || ch < 0x20; });
}

// Finishes any dump still open first. Every refusal then returns mode_, which Finish has set to
// kDumpNone.
int CPhoneticDump::OpenRequest(const std::string& userFolder) {
  Finish();
  const std::filesystem::path request = kv::win32::hostPathA(userFolder + "\\" + kDumpRequestName);
  std::string text;
  // No request is the usual case; one that cannot be read is said.
  if (ReadDataFile(request, kRequestReadLimit, text, /*quietWhenMissing=*/true)) return mode_;

  int mode = kDumpNone;
  std::string name;
  if (!ParseRequest(text, &mode, &name) || !IsDumpMode(mode) || name.empty()) return mode_;
  // The file must stay in the user folder: a request file is machine-wide,
  // and any process that speaks would write wherever it points.
  if (name.size() > kDumpNameLimit || !IsPlainFileName(name)) {
    kv::diagnostic("engine", "dump request refused: \"" + name + "\" is not a plain file name");
    return mode_;
  }
  // The folder and name are checked together. For example, a 200-byte folder with a 60-byte name
  // gives 261 bytes, which is over the 255 limit.
  const std::string joined = userFolder + "\\" + name;
  if (joined.size() > kDumpPathLimit) {
    kv::diagnostic("engine", "dump request refused: the path of \"" + name + "\" is too long");
    return mode_;
  }

  std::string head;
  if (HasRecordCount(mode)) {
    // A placeholder count of zero, which Finish overwrites at offset 0.
    kv::ByteWriter<std::string>(head).le32(0);  // the record count, set when finished
  } else {
    head = "\xFF\xFE";
  }
  const std::filesystem::path file = kv::win32::hostPathA(joined);
  // Creating the file now turns down an unwritable path before any sentence is dumped. The
  // object's state changes only after this succeeds.
  if (!kv::win32::writeFileAtomically(file, head)) return mode_;
  file_ = file;
  bytes_ = std::move(head);
  records_ = 0;
  mode_ = mode;
  return mode_;
}

// Does nothing when no dump is open, so calling it again from the destructor is harmless.
bool CPhoneticDump::Finish() {
  if (mode_ == kDumpNone) return true;
  if (HasRecordCount(mode_)) kv::ByteWriter<std::string>(bytes_).patchLe32(0, records_);
  const bool written = kv::win32::writeFileAtomically(file_, bytes_);
  if (!written) kv::diagnostic("engine", "cannot write the dump file " + file_.string());
  // The state is reset even after a failed write, so that write is not retried.
  mode_ = kDumpNone;
  bytes_.clear();
  records_ = 0;
  return written;
}

void CPhoneticDump::WriteSentence(const CTextUnitStore& store) {
  switch (mode_) {
    case kDumpSyllables:
      WriteSyllables(store);
      break;
    case kDumpReadingText:
      WriteReadingText(store);
      break;
    case kDumpWords:
      WriteWords(store);
      break;
    case kDumpSpelledText:
      WriteSpelledText(store);
      break;
    default:
      break;
  }
}

void CPhoneticDump::PutText(std::u16string_view text) {
  kv::ByteWriter write(bytes_);
  for (char16_t ch : text) write.le16(ch);
}

// Each record is 8 bytes: a 32-bit text position, a 16-bit length and a 16-bit PhoneCode. Markup
// and non-syllable units give no record.
void CPhoneticDump::WriteSyllables(const CTextUnitStore& store) {
  for (const TextUnit& unit : store.Units()) {
    if (IsMarkupUnit(unit) || KindOfUnit(unit) != UnitKind::Syllable) continue;
    kv::ByteWriter write(bytes_);
    write.le32(static_cast<DWORD>(unit.textPosition));
    write.le16(static_cast<WORD>(unit.textLength));
    write.le16(PhoneCodeOf(unit));
    ++records_;
  }
}

void CPhoneticDump::WriteReadingText(const CTextUnitStore& store) {
  const auto& units = store.Units();
  for (std::size_t i = 0; i < units.size();) {
    const TextUnit& unit = units[i];
    const UnitKind kind = IsMarkupUnit(unit) ? UnitKind::None : KindOfUnit(unit);
    std::size_t step = 1;
    if (kind == UnitKind::Syllable) {
      // Uses the raw syllable index, not the SyllableCode: tone 3 with index 24 writes "3024 ".
      const std::string reading = std::to_string(unit.tone * 1000 + unit.syllableIndex) + " ";
      PutText(std::u16string(reading.begin(), reading.end()));
    } else if (kind == UnitKind::Punctuation) {
      PutText(unit.code == kQuestionMark ? u"6003 " : unit.code == kExclamationMark ? u"6002 " : u"6001 ");
    } else if (kind == UnitKind::EnglishLetter) {
      // The word once, on its first letter; its other letters say nothing.
      PutText(kv::win32::toWide(Field(unit.spokenWord), 950) + u" ");
      // Moves past the letters of the written word, so "bank" advances 4 units. An empty written
      // word still advances one unit.
      step = std::max<std::size_t>(Field(unit.writtenWord).size(), 1);
    }
    i += step;
  }
}

// Each record is 6 bytes: a 32-bit position, a length byte and a class byte. Units that are not
// syllables, punctuation or English letters give no record.
void CPhoneticDump::WriteWords(const CTextUnitStore& store) {
  const auto& units = store.Units();
  for (std::size_t i = 0; i < units.size();) {
    const TextUnit& unit = units[i];
    const UnitKind kind = IsMarkupUnit(unit) ? UnitKind::None : KindOfUnit(unit);
    std::size_t length = 0;
    BYTE wordClass = 0;
    if (kind == UnitKind::Syllable) {
      length = unit.wordLength;
      wordClass = unit.breakLevel;
    } else if (kind == UnitKind::Punctuation) {
      length = 1;
      wordClass = unit.breakLevel;
    } else if (kind == UnitKind::EnglishLetter) {
      length = Field(unit.writtenWord).size();
      wordClass = 'c';
    } else {
      ++i;
      continue;
    }
    kv::ByteWriter write(bytes_);
    write.le32(static_cast<DWORD>(unit.textPosition));
    write.u8(static_cast<BYTE>(length));
    write.u8(wordClass);
    ++records_;
    // Advances at least one unit, so a word length of 0 cannot stall the loop.
    i += std::max<std::size_t>(length, 1);
  }
}

// Every unit gives exactly one UTF-16 character, and "<spell>" tags open and close around runs of
// spelled units.
void CPhoneticDump::WriteSpelledText(const CTextUnitStore& store) {
  bool spelled = false;
  for (const TextUnit& unit : store.Units()) {
    if (!spelled && IsSpelledUnit(unit)) {
      PutText(u"<spell>");
      spelled = true;
    } else if (spelled && !IsSpelledUnit(unit)) {
      PutText(u"</spell>");
      spelled = false;
    }
    std::string bytes;
    // A double-byte code is passed high byte first, then low byte, for decoding in code page 950.
    if (unit.code > 0xFF) bytes += static_cast<char>(unit.code >> 8);
    bytes += static_cast<char>(unit.code & 0xFF);
    const std::u16string text = kv::win32::toWide(bytes, 950);
    // Keeps only the first decoded character, and writes '?' when decoding yields nothing.
    kv::ByteWriter<std::string>(bytes_).le16(text.empty() ? u'?' : text[0]);
  }
}
