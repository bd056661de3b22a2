// The installed voices' English in sentences, end to end: the converted
// English model and the full English lexicon installed as the six voices by
// install/voices.sh, each voice saying the everyday sentences of
// bench/texts/everyday_sentences.txt through kvspeak, recognised by
// pocketsphinx with its general en-us language model. The bound is looser
// than bench/sentence_intelligibility.sh's target (20 %); the male voices
// with their English formants moved up (26 and 45 % word errors) fail it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/testing/engine_support.h"
#include "install/builders/english_lexicon/english_lexicon_builder.h"
#include "install/builders/engw_voice/engw_converter.h"
#include "platform/sapi/wav_file.h"
#include "platform/testing/child_process.h"

namespace {

namespace fs = std::filesystem;

// Where the packages named in SetUp's message put the voice, the CMU lexicon and the recogniser's
// model; SetUp skips when any is absent.
const fs::path kHtsVoice = "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice";
const fs::path kCmuFolder = "/usr/share/festival/dicts/cmu";
const fs::path kRecogniser = "/usr/share/pocketsphinx/model/en-us";

// Voice names as kvspeak's --voice takes them; 12 chars hold the longest, "KV Delphine", with its
// terminator.
const char kVoices[][12] = {"KV Arden", "KV Faron", "KV Gilda", "KV Hesper", "KV Delphine", "KV Ione"};
// The bound on each voice's word errors divided by words said.
constexpr double kMaxWordErrors = 0.25;
// The rate pocketsphinx is given; MakeRaw asserts each wav has it.
constexpr int kRate = 16000;
constexpr int kLanes = 4;  // kvspeak or pocketsphinx processes side by side

// Single-quotes for the shell, closing, escaping and reopening around each apostrophe: don't
// becomes 'don'\''t'.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// std::system gives -1 when no shell ran; only a normal exit with status 0 counts as success.
bool RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool HaveProgram(const std::string& name) { return RunShell("command -v " + name + " > /dev/null 2>&1"); }

// Lower-case words of letters and apostrophes.
std::vector<std::string> Words(const std::string& text) {
  // Anything but letters and apostrophes becomes a space, so "Can you help me?" gives can, you,
  // help, me.
  std::string cleaned;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    cleaned += std::isalpha(u) || c == '\'' ? static_cast<char>(std::tolower(u)) : ' ';
  }
  std::istringstream in(cleaned);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Substitutions, insertions and deletions that turn `heard` into `said`.
std::size_t WordErrors(const std::vector<std::string>& said, const std::vector<std::string>& heard) {
  // Edit distance kept in one row: row[j] is the cost of said[0..i) against heard[0..j), and
  // `diagonal` saves the previous row's row[j-1] before it is overwritten. "thank you" against
  // "thank you very much" ends at 2, two insertions.
  std::vector<std::size_t> row(heard.size() + 1);
  for (std::size_t j = 0; j <= heard.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= said.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= heard.size(); ++j) {
      const std::size_t up = row[j];
      // Match or substitute, drop a said word, or take an extra heard word, whichever costs least.
      row[j] = std::min({diagonal + (said[i - 1] != heard[j - 1]), up + 1, row[j - 1] + 1});
      diagonal = up;
    }
  }
  return row[heard.size()];
}

TEST(WordErrorsTest, CountsSubstitutionsInsertionsAndDeletions) {
  const struct {
    const char* said;
    const char* heard;
    std::size_t errors;
  } cases[] = {
      {"the weather is nice today", "the weather is nice today", 0},
      {"the weather is nice today", "the weather gets nice today", 1},
      {"i would like a cup of coffee", "i would like a cup coffee", 1},
      {"thank you", "thank you very much", 2},
      {"where is it", "", 3},
      {"Can you help me?", "can you help me", 0},
  };
  // The said text goes into the failure message to name the case.
  for (const auto& c : cases) EXPECT_EQ(WordErrors(Words(c.said), Words(c.heard)), c.errors) << c.said;
}

