/*
 * Holds one process-wide dictionary. Load maps the dictionary file and the part-of-speech model
 * into shared data and checks each through its view or model. It marks the object loaded only when
 * both pass, and a failed Load undoes all four members just as Unload does. The mutex serialises
 * Load, IsLoaded and Unload.
 */
#include "engine/text/chinese_dictionary.h"
#include "platform/base/diagnostics.h"


// A linear scan in which the first matching row wins, so a duplicate code later in the table is
// never found; a null table or a count of 0 gives −1.
int FindSpecialReading(WORD code, const SpecialReading* table, int count) {
  if (!table) return -1;
  for (int i = 0; i < count; ++i) {
    if (table[i].code == code) return i;
  }
  return -1;
}

CChineseDictionary& CChineseDictionary::Instance() {
  static CChineseDictionary dictionary;  // released when the engine is unloaded
  return dictionary;
}

bool CChineseDictionary::Load(const std::string& folder) {
  std::lock_guard g(lock_);
  if (loaded_) return true;
  // The dictionary's path is joined with a backslash, the model's with a slash.
  const auto dicPath = DataFilePath(folder, '\\', kDicFileName);
  const auto posPath = DataFilePath(folder, '/', kPosFileName);
  std::string problem;
  bool ok = dictionary_.Load(kDicMappingName, dicPath);
  if (ok && !view_.Open(dictionary_.Bytes(), &problem)) {
    kv::diagnostic("engine", dicPath.string() + ": " + problem);
    ok = false;
  }
  if (ok) ok = posFile_.Load(kPosMappingName, posPath);
  if (ok && !pos_.Read(posFile_.Bytes(), &problem)) {
    kv::diagnostic("engine", posPath.string() + ": " + problem);
    ok = false;
  }
  // Any failure releases both files, even one that loaded, so a later Load starts again from
  // nothing.
  if (!ok) {
    view_.Close();
    pos_.Clear();
    dictionary_.Release();
    posFile_.Release();
    return false;
  }
  loaded_ = true;
  return true;
}

bool CChineseDictionary::IsLoaded() const {
  std::lock_guard g(lock_);
  return loaded_;
}

void CChineseDictionary::Unload() {
  std::lock_guard g(lock_);
  view_.Close();
  pos_.Clear();
  dictionary_.Release();
  posFile_.Release();
  loaded_ = false;
}
