// The installed voices' tones, end to end: a voice built over a handful of
// syllables, installed as the six voices by install/voices.sh, each voice
// speaking through kvspeak three syllables in their four tones, alone and
// inside the carrier sentence 我說＿這個字, measured with SPTK's SWIPE'
// tracker (tone_figures.h). The bounds are looser than bench/tones.sh's
// targets; the voices before the tones were set by their voiced length
// (a second tone that did not rise, a fourth that barely fell, 60-100 ms of
// voice alone, the men's voices losing theirs) fail them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/testing/engine_support.h"
#include "install/builders/chn_voice/tests/small_chn_voice.h"
#include "install/builders/chn_voice/tone_figures.h"
#include "platform/base/byte_io.h"
#include "platform/sapi/wav_file.h"
#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"
#include "platform/win32/file_read.h"

namespace {

namespace fs = std::filesystem;
using chnvoice::ToneContour;

// The syllables said: ㄇㄚ (voiced initial), ㄅㄚ (a stop), ㄧ (no initial).
struct Quadruple {
  const char* characters[4];
  std::u16string_view zhuyin;
};
const Quadruple kQuadruples[] = {
    {{"媽", "麻", "馬", "罵"}, u"ㄇㄚ"},
    {{"八", "拔", "把", "爸"}, u"ㄅㄚ"},
    {{"衣", "移", "以", "意"}, u"ㄧ"},
};
// The carrier's syllables, with ㄇㄚ ㄅㄚ ㄧ the voice's recordings.
// 我 ㄨㄛ 說 ㄕㄨㄛ 這 ㄓㄜ 個 ㄍㄜ 字 ㄗ.
const std::vector<int> kSyllables = {24, 22, 186, 302, 305, 33, 40, 5};

const char kVoices[][12] = {"KV Arden", "KV Faron", "KV Gilda", "KV Hesper", "KV Delphine", "KV Ione"};

// Looser than the benchmark's targets (8 %, 1.25, 0.85, 1.35 and 250 ms).
const chnvoice::ToneBounds kBounds{0.12, 1.15, 0.9, 1.2};
constexpr int kMinAloneFrames = 36;  // 180 ms

std::string Slurp(const fs::path& path) {
  std::string bytes;
  EXPECT_FALSE(kv::win32::readWholeFile(path, bytes, 1 << 20)) << path;
  return bytes;
}

class ChnVoiceTonesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KV_AUDIO_OUTPUT", "null", 1);
    root_ = kvtest::machineRoot();
    // The engine's data: the characters said and their readings.
    enginetest::DictionaryBuilder dictionary;
    for (const Quadruple& q : kQuadruples) {
      for (int tone = 1; tone <= 4; ++tone) {
        const std::u16string ch = kv::win32::fromUtf8(q.characters[tone - 1]);
        dictionary.Char(ch[0], {enginetest::R(q.zhuyin, tone)});
      }
    }
    dictionary.Char(u'我', {enginetest::R(u"ㄨㄛ", 3)})
        .Char(u'說', {enginetest::R(u"ㄕㄨㄛ", 1)})
        .Char(u'這', {enginetest::R(u"ㄓㄜ", 4)})
        .Char(u'個', {enginetest::R(u"ㄍㄜ", 5)})
        .Char(u'字', {enginetest::R(u"ㄗ", 4)});
    std::string error;
    ASSERT_TRUE(enginetest::WriteDataFolder(dictionary.Contents(), &error)) << error;

    // A build folder of our own: the real programs, the voice built here as
    // the Mandarin model and the small test model as the English one.
    build_ = root_ / "build";
    fs::create_directories(build_ / "data");
    fs::create_directory_symlink(kvtest::binDir(), build_ / "bin");
    ASSERT_TRUE(synthtest::WriteSmallVoiceFolder(build_ / "data"));
    const fs::path syllables = root_ / "mSyllableInfo.dat";
    ASSERT_TRUE(WriteEngineSyllableFile(syllables, &error)) << error;
    chnvoice::ChnVoiceOptions options;
    options.syllableFile = syllables;
    options.out = build_ / "data" / "CHN";
    options.syllables = kSyllables;
    options.jobs = 3;
    chnvoice::ChnVoiceFigures figures;
    ASSERT_TRUE(chnvoice::BuildChnVoice(options, figures, &error)) << error;