class EngwSentencesTest : public ::testing::Test {
 protected:
  // Skips rather than fails when packages or pocketsphinx_batch are missing.
  void SetUp() override {
    for (const fs::path& needed : {kHtsVoice, kCmuFolder / "cmudict-0.4.out", kRecogniser / "en-us.lm.bin"}) {
      if (!fs::exists(needed))
        GTEST_SKIP() << needed
                     << " is missing (packages festvox-us-slt-hts, festlex-cmu, "
                        "pocketsphinx-en-us)";
    }
    if (!HaveProgram("pocketsphinx_batch")) GTEST_SKIP() << "pocketsphinx is not installed";
    // Overwrites any earlier value; the shell commands started later inherit it.
    setenv("KV_AUDIO_OUTPUT", "null", 1);
    root_ = kvtest::machineRoot();

    // The engine's data with the full English lexicon.
    std::string error;
    // The sample dictionary is written first, and the lexicon files then land in the folder
    // holding mEnglishLexicon.dat.
    ASSERT_TRUE(enginetest::WriteDataFolder(enginetest::SampleDictionary().Contents(), &error)) << error;
    EnglishLexiconSources sources;
    sources.dictionary = kCmuFolder / "cmudict-0.4.out";
    sources.addenda = kCmuFolder / "cmulex.scm";
    sources.overrides = fs::path(kvtest::sourceDir()) / "install/builders/english_lexicon/overrides.scm";
    EnglishLexiconFigures lexiconFigures;
    ASSERT_TRUE(BuildEnglishLexiconFiles(sources, enginetest::HostFile("mEnglishLexicon.dat").parent_path(),
                                         lexiconFigures, &error))
        << error;

    // A build folder of our own: the real programs, the small test model as
    // the Mandarin one and the converted voice as the English one.
    build_ = root_ / "build";
    fs::create_directories(build_ / "data");
    // bin points at the real programs, so voices.sh run on this folder finds them.
    fs::create_directory_symlink(kvtest::binDir(), build_ / "bin");
    ASSERT_TRUE(synthtest::WriteSmallVoiceFolder(build_ / "data"));
    // Removes the ENGW folder the small voice wrote, so the converted voice takes its place.
    fs::remove_all(build_ / "data" / "ENGW");
    HtsVoice source;
    ASSERT_TRUE(ReadHtsVoice(kHtsVoice, source, &error)) << error;
    EngwFigures figures;
    ASSERT_TRUE(WriteEngwFolder(source, EngwTarget{}, build_ / "data" / "ENGW", figures, &error)) << error;

    const std::string bin = kvtest::binDir();
    // Registers the engine library, then installs the six voices from build_; both must succeed
    // before any kvspeak run.
    ASSERT_TRUE(RunShell(Quote(bin + "/kvregsvr") + " " + Quote(bin + "/vspk_eng.so") + " > /dev/null"));
    ASSERT_TRUE(RunShell("bash " + Quote(kvtest::sourceDir() + "/install/voices.sh") + " " + Quote(build_.string()) +
                         " > /dev/null"));

    std::ifstream in(fs::path(kvtest::sourceDir()) / "bench/texts/everyday_sentences.txt");
    for (std::string line; std::getline(in, line);) {
      // Lines without words are dropped, so every sentence adds to the word count that divides the
      // error rate.
      if (!Words(line).empty()) sentences_.push_back(line);
    }
    ASSERT_GE(sentences_.size(), 12u);
  }

  // Says each sentence with each voice into `folder`/ID.wav, in kLanes
  // lanes of kvspeak runs side by side; the ids are "v<voice>s<sentence>".
  std::vector<std::string> SayAll(const fs::path& folder) {
    std::vector<std::string> ids;
    std::vector<std::string> lanes(kLanes);
    for (std::size_t v = 0; v < std::size(kVoices); ++v) {
      for (std::size_t s = 0; s < sentences_.size(); ++s) {
        ids.push_back("v" + std::to_string(v) + "s" + std::to_string(s));
        // The lane is chosen after push_back, so ids go to lanes 1, 2, 3, 0, 1, ...; a lane's
        // commands run one after another.
        lanes[ids.size() % kLanes] += Quote(kvtest::binDir() + "/kvspeak") + " --voice " + Quote(kVoices[v]) + " -o " +
                                      Quote((folder / (ids.back() + ".wav")).string()) + " " + Quote(sentences_[s]) +
                                      " > /dev/null; ";
      }
    }
    std::string command;
    // Each lane runs in a background subshell and wait returns once all are done; a kvspeak
    // failure shows up later, when MakeRaw cannot read its wav.
    for (const std::string& lane : lanes) command += "( " + lane + ") & ";
    EXPECT_TRUE(RunShell(command + "wait"));
    return ids;
  }

