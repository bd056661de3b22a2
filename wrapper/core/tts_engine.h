// CTtsEngine: the speech engine core of the wrapper, one per process behind
// the wrapper's facade. It reads the voice settings when it is made, owns
// the Chinese voice and its English partner voice, the speaking parameter
// block, the sound-card queue and the WAV queue, maps role ids to voices,
// and implements the speaking entry points of the wrapper's interface.
//
// Settings, read at creation:
//  - HKEY_LOCAL_MACHINE\Software\Korvale\Sonaline V3\Path, value "App": the
//    suite's folder, whose TTS_Cfg.ini may name the Chinese voice
//    ([Role] DefTTS);
//  - HKEY_CURRENT_USER\Software\Korvale\Sonaline V3 (made when missing):
//    "DefTTS" when the INI file named none (default "Name=KV Arden"),
//    "DefSAPI Female" and "DefSAPI Male", the English partner voices.
// Voice strings are SAPI attribute strings of at most 259 characters; a
// longer value is refused and the default used.
//
// Threads: setters run on the client thread; workers copy the parameter
// block when a request starts, and each segment's copy is applied to the
// voice that speaks it. A setter called while a request is spoken holds from
// the next request on.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/com/unknown.h"
#include "wrapper/core/notices.h"
#include "wrapper/core/sapi_voice.h"
#include "wrapper/core/speak_params.h"
#include "wrapper/core/speak_queue.h"
#include "wrapper/core/sync_bundle.h"
#include "wrapper/core/wav_queue.h"

class CTtsEngine {
 public:
  static constexpr LONG kDefaultOutputFormat = 4;  // 8 kHz 8-bit mono
  static constexpr char16_t kDefaultDefTTS[] = u"Name=KV Arden";
  static constexpr char16_t kDefaultFemale[] = u"Name=Microsoft Mary;Language=409;Gender=Female";
  static constexpr char16_t kDefaultMale[] = u"Name=Microsoft Mike;Language=409;Gender=Male";
  // The Chinese voices other than Ione speak this much louder than asked.
  static constexpr LONG kChineseVolumeBoost = 25;

  CTtsEngine();
  // Breaks all speech and waits for every worker before the voices go.
  ~CTtsEngine();
  CTtsEngine(const CTtsEngine&) = delete;
  CTtsEngine& operator=(const CTtsEngine&) = delete;

  // ---- Settings
  // Error boxes on when `flag` is 1: failures show message boxes where they
  // happen (worker threads included).
  void EnableErrMsg(LONG flag) { m_errorBoxes.store(flag == 1 ? 1 : 0); }
  LONG ErrorBoxes() const { return m_errorBoxes.load(); }

  // Chinese pitch := freq within 0..100; rest and echo are not used.
  void SetParam(LONG rest, LONG freq, LONG echo);
  void SetVolume(LONG level);
  // `chinese` 1: the Chinese side, else the English side.
  void SetVolumeEx(LONG level, LONG chinese);
  void SetFreqEx(LONG freq, LONG chinese);
  // Length percents (100 slowest, 50 normal, 0 fastest).
  void SetWavLenOfChi(LONG percent);
  void SetWavLenOfEng(LONG percent);
  void SetPercentOfWavLen(LONG percent);
  void SetProunceNumber2(LONG mode);
  LONG GetProunceNumber2() const;
  // By the low byte: 'c' the Chinese voice := DefTTS; 'e' or 'w' the English
  // voice := DefSAPI Female; 'm' the Chinese voice := DefSAPI Male.
  void SetVoiceType(LONG type);
  // A role of the voice table: the Chinese voice and its English partner.
  // An id outside the table changes only the role slot.
  void SetRole(LONG id);
  // Only the English partner: a voice of the table, or (any other id) the
  // registry's English voices again.
  void SetEnglishRole(LONG id);
  // Whether the voice of a voice-table id has its token installed.
  bool IsRoleInstalled(LONG id) const;
  // -1 or 0..69 (SAPI stream format numbers for WAV output); else ignored.
  void SetOutputFormat(LONG format);
  LONG GetOutputFormat() const { return m_outputFormat.load(); }

  void SetUseSAPI(LONG flag) { m_useSapi.store(flag != 0 ? 1 : 0); }
  LONG UseSAPI() const { return m_useSapi.load(); }
  void SetWellXML(LONG flag) { m_wellXml.store(flag); }
  LONG WellXML() const { return m_wellXml.load(); }
  void SetNumberSpkChinese(LONG flag) { m_numberSpkChinese.store(flag); }
  LONG NumberSpkChinese() const { return m_numberSpkChinese.load(); }
  void SetNumberSpkFormat(LONG format) { m_numberSpkFormat.store(format); }
  LONG NumberSpkFormat() const { return m_numberSpkFormat.load(); }
  void SetEnglishSpkFormat(LONG format) { m_englishSpkFormat.store(format); }
  LONG EnglishSpkFormat() const { return m_englishSpkFormat.load(); }

