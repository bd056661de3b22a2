/*
 * Reads the English pronouncing data. EnglishDictionary indexes a byte span of entries, each a run
 * of word bytes followed by phone bytes. Open checks every entry and the sort order once, so
 * LookUp can search by halves and turn phone bytes into names from kPhoneNames. CEnglishLexicon is
 * one process-wide object holding two such dictionaries, the lexicon and the alphabet, attached
 * either from SharedEnglishData or from spans the caller passes in. A lock guards loading and
 * unloading, and since the dictionaries keep std::span views, the attached bytes must outlive the
 * attachment.
 */
#include "engine/text/english_lexicon.h"

#include <algorithm>
#include <array>

#include "engine/data/shared_data.h"
#include "platform/base/byte_io.h"
#include "platform/base/diagnostics.h"

namespace {

// A phone's code is its index here, and its byte in the files is kEnglishPhoneByte plus that code.
constexpr std::array<std::string_view, kEnglishPhoneCount> kPhoneNames = {
    "AA0", "AA1", "AA2", "AE0", "AE1", "AE2", "AH0", "AH1", "AH2", "AO0", "AO1", "AO2", "AW0", "AW1",
    "AW2", "AY0", "AY1", "AY2", "b",   "CH",  "d",   "DH",  "EH0", "EH1", "EH2", "ER0", "ER1", "ER2",
    "EY0", "EY1", "EY2", "f",   "g",   "h",   "IH0", "IH1", "IH2", "IY0", "IY1", "IY2", "j",   "k",
    "l",   "m",   "n",   "NG",  "OW0", "OW1", "OW2", "OY0", "OY1", "OY2", "p",   "r",   "s",   "SH",
    "t",   "TH",  "UH0", "UH1", "UH2", "UW0", "UW1", "UW2", "v",   "w",   "y",   "z",   "ZH",  "AX0",
    "AX1", "AX2", "lH",  "lT",  "mH",  "mT",  "nH",  "nT",  "rH",  "rT"};

// Bytes at or above kEnglishPhoneByte are phones, and every lower byte belongs to a word.
bool isPhoneByte(BYTE b) { return b >= kEnglishPhoneByte; }

// Unsigned byte order of two words, as the files are sorted.
int compareWords(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When one word is a prefix of the other, the shorter one sorts first, so "AB" comes before
  // "ABC".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool refuse(std::string* problem, std::string why) {
  if (problem) *problem = std::move(why);
  return false;
}

}  // namespace

std::string_view EnglishPhoneName(int code) {
  // Codes out of range give an empty view.
  return code >= 0 && code < kEnglishPhoneCount ? kPhoneNames[static_cast<std::size_t>(code)] : std::string_view();
}

int EnglishPhoneCode(std::string_view name) {
  // This is a linear search, returning -1 when no name matches.
  for (std::size_t i = 0; i < kPhoneNames.size(); ++i)
    if (kPhoneNames[i] == name) return static_cast<int>(i);
  return -1;
}

// ---- EnglishDictionary -----------------------------------------------------

bool EnglishDictionary::Open(std::span<const BYTE> file, std::string* problem) {
  // Closing first means a failed Open leaves nothing open.
  Close();
  if (file.size() < 4) return refuse(problem, "shorter than its entry count");
  // Entry offsets are kept as 32-bit values, so the file must fit that range.
  if (file.size() > UINT32_MAX) return refuse(problem, "too large");
  const DWORD count = kv::loadLe32(file.data());
  // A file of zeros reads as no entries: every English word would then be
  // spelled letter by letter.
  if (count == 0) return refuse(problem, "it holds no entries");
  // Every entry takes at least two bytes (a word byte and a phone byte), so a
  // count beyond that is a damaged file, found before anything is reserved.
  if (count > (file.size() - 4) / 2)
    return refuse(problem, "its entry count " + std::to_string(count) + " is more than the file can hold");

  std::vector<std::uint32_t> entries;
  entries.reserve(count);
  // An entry starts at the first word byte, and then at every word byte that
  // follows a phone byte; the scan never goes past the file's end.
  bool afterPhone = true;
  // Example: after the count, bytes w w p p w p start entries at offsets 4 and 8. The scan stops
  // once `count` entries are found, and any bytes after that belong to the last entry's extent.
  for (std::size_t at = 4; at < file.size() && entries.size() < count; ++at) {
    const bool phone = isPhoneByte(file[at]);
    if (!phone && afterPhone) entries.push_back(static_cast<std::uint32_t>(at));
    afterPhone = phone;
  }
  if (entries.size() < count)
    return refuse(problem, "its entry count says " + std::to_string(count) + " entries, the file holds " +
                               std::to_string(entries.size()));

  // These are set before the checks, because WordEnd and Word read them, and each failed check
  // below calls Close.
  bytes_ = file;
  entries_ = std::move(entries);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::size_t wordEnd = WordEnd(i);
    if (wordEnd - entries_[i] > kMaxEnglishEntryWord) {
      Close();
      return refuse(problem, "entry " + std::to_string(i) + " has a word of more than 127 bytes");
    }
    // Only the last entry can lack phones. Every other entry ends where a word byte follows a
    // phone byte, so its extent always contains at least one phone.
    if (wordEnd >= EntryEnd(i)) {
      Close();
      return refuse(problem, "entry " + std::to_string(i) + " has no phones");
    }
    const std::string_view word = Word(static_cast<int>(i));
    if (std::any_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
      Close();
      return refuse(problem, "entry " + std::to_string(i) + " has a control character in its word");
    }
    // Requiring strictly increasing order also refuses duplicate words.
    if (i > 0 && compareWords(Word(static_cast<int>(i) - 1), Word(static_cast<int>(i))) >= 0) {
      // Lookups search by halves: an entry out of order would hide others.
      Close();
      return refuse(problem, "entry " + std::to_string(i) + " is out of order");
    }
  }
  return true;
}

