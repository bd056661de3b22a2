/*
 * Implements the engine core. The constructor reads voice strings from the registry and the
 * suite's INI file. Setters write a mutex-guarded parameter block that workers copy through
 * CurrentParams, and ApplyParams applies each copy to the voice that speaks. Speaking calls queue
 * text on the sound-card or WAV queue, or render on the calling thread when synchronous is 1.
 * SpeakToCompressed renders into a temporary WAV and converts it, and ShowError uses the voice
 * that ApplyParams marked last.
 */
#include "wrapper/core/tts_engine.h"

#include <algorithm>

#include "platform/base/diagnostics.h"
#include "platform/sapi/sapi_types.h"
#include "platform/sapi/token.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/files.h"
#include "platform/win32/message_box.h"
#include "platform/win32/registry.h"
#include "shared/text_file.h"
#include "wrapper/core/output_converter.h"
#include "wrapper/core/result_codes.h"
#include "wrapper/core/role_tables.h"
#include "wrapper/core/tts_enums.h"
#include "wrapper/helpers/ini_file.h"
#include "wrapper/helpers/reg_key_reader.h"

namespace {

// Registry voice strings are read into a buffer of 260 characters.
constexpr DWORD kVoiceStringBytes = (CSapiVoice::kMaxAttributeChars + 1) * sizeof(WCHAR);

// Turns a voice table name into a SAPI attribute string, so "X" becomes "Name=X".
std::u16string voiceNameAttribute(const char16_t* name) { return std::u16string(u"Name=") + name; }

}  // namespace

// Settings come first so that DefTTS is known before the voices exist. Both queues take this
// engine, so they are built after the voices they use. An empty DefTTS leaves the Chinese voice on
// its own default attributes.
CTtsEngine::CTtsEngine() {
  ReadVoiceSettings();
  m_chinese = std::make_unique<CSapiVoice>(1, kDefaultOutputFormat);
  m_english = std::make_unique<CSapiVoice>(0, kDefaultOutputFormat);
  m_wavQueue = std::make_unique<CWavQueue>(*this);
  m_soundQueue = std::make_unique<CSpeakQueue>(*this);
  const std::u16string defTts = DefTTS();
  if (!defTts.empty()) m_chinese->SetAttributes(defTts);
}

CTtsEngine::~CTtsEngine() {
  // As Break, without handling the thread's posted messages: nothing may
  // reach this engine through them while it goes. The segments being
  // rendered into WAV files run to their end.
  m_wavQueue->RaiseBreak();
  // The WAV queue is only flagged, while the sound-card queue is stopped outright. WaitUntilDone
  // then blocks until the workers of both have returned, and only after that are any members
  // released.
  m_soundQueue->Stop();
  // No worker may outlive the voices and queues it uses.
  WaitUntilDone();
  m_chinese.reset();
  m_english.reset();
  m_soundQueue.reset();
  m_wavQueue.reset();
}

// The INI file's [Role] DefTTS wins over the registry's DefTTS. The registry's value, with its
// default, is read only when the INI value is empty or was cleared.
void CTtsEngine::ReadVoiceSettings() {
  std::u16string defTts;
  CSettingsKey machine(HKEY_LOCAL_MACHINE);
  machine.AppendSection(u"Path");
  std::u16string app;
  machine.ReadString(u"App", app, {}, kVoiceStringBytes);
  if (!app.empty()) {
    CIniFile ini;
    std::u16string path = app;
    // Adds a separator only when App lacks one, so "C:\Suite" and "C:\Suite\" both give
    // "C:\Suite\TTS_Cfg.ini".
    if (path.back() != u'\\' && path.back() != u'/') path += u'\\';
    ini.SetPath(path + u"TTS_Cfg.ini");
    const DWORD count = ini.ReadString(u"Role", u"DefTTS", defTts, u"");
    // A count that reaches kValueChars - 1 may be a value the INI buffer cut short. It is treated
    // like one that is too long for a voice.
    if (count > CSapiVoice::kMaxAttributeChars || count >= CIniFile::kValueChars - 1) {
      kv::diagnostic("talkcore", "the DefTTS of TTS_Cfg.ini is too long for a voice; the registry's is used");
      defTts.clear();
    }
  }
  CSettingsKey user;
  if (defTts.empty()) user.ReadString(u"DefTTS", defTts, kDefaultDefTTS, kVoiceStringBytes);
  {
    // The string is built outside the lock, and the lock is held only for the store that readers
    // such as DefTTS see.
    std::lock_guard g(m_settingLock);
    m_defTts = defTts;
  }
  ReadEnglishVoices();
}