  std::u16string DefTTS() const;
  std::u16string DefSAPIFemale() const;
  std::u16string DefSAPIMale() const;

  // Pauses or resumes the Chinese voice, then the English voice.
  void Pause();
  void Resume();
  // Both voices notify `window` of their events from now on.
  void SetNotifyWindow(HWND window);

  // The object of the last speaking call; each queue takes it over when a
  // request is queued.
  void SetOwningObject(INoticeOwner* owner);
  kv::com::ComPtr<INoticeOwner> OwningObject() const;

  // ---- Speaking
  // Queues `text` on the sound-card queue: 0.
  LONG SpeakText(std::u16string_view text);
  // synchronous 0: queues (text, file) on the WAV queue, 0. synchronous 1:
  // renders now on the calling thread and returns the render's code.
  LONG SpeakToWav(std::u16string_view text, std::u16string_view file, LONG synchronous);
  // The same with the whole text of a file (UTF-16 or UTF-8 by their
  // byte-order mark, else ANSI): -41 when it cannot be read.
  LONG SpeakFile(std::u16string_view path);
  LONG SpeakFileToWav(std::u16string_view path, std::u16string_view file, LONG synchronous);
  // Renders `source` (the text, or with fromFile 1 a text file's path) on
  // the calling thread into a temporary WAV file and converts it into
  // `target`: kind kMp3 through the MP3 encoder, kVox through Tonelink (only
  // with output format 4, else -51). 0, the render's code, or the
  // converter's (output_converter.h). The target is replaced only by a
  // finished file; no temporary file is left on any path.
  enum CompressedKind : LONG { kMp3 = 0, kVox = 1 };
  LONG SpeakToCompressed(LONG kind, std::u16string_view source, std::u16string_view target, LONG fromFile);

  // The Mandarin reading of `text` from the suite's engine: mode 0 Zhuyin
  // with tone marks, any other mode pinyin with tone digits; syllables are
  // separated by one blank. Requests already queued are spoken first; the
  // text is then spoken with the Chinese voice while the engine's phonetic
  // dump is requested, and neither voice speaks anything else meanwhile.
  // Every failure gives "" (or what was read); the request and dump files
  // are removed on every path.
  std::u16string TextToPhonetic(std::u16string_view text, LONG mode);

  // The WAV queue's break, then the sound-card queue's stop.
  void Break();
  // 1 when both queues are idle.
  LONG IsStop() const;
  // Waits for every WAV worker, then every sound-card worker.
  void WaitUntilDone();

  // A box with the text of `code`: an engine text (OK button), else the
  // text of the voice that spoke last (error icon).
  void ShowError(LONG code) const;
  // Applies a segment's rate and volume to the voice that speaks it.
  void ApplyParams(const SpeakParams& block, CSapiVoice& voice);
  // A copy of the current parameter block.
  SpeakParams CurrentParams() const;

  CSapiVoice& ChineseVoice() { return *m_chinese; }
  CSapiVoice& EnglishVoice() { return *m_english; }
  CSpeakQueue& SoundQueue() { return *m_soundQueue; }
  CWavQueue& WavQueue() { return *m_wavQueue; }

 private:
  void ReadVoiceSettings();
  // DefSAPI Female and Male from the registry, with their defaults.
  void ReadEnglishVoices();
  void SetSlot(SpeakParams::Slot slot, LONG value);
  LONG ReadTextSource(std::u16string_view path, std::u16string& text) const;

  std::atomic<LONG> m_errorBoxes{0};
  std::atomic<LONG> m_useSapi{0};
  std::atomic<LONG> m_outputFormat{kDefaultOutputFormat};
  std::atomic<LONG> m_wellXml{0};
  std::atomic<LONG> m_numberSpkChinese{1};
  std::atomic<LONG> m_numberSpkFormat{2};
  std::atomic<LONG> m_englishSpkFormat{1};
  std::atomic<bool> m_englishSpokeLast{false};

  mutable std::mutex m_paramLock;
  SpeakParams m_params;

  mutable std::mutex m_settingLock;  // the three voice strings and the owner
  std::u16string m_defTts;
  std::u16string m_defFemale;
  std::u16string m_defMale;
  kv::com::ComPtr<INoticeOwner> m_owner;

  std::unique_ptr<CSapiVoice> m_chinese;
  std::unique_ptr<CSapiVoice> m_english;
  std::unique_ptr<CWavQueue> m_wavQueue;
  std::unique_ptr<CSpeakQueue> m_soundQueue;
  CSyncBundle m_transcription{CSyncBundle::kMutex};
};

// The transcription of a mode-1 phonetic dump (a 32-bit record count, then
// 8-byte records whose 16-bit phone code stands at offset 6): mode 0
// Zhuyin, else pinyin. Codes that name no syllable are passed over; the
// count is never trusted beyond the records the dump holds.
std::u16string TranscribePhoneticDump(std::string_view dump, LONG mode);