void EnglishDictionary::Close() {
  bytes_ = {};
  // shrink_to_fit releases the index memory, not just its contents.
  entries_.clear();
  entries_.shrink_to_fit();
}

std::size_t EnglishDictionary::EntryEnd(std::size_t index) const {
  // An entry runs to the next entry's start, or, for the last one, to the end of the span.
  return index + 1 < entries_.size() ? entries_[index + 1] : bytes_.size();
}

std::size_t EnglishDictionary::WordEnd(std::size_t index) const {
  const std::size_t end = EntryEnd(index);
  std::size_t at = entries_[index];
  while (at < end && !isPhoneByte(bytes_[at])) ++at;
  return at;
}

std::string_view EnglishDictionary::Word(int index) const {
  // An index out of range gives an empty view.
  if (index < 0 || index >= Count()) return {};
  const auto i = static_cast<std::size_t>(index);
  return {reinterpret_cast<const char*>(bytes_.data()) + entries_[i], WordEnd(i) - entries_[i]};
}

int EnglishDictionary::LookUp(std::string_view word, std::string& pronunciation) const {
  pronunciation.clear();
  int low = 0;
  int high = Count() - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    // This matches the order Open enforced, so the search by halves is valid.
    const int order = compareWords(word, Word(middle));
    if (order < 0) {
      high = middle - 1;
    } else if (order > 0) {
      low = middle + 1;
    } else {
      // The phones run to the next entry, or for the last one to the first
      // word byte (data after the counted entries) or the end of the file.
      const auto i = static_cast<std::size_t>(middle);
      const std::size_t end = EntryEnd(i);
      // Phone names are joined with no separator between them.
      for (std::size_t at = WordEnd(i); at < end && isPhoneByte(bytes_[at]); ++at) {
        const int code = bytes_[at] - kEnglishPhoneByte;
        // A phone byte past the known codes clears the pronunciation but still returns the entry's
        // index.
        if (code >= kEnglishPhoneCount) {
          pronunciation.clear();
          break;
        }
        pronunciation += kPhoneNames[static_cast<std::size_t>(code)];
      }
      return middle;
    }
  }
  return -1;
}

// ---- CEnglishLexicon -------------------------------------------------------

CEnglishLexicon& CEnglishLexicon::Instance() {
  // This is a function-local static, created on first call.
  static CEnglishLexicon lexicon;  // destroyed when the engine is unloaded
  return lexicon;
}

bool CEnglishLexicon::LoadEnglishData(const std::string& folder) {
  std::lock_guard g(lock_);
  // Once loaded, the call returns true without reading `folder` again, even if a different folder
  // is passed.
  if (loaded_) return true;
  SharedEnglishData& shared = SharedEnglishData::Instance();
  if (!shared.Load(folder)) return false;
  std::string problem;
  // If the shared data cannot be attached, it is released again, so nothing stays loaded.
  if (!AttachLocked(shared.Lexicon(), shared.Alphabet(), &problem)) {
    kv::diagnostic("engine", "the English data in " + folder + " cannot be used: " + problem);
    shared.Unload();
    return false;
  }
  // This marks that Attach and Unload must release SharedEnglishData.
  sharedData_ = true;
  return true;
}

bool CEnglishLexicon::Attach(std::span<const BYTE> lexicon, std::span<const BYTE> alphabet, std::string* problem) {
  std::lock_guard g(lock_);
  // Attaching replaces everything: both dictionaries are closed and any shared data is released
  // first.
  lexicon_.Close();
  alphabet_.Close();
  if (sharedData_) SharedEnglishData::Instance().Unload();
  sharedData_ = false;
  return AttachLocked(lexicon, alphabet, problem);
}

bool CEnglishLexicon::AttachLocked(std::span<const BYTE> lexicon, std::span<const BYTE> alphabet,
                                   std::string* problem) {
  // loaded_ stays false until both dictionaries open. If the alphabet fails, the lexicon is closed
  // too.
  loaded_ = false;
  alphabet_.Close();
  std::string why;
  if (!lexicon_.Open(lexicon, &why)) return refuse(problem, std::string(kEnglishLexiconFileName) + ": " + why);
  if (!alphabet_.Open(alphabet, &why)) {
    lexicon_.Close();
    return refuse(problem, std::string(kEnglishAlphabetFileName) + ": " + why);
  }
  loaded_ = true;
  return true;
}

void CEnglishLexicon::Unload() {
  std::lock_guard g(lock_);
  lexicon_.Close();
  alphabet_.Close();
  if (sharedData_) SharedEnglishData::Instance().Unload();
  sharedData_ = false;
  loaded_ = false;
}

bool CEnglishLexicon::IsLoaded() const {
  std::lock_guard g(lock_);
  return loaded_;
}

int CEnglishLexicon::LookUp(std::string_view word, std::string& pronunciation, int which) const {
  // Lookups run without the lock: the tables do not change once loaded.
  if (which == kEnglishLexicon) return lexicon_.LookUp(word, pronunciation);
  // Any other `which` gives an empty pronunciation and -1.
  if (which == kEnglishAlphabet) return alphabet_.LookUp(word, pronunciation);
  pronunciation.clear();
  return -1;
}
