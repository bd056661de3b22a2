// Engine data files held once per machine: the first process that loads a
// file copies it into a named shared segment, later processes use that copy
// without opening the file. Owned by the process-wide data holders (the
// syllable table, the Chinese dictionary, the English data files).
//
// A segment outlives the process that filled it for as long as any process
// holds it, so it carries a stamp of the file it was filled from (size,
// modification time, inode, device) and a completion word written last. A
// process whose file does not match the stamp, or that finds the segment
// still incomplete, reads its own file into private memory instead: it never
// mixes one file's header with another file's body, and never reads a
// half-filled segment.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

// Where the bytes of a loaded file came from.
enum class SharedDataSource {
  None,           // not loaded
  FilledSegment,  // this process read the file into a new shared segment
  FoundSegment,   // a complete segment of the same file was there: no file read
  Private,        // the segment did not match the file: read into private memory
};

// Bytes in front of the file's copy in a segment.
constexpr std::size_t kSharedStampSize = 64;

// The largest data file loaded: the engine's files are a few megabytes, so
// anything near this size is not one of them.
constexpr std::uint64_t kMaxSharedDataBytes = std::uint64_t{256} << 20;

// One data file's bytes, whole, shared between processes by segment name.
class SharedDataFile {
 public:
  SharedDataFile() = default;
  ~SharedDataFile();
  SharedDataFile(const SharedDataFile&) = delete;
  SharedDataFile& operator=(const SharedDataFile&) = delete;

  // Loads the host file `file` under the segment `segmentName`. A missing,
  // empty or unreadable file, anything but a regular file, a file larger
  // than kMaxSharedDataBytes, a short read, or memory that cannot be had
  // fails (the reason goes to the diagnostics channel) and leaves the object
  // empty.
  bool Load(std::u16string_view segmentName, const std::filesystem::path& file);
  // Unmaps the view and closes the segment, or frees the private copy.
  void Release();

  bool IsLoaded() const { return source_ != SharedDataSource::None; }
  // The whole file as it was loaded.
  std::span<const BYTE> Bytes() const { return bytes_; }
  SharedDataSource Source() const { return source_; }

 private:
  bool LoadPrivately(const std::filesystem::path& file, const char* why);

  HANDLE mapping_ = nullptr;
  void* view_ = nullptr;
  std::vector<BYTE> private_;
  std::span<const BYTE> bytes_;
  SharedDataSource source_ = SharedDataSource::None;
};

// The English lexicon and alphabet files, mapped whole under their shared
// names for the process. The English lexicon builds its entry tables over
// these bytes; their format is its own.
class SharedEnglishData {
 public:
  static SharedEnglishData& Instance();

  // Loads <folder>/mEnglishLexicon.dat and <folder>/mEnglishAlphabet.dat
  // (`folder` in the ANSI code page); either failing releases both. Answers
  // true at once when already loaded.
  bool Load(const std::string& folder);
  bool IsLoaded() const;
  void Unload();

  std::span<const BYTE> Lexicon() const { return lexicon_.Bytes(); }
  std::span<const BYTE> Alphabet() const { return alphabet_.Bytes(); }
  SharedDataSource LexiconSource() const { return lexicon_.Source(); }
  SharedDataSource AlphabetSource() const { return alphabet_.Source(); }

 private:
  mutable std::mutex lock_;
  bool loaded_ = false;
  SharedDataFile lexicon_;
  SharedDataFile alphabet_;
};

// The host path of a data file: the ANSI folder, the separator and the name,
// as the engine joins them ("%s/%s" or "%s\%s").
std::filesystem::path DataFilePath(const std::string& folder, char separator,
                                   std::string_view name);
