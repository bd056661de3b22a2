// The voice side of one engine object: CVoiceManager creates the object's
// voice instance (loading the machine-wide shared data first), lends out
// utterances and frees both. CVoiceInstance holds one loaded voice: the path
// its token names and the two language synthesizers.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/types.h"

class CChineseSynthesizer;
class CEnglishSynthesizer;
class CUtterance;

// Serialises the first loading of the shared data between threads and
// processes of the machine.
inline constexpr char16_t kInitialMutexName[] = u"__TTS_INITIAL_MUTEX__";

class CVoiceInstance {
 public:
  CVoiceInstance();
  virtual ~CVoiceInstance();
  CVoiceInstance(const CVoiceInstance&) = delete;
  CVoiceInstance& operator=(const CVoiceInstance&) = delete;

  // Makes both synthesizers and keeps the path (the token's VoiceData, ANSI).
  // False for an empty path or when synthesizers exist already.
  bool Create(const std::string& voiceDataPath);
  // Loads the Chinese models, then the English ones; true at once when
  // loaded already.
  bool Load(BYTE variant);
  bool IsLoaded() const;
  const std::string& Name() const { return name_; }

  CChineseSynthesizer* ChineseSynthesizer() const { return chinese_.get(); }
  CEnglishSynthesizer* EnglishSynthesizer() const { return english_.get(); }

  // The number of utterances using the instance, after the change.
  LONG AddUse();
  LONG ReleaseUse();
  LONG UseCount() const;

 private:
  std::string name_;
  bool loaded_ = false;
  mutable std::mutex lock_;
  LONG uses_ = 0;
  std::unique_ptr<CChineseSynthesizer> chinese_;
  std::unique_ptr<CEnglishSynthesizer> english_;
};

class CVoiceManager {
 public:
  CVoiceManager();
  virtual ~CVoiceManager();
  CVoiceManager(const CVoiceManager&) = delete;
  CVoiceManager& operator=(const CVoiceManager&) = delete;

  // Loads the shared data (syllable table from `dataFolder`, dictionary and
  // part-of-speech model from `dictionaryFolder`, English data from
  // `dataFolder`) under the machine-wide initial mutex, then creates and
  // loads the voice instance. Null when the manager is loaded already or
  // anything fails; the manager owns the instance.
  CVoiceInstance* CreateVoiceInstance(const std::string& dataFolder, const std::string& voiceDataPath,
                                      const std::string& dictionaryFolder, BYTE variant);

  // An utterance bound to a loaded instance (its store with the 8-bit flag),
  // owned by the manager until ReleaseUtterance.
  CUtterance* CreateUtterance(CVoiceInstance* instance, bool eightBit);
  // Unbinds and frees an utterance of this manager; false for null or one
  // the manager does not hold.
  bool ReleaseUtterance(CUtterance* utterance);

  bool IsLoaded() const;
  void SetLoaded(bool loaded);
  void AddInstance(std::unique_ptr<CVoiceInstance> instance);
  void AddUtterance(std::unique_ptr<CUtterance> utterance);
  // Takes the first entry equal to `utterance` out of the list (the rest
  // keep their order) and hands it back; null when there is none.
  std::unique_ptr<CUtterance> RemoveUtterance(CUtterance* utterance);
  // Frees every instance and utterance and clears the loaded flag.
  void FreeAll();

  int InstanceCount() const;
  int UtteranceCount() const;

 private:
  mutable std::mutex lock_;
  bool loaded_ = false;
  std::vector<std::unique_ptr<CVoiceInstance>> instances_;
  std::vector<std::unique_ptr<CUtterance>> utterances_;
};
