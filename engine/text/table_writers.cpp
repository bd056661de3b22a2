// Writers of the syllable table and the part-of-speech model (declared in
// dictionary_writer.h beside the dictionary's).

#include "engine/text/dictionary_writer.h"
#include "engine/text/syllable_table.h"
#include "platform/base/byte_io.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/files.h"

namespace {

// Writes the image atomically. On failure, and only if the caller passed somewhere for it, the
// message is the path followed by the system's text for GetLastError(), converted to UTF-8.
bool writeImage(const std::filesystem::path& file, const std::string& image, std::string* error) {
  if (kv::win32::writeFileAtomically(file, image)) return true;
  if (error)
    *error = file.string() + ": " + kv::win32::toUtf8(kv::win32::errorText(GetLastError()));
  return false;
}

}  // namespace

// The image is a little-endian 16-bit record count followed by one kSyllableRecordSize-byte record
// per spelling, padded with zero bytes. The count must fit in 16 bits and cannot be zero. For
// example, three spellings with 20-byte records give 2 + 3 × 20 = 62 bytes.
bool BuildSyllableTable(const std::vector<std::string>& big5Spellings, std::string& image,
                        std::string* error) {
  if (big5Spellings.empty() || big5Spellings.size() > 0xFFFF) {
    if (error) *error = "a syllable table holds 1 to 65535 records";
    return false;
  }
  std::string out;
  kv::ByteWriter<std::string>(out).le16(static_cast<WORD>(big5Spellings.size()));
  for (const auto& spelling : big5Spellings) {
    // A spelling must leave room for at least one zero byte and may not hold one of its own, so
    // every record is the spelling followed by one or more zeros.
    if (spelling.size() >= kSyllableRecordSize || spelling.find('\0') != std::string::npos) {
      if (error) *error = "a syllable spelling does not fit its 20-byte record";
      return false;
    }
    std::string record = spelling;
    record.resize(kSyllableRecordSize, '\0');
    out += record;
  }
  // `image` is only assigned on success; on any failure it keeps what it held.
  image = std::move(out);
  return true;
}

bool WriteSyllableFile(const std::filesystem::path& file,
                       const std::vector<std::string>& big5Spellings, std::string* error) {
  std::string image;
  return BuildSyllableTable(big5Spellings, image, error) && writeImage(file, image, error);
}

// Record i − 1 holds syllable i, for i from 1 to kSyllableCount. If any spelling loses characters
// when converted to Big5, the function stops and no file is written.
bool WriteEngineSyllableFile(const std::filesystem::path& file, std::string* error) {
  std::vector<std::string> spellings;
  for (int i = 1; i <= kSyllableCount; ++i) {
    bool lossy = false;
    spellings.push_back(kv::win32::toMultiByte(ZhuyinSpelling(i), CP_BIG5, &lossy));
    if (lossy) {
      if (error) *error = "a Zhuyin spelling has no Big5 form";
      return false;
    }
  }
  return WriteSyllableFile(file, spellings, error);
}

// There is no header: the image is the start scores and then the transitions, each written as a
// little-endian double in the order given. The fixture stores transition scores as previous ×
// kPosTagCount + current. With 49 tags the image is (49 + 2401) × 8 = 19600 bytes.
bool BuildPosModel(const std::vector<double>& start, const std::vector<double>& transitions,
                   std::string& image, std::string* error) {
  if (start.size() != static_cast<std::size_t>(kPosTagCount) ||
      transitions.size() != static_cast<std::size_t>(kPosTagCount * kPosTagCount)) {
    if (error) *error = "a part-of-speech model has 49 start and 49 x 49 transition scores";
    return false;
  }
  std::string out;
  kv::ByteWriter write(out);
  for (double v : start) write.leDouble(v);
  for (double v : transitions) write.leDouble(v);
  image = std::move(out);
  return true;
}

// If the build fails, nothing is written and `error` carries the build's message.
bool WritePosModelFile(const std::filesystem::path& file, const std::vector<double>& start,
                       const std::vector<double>& transitions, std::string* error) {
  std::string image;
  return BuildPosModel(start, transitions, image, error) && writeImage(file, image, error);
}
