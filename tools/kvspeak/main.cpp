// kvspeak: speaks a text through the SAPI layer as any client does, with an
// installed voice, to the default audio output or into a WAV file.
//   kvspeak [--voice NAME] [--rate -10..10] [--volume 0..100] [--format N]
//           [--events] [--xml | --no-xml] [-o OUT.wav] (-f FILE | TEXT...)
//   kvspeak --list
// TEXT arguments are UTF-8, joined with blanks. FILE is UTF-16LE (FF FE),
// UTF-8 (EF BB BF) or else Big5 (code page 950).
// Exit status: 0 done, 1 failed (the reason on standard error), 2 usage.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/com/apartment.h"
#include "platform/com/task_mem.h"
#include "platform/sapi/engine_event.h"
#include "platform/sapi/file_stream.h"
#include "platform/sapi/token.h"
#include "platform/sapi/voice.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/paths.h"

namespace {

using kv::com::ComPtr;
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

// The text of a file in one of the suite's encodings, told by its mark.
bool readTextFile(const std::string& name, std::u16string& text, std::string& error) {
  std::ifstream in(kv::win32::hostPath(fromUtf8(name)), std::ios::binary);
  if (!in) {
    error = "cannot open " + name;
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read " + name;
    return false;
  }
  if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) {
    text.clear();
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(static_cast<BYTE>(bytes[i]) | (static_cast<BYTE>(bytes[i + 1]) << 8)));
  } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text = fromUtf8(std::string_view(bytes).substr(3));
  } else {
    text = kv::win32::toWide(bytes, CP_BIG5);
  }
  return true;
}

std::string taskMemText(LPWSTR text) {
  std::string out = text ? toUtf8(text) : std::string();
  CoTaskMemFree(text);
  return out;
}

std::string tokenAttribute(ISpObjectToken* token, const char16_t* name) {
  ComPtr<ISpDataKey> attributes;
  LPWSTR value = nullptr;
  if (FAILED(token->OpenKey(u"Attributes", attributes.put())) || FAILED(attributes->GetStringValue(name, &value)))
    return {};
  return taskMemText(value);
}

int listVoices() {
  std::vector<ComPtr<ISpObjectToken>> tokens;
  HRESULT hr = kv::sapi::enumVoiceTokens(tokens);
  if (FAILED(hr)) return fail("cannot list the voices (" + hrText(hr) + ")");
  for (const auto& token : tokens) {
    LPWSTR id = nullptr, description = nullptr;
    token->GetId(&id);
    token->GetDescription(0, &description);
    std::printf("%s\n", tokenAttribute(token.get(), u"Name").c_str());
    const std::pair<const char*, const char16_t*> fields[] = {
        {"language", u"Language"}, {"gender", u"Gender"}, {"age", u"Age"}, {"vendor", u"Vendor"}};
    for (const auto& [label, name] : fields) std::printf("  %s: %s\n", label, tokenAttribute(token.get(), name).c_str());
    std::printf("  description: %s\n", taskMemText(description).c_str());
    std::printf("  id: %s\n", taskMemText(id).c_str());
  }
  return 0;
}

// One event as a line: kind, audio offset, and what the kind carries.
void printEvent(const SPEVENT& e) {
  const unsigned long long offset = e.ullAudioStreamOffset;
  switch (e.eEventId) {
    case SPEI_START_INPUT_STREAM: std::printf("StartStream %llu\n", offset); break;
    case SPEI_END_INPUT_STREAM: std::printf("EndStream %llu\n", offset); break;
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
        LPWSTR text = nullptr;
        if (SUCCEEDED(token->GetId(&text))) id = taskMemText(text);
      }
      std::printf("VoiceChange %llu voice=%s\n", offset, id.c_str());
      break;
    }
    default: std::printf("Event%u %llu\n", e.eEventId, offset); break;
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

// The WAV file is written under a name of its own beside the target and
// renamed over it only when everything was spoken, so a failure never leaves
// a partial file nor spoils one that was there.
class WavOutput {
 public:
  explicit WavOutput(const std::string& target)
      : target_(kv::win32::hostPath(fromUtf8(target))),
        staging_(target_.parent_path() / (target_.filename().string() + ".kvspeak-" + std::to_string(getpid()))) {}
  ~WavOutput() {
    stream_.reset();
    std::error_code ignored;
    if (!done_) std::filesystem::remove(staging_, ignored);
  }
  WavOutput(const WavOutput&) = delete;
  WavOutput& operator=(const WavOutput&) = delete;

  HRESULT open(INT streamFormat) {
    HRESULT hr = kv::sapi::createStream(stream_);
    if (FAILED(hr)) return hr;
    GUID formatId;
    WAVEFORMATEX* format = nullptr;
    hr = kv::sapi::convertStreamFormat(streamFormat, &formatId, &format);
    if (FAILED(hr)) return hr;
    const std::u16string name = kv::win32::windowsPath(staging_);
    hr = stream_->BindToFile(name.c_str(), SPFM_CREATE_ALWAYS, &formatId, format, 0);
    CoTaskMemFree(format);
    return hr;
  }
  ISpStream* stream() const { return stream_.get(); }

  bool commit(std::string& error) {
    HRESULT hr = stream_->Close();
    stream_.reset();
    if (FAILED(hr)) {
      error = "cannot write " + target_.string() + " (" + hrText(hr) + ")";
      return false;
    }
    std::error_code ec;
    std::filesystem::rename(staging_, target_, ec);
    if (ec) {
      error = "cannot write " + target_.string() + ": " + ec.message();
      return false;
    }
    done_ = true;
    return true;
  }

 private:
  std::filesystem::path target_, staging_;
  ComPtr<ISpStream> stream_;
  bool done_ = false;
};

int speak(const Options& o) {
  std::u16string text;
  if (o.file) {
    std::string error;
    if (!readTextFile(*o.file, text, error)) return fail(error);
  } else {
    std::string joined;
    for (const std::string& word : o.words) joined += (joined.empty() ? "" : " ") + word;
    text = fromUtf8(joined);
  }

  ComPtr<ISpVoice> voice;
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

  std::optional<WavOutput> wav;
  if (o.output) {
    wav.emplace(*o.output);
    hr = wav->open(static_cast<INT>(o.format.value_or(SPSF_16kHz16BitMono)));
    if (FAILED(hr)) return fail("cannot write " + *o.output + " (" + hrText(hr) + ")");
    hr = voice->SetOutput(wav->stream(), TRUE);
    if (FAILED(hr)) return fail("cannot speak into " + *o.output + " (" + hrText(hr) + ")");
  }

  ULONG stream = 0;
  hr = voice->Speak(text.c_str(), SPF_ASYNC | o.xmlFlag, &stream);
  if (hr == SPERR_NOT_FOUND) return fail("no voice is installed");
  if (FAILED(hr)) return fail("cannot speak (" + hrText(hr) + ")");
  bool ended = false;
  while (voice->WaitUntilDone(50) != S_OK)
    if (o.events) ended = drainEvents(voice.get(), stream) || ended;
  // The last events may still be on their way to the queue.
  for (int i = 0; o.events && !ended && i < 200; ++i) {
    ended = drainEvents(voice.get(), stream);
    if (!ended) usleep(10000);
  }

  SPVOICESTATUS status;
  if (SUCCEEDED(voice->GetStatus(&status, nullptr)) && FAILED(status.hrLastResult))
    return fail("speaking failed (" + hrText(status.hrLastResult) + ")");
  if (wav) {
    voice->SetOutput(nullptr, TRUE);
    std::string error;
    if (!wav->commit(error)) return fail(error);
  }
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
