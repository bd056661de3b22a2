// A voice's mp.bin made from its model's: what changes, what must not, and
// the values refused before anything is written.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/synth/model_writer.h"
#include "install/builders/voice_variants/voice_variant.h"
#include "platform/testing/child_process.h"

namespace {

namespace fs = std::filesystem;

// The model's own set has F0 scale 1 and offset 0, so a variant's scale and offset come out
// unchanged in the voice's file and the tests can compare against them directly.
SynthesisParameters ModelSet() {
  SynthesisParameters p;
  p.rate = 16000;
  p.framePeriod = 80;
  p.durationRho = 0.1;
  p.alpha = 0.42;
  p.f0Scale = 1.0;
  p.f0Offset = 0;
  p.postfilterBeta = 0.4;
  p.voicingThreshold = 0.5;
  p.gain = 0.8;
  return p;
}

class VoiceVariantTest : public ::testing::Test {
 protected:
  fs::path file(const std::string& name) const { return fs::path(kvtest::machineRoot()) / name; }

  // With `second` null the model has one parameter set; otherwise it has two. The tests below
  // expect 12 eight-byte values per set in the file.
  fs::path writeModel(const SynthesisParameters* second = nullptr) const {
    const fs::path path = file("model_mp.bin");
    EXPECT_TRUE(WriteModelParameters(path, ModelSet(), second));
    return path;
  }

  // Being a void helper lets it use ASSERT_TRUE; a failed parse ends only this helper, and the
  // calling test then goes on to check whatever `working` and `second` hold.
  static void read(const fs::path& path, SynthesisParameters& working, SynthesisParameters& second) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ParseModelParameters(bytes, working, second)) << path;
  }

  // The path is single-quoted so spaces in the bin folder survive the shell. Stderr is discarded.
  // The result is the exit status, or -1 when the tool did not exit normally, for example when it
  // was killed by a signal.
  int tool(const std::string& arguments) const {
    const std::string command = "'" + kvtest::binDir() + "/build_voice_variant' " + arguments + " 2>/dev/null";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
};

TEST_F(VoiceVariantTest, ChangesOnlyPitchAndAllPassConstant) {
  const fs::path out = file("voice_mp.bin");
  // An absolute alpha replaces the model's 0.42. The scale multiplies the model's 1.0, giving 0.6,
  // and the offset adds to its 0, giving -5.
  VoiceVariant variant;
  variant.f0Scale = 0.6;
  variant.f0Offset = -5;
  variant.alpha = 0.39;
  std::string error;
  ASSERT_TRUE(WriteVoiceVariant(writeModel(), variant, out, &error)) << error;
  EXPECT_EQ(fs::file_size(out), 12u * 8) << "a one-set model gives a one-set voice";

  SynthesisParameters working, second;
  read(out, working, second);
  const SynthesisParameters model = ModelSet();
  EXPECT_EQ(working.rate, model.rate);
  EXPECT_EQ(working.framePeriod, model.framePeriod);
  EXPECT_DOUBLE_EQ(working.durationRho, model.durationRho);
  EXPECT_DOUBLE_EQ(working.postfilterBeta, model.postfilterBeta);
  EXPECT_DOUBLE_EQ(working.voicingThreshold, model.voicingThreshold);
  EXPECT_DOUBLE_EQ(working.gain, model.gain);
  EXPECT_DOUBLE_EQ(working.alpha, 0.39);
  EXPECT_DOUBLE_EQ(working.f0Scale, 0.6);
  EXPECT_DOUBLE_EQ(working.f0Offset, -5);
}