void CTtsEngine::ReadEnglishVoices() {
  CSettingsKey user;
  std::u16string female, male;
  user.ReadString(u"DefSAPI Female", female, kDefaultFemale, kVoiceStringBytes);
  user.ReadString(u"DefSAPI Male", male, kDefaultMale, kVoiceStringBytes);
  std::lock_guard g(m_settingLock);
  m_defFemale = female;
  m_defMale = male;
}

std::u16string CTtsEngine::DefTTS() const {
  std::lock_guard g(m_settingLock);
  return m_defTts;
}

std::u16string CTtsEngine::DefSAPIFemale() const {
  std::lock_guard g(m_settingLock);
  return m_defFemale;
}

std::u16string CTtsEngine::DefSAPIMale() const {
  std::lock_guard g(m_settingLock);
  return m_defMale;
}

// ---- Settings

void CTtsEngine::SetSlot(SpeakParams::Slot slot, LONG value) {
  // Every slot write and every block copy goes through m_paramLock, so a worker's copy never holds
  // a half-written slot.
  std::lock_guard g(m_paramLock);
  m_params[slot] = value;
}

SpeakParams CTtsEngine::CurrentParams() const {
  std::lock_guard g(m_paramLock);
  return m_params;
}

void CTtsEngine::SetParam(LONG, LONG freq, LONG) {
  // Only freq is used. 150 becomes 100 and -5 becomes 0.
  SetSlot(SpeakParams::kChinesePitch, std::clamp<LONG>(freq, 0, 100));
}

void CTtsEngine::SetVolume(LONG level) { SetSlot(SpeakParams::kChineseVolume, level); }

void CTtsEngine::SetVolumeEx(LONG level, LONG chinese) {
  SetSlot(chinese == 1 ? SpeakParams::kChineseVolume : SpeakParams::kEnglishVolume, level);
}

void CTtsEngine::SetFreqEx(LONG freq, LONG chinese) {
  SetSlot(chinese == 1 ? SpeakParams::kChinesePitch : SpeakParams::kEnglishPitch, std::clamp<LONG>(freq, 0, 100));
}

void CTtsEngine::SetWavLenOfChi(LONG percent) { SetSlot(SpeakParams::kChineseLength, percent); }

void CTtsEngine::SetWavLenOfEng(LONG percent) { SetSlot(SpeakParams::kEnglishLength, percent); }

// Both slots change under one lock, so no copy sees one length changed and the other not.
void CTtsEngine::SetPercentOfWavLen(LONG percent) {
  std::lock_guard g(m_paramLock);
  m_params[SpeakParams::kChineseLength] = percent;
  m_params[SpeakParams::kEnglishLength] = percent;
}

void CTtsEngine::SetProunceNumber2(LONG mode) { SetSlot(SpeakParams::kNumberMode, mode); }

LONG CTtsEngine::GetProunceNumber2() const { return CurrentParams()[SpeakParams::kNumberMode]; }

void CTtsEngine::SetVoiceType(LONG type) {
  // Only the low byte counts: 0x163 gives 0x63, which is 'c'. The slot records the character even
  // when it matches none of the cases.
  const char16_t c = static_cast<char16_t>(type & 0xFF);
  if (c == u'c')
    m_chinese->SetAttributes(DefTTS());
  else if (c == u'e' || c == u'w')
    m_english->SetAttributes(DefSAPIFemale());
  else if (c == u'm')
    m_chinese->SetAttributes(DefSAPIMale());
  SetSlot(SpeakParams::kVoiceType, c);
}

