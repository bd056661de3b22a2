// kvspeak: speaks a text through the SAPI layer as any client does, with an
// installed voice, to the default audio output or into a WAV file.
//   kvspeak [--voice NAME] [--rate -10..10] [--volume 0..100] [--format N]
//           [--events] [--xml | --no-xml] [-o OUT.wav] (-f FILE | TEXT...)
//   kvspeak --list
// TEXT arguments are UTF-8, joined with blanks. FILE is a regular file of at
// most 1,048,500 characters: UTF-16 (FF FE, FE FF), UTF-8 (EF BB BF) or else
// Big5 (code page 950). OUT.wav appears only when everything was spoken; a
// device or FIFO is written in place.
// Exit status: 0 done, 1 failed (the reason on standard error), 2 usage.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/atomic_file.h"
#include "platform/com/apartment.h"
#include "platform/com/com_object.h"
#include "platform/com/task_mem.h"
#include "platform/sapi/audio_out.h"
#include "platform/sapi/engine_event.h"
#include "platform/sapi/file_stream.h"
#include "platform/sapi/token.h"
#include "platform/sapi/voice.h"
#include "platform/sapi/wav_file.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/file_read.h"
#include "platform/win32/paths.h"

namespace {

using kv::com::ComPtr;
using kv::com::TaskMemPtr;
using kv::win32::fromUtf8;
using kv::win32::toUtf8;

constexpr const char kUsage[] =
    "usage: kvspeak [options] (-f FILE | TEXT...)\n"
    "       kvspeak --list\n"
    "  --voice NAME    speak with the voice whose Name attribute is NAME\n"
    "                  (default: the default voice)\n"
    "  --rate N        speaking rate, -10..10 (default 0)\n"
    "  --volume N      volume, 0..100 (default 100)\n"
    "  -o OUT.wav      write a WAV file instead of playing to the sound card\n"
    "  --format N      stream format of OUT.wav, 4..39 (default 18: 16 kHz\n"
    "                  16-bit mono)\n"
    "  --events        print each event: kind, audio offset, text position\n"
    "                  and length, phoneme code or bookmark name\n"
    "  --xml, --no-xml the text is (is not) SAPI XML (default: detected)\n"
    "  -f FILE         speak a text file (UTF-16 or UTF-8 with their byte-order\n"
    "                  mark, else Big5)\n"
    "  --list          list the installed voices and their attributes\n"
    "  --help          show this text\n";

struct Options {
  bool list = false;
  std::optional<std::string> voice;
  long rate = 0;
  long volume = 100;
  std::optional<long> format;
  bool events = false;
  DWORD xmlFlag = 0;
  std::optional<std::string> output;
  std::optional<std::string> file;
  std::vector<std::string> words;
};

int usageError(const std::string& message) {
  std::fprintf(stderr, "kvspeak: %s\n(kvspeak --help shows the usage)\n", message.c_str());
  return 2;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "kvspeak: %s\n", message.c_str());
  return 1;
}

std::string hrText(HRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  // A system error code carried in the result: its text says more.
  if ((static_cast<unsigned>(hr) & 0xFFFF0000u) == 0x80070000u)
    return buf + (": " + toUtf8(kv::win32::errorText(static_cast<DWORD>(hr) & 0xFFFF)));
  return buf;
}

// A whole decimal number within [low, high].
bool parseNumber(const std::string& text, long low, long high, long& out) {
  if (text.empty()) return false;
  std::size_t used = 0;
  try {
    out = std::stol(text, &used, 10);
  } catch (const std::exception&) {
    return false;
  }
  return used == text.size() && out >= low && out <= high;
}

// 0 when the command line was understood, else the exit status (after
// printing why, or the usage for --help).
int parseArguments(int argc, char** argv, Options& o) {
  bool textOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (textOnly || arg.empty() || arg[0] != '-' || arg == "-") {
      o.words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      textOnly = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return -1;
    }
    if (arg == "--list") {
      o.list = true;
    } else if (arg == "--events") {
      o.events = true;
    } else if (arg == "--xml") {
      o.xmlFlag = SPF_IS_XML;
    } else if (arg == "--no-xml") {
      o.xmlFlag = SPF_IS_NOT_XML;
    } else if (arg == "--voice" || arg == "--rate" || arg == "--volume" || arg == "--format" || arg == "-o" ||
               arg == "-f") {
      if (i + 1 >= argc) return usageError(arg + " needs a value");
      const std::string value = argv[++i];
      long n = 0;
      if (arg == "--voice") {
        o.voice = value;
      } else if (arg == "-o") {
        o.output = value;
      } else if (arg == "-f") {
        o.file = value;
      } else if (arg == "--rate") {
        if (!parseNumber(value, -10, 10, n)) return usageError("the rate must be a number from -10 to 10: " + value);
        o.rate = n;
      } else if (arg == "--volume") {
        if (!parseNumber(value, 0, 100, n)) return usageError("the volume must be a number from 0 to 100: " + value);
        o.volume = n;
      } else {
        if (!parseNumber(value, SPSF_8kHz8BitMono, SPSF_48kHz16BitStereo, n))
          return usageError("the format must be a stream format number from 4 to 39: " + value);
        o.format = n;
      }
    } else {
      return usageError("unknown option " + arg);
    }
  }
  if (o.list) return o.words.empty() && !o.file ? 0 : usageError("--list takes no text");
  if (o.file && !o.words.empty()) return usageError("give either -f FILE or a text, not both");
  if (!o.file && o.words.empty()) return usageError("nothing to speak: give a text or -f FILE");
  if (o.format && !o.output) return usageError("--format applies to a WAV file: give -o OUT.wav");
  return 0;
}

