/*
 * Tests the loader that turns three model files into a ModelSet, using bytes written by the model
 * writers and small files built by hand. The helpers write each 32-bit integer or float highest
 * byte first, so a test case is a string made by joining values. Files holds one valid model,
 * passed in the same order as the writers' duration, mel-cepstrum and log-F0 bytes, and each
 * refusal case changes one of its three strings. A refused load must leave the ModelSet with no
 * states and no pdfs.
 */
#include "engine/synth/hsmm_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/synth/model_writer.h"
#include "engine/testing/engine_support.h"

namespace {

// Writes v highest byte first: Be32(0x01020304) gives the bytes 01 02 03 04.
std::string Be32(std::uint32_t v) {
  std::string out;
  for (int k = 3; k >= 0; --k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
  return out;
}
// The conversion to unsigned keeps the two's-complement bit pattern, so Int(-2) becomes FF FF FF
// FE.
std::string Int(int v) { return Be32(static_cast<std::uint32_t>(v)); }
// bit_cast keeps the float's IEEE bits unchanged, so each Real is also four bytes, highest byte
// first.
std::string Real(float v) { return Be32(std::bit_cast<std::uint32_t>(v)); }
// Produces count copies of one float, 4 * count bytes in all.
std::string Reals(int count, float v) {
  std::string out;
  for (int k = 0; k < count; ++k) out += Real(v);
  return out;
}

// A valid one-state model: 1 duration pdf, V = 2 with 1 pdf, L = 1 with 1 pdf.
struct Files {
  std::string dp = Int(1) + Int(1) + Real(4) + Real(1);
  std::string sp = Int(2) + Int(1) + Reals(4, 0.5f);
  std::string pp = Int(1) + Int(1) + Real(5) + Real(0.1f) + Real(0.6f) + Real(0.4f);
};

TEST(ModelFiles, ReadsWhatTheWritersWrite) {
  // The counts expected below are those of the support model built with argument 6.
  const synthtest::SmallModel m = synthtest::MakeSmallModel(6);
  ModelSet read;
  // The writers' bytes go straight back into the loader, so this is a round trip through the file
  // format.
  ASSERT_TRUE(LoadModelFiles(DurationPdfBytes(m.model), McepPdfBytes(m.model), LogF0PdfBytes(m.model), read));
  EXPECT_EQ(read.stateCount, 5);
  EXPECT_EQ(read.logF0StreamCount, 3);
  EXPECT_EQ(read.mcepVectorSize, 21);
  EXPECT_EQ(read.durationPdfCount, 3);
  // Values travel as 32-bit floats.
  EXPECT_FLOAT_EQ(read.DurationMeans(2)[1], 3.85f);
  EXPECT_FLOAT_EQ(read.DurationVariances(3)[4], 1.5f);
  EXPECT_FLOAT_EQ(read.McepMeans(3, 2)[0], 5.3f);
  EXPECT_FLOAT_EQ(read.McepVariances(4, 4)[20], 0.005f);
  // The expected mean is computed in double and rounded to float, matching a value stored as a
  // 32-bit float.
  EXPECT_FLOAT_EQ(read.LogF0Streams(2, 1)[0].mean, static_cast<float>(std::log(164.0)));
  EXPECT_EQ(read.LogF0Streams(2, 2)[2].unvoicedWeight, 1.0);
}

// Each case replaces one string in an otherwise valid Files. The load must fail and leave
// stateCount at 0 with both pdf lists empty, so a failed load never leaves a half-filled model
// behind.
TEST(ModelFiles, RefusesBadCountsAndShortFiles) {
  struct Case {
    const char* name;
    void (*change)(Files&);
  } const cases[] = {
      {"no states", [](Files& f) { f.dp = Int(0) + Int(1); }},
      {"negative states", [](Files& f) { f.dp = Int(-2) + Int(1); }},
      {"no duration pdfs", [](Files& f) { f.dp = Int(1) + Int(0); }},
      {"dp shorter than its counts", [](Files& f) { f.dp = Int(1) + Int(2) + Reals(3, 1); }},
      {"dp without counts", [](Files& f) { f.dp = Int(1); }},
      {"huge duration count", [](Files& f) { f.dp = Int(0x7FFFFFFF) + Int(0x7FFFFFFF) + Reals(4, 1); }},
      {"no mcep vector", [](Files& f) { f.sp = Int(0) + Int(1); }},
      {"no mcep pdfs at a state", [](Files& f) { f.sp = Int(2) + Int(0); }},
      {"negative mcep pdfs", [](Files& f) { f.sp = Int(2) + Int(-1); }},
      {"sp shorter than its counts", [](Files& f) { f.sp = Int(2) + Int(2) + Reals(7, 1); }},
      {"sp without state counts", [](Files& f) { f.sp = Int(2); }},
      {"no lf0 streams", [](Files& f) { f.pp = Int(0) + Int(1); }},
      {"no lf0 pdfs at a state", [](Files& f) { f.pp = Int(1) + Int(0); }},
      {"pp shorter than its counts", [](Files& f) { f.pp = Int(1) + Int(1) + Reals(3, 0.5f); }},
      {"weights beyond 1.01", [](Files& f) { f.pp = Int(1) + Int(1) + Real(5) + Real(1) + Real(0.6f) + Real(0.42f); }},
      {"weights below 0.99", [](Files& f) { f.pp = Int(1) + Int(1) + Real(5) + Real(1) + Real(0.5f) + Real(0.48f); }},
      {"negative weight", [](Files& f) { f.pp = Int(1) + Int(1) + Real(5) + Real(1) + Real(1.5f) + Real(-0.5f); }},
  };
  {
    // The unchanged Files must load. This shows that each failure below comes from that case's one
    // change.
    Files valid;
    ModelSet model;
    ASSERT_TRUE(LoadModelFiles(valid.dp, valid.sp, valid.pp, model));
  }
  for (const Case& c : cases) {
    Files files;
    c.change(files);
    ModelSet model;
    EXPECT_FALSE(LoadModelFiles(files.dp, files.sp, files.pp, model)) << c.name;
    EXPECT_EQ(model.stateCount, 0) << c.name;
    EXPECT_TRUE(model.durationPdfs.empty() && model.mcepPdfs.empty()) << c.name;
  }
}

TEST(ModelFiles, RefusesALittleEndianFile) {
  // The counts read big-endian become huge; the file cannot hold them.
  Files files;
  std::string little = files.dp;
  // Reversing each four-byte word turns Int(1) into 01 00 00 00, which reads big-endian as
  // 16777216.
  for (std::size_t k = 0; k < little.size(); k += 4) std::reverse(little.begin() + k, little.begin() + k + 4);
  ModelSet model;
  EXPECT_FALSE(LoadModelFiles(little, files.sp, files.pp, model));
}

}  // namespace