void CTtsEngine::SetRole(LONG id) {
  // The slot is set before the lookup, so an unknown id changes only the slot.
  SetSlot(SpeakParams::kRoleId, id);
  const VoiceRow* row = FindVoice(id);
  if (!row) return;
  const std::u16string defTts = voiceNameAttribute(row->voiceName);
  {
    // Replacing m_defTts means later DefTTS() calls and SetVoiceType('c') give this role's voice.
    std::lock_guard g(m_settingLock);
    m_defTts = defTts;
  }
  m_chinese->SetAttributes(defTts);
  // The partner field picks which registry English voice goes with this role.
  m_english->SetAttributes(row->partner == kFemalePartner ? DefSAPIFemale() : DefSAPIMale());
}

void CTtsEngine::SetEnglishRole(LONG id) {
  SetSlot(SpeakParams::kRoleId, id);
  if (const VoiceRow* row = FindVoice(id)) {
    const std::u16string voice = voiceNameAttribute(row->voiceName);
    {
      std::lock_guard g(m_settingLock);
      // A table voice becomes both the female and the male string, so SetVoiceType('e') and
      // SetRole keep using it.
      m_defFemale = voice;
      m_defMale = voice;
    }
    m_english->SetAttributes(voice);
    return;
  }
  // For an id outside the table, the registry's English voices are read again. The male voice is
  // preferred, and the female one is used when the male string is empty.
  ReadEnglishVoices();
  const std::u16string male = DefSAPIMale();
  m_english->SetAttributes(male.empty() ? DefSAPIFemale() : male);
}

bool CTtsEngine::IsRoleInstalled(LONG id) const {
  const VoiceRow* row = FindVoice(id);
  if (!row) return false;
  // A role counts as installed when its voice token key exists under HKEY_LOCAL_MACHINE. Nothing
  // inside the key is checked.
  std::u16string path = kv::sapi::kVoiceTokensKey;
  path += u'\\';
  path += row->voiceName;
  HKEY key = nullptr;
  // Reading is all a look needs.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void CTtsEngine::SetOutputFormat(LONG format) {
  // A format that is out of range returns before the store, so neither the stored value nor the
  // voices change.
  if (format != SPSF_Default && (format < 0 || format >= SPSF_NUM_FORMATS)) return;
  m_outputFormat.store(format);
  m_chinese->SetOutputFormat(format);
  m_english->SetOutputFormat(format);
}

void CTtsEngine::Pause() {
  m_chinese->Pause();
  m_english->Pause();
}

void CTtsEngine::Resume() {
  m_chinese->Resume();
  m_english->Resume();
}

void CTtsEngine::SetNotifyWindow(HWND window) {
  m_chinese->EnableNotify(window);
  m_english->EnableNotify(window);
}

void CTtsEngine::SetOwningObject(INoticeOwner* owner) {
  std::lock_guard g(m_settingLock);
  m_owner = kv::com::ComPtr<INoticeOwner>(owner);
}

kv::com::ComPtr<INoticeOwner> CTtsEngine::OwningObject() const {
  std::lock_guard g(m_settingLock);
  return m_owner;
}

// ---- Speaking

LONG CTtsEngine::SpeakText(std::u16string_view text) {
  // The owner is read at queue time, and the call returns kOk whether or not the text is ever
  // spoken.
  m_soundQueue->Enqueue(text, OwningObject().get());
  return ttscode::kOk;
}

LONG CTtsEngine::SpeakToWav(std::u16string_view text, std::u16string_view file, LONG synchronous) {
  // Only exactly 1 renders now; 0, 2 or any other value queues the request.
  if (synchronous != 1) {
    m_wavQueue->Enqueue(text, file, OwningObject().get());
    return ttscode::kOk;
  }
  return m_wavQueue->RenderNow(text, file, CurrentParams(), OwningObject().get());
}

LONG CTtsEngine::ReadTextSource(std::u16string_view path, std::u16string& text) const {
  const std::u16string name(path);
  CTextFile file;
  file.Open(name.c_str());
  CTextFile* reader = file.GetReader();
  // On failure the error box appears only when error boxes are on, and the caller gets
  // kFileNotFound in every case.
  if (reader->ReadAll(name.c_str()) != 0) {
    if (ErrorBoxes() == 1) ShowError(ttscode::kFileNotFound);
    return ttscode::kFileNotFound;
  }
  text = std::move(reader->GetText());
  return ttscode::kOk;
}

LONG CTtsEngine::SpeakFile(std::u16string_view path) {
  std::u16string text;
  if (LONG code = ReadTextSource(path, text)) return code;
  return SpeakText(text);
}

