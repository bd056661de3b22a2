#include "engine/text/user_dictionary.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "engine/data/data_file.h"
#include "engine/text/chinese_codes.h"
#include "engine/text/syllable_table.h"
#include "platform/base/byte_io.h"
#include "platform/base/diagnostics.h"
#include "platform/win32/file_read.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"

namespace {

// The file is UTF-16: its marks are characters, not Big5 codes. Tone marks,
// in the order they are sought: ˊ ˇ ˋ ˙ give tones 2 to 5.
constexpr char16_t kToneMarks[] = {u'ˊ', u'ˇ', u'ˋ', u'˙'};
constexpr char16_t kFirstToneCharacter = u'ˉ';
constexpr char16_t kIdeographicSpaceCharacter = u'\u3000';
// A line that starts with this unit ends the dictionary: it is the fill of
// memory never written, in files saved from such memory.
constexpr char16_t kUnwrittenFill = 0xCDCD;
// Shorter lines cannot hold a word, a tab and a syllable.
constexpr std::size_t kShortestEntry = 3;

// The file made when there is none: the byte-order mark and 打斗 ㄉㄚˇ ㄉㄡˋ.
constexpr char16_t kSampleEntry[] = u"打斗\tㄉㄚˇ\tㄉㄡˋ";

// The largest dictionary read: the byte-order mark and a text of the
// suite's longest length.
constexpr std::size_t kMaxDictionaryBytes = 2 + 2 * kv::win32::kMaxTextChars;

// UTF-16LE units as they are, unpaired surrogates included (an odd last
// byte is dropped).
std::u16string DecodeUtf16Le(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(kv::loadLe16(bytes.data() + i));
  return text;
}

std::string EncodeUtf16Le(std::u16string_view text) {
  std::string bytes;
  kv::ByteWriter out(bytes);
  for (char16_t ch : text) out.le16(ch);
  return bytes;
}

// Says why the dictionary is skipped, once for as long as the reason stays
// the same: the file is read for every sentence.
void ReportSkipped(const std::string& why) {
  static std::mutex lock;
  static std::string lastReported;
  std::lock_guard g(lock);
  if (why == lastReported) return;
  lastReported = why;
  kv::diagnostic("engine", "the user dictionary is skipped: " + why);
}

// The entry texts of the file, whole lines without their line ends, up to
// the first empty line.
std::vector<std::u16string_view> EntryLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find(u'\n');
    std::u16string_view line = text.substr(0, end);
    text = end == std::u16string_view::npos ? std::u16string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (line.empty() || line.front() == kUnwrittenFill) break;
    // An entry with its syllables left empty (a word and a tab) is malformed,
    // not the end: the entries after it still count.
    if (line.size() < kShortestEntry) continue;
    lines.push_back(line);
  }
  return lines;
}

bool ParseEntry(std::u16string_view line, UserEntry& entry) {
  const std::size_t tab = line.find(u'\t');
  if (tab == std::u16string_view::npos) return false;
  const std::u16string_view word = line.substr(0, tab);
  if (word.empty() || word.size() > static_cast<std::size_t>(kUserWordLimit)) return false;

  std::vector<std::u16string_view> syllables;
  std::u16string_view rest = line.substr(tab + 1);
  for (;;) {
    const std::size_t next = rest.find(u'\t');
    syllables.push_back(rest.substr(0, next));
    if (next == std::u16string_view::npos) break;
    rest = rest.substr(next + 1);
  }
  if (syllables.size() != word.size()) return false;

  entry = UserEntry{};
  for (char16_t ch : word) {
    const WORD code = Big5CodeOf(ch);
    // A character the engine cannot hold would match any other such one.
    if (code == 0) return false;
    entry.codes.push_back(code);
  }
  for (std::u16string_view text : syllables) {
    const ZhuyinSyllable syllable = ReadZhuyinSyllable(text);
    if (syllable.index == 0) return false;
    entry.syllables.push_back(static_cast<std::uint16_t>(syllable.index));
    entry.tones.push_back(static_cast<std::uint8_t>(syllable.tone));
  }
  return true;
}

}  // namespace

ZhuyinSyllable ReadZhuyinSyllable(std::u16string_view syllable) {
  ZhuyinSyllable out;
  for (int m = 0; m < 4; ++m) {
    if (syllable.find(kToneMarks[m]) != std::u16string_view::npos) {
      out.tone = m + 2;
      break;
    }
  }
  std::u16string letters;
  for (char16_t ch : syllable) {
    const bool mark = std::find(std::begin(kToneMarks), std::end(kToneMarks), ch) != std::end(kToneMarks);
    if (mark || ch == kFirstToneCharacter || ch == kIdeographicSpaceCharacter || ch == u' ') continue;
    letters.push_back(ch);
  }
  out.index = SyllableIndexOfSpelling(letters);
  return out;
}

std::vector<UserEntry> ParseUserDictionary(std::string_view fileBytes) {
  // The first two bytes are the byte-order mark; they are not checked.
  const std::u16string text = DecodeUtf16Le(fileBytes.size() >= 2 ? fileBytes.substr(2) : std::string_view());
  std::vector<std::u16string_view> lines = EntryLines(text);
  // Shorter words first (a line without a tab sorts last and is dropped);
  // words of one length keep the file's order.
  std::stable_sort(lines.begin(), lines.end(), [](std::u16string_view a, std::u16string_view b) {
    return a.find(u'\t') < b.find(u'\t');
  });
  std::vector<UserEntry> entries;
  for (std::u16string_view line : lines) {
    UserEntry entry;
    if (ParseEntry(line, entry)) entries.push_back(std::move(entry));
  }
  return entries;
}

void ApplyUserEntries(CTextUnitStore& store, const std::vector<UserEntry>& entries) {
  std::vector<TextUnit>& units = store.Units();
  const int count = static_cast<int>(units.size());
  for (const UserEntry& entry : entries) {
    const int length = static_cast<int>(entry.codes.size());
    for (int p = 0; p + length <= count; ++p) {
      bool match = true;
      for (int i = 0; i < length && match; ++i) match = units[p + i].code == entry.codes[i];
      if (!match) continue;
      for (int i = 0; i < length; ++i) {
        units[p + i].syllableIndex = entry.syllables[i];
        units[p + i].tone = entry.tones[i];
      }
    }
  }
}

void ApplyUserDictionary(CTextUnitStore& store, const std::string& userFolder) {
  const std::filesystem::path file = kv::win32::hostPathA(userFolder + "\\" + kUserDictionaryName);
  std::string bytes;
  const kv::win32::ReadError error = kv::win32::readWholeFile(file, bytes, kMaxDictionaryBytes);
  if (!error) {
    ApplyUserEntries(store, ParseUserDictionary(bytes));
    return;
  }
  if (!IsMissingFileError(error)) {
    // Present but unreadable (a folder, a device, too large, no access):
    // speech goes on without it, and the user's file is never replaced.
    ReportSkipped(DescribeReadError(file, error));
    return;
  }
  CreateDirectoryA(userFolder.c_str(), nullptr);  // its last level only, as before
  std::string sample = "\xFF\xFE";
  sample += EncodeUtf16Le(kSampleEntry);
  if (!kv::win32::writeFileAtomically(file, sample)) {
    kv::diagnostic("engine", "cannot create the user dictionary " + file.string());
  }
}