// The text of a file in one of the suite's encodings, told by its mark
// (else Big5); only a regular file, of at most the suite's longest text.
bool readTextFile(const std::string& name, std::u16string& text, std::string& error) {
  const kv::win32::ReadError read = kv::win32::readTextFile(kv::win32::hostPath(fromUtf8(name)), CP_BIG5, text);
  if (read) error = "cannot read " + name + ": " + read.reason;
  return !read;
}

std::string taskMemText(const TaskMemPtr<WCHAR>& text) { return text ? toUtf8(text.get()) : std::string(); }

std::string tokenAttribute(ISpObjectToken* token, const char16_t* name) {
  ComPtr<ISpDataKey> attributes;
  TaskMemPtr<WCHAR> value;
  if (FAILED(token->OpenKey(u"Attributes", attributes.put())) || FAILED(attributes->GetStringValue(name, value.out())))
    return {};
  return taskMemText(value);
}

int listVoices() {
  std::vector<ComPtr<ISpObjectToken>> tokens;
  HRESULT hr = kv::sapi::enumVoiceTokens(tokens);
  if (FAILED(hr)) return fail("cannot list the voices (" + hrText(hr) + ")");
  for (const auto& token : tokens) {
    TaskMemPtr<WCHAR> id, description;
    token->GetId(id.out());
    token->GetDescription(0, description.out());
    std::printf("%s\n", tokenAttribute(token.get(), u"Name").c_str());
    const std::pair<const char*, const char16_t*> fields[] = {
        {"language", u"Language"}, {"gender", u"Gender"}, {"age", u"Age"}, {"vendor", u"Vendor"}};
    for (const auto& [label, name] : fields)
      std::printf("  %s: %s\n", label, tokenAttribute(token.get(), name).c_str());
    std::printf("  description: %s\n", taskMemText(description).c_str());
    std::printf("  id: %s\n", taskMemText(id).c_str());
  }
  return 0;
}

// One event as a line: kind, audio offset, and what the kind carries.
void printEvent(const SPEVENT& e) {
  const unsigned long long offset = e.ullAudioStreamOffset;
  switch (e.eEventId) {
    case SPEI_START_INPUT_STREAM:
      std::printf("StartStream %llu\n", offset);
      break;
    case SPEI_END_INPUT_STREAM:
      std::printf("EndStream %llu\n", offset);
      break;
    case SPEI_WORD_BOUNDARY:
    case SPEI_SENTENCE_BOUNDARY:
      std::printf("%s %llu pos=%lld len=%llu\n", e.eEventId == SPEI_WORD_BOUNDARY ? "Word" : "Sentence", offset,
                  static_cast<long long>(e.lParam), static_cast<unsigned long long>(e.wParam));
      break;
    case SPEI_PHONEME:
      // The phoneme in the low word of lParam, its length in ms in the high
      // word of wParam.
      std::printf("Phoneme %llu code=%u duration=%u\n", offset, static_cast<unsigned>(e.lParam & 0xFFFF),
                  static_cast<unsigned>((e.wParam >> 16) & 0xFFFF));
      break;
    case SPEI_VISEME:
      std::printf("Viseme %llu code=%u\n", offset, static_cast<unsigned>(e.lParam & 0xFFFF));
      break;
    case SPEI_TTS_BOOKMARK: {
      const char16_t* name =
          e.elParamType == SPET_LPARAM_IS_STRING && e.lParam ? reinterpret_cast<const char16_t*>(e.lParam) : u"";
      std::printf("Bookmark %llu name=%s\n", offset, toUtf8(name).c_str());
      break;
    }
    case SPEI_VOICE_CHANGE: {
      std::string id;
      ComPtr<ISpObjectToken> token;
      if (e.elParamType == SPET_LPARAM_IS_TOKEN && e.lParam &&
          SUCCEEDED(reinterpret_cast<IUnknown*>(e.lParam)->QueryInterface(ISpObjectToken::iid, token.putVoid()))) {
        TaskMemPtr<WCHAR> text;
        if (SUCCEEDED(token->GetId(text.out()))) id = taskMemText(text);
      }
      std::printf("VoiceChange %llu voice=%s\n", offset, id.c_str());
      break;
    }
    default:
      std::printf("Event%u %llu\n", e.eEventId, offset);
      break;
  }
}