LONG CTtsEngine::SpeakFileToWav(std::u16string_view path, std::u16string_view file, LONG synchronous) {
  std::u16string text;
  if (LONG code = ReadTextSource(path, text)) return code;
  return SpeakToWav(text, file, synchronous);
}

void CTtsEngine::Break() {
  m_wavQueue->Break();
  m_soundQueue->Stop();
}

LONG CTtsEngine::IsStop() const { return m_wavQueue->IsIdle() && m_soundQueue->IsIdle() ? 1 : 0; }

void CTtsEngine::WaitUntilDone() {
  m_wavQueue->WaitAll();
  m_soundQueue->WaitAll();
}

void CTtsEngine::ShowError(LONG code) const {
  std::u16string text;
  // Codes with an engine text get that text. Other codes go to the voice that ApplyParams marked
  // last, which is the Chinese voice before anything has spoken.
  if (EngineErrorText(code, text)) {
    MessageBoxW(nullptr, text.c_str(), u"Talkcore", MB_OK);
    return;
  }
  (m_englishSpokeLast.load() ? *m_english : *m_chinese).ShowError(code);
}

void CTtsEngine::ApplyParams(const SpeakParams& block, CSapiVoice& voice) {
  // The settings of the side whose voice speaks: a whole text spoken by the
  // Chinese voice takes the Chinese rate and volume even when the segment
  // is flagged English.
  const bool english = &voice == m_english.get();
  // This flag is what ShowError uses to choose a voice.
  m_englishSpokeLast.store(english);
  if (english) {
    voice.SetVolume(ClampVolume(block[SpeakParams::kEnglishVolume]));
    voice.SetRate(RateOfLengthPercent(block[SpeakParams::kEnglishLength]));
    return;
  }
  voice.SetRate(RateOfLengthPercent(block[SpeakParams::kChineseLength]));
  LONG volume = block[SpeakParams::kChineseVolume];
  // Every role except Ione gets the boost. For example, volume 80 with role Arden becomes 105
  // before ClampVolume.
  if (block[SpeakParams::kRoleId] != Ione) volume += kChineseVolumeBoost;
  // Above the top the voice plays at full volume rather than keeping its
  // old volume.
  voice.SetVolume(ClampVolume(volume));
}

LONG CTtsEngine::SpeakToCompressed(LONG kind, std::u16string_view source, std::u16string_view target, LONG fromFile) {
  // Shows a box only when error boxes are on, then hands back the code for returning.
  auto fail = [this](LONG code) {
    if (ErrorBoxes() == 1) ShowError(code);
    return code;
  };
  // The VOX check runs before any file is touched, so a wrong format renders nothing.
  if (kind == kVox && GetOutputFormat() != SPSF_8kHz8BitMono) return fail(ttscode::kVoxNeeds8kHz8Bit);
  // The target is replaced only by a finished file; a name that can never
  // take one is refused before anything is rendered.
  const std::u16string to(target);
  const DWORD attributes = GetFileAttributesW(to.c_str());
  // A target that does not exist yet is accepted. An empty name or an existing folder is refused.
  if (to.empty() || (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
    kv::diagnostic("talkcore", "cannot write " + kv::win32::toUtf8(to));
    return fail(ttscode::kCreateFileFailed);
  }
  std::u16string wav;
  if (!MakeTempFile(u".wav", wav)) return fail(ttscode::kCreateFileFailed);
  // The synchronous flag 1 makes the WAV file complete before conversion starts. A negative render
  // code removes the temporary file and is passed on unchanged.
  const LONG rendered = fromFile == 1 ? SpeakFileToWav(source, wav, 1) : SpeakToWav(source, wav, 1);
  if (rendered < 0) {
    DeleteFileW(wav.c_str());
    return rendered;
  }
  COutputConverter converter;
  const LONG result = kind == kVox ? converter.WavToVox(wav, target) : converter.WavToMp3(wav, target);
  // The box shows the text of kCreateFileFailed whatever the converter returned, while the caller
  // gets the converter's own code.
  if (result != ttscode::kOk && ErrorBoxes() == 1) ShowError(ttscode::kCreateFileFailed);
  return result;
}
