// The built voice's trees, read back by the engine: every label the engine
// can make for the 420 syllables in all tones and contexts reaches a leaf.
#include <gtest/gtest.h>

#include "engine/synth/hsmm_engine.h"
#include "install/builders/chn_voice/tests/small_chn_voice.h"

namespace {

TEST(ChnVoiceTreesTest, EveryEngineLabelReachesALeaf) {
  std::string error;
  ASSERT_TRUE(chntest::BuildSmallVoice(&error)) << error;
  CHsmmEngine engine(2, 3);
  ASSERT_TRUE(engine.LoadModelParameters(chntest::VoiceFolder() / "CHN" / "mp.bin"));
  ASSERT_TRUE(engine.LoadVoiceModels(chntest::VoiceFolder(), "CHN", 0));
  std::string failure;
  EXPECT_TRUE(chnvoice::EveryLabelReachesLeaf(engine.Trees(), chntest::PhoneTable(), &failure)) << failure;

  // The parameters the voice promises.
  const SynthesisParameters& p = engine.WorkingParameters();
  EXPECT_EQ(p.rate, 16000);
  EXPECT_EQ(p.framePeriod, 80);
  EXPECT_DOUBLE_EQ(p.alpha, 0.42);
  EXPECT_DOUBLE_EQ(p.f0Scale, 1.0);
  EXPECT_DOUBLE_EQ(p.f0Offset, 0.0);
  EXPECT_GT(p.gain, 0.0);
}

TEST(ChnVoiceTreesTest, TreesTellTheSyllablesApart) {
  // A tree that sent every phone to one leaf would also pass the walk
  // above; the trees must separate phones, tones and pauses.
  std::string error;
  ASSERT_TRUE(chntest::BuildSmallVoice(&error)) << error;
  CHsmmEngine engine(2, 3);
  ASSERT_TRUE(engine.LoadModelParameters(chntest::VoiceFolder() / "CHN" / "mp.bin"));
  ASSERT_TRUE(engine.LoadVoiceModels(chntest::VoiceFolder(), "CHN", 0));
  const TreeSet& trees = engine.Trees();
  auto leaf = [&](TreeKind kind, int tree, const char* label) {
    return FindLeafPdf(label, trees[kind], trees[kind].trees[tree]);
  };
  struct Case {
    TreeKind kind;
    const char* a;
    const char* b;
  } differ[] = {
      {kMcepTree, "sil-P3+P25/A:1^0/B:2+0/C:1=2/D:1@2", "P3-P25+sil/A:1^1/B:2+0/C:1=2/D:1@2"},
      {kMcepTree, "P25-sp+P21/A:x^x/B:x+x/C:x=x/D:x@x", "sil-P21+P25/A:1^0/B:2+0/C:1=2/D:1@2"},
      {kLogF0Tree, "P3-P25+sil/A:1^1/B:2+0/C:1=2/D:1@2", "P3-P25+sil/A:4^1/B:2+0/C:1=2/D:1@2"},
      {kLogF0Tree, "P3-P25+sil/A:3^1/B:2+0/C:1=2/D:1@2", "P3-P25+P3/A:3^1/B:2+1/C:1=2/D:1@2"},
      {kLogF0Tree, "P25-P3+P25/A:5^0/B:1+0/C:1=2/D:1@2", "P25-P3+P25/A:5^0/B:4+0/C:1=2/D:1@2"},
      {kDurationTree, "P3-P25+sil/A:1^1/B:2+0/C:1=2/D:1@2", "P3-P25+sil/A:5^1/B:1+0/C:1=2/D:1@2"},
  };
  for (const Case& c : differ) {
    EXPECT_NE(leaf(c.kind, c.kind == kDurationTree ? 0 : 2, c.a), leaf(c.kind, c.kind == kDurationTree ? 0 : 2, c.b))
        << c.a << " / " << c.b;
  }
  // Unvoiced initials and pauses get the unvoiced log-F0 pdf.
  const int unvoiced = leaf(kLogF0Tree, 0, "P25-sp+P21/A:x^x/B:x+x/C:x=x/D:x@x");
  EXPECT_EQ(leaf(kLogF0Tree, 0, "sil-P21+P25/A:1^0/B:2+0/C:1=2/D:1@2"), unvoiced);
  EXPECT_LT(engine.Model().LogF0Streams(0, unvoiced)[0].voicedWeight, 0.5);
}

}  // namespace