// A spelled-letter set that differs from the working set keeps its
// difference: the shift and the scale apply to it as to the working set.
TEST_F(VoiceVariantTest, SecondSetKeepsItsDistanceFromTheWorkingSet) {
  // The letters set sits 0.03 above the working alpha (0.45 against 0.42), has twice... rather, a
  // scale of 1.2, and has its own duration rho. The tests check that all three survive the
  // rewrite.
  SynthesisParameters letters = ModelSet();
  letters.alpha = 0.45;
  letters.f0Scale = 1.2;
  letters.durationRho = 0.3;
  const fs::path model = writeModel(&letters);

  struct Case {
    const char* name;
    VoiceVariant variant;
    double workingAlpha, secondAlpha;
  };
  VoiceVariant absolute;
  absolute.alpha = 0.38;
  absolute.f0Scale = 0.5;
  VoiceVariant shifted;
  shifted.alphaShift = 0.02;
  shifted.f0Scale = 0.5;
  // Absolute: the working alpha becomes 0.38 and the second set keeps its +0.03, giving 0.41.
  // Shift: 0.42+0.02=0.44 and 0.45+0.02=0.47. In both cases the second set's scale is 0.5 × 1.2 =
  // 0.6.
  const Case cases[] = {
      {"absolute", absolute, 0.38, 0.41},
      {"shift", shifted, 0.44, 0.47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = file(std::string(c.name) + "_mp.bin");
    std::string error;
    ASSERT_TRUE(WriteVoiceVariant(model, c.variant, out, &error)) << error;
    EXPECT_EQ(fs::file_size(out), 24u * 8);
    SynthesisParameters working, second;
    read(out, working, second);
    // NEAR rather than DOUBLE_EQ, because sums such as 0.42+0.02 need not equal the literal 0.44
    // exactly.
    EXPECT_NEAR(working.alpha, c.workingAlpha, 1e-12);
    EXPECT_NEAR(second.alpha, c.secondAlpha, 1e-12);
    EXPECT_DOUBLE_EQ(working.f0Scale, 0.5);
    EXPECT_DOUBLE_EQ(second.f0Scale, 0.6);
    EXPECT_DOUBLE_EQ(second.durationRho, 0.3);
  }
}

TEST_F(VoiceVariantTest, RefusesUnusableValuesAndWritesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double f0Scale, f0Offset, alphaShift;
    std::optional<double> alpha;
  };
  // Each case spoils one value. Alpha 0 and 1 are both refused. The two shifts carry the model's
  // 0.42 to 1.02 and to -0.08.
  const Case cases[] = {
      {"zero scale", 0, 0, 0, {}},
      {"negative scale", -1, 0, 0, {}},
      {"scale not a number", nan, 0, 0, {}},
      {"offset not a number", 1, nan, 0, {}},
      {"alpha 1", 1, 0, 0, 1.0},
      {"alpha 0", 1, 0, 0, 0.0},
      {"alpha not a number", 1, 0, 0, nan},
      {"shift beyond 1", 1, 0, 0.6, {}},
      {"shift below 0", 1, 0, -0.5, {}},
  };
  const fs::path model = writeModel();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VoiceVariant variant;
    variant.f0Scale = c.f0Scale;
    variant.f0Offset = c.f0Offset;
    variant.alphaShift = c.alphaShift;
    variant.alpha = c.alpha;
    // Every case uses the same output path, so fs::exists also proves that no earlier case left a
    // file behind.
    const fs::path out = file("refused_mp.bin");
    std::string error;
    EXPECT_FALSE(WriteVoiceVariant(model, variant, out, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(VoiceVariantTest, RefusesMissingOrMalformedModelFile) {
  // Eleven values is one short of a set. The zero-rate file has the full length of one set but
  // holds only zero bytes. The machine root is a folder, not a file.
  const fs::path truncated = file("truncated_mp.bin");
  std::ofstream(truncated, std::ios::binary) << std::string(11 * 8, '\0');
  const fs::path zeroRate = file("zero_rate_mp.bin");
  std::ofstream(zeroRate, std::ios::binary) << std::string(12 * 8, '\0');
  for (const fs::path& model : {file("absent_mp.bin"), truncated, zeroRate, fs::path(kvtest::machineRoot())}) {
    SCOPED_TRACE(model);
    const fs::path out = file("out_mp.bin");
    std::string error;
    EXPECT_FALSE(WriteVoiceVariant(model, VoiceVariant{}, out, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(VoiceVariantTest, CommandLineRefusesBadArguments) {
  const std::string model = "'" + writeModel().string() + "'";
  const std::string out = "'" + file("cli_mp.bin").string() + "'";
  struct Case {
    std::string arguments;
    int status;
  };
  // Status 2 is a usage error: alpha given together with a shift, a value strtod cannot read whole
  // ("low", "0.6x"), an option missing its value, or no --out. Status 1 comes only from
  // WriteVoiceVariant refusing a scale that parsed. The negative shift takes 0.42 to 0.39 and
  // succeeds.
  const Case cases[] = {
      {"--from " + model + " --f0-scale 0.6 --alpha-shift -0.03 --out " + out, 0},
      {"--from " + model + " --alpha 0.4 --alpha-shift 0.01 --out " + out, 2},
      {"--from " + model + " --f0-scale low --out " + out, 2},
      {"--from " + model + " --f0-scale 0.6x --out " + out, 2},
      {"--from " + model + " --out", 2},
      {"--from " + model, 2},
      {"--from " + model + " --f0-scale -2 --out " + out, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(tool(c.arguments), c.status);
  }
}

}  // namespace