// Prints the events waiting; true once `stream`'s EndStream was among them.
bool drainEvents(ISpVoice* voice, ULONG stream) {
  bool ended = false;
  SPEVENT e;
  ULONG fetched = 0;
  while (voice->GetEvents(1, &e, &fetched) == S_OK && fetched == 1) {
    printEvent(e);
    ended = ended || (e.eEventId == SPEI_END_INPUT_STREAM && e.ulStreamNum == stream);
    kv::sapi::clearSpEvent(e);
  }
  std::fflush(stdout);
  return ended;
}

// The WAV file the voice speaks into: an output stream that writes the
// suite's 46-byte header and the samples through a kv::AtomicFile, so the
// file appears under its name only once everything was spoken. A run that
// fails (the voice, the engine, a full disk) or is abandoned leaves neither a
// partial file nor a temporary one, and an older file as it was; one that is
// killed leaves a temporary file that the next writer of the name removes. A
// device or FIFO named as the output is written in place, never replaced; as
// its length is not known when the header goes out, the header of such a
// stream gives the largest sizes (read to the end).
class WavOutput final : public kv::com::ComObject<WavOutput, ISpStreamFormat> {
 public:
  explicit WavOutput(const WAVEFORMATEX& format) : format_(format) {}

  // Opens the target and writes the header; false with the reason.
  bool open(const std::filesystem::path& target, std::string& error) {
    std::lock_guard guard(lock_);
    if (!file_.open(target)) return error = file_.message(), false;
    const DWORD sizes = file_.direct() ? kStreamDataBytes : 0;
    const std::vector<BYTE> header = kv::sapi::wavHeader(format_, sizes);
    if (!file_.write(header.data(), header.size())) return error = file_.message(), false;
    return true;
  }

  HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG bytes, ULONG* written) override {
    if (written) *written = 0;
    if (bytes && !data) return E_INVALIDARG;
    std::lock_guard guard(lock_);
    if (!file_.isOpen()) return SPERR_UNINITIALIZED;
    if (!file_.direct() && dataBytes_ + bytes > kMaxDataBytes) return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    if (!file_.write(data, bytes)) return HRESULT_FROM_WIN32(kv::win32::errorFromErrno(file_.error()));
    dataBytes_ += bytes;
    if (written) *written = bytes;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetFormat(GUID* formatId, WAVEFORMATEX** format) override {
    if (!formatId || !format) return E_POINTER;
    return kv::sapi::copyWaveFormat(format_, formatId, format);
  }

  // Puts the sizes into the header and lets the file replace the target;
  // false with the reason (the target then stays as it was).
  bool commit(std::string& error) {
    std::lock_guard guard(lock_);
    if (!file_.direct()) {
      const std::vector<BYTE> header = kv::sapi::wavHeader(format_, static_cast<DWORD>(dataBytes_));
      file_.writeAt(0, header.data(), header.size());
    }
    if (!file_.commit()) return error = file_.message(), false;
    return true;
  }

  // Drops what was written: the temporary file goes, the target stays.
  void abandon() {
    std::lock_guard guard(lock_);
    file_.abandon();
  }

  // Why the last write failed, when it did.
  std::string failure() {
    std::lock_guard guard(lock_);
    return file_.error() ? file_.message() : std::string();
  }

 private:
  static constexpr DWORD kMaxDataBytes = 0xFFFFFFFFu - kv::sapi::kWavHeaderSize;
  static constexpr DWORD kStreamDataBytes = 0xFFFFFFFFu - (kv::sapi::kWavHeaderSize - 8);

  std::mutex lock_;
  const WAVEFORMATEX format_;
  kv::AtomicFile file_;
  ULONGLONG dataBytes_ = 0;
};

// The text to speak: the file's or the words'.
bool textToSpeak(const Options& o, std::u16string& text, std::string& error) {
  if (o.file) return readTextFile(*o.file, text, error);
  std::string joined;
  for (const std::string& word : o.words) joined += (joined.empty() ? "" : " ") + word;
  text = fromUtf8(joined);
  return true;
}

