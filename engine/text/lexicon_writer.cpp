/*
 * Validates dictionary entries and serialises them into the byte image of an English dictionary
 * file. BuildEnglishDictionary takes the entries by value, sorts them with wordLess, checks each
 * one while summing the image size, and only then writes. The image is a 4-byte little-endian
 * entry count, followed by each entry's word bytes and then its phone bytes, with no separator
 * between records. Word bytes must be below kEnglishPhoneByte and each phone is written as
 * kEnglishPhoneByte plus its code, so a reader can tell where a word's phones begin.
 * WriteEnglishDictionaryFile builds the image first and writes nothing if validation fails.
 */
#include "engine/text/lexicon_writer.h"

#include <algorithm>

#include "engine/text/english_lexicon.h"
#include "platform/base/byte_io.h"
#include "platform/win32/files.h"

namespace {

// A null `error` is allowed: the failure is still answered as false, just without a message.
bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// Byte order, as the reader searches.
bool wordLess(const EnglishEntry& a, const EnglishEntry& b) {
  // Bytes compare as unsigned so that the sort order matches a byte-wise search; with plain signed
  // char, bytes of 0x80 or above would sort before ASCII.
  return std::lexicographical_compare(a.word.begin(), a.word.end(), b.word.begin(), b.word.end(),
                                      [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

}  // namespace

// An empty or all-blank string answers true with no codes. Only spaces separate names, and runs of
// them are skipped: "h  EH1" gives two codes.
bool ParseEnglishPhones(std::string_view names, std::vector<std::uint8_t>& codes) {
  codes.clear();
  std::size_t at = 0;
  // `at` always moves to the end of the name just read, so each pass consumes one name or stops.
  while (at < names.size()) {
    const std::size_t start = names.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    std::size_t end = names.find(' ', start);
    if (end == std::string_view::npos) end = names.size();
    const int code = EnglishPhoneCode(names.substr(start, end - start));
    if (code < 0) return false;
    codes.push_back(static_cast<std::uint8_t>(code));
    at = end;
  }
  return true;
}

// `entries` is a copy, so sorting it leaves the caller's vector untouched. `image` is cleared
// first and may hold a partial image when false is answered.
bool BuildEnglishDictionary(std::vector<EnglishEntry> entries, std::string& image, std::string* error) {
  image.clear();
  // Every check runs before any byte is written, so a refusal leaves `image` empty.
  if (entries.empty()) return fail(error, "no entries: the engine refuses an empty dictionary");
  if (entries.size() > UINT32_MAX) return fail(error, "too many entries");
  // The duplicate check further down needs the sort, because it only compares neighbours.
  std::sort(entries.begin(), entries.end(), wordLess);
  // 4 counts the entry-count field; each entry then adds one byte per word byte and one per phone.
  std::size_t size = 4;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const EnglishEntry& e = entries[i];
    if (e.word.empty()) return fail(error, "an entry has no word");
    if (e.word.size() > kMaxEnglishEntryWord) return fail(error, "the word \"" + e.word + "\" is longer than 127 bytes");
    for (char c : e.word) {
      if (static_cast<unsigned char>(c) >= kEnglishPhoneByte)
        return fail(error, "the word \"" + e.word + "\" has a byte of 0x80 or above");
      if (static_cast<unsigned char>(c) < 0x20) return fail(error, "the word \"" + e.word + "\" has a control character");
    }
    if (e.phones.empty()) return fail(error, "the word \"" + e.word + "\" has no phones");
    for (std::uint8_t p : e.phones)
      if (p >= kEnglishPhoneCount) return fail(error, "the word \"" + e.word + "\" has a phone code above 79");
    // Equal words are adjacent after the sort, so one comparison with the previous entry finds any
    // duplicate.
    if (i > 0 && entries[i - 1].word == e.word) return fail(error, "the word \"" + e.word + "\" is given twice");
    size += e.word.size() + e.phones.size();
  }
  // The size is checked before reserving, so a refused image allocates nothing.
  if (size > UINT32_MAX) return fail(error, "the file would be larger than 4 GB");

  image.reserve(size);
  kv::ByteWriter out(image);
  // The count is written as 32 bits, which is why more than UINT32_MAX entries is refused above.
  out.le32(static_cast<DWORD>(entries.size()));
  for (const EnglishEntry& e : entries) {
    out.bytes(e.word);
    // Word bytes all stay below kEnglishPhoneByte (checked above) and every phone byte is at least
    // kEnglishPhoneByte, so the first phone byte marks the end of the word.
    for (std::uint8_t p : e.phones) out.u8(static_cast<std::uint8_t>(kEnglishPhoneByte + p));
  }
  return true;
}

// The entries are moved into BuildEnglishDictionary, so validation and sorting happen on that
// copy.
bool WriteEnglishDictionaryFile(const std::filesystem::path& file, std::vector<EnglishEntry> entries,
                                std::string* error) {
  std::string image;
  if (!BuildEnglishDictionary(std::move(entries), image, error)) return false;
  // Nothing is written when the build fails. Only a failed write produces this message, which
  // names the path.
  if (!kv::win32::writeFileAtomically(file, image)) return fail(error, "cannot write " + file.string());
  return true;
}
