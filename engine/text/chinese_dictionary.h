// The process-wide Chinese dictionary (mDic.dat) and part-of-speech model
// (mPOS_PROB.dat), loaded once per process by the voice manager into shared
// memory, and the lookups that the Chinese analysis and its rules make.
#pragma once

#include <mutex>
#include <string>

#include "engine/data/shared_data.h"
#include "engine/text/dictionary_format.h"
#include "engine/text/dictionary_view.h"
#include "engine/text/pos_model.h"

// One row of a small table of fixed readings (surnames, measure readings).
struct SpecialReading {
  WORD code;  // Big5
  BYTE tone;
  WORD syllable;
};

// The index of `code` in `table` (count rows), or −1.
int FindSpecialReading(WORD code, const SpecialReading* table, int count);

class CChineseDictionary {
 public:
  static CChineseDictionary& Instance();

  // Loads <folder>\mDic.dat and then <folder>/mPOS_PROB.dat (`folder` in the
  // ANSI code page). The dictionary counts as loaded only when both files
  // are accepted; a loaded dictionary answers true at once.
  bool Load(const std::string& folder);
  bool IsLoaded() const;
  void Unload();

  static int CharIndex(WORD code) { return ::CharIndex(code); }
  // Words of 1..last+1 characters starting with codes[0] (last at most 4).
  void LookupWords(const WORD* codes, int last, CandidateRecord& out) const {
    view_.LookupWords(codes, last, out);
  }
  bool IsDictionaryWord(const WORD* codes, int count) const {
    return view_.IsDictionaryWord(codes, count);
  }

  // The scaled part-of-speech scores of this process.
  double StartScore(PosTag tag) const { return pos_.Start(tag); }
  double TransitionScore(PosTag previous, PosTag current) const { return pos_.Transition(previous, current); }

  int CharacterCount() const { return view_.CharacterCount(); }
  DWORD EntryCount() const { return view_.EntryCount(); }
  const DictionaryView& View() const { return view_; }
  SharedDataSource DictionarySource() const { return dictionary_.Source(); }
  SharedDataSource PosSource() const { return posFile_.Source(); }

 private:
  mutable std::mutex lock_;
  bool loaded_ = false;
  SharedDataFile dictionary_;
  SharedDataFile posFile_;
  DictionaryView view_;
  PosModel pos_;
};
