// The phonetic dump channel: while the request file "VspkConfig.cfg" in the
// user folder names a dump mode and a file, Speak runs the front end as
// always but writes each sentence's units to that file instead of speaking
// them. The speech wrapper reads mode 1 for its transcriptions. One object
// lives for one Speak: OpenRequest at its start, WriteSentence for every
// sentence after its boundary event, Finish at its end (also after a
// failure; the destructor finishes a dump left open).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/text/text_unit_store.h"

inline constexpr char kDumpRequestName[] = "VspkConfig.cfg";

// Dump modes (the request number's low 16 bits); anything else speaks.
enum DumpMode : int {
  kDumpNone = 0,
  kDumpSyllables = 1,      // binary records: position, length, PhoneCode
  kDumpReadingText = 202,  // UTF-16 text: readings, punctuation classes, English words
  kDumpWords = 203,        // binary records: position, word length, class
  kDumpSpelledText = 204,  // UTF-16 text of the units, spelled runs marked
};

// Longest dump file name, and longest joined path, in ANSI bytes.
constexpr std::size_t kDumpNameLimit = 127;
constexpr std::size_t kDumpPathLimit = 255;

class CPhoneticDump {
 public:
  CPhoneticDump() = default;
  ~CPhoneticDump();
  CPhoneticDump(const CPhoneticDump&) = delete;
  CPhoneticDump& operator=(const CPhoneticDump&) = delete;

  // Reads the request in `userFolder` (ANSI) and, for a dump mode, creates
  // the dump file (its head only). Answers the mode: kDumpNone when there is
  // no request, it names no dump mode, its file name is missing or is not a
  // plain file name in the user folder, or the file cannot be created.
  int OpenRequest(const std::string& userFolder);
  int Mode() const { return mode_; }
  bool IsActive() const { return mode_ != kDumpNone; }

  // Adds the units of one sentence (after the front end) to the dump.
  void WriteSentence(const CTextUnitStore& store);
  // Writes the record count and the whole dump to the file; the channel is
  // then closed. Answers false when the file could not be written.
  bool Finish();

  // The number that a request text names, and its file name: false when the
  // text starts with no decimal number (or one out of range). Exposed for
  // the tests.
  static bool ParseRequest(std::string_view text, int* mode, std::string* name);
  // True for a name that stays in the user folder: not empty, no path
  // separator or drive, not "." or "..".
  static bool IsPlainFileName(std::string_view ansiName);

 private:
  void WriteSyllables(const CTextUnitStore& store);
  void WriteReadingText(const CTextUnitStore& store);
  void WriteWords(const CTextUnitStore& store);
  void WriteSpelledText(const CTextUnitStore& store);
  void PutText(std::u16string_view text);

  int mode_ = kDumpNone;
  std::filesystem::path file_;
  std::string bytes_;          // the whole dump, written out by Finish
  std::uint32_t records_ = 0;  // records of modes 1 and 203 over the request
};
