// The transcription road of the engine core: the engine's phonetic dump
// requested through its request file, the text spoken, the dump read and
// decoded with the syllable code table.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "platform/base/byte_io.h"
#include "platform/base/diagnostics.h"
#include "platform/win32/codepage.h"
#include "platform/win32/file_read.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"
#include "platform/win32/special_folders.h"
#include "platform/win32/thread.h"
#include "shared/text_file.h"
#include "wrapper/core/client_markup.h"
#include "wrapper/core/syllable_code_table.h"
#include "wrapper/core/tts_engine.h"
#include "wrapper/core/tts_user_dic.h"

namespace {

constexpr char16_t kRequestName[] = u"VspkConfig.cfg";
constexpr size_t kRecordBytes = 8;
constexpr size_t kCodeAt = 6;
// A dump holds one record per syllable of the text; the texts the wrapper
// takes are at most a few megabytes.
constexpr size_t kMaxDumpBytes = 64u << 20;

// Zhuyin tone marks of tones 2..5.
constexpr char16_t kToneMarks[] = {u'\u02CA', u'\u02C7', u'\u02CB', u'\u02D9'};

// "<common application data>\Korvale", made when missing; empty when the
// folder cannot be had.
std::u16string userFolder() {
  WCHAR path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  std::u16string folder = std::u16string(path) + u"\\Korvale";
  CreateDirectoryW(folder.c_str(), nullptr);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  return folder;
}

std::u16string dumpName() {
  static std::atomic<unsigned> counter{0};
  char name[64];
  std::snprintf(name, sizeof name, "Tmp%lX-%X-%X.dat", static_cast<unsigned long>(GetTickCount()),
                static_cast<unsigned>(GetCurrentProcessId()), ++counter);
  return kv::win32::fromUtf8(name);
}

// Both voices held for the whole request: no other segment of this process
// can be spoken (and dumped) while the request is armed.
class VoicesHeld {
 public:
  VoicesHeld(CSapiVoice& a, CSapiVoice& b) : a_(a), b_(b) {
    a_.LockSpeech();
    b_.LockSpeech();
  }
  ~VoicesHeld() {
    b_.UnlockSpeech();
    a_.UnlockSpeech();
  }

 private:
  CSapiVoice& a_;
  CSapiVoice& b_;
};

class TranscriptionLock {
 public:
  explicit TranscriptionLock(CSyncBundle& bundle) : bundle_(bundle) { bundle_.WaitMutex(); }
  ~TranscriptionLock() { bundle_.ReleaseMutex(); }

 private:
  CSyncBundle& bundle_;
};

}  // namespace

std::u16string TranscribePhoneticDump(std::string_view dump, LONG mode) {
  std::u16string out;
  if (dump.size() < 4) return out;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(dump.data());
  const auto stated = static_cast<std::int32_t>(kv::loadLe32(bytes));
  // The count never reaches past the records the file holds.
  const size_t held = (dump.size() - 4) / kRecordBytes;
  const size_t count = stated <= 0 ? 0 : std::min(static_cast<size_t>(stated), held);
  if (static_cast<size_t>(stated > 0 ? stated : 0) > held)
    kv::diagnostic("talkcore", "the phonetic dump counts more records than it holds; the rest is left out");
  const CSyllableCodeTable& table = CSyllableCodeTable::Instance();
  for (size_t k = 0; k < count; ++k) {
    const auto code = static_cast<std::int16_t>(kv::loadLe16(bytes + 4 + kRecordBytes * k + kCodeAt));
    const std::u16string digits = kv::win32::fromUtf8(std::to_string(code));
    const char16_t tone = digits.front();
    const std::u16string_view syllable = std::u16string_view(digits).substr(digits.size() >= 3 ? digits.size() - 3 : 0);
    const LONG row = table.FindCode(syllable);
    if (row < 0) continue;  // punctuation, English and pauses
    if (!out.empty()) out += u' ';
    if (mode == 0) {
      out += table.GetZhuyin(row);
      if (tone >= u'2' && tone <= u'5') out += kToneMarks[tone - u'2'];
    } else {
      out += table.GetPinyin(row);
      out += tone;
    }
  }
  return out;
}

std::u16string CTtsEngine::TextToPhonetic(std::u16string_view text, LONG mode) {
  // What is queued already is spoken (or rendered) as asked, not dumped.
  WaitUntilDone();
  const std::u16string folder = userFolder();
  if (folder.empty()) {
    kv::diagnostic("talkcore", "no folder for the transcription's files");
    return {};
  }
  TranscriptionLock transcription(m_transcription);
  const std::u16string request = folder + u"\\" + kRequestName;
  const std::u16string name = dumpName();
  const std::u16string dump = folder + u"\\" + name;
  std::string bytes;
  {
    VoicesHeld held(*m_chinese, *m_english);
    CTextFile requestFile;
    if (requestFile.SaveText(request, u"1\r\n" + name) != 0) {
      kv::diagnostic("talkcore", "cannot write the transcription request " + kv::win32::toUtf8(request));
      DeleteFileW(request.c_str());
      return {};
    }
    // The whole text is one segment for the Chinese voice, marked up by the
    // user dictionary like every request.
    m_chinese->SetXmlFlag(1);
    const LONG code = m_chinese->SpeakToAudio(WellFormedXml(CTtsUserDic::Process().Markup(text)));
    // The engine speaks again for everyone as soon as the request is gone.
    DeleteFileW(request.c_str());
    if (code != 0)
      kv::diagnostic("talkcore", "the transcription's text could not be spoken (" + std::to_string(code) + ")");
  }
  const kv::win32::ReadError error = kv::win32::readWholeFile(kv::win32::hostPath(dump), bytes, kMaxDumpBytes);
  DeleteFileW(dump.c_str());
  if (error) return {};
  return TranscribePhoneticDump(bytes, mode);
}
