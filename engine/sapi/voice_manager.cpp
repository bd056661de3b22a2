/*
 * Keeps the engine's voice instances and utterances in two lists guarded by one mutex, and each
 * add, remove or count takes the lock for its own step. CreateVoiceInstance succeeds once per
 * manager. It loads the process-wide syllable table, dictionary and English lexicon while holding
 * a named machine-wide mutex, then creates and loads an instance. Each utterance binds to a loaded
 * instance and raises its use count, and releasing it lowers the count. FreeAll, also run by the
 * destructor, empties both lists and destroys utterances before instances.
 */
#include "engine/sapi/voice_manager.h"

#include <algorithm>

#include "engine/synth/chinese_synthesizer.h"
#include "engine/synth/english_synthesizer.h"
#include "engine/text/chinese_dictionary.h"
#include "engine/text/english_lexicon.h"
#include "engine/text/syllable_table.h"
#include "engine/text/utterance.h"
#include "platform/win32/error.h"
#include "platform/win32/handle.h"
#include "platform/win32/sync.h"

namespace {

// Owns the machine-wide initial mutex while it lives.
class InitialMutexLock {
 public:
  // Asks for initial ownership; when the named mutex is new, creating it grants ownership at once.
  InitialMutexLock() {
    handle_ = CreateMutexW(nullptr, TRUE, kInitialMutexName);
    if (!handle_) return;
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      owned_ = true;
      return;
    }
    // It existed, so the initial ownership was not granted: wait for it. An
    // owner that died leaves it abandoned, which hands it over all the same.
    const DWORD result = WaitForSingleObject(handle_, INFINITE);
    // Any other wait result, such as WAIT_FAILED, leaves owned_ false, so the destructor releases
    // nothing.
    owned_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
  }
  ~InitialMutexLock() {
    if (owned_) ReleaseMutex(handle_);
    if (handle_) CloseHandle(handle_);
  }
  InitialMutexLock(const InitialMutexLock&) = delete;
  InitialMutexLock& operator=(const InitialMutexLock&) = delete;

  bool Owned() const { return owned_; }

 private:
  HANDLE handle_ = nullptr;
  bool owned_ = false;
};

}  // namespace

CVoiceInstance::CVoiceInstance() = default;
CVoiceInstance::~CVoiceInstance() = default;

bool CVoiceInstance::Create(const std::string& voiceDataPath) {
  if (voiceDataPath.empty()) return false;
  std::lock_guard g(lock_);
  // A second Create on the same instance fails, so the path and the synthesizers are set only
  // once.
  if (chinese_ || english_) return false;
  chinese_ = std::make_unique<CChineseSynthesizer>();
  english_ = std::make_unique<CEnglishSynthesizer>();
  name_ = voiceDataPath;
  loaded_ = false;
  return true;
}

bool CVoiceInstance::Load(BYTE variant) {
  {
    std::lock_guard g(lock_);
    if (loaded_) return true;
    if (!chinese_ || !english_) return false;
  }
  // The lock is not held while the models load. loaded_ becomes true only after both loads
  // succeed, so a failure leaves it false.
  if (!chinese_->LoadS2P(name_, variant) || !english_->LoadEnglishModels(name_, variant)) return false;
  std::lock_guard g(lock_);
  loaded_ = true;
  return true;
}

bool CVoiceInstance::IsLoaded() const {
  std::lock_guard g(lock_);
  return loaded_;
}

LONG CVoiceInstance::AddUse() {
  std::lock_guard g(lock_);
  return ++uses_;
}

LONG CVoiceInstance::ReleaseUse() {
  std::lock_guard g(lock_);
  return --uses_;
}

LONG CVoiceInstance::UseCount() const {
  std::lock_guard g(lock_);
  return uses_;
}

CVoiceManager::CVoiceManager() = default;

CVoiceManager::~CVoiceManager() { FreeAll(); }