// A voice with the options' voice, rate, volume and event interest; 0 or
// the exit status after telling why.
int prepareVoice(const Options& o, ComPtr<ISpVoice>& voice) {
  HRESULT hr = kv::sapi::createVoice(voice);
  if (FAILED(hr)) return fail("cannot create a voice (" + hrText(hr) + ")");
  if (o.voice) {
    ComPtr<ISpObjectToken> token;
    hr = kv::sapi::findBestVoiceToken(u"Name=" + fromUtf8(*o.voice), u"", token);
    if (hr == SPERR_NOT_FOUND) return fail("no voice named \"" + *o.voice + "\" (kvspeak --list shows the voices)");
    if (FAILED(hr) || FAILED(hr = voice->SetVoice(token.get())))
      return fail("cannot choose the voice \"" + *o.voice + "\" (" + hrText(hr) + ")");
  }
  voice->SetRate(o.rate);
  voice->SetVolume(static_cast<USHORT>(o.volume));
  // Events are kept only when they are printed: a long text would fill the
  // queue otherwise.
  voice->SetInterest(o.events ? SPFEI_ALL_TTS_EVENTS : 0, o.events ? SPFEI_ALL_TTS_EVENTS : 0);
  return 0;
}

// The WAV output of -o, set as the voice's output; 0 or the exit status.
int prepareWavOutput(const Options& o, ISpVoice* voice, ComPtr<WavOutput>& wav) {
  const INT streamFormat = static_cast<INT>(o.format.value_or(SPSF_16kHz16BitMono));
  GUID formatId;
  TaskMemPtr<WAVEFORMATEX> format;
  HRESULT hr = kv::sapi::convertStreamFormat(streamFormat, &formatId, format.out());
  if (FAILED(hr)) return fail("cannot write " + *o.output + " (" + hrText(hr) + ")");
  WavOutput* made = nullptr;
  hr = WavOutput::createObject(&made, *format);
  if (FAILED(hr)) return fail("cannot write " + *o.output + " (" + hrText(hr) + ")");
  wav = ComPtr<WavOutput>::attach(made);
  std::string error;
  if (!wav->open(kv::win32::hostPath(fromUtf8(*o.output)), error)) return fail("cannot write " + error);
  hr = voice->SetOutput(wav->identity(), TRUE);
  if (FAILED(hr)) return fail("cannot speak into " + *o.output + " (" + hrText(hr) + ")");
  return 0;
}

// Speaks and waits for the end, printing the events when asked; 0 or the
// exit status.
int speakAndWait(const Options& o, ISpVoice* voice, const std::u16string& text) {
  ULONG stream = 0;
  HRESULT hr = voice->Speak(text.c_str(), SPF_ASYNC | o.xmlFlag, &stream);
  if (hr == SPERR_NOT_FOUND) return fail("no voice is installed");
  if (FAILED(hr)) return fail("cannot speak (" + hrText(hr) + ")");
  bool ended = false;
  while (voice->WaitUntilDone(50) != S_OK)
    if (o.events) ended = drainEvents(voice, stream) || ended;
  // The last events may still be on their way to the queue.
  for (int i = 0; o.events && !ended && i < 200; ++i) {
    ended = drainEvents(voice, stream);
    if (!ended) usleep(10000);
  }
  SPVOICESTATUS status;
  if (SUCCEEDED(voice->GetStatus(&status, nullptr)) && FAILED(status.hrLastResult))
    return fail("speaking failed (" + hrText(status.hrLastResult) + ")");
  return 0;
}

int speak(const Options& o) {
  std::u16string text;
  std::string error;
  if (!textToSpeak(o, text, error)) return fail(error);
  ComPtr<ISpVoice> voice;
  if (int status = prepareVoice(o, voice)) return status;
  ComPtr<WavOutput> wav;
  if (o.output) {
    if (int status = prepareWavOutput(o, voice.get(), wav)) return status;
  }

  int status = speakAndWait(o, voice.get(), text);
  if (!wav) return status;
  // The voice lets go of the file before it is completed or dropped.
  voice->SetOutput(nullptr, TRUE);
  if (status != 0) {
    if (const std::string why = wav->failure(); !why.empty()) fail("cannot write " + why);
    wav->abandon();
    return status;
  }
  if (!wav->commit(error)) return fail("cannot write " + error);
  return 0;
}

// COM on this thread for the life of the program.
class ComScope {
 public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  HRESULT result() const { return hr_; }

 private:
  HRESULT hr_;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (int status = parseArguments(argc, argv, options)) return status < 0 ? 0 : status;
  ComScope com;
  if (FAILED(com.result())) return fail("cannot start COM (" + hrText(com.result()) + ")");
  return options.list ? listVoices() : speak(options);
}