    ASSERT_TRUE(chnvoice::RunShell(chnvoice::ShellQuote(kvtest::binDir() + "/kvregsvr") + " " +
                                   chnvoice::ShellQuote(kvtest::binDir() + "/vspk_eng.so") + " > /dev/null"));
    ASSERT_TRUE(chnvoice::RunShell("bash " + chnvoice::ShellQuote(kvtest::sourceDir() + "/install/voices.sh") + " " +
                                   chnvoice::ShellQuote(build_.string()) + " > /dev/null"));
  }

  // Speaks `text` with `voice`: its samples and phoneme events.
  void Speak(const std::string& voice, const std::string& text, std::vector<std::int16_t>& samples,
             std::vector<chnvoice::PhonemeEvent>& events, std::int64_t& endFrame) {
    const fs::path wav = root_ / "speech.wav";
    const fs::path lines = root_ / "events.txt";
    ASSERT_TRUE(chnvoice::RunShell(chnvoice::ShellQuote(kvtest::binDir() + "/kvspeak") + " --voice " +
                                   chnvoice::ShellQuote(voice) + " --events -o " + chnvoice::ShellQuote(wav.string()) +
                                   " " + chnvoice::ShellQuote(text) + " > " + chnvoice::ShellQuote(lines.string())));
    kv::sapi::WavData data;
    std::string error;
    ASSERT_TRUE(kv::sapi::readWavFile(wav, data, &error)) << error;
    ASSERT_EQ(data.format.nSamplesPerSec, 16000u);
    samples.resize(data.samples.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<std::int16_t>(kv::loadLe16(data.samples.data() + 2 * i));
    }
    events = chnvoice::ParsePhonemeEvents(Slurp(lines), &endFrame);
  }

  fs::path root_;
  fs::path build_;
};

// Every voice in one sentence each: the twelve syllables alone ("媽。麻。
// ..."), then each in the carrier. A syllable's frames run from its phoneme
// event to the next event (the full stop's, or the carrier's next syllable).
TEST_F(ChnVoiceTonesTest, EveryVoiceSpeaksTheFourTonesApart) {
  std::string text;
  for (const Quadruple& q : kQuadruples) {
    for (const char* ch : q.characters) text += std::string(ch) + "。";
  }
  for (const Quadruple& q : kQuadruples) {
    for (const char* ch : q.characters) text += std::string("我說") + ch + "這個字。";
  }
  constexpr int kAlone = 4 * std::size(kQuadruples);
  constexpr int kCarrierSyllables = 6;

  for (const char* voice : kVoices) {
    SCOPED_TRACE(voice);
    std::vector<std::int16_t> samples;
    std::vector<chnvoice::PhonemeEvent> events;
    std::int64_t endFrame = -1;
    ASSERT_NO_FATAL_FAILURE(Speak(voice, text, samples, events, endFrame));
    const std::vector<float> f0 = chnvoice::TrackPitch(samples, root_ / "pitch");
    ASSERT_FALSE(f0.empty());
    // The syllables' events (punctuation has no tone).
    std::vector<std::size_t> syllables;
    for (std::size_t k = 0; k < events.size(); ++k) {
      if (events[k].Tone() > 0) syllables.push_back(k);
    }
    ASSERT_EQ(syllables.size(), static_cast<std::size_t>(kAlone * (1 + kCarrierSyllables)));
    auto contour = [&](int syllable) {
      const chnvoice::FrameSpan span = chnvoice::SpanOf(events, syllables[syllable], endFrame);
      const std::int64_t end = std::min<std::int64_t>(span.end, static_cast<std::int64_t>(f0.size()));
      const std::int64_t begin = std::min(span.begin, end);
      return chnvoice::ContourOf(
          std::span<const float>(f0).subspan(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
    };
    for (std::size_t q = 0; q < std::size(kQuadruples); ++q) {
      std::array<ToneContour, 4> alone;
      std::array<ToneContour, 4> inside;
      for (int tone = 0; tone < 4; ++tone) {
        const int k = static_cast<int>(4 * q) + tone;
        alone[tone] = contour(k);
        inside[tone] = contour(kAlone + kCarrierSyllables * k + 2);
        EXPECT_EQ(events[syllables[kAlone + kCarrierSyllables * k + 2]].code, events[syllables[k]].code);
        EXPECT_GE(alone[tone].voiced, kMinAloneFrames) << kQuadruples[q].characters[tone] << " said alone";
      }
      for (const auto& [place, contours] : {std::pair{"alone", alone}, std::pair{"in the carrier", inside}}) {
        const std::array<bool, 4> ok = chnvoice::JudgeTones(contours, kBounds);
        for (int tone = 0; tone < 4; ++tone) {
          EXPECT_TRUE(ok[tone]) << kQuadruples[q].characters[tone] << " " << place << ", tone " << tone + 1
                                << " (voiced frames, start, middle, end, lowest Hz): "
                                << chnvoice::Describe(contours[tone])
                                << "; tone 1: " << chnvoice::Describe(contours[0]);
        }
      }
    }
  }
}

}  // namespace