  // The speech of `id` as the recogniser reads it: `id`.raw, 16-bit samples
  // at 16 kHz with a third of a second of silence either side.
  void MakeRaw(const fs::path& folder, const std::string& id) {
    kv::sapi::WavData data;
    std::string error;
    ASSERT_TRUE(kv::sapi::readWavFile(folder / (id + ".wav"), data, &error)) << id << ": " << error;
    ASSERT_EQ(data.format.nSamplesPerSec, static_cast<DWORD>(kRate));
    ASSERT_EQ(data.format.nChannels, 1);
    ASSERT_EQ(data.format.wBitsPerSample, 16);
    // 2 bytes x 16000 x 3/10 = 9600 zero bytes, 0.3 s of 16-bit silence.
    const std::string silence(2 * kRate * 3 / 10, '\0');
    std::ofstream out(folder / (id + ".raw"), std::ios::binary);
    out << silence;
    out.write(reinterpret_cast<const char*>(data.samples.data()), static_cast<std::streamsize>(data.samples.size()));
    out << silence;
    ASSERT_TRUE(out.good()) << id;
  }

  // What pocketsphinx heard in each utterance of `ids` (raw files in `folder`).
  std::map<std::string, std::string> Recognise(const fs::path& folder, const std::vector<std::string>& ids) {
    std::string command;
    // Part k lists ids k, k+4, k+8 and so on; the four pocketsphinx_batch runs start together, and
    // -adcin yes with -cepext .raw makes them read the raw audio files.
    for (int part = 0; part < kLanes; ++part) {
      const fs::path control = folder / ("part" + std::to_string(part) + ".ctl");
      std::ofstream list(control);
      for (std::size_t k = static_cast<std::size_t>(part); k < ids.size(); k += kLanes) list << ids[k] << '\n';
      list.close();
      command += "pocketsphinx_batch -hmm " + Quote((kRecogniser / "en-us").string()) + " -lm " +
                 Quote((kRecogniser / "en-us.lm.bin").string()) + " -dict " +
                 Quote((kRecogniser / "cmudict-en-us.dict").string()) + " -adcin yes -cepdir " +
                 Quote(folder.string()) + " -cepext .raw -ctl " + Quote(control.string()) + " -hyp " +
                 Quote(control.string() + ".hyp") + " -logfn /dev/null > /dev/null 2>&1 & ";
    }
    EXPECT_TRUE(RunShell(command + "wait"));
    std::map<std::string, std::string> heard;
    for (int part = 0; part < kLanes; ++part) {
      std::ifstream hyp(folder / ("part" + std::to_string(part) + ".ctl.hyp"));
      // "words (id score)"
      for (std::string line; std::getline(hyp, line);) {
        // The id runs from after the last '(' to the next space; the words are everything before
        // the '('.
        const std::size_t open = line.rfind('(');
        if (open == std::string::npos) continue;
        const std::string id = line.substr(open + 1, line.find(' ', open) - open - 1);
        heard[id] = line.substr(0, open);
      }
    }
    return heard;
  }

  fs::path root_;
  fs::path build_;
  std::vector<std::string> sentences_;
};

TEST_F(EngwSentencesTest, EveryVoiceSaysEverydaySentencesIntelligibly) {
  const fs::path folder = root_ / "utterances";
  fs::create_directories(folder);
  const std::vector<std::string> ids = SayAll(folder);
  // Stops the test at the first wav that cannot be read or has the wrong format.
  for (const std::string& id : ids) ASSERT_NO_FATAL_FAILURE(MakeRaw(folder, id));
  const std::map<std::string, std::string> heard = Recognise(folder, ids);
  for (std::size_t v = 0; v < std::size(kVoices); ++v) {
    std::size_t errors = 0, words = 0;
    std::string misheard;
    for (std::size_t s = 0; s < sentences_.size(); ++s) {
      // A missing hypothesis counts as hearing nothing, so every word said counts as an error.
      const auto it = heard.find("v" + std::to_string(v) + "s" + std::to_string(s));
      const std::vector<std::string> said = Words(sentences_[s]);
      const std::size_t e = WordErrors(said, Words(it == heard.end() ? std::string() : it->second));
      if (e > 0) misheard += "\n  " + sentences_[s] + " -> " + (it == heard.end() ? "(nothing)" : it->second);
      errors += e;
      words += said.size();
    }
    const double rate = static_cast<double>(errors) / static_cast<double>(words);
    std::printf("%-12s %5.1f %% word errors (%zu of %zu)\n", kVoices[v], 100 * rate, errors, words);
    // Each voice is checked on its own, and its misheard sentences are listed with what was heard.
    EXPECT_LE(rate, kMaxWordErrors) << kVoices[v] << ": " << errors << " of " << words << " words" << misheard;
  }
}

}  // namespace
