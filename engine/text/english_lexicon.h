// The English lexicon and alphabet: the format of mEnglishLexicon.dat and
// mEnglishAlphabet.dat, lookups in them, and the word pass that gives the
// English words of a sentence their pronunciations or spells them letter by
// letter. The lexicon of the process (CEnglishLexicon::Instance) is loaded
// once by the voice manager over the shared copies of the two files.
//
// File format (both files): a 32-bit little-endian entry count N, then N
// entries back to back in byte order of their words. An entry is its word
// (bytes below 0x80, at most 127) followed directly by its phones, one byte
// each, 0x80 + phone code; the next entry starts at the first byte below 0x80
// after a phone byte.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/text_unit.h"
#include "platform/win32/types.h"

class CTextUnitStore;

inline constexpr char kEnglishLexiconFileName[] = "mEnglishLexicon.dat";
inline constexpr char kEnglishAlphabetFileName[] = "mEnglishAlphabet.dat";

// Phone codes 0..79; a pronunciation string is their names run together.
constexpr int kEnglishPhoneCount = 80;
constexpr BYTE kEnglishPhoneByte = 0x80;  // a phone byte is this + code
constexpr std::size_t kMaxEnglishEntryWord = 127;

// The name of phone `code` ("AA1", "b", "lH"), empty outside 0..79.
std::string_view EnglishPhoneName(int code);
// The code of a phone name, -1 when it names none.
int EnglishPhoneCode(std::string_view name);

// One dictionary file's entries, indexed over bytes that the caller keeps
// alive (a shared segment, or a test's buffer).
class EnglishDictionary {
 public:
  // Indexes `file`. Refuses (false, `problem` set) a file shorter than its
  // count, a count of 0 (a file of zeros), a count that says more entries
  // than the bytes hold, a word longer than 127 bytes or with a control
  // character (below 0x20), an entry without phones, and words out of order.
  bool Open(std::span<const BYTE> file, std::string* problem);
  void Close();

  int Count() const { return static_cast<int>(entries_.size()); }
  // The entry index of `word` (compared as unsigned bytes), or -1. On a match
  // `pronunciation` gets the phone names run together, or stays empty when
  // a phone byte is no phone code (the index is answered all the same).
  int LookUp(std::string_view word, std::string& pronunciation) const;
  // The word of entry `index` (0..Count()-1).
  std::string_view Word(int index) const;

 private:
  std::size_t EntryEnd(std::size_t index) const;
  std::size_t WordEnd(std::size_t index) const;

  std::span<const BYTE> bytes_;
  std::vector<std::uint32_t> entries_;  // where each entry's word starts
};

// Which dictionary a lookup searches.
constexpr int kEnglishLexicon = 0;
constexpr int kEnglishAlphabet = 1;

class CEnglishLexicon {
 public:
  // The lexicon of the process (loaded once, kept until the engine unloads).
  static CEnglishLexicon& Instance();

  CEnglishLexicon() = default;
  virtual ~CEnglishLexicon() = default;
  CEnglishLexicon(const CEnglishLexicon&) = delete;
  CEnglishLexicon& operator=(const CEnglishLexicon&) = delete;

  // Loads <folder>/mEnglishLexicon.dat and <folder>/mEnglishAlphabet.dat
  // (`folder` in the ANSI code page) through their shared copies and indexes
  // them. A missing or malformed file fails, says why on the diagnostics
  // channel and leaves both unloaded. A loaded lexicon answers true at once.
  bool LoadEnglishData(const std::string& folder);
  // Indexes two files' bytes that the caller keeps alive (tests, builders).
  bool Attach(std::span<const BYTE> lexicon, std::span<const BYTE> alphabet, std::string* problem);
  void Unload();
  bool IsLoaded() const;

  // The entry index of `word` in the lexicon (`which` 0) or the alphabet
  // (1), or -1; see EnglishDictionary::LookUp.
  int LookUp(std::string_view word, std::string& pronunciation, int which) const;

  // The word pass over one sentence: groups the runs of Latin letters into
  // words and gives each its pronunciation (on the word's first unit) or
  // spells it letter by letter. Characters it cannot pronounce get the
  // double-byte flag. A word that came whole in one unit (ePron, eNum and
  // number readings) keeps its form for speech, or takes its written form's
  // entry when it has none. Always true.
  bool ProcessEnglishWords(std::span<TextUnit> units) const;
  bool ProcessEnglishWords(CTextUnitStore& store) const;

 private:
  bool AttachLocked(std::span<const BYTE> lexicon, std::span<const BYTE> alphabet, std::string* problem);

  mutable std::mutex lock_;
  bool loaded_ = false;
  bool sharedData_ = false;  // the bytes are the process's shared copies
  EnglishDictionary lexicon_;
  EnglishDictionary alphabet_;
};