CVoiceInstance* CVoiceManager::CreateVoiceInstance(const std::string& dataFolder, const std::string& voiceDataPath,
                                                   const std::string& dictionaryFolder, BYTE variant) {
  // Once an instance exists, the manager refuses another until FreeAll clears the flag.
  if (IsLoaded()) return nullptr;
  // The lock lasts until the function returns, so it covers both the shared loads and the
  // instance's model loads; without ownership nothing is loaded.
  InitialMutexLock initial;
  if (!initial.Owned()) return nullptr;

  if (!CSyllableTable::Instance().Load(dataFolder) || !CChineseDictionary::Instance().Load(dictionaryFolder) ||
      !CEnglishLexicon::Instance().LoadEnglishData(dataFolder)) {
    return nullptr;
  }
  auto instance = std::make_unique<CVoiceInstance>();
  // On failure the unique_ptr frees the half-made instance, and the loaded flag stays false.
  if (!instance->Create(voiceDataPath) || !instance->Load(variant)) return nullptr;
  CVoiceInstance* made = instance.get();
  AddInstance(std::move(instance));
  SetLoaded(true);
  return made;
}

CUtterance* CVoiceManager::CreateUtterance(CVoiceInstance* instance, bool eightBit) {
  if (!instance || !instance->IsLoaded()) return nullptr;
  auto utterance = std::make_unique<CUtterance>(instance, eightBit);
  CUtterance* made = utterance.get();
  // The use is counted before the utterance enters the list; ReleaseUtterance undoes it.
  instance->AddUse();
  AddUtterance(std::move(utterance));
  return made;
}

bool CVoiceManager::ReleaseUtterance(CUtterance* utterance) {
  if (!utterance) return false;
  // The utterance is taken out under the lock and destroyed when `owned` leaves scope, after its
  // instance's use is released and its voice pointer cleared.
  std::unique_ptr<CUtterance> owned = RemoveUtterance(utterance);
  if (!owned) return false;
  if (CVoiceInstance* instance = owned->Voice()) instance->ReleaseUse();
  owned->SetVoice(nullptr);
  return true;
}

bool CVoiceManager::IsLoaded() const {
  std::lock_guard g(lock_);
  return loaded_;
}

void CVoiceManager::SetLoaded(bool loaded) {
  std::lock_guard g(lock_);
  loaded_ = loaded;
}

void CVoiceManager::AddInstance(std::unique_ptr<CVoiceInstance> instance) {
  std::lock_guard g(lock_);
  instances_.push_back(std::move(instance));
}

void CVoiceManager::AddUtterance(std::unique_ptr<CUtterance> utterance) {
  std::lock_guard g(lock_);
  utterances_.push_back(std::move(utterance));
}

std::unique_ptr<CUtterance> CVoiceManager::RemoveUtterance(CUtterance* utterance) {
  std::lock_guard g(lock_);
  auto it = std::find_if(utterances_.begin(), utterances_.end(), [&](const auto& u) { return u.get() == utterance; });
  if (it == utterances_.end()) return nullptr;
  std::unique_ptr<CUtterance> taken = std::move(*it);
  utterances_.erase(it);
  return taken;
}

void CVoiceManager::FreeAll() {
  std::vector<std::unique_ptr<CUtterance>> utterances;
  std::vector<std::unique_ptr<CVoiceInstance>> instances;
  {
    std::lock_guard g(lock_);
    // Swapping moves both lists out under the lock, so their objects are destroyed after the lock
    // is released.
    utterances.swap(utterances_);
    instances.swap(instances_);
    loaded_ = false;
  }
  // Utterances go first: they point at the instances.
  utterances.clear();
  instances.clear();
}

int CVoiceManager::InstanceCount() const {
  std::lock_guard g(lock_);
  return static_cast<int>(instances_.size());
}

int CVoiceManager::UtteranceCount() const {
  std::lock_guard g(lock_);
  return static_cast<int>(utterances_.size());
}
