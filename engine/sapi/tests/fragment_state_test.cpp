// The scales, tables and attribute blocks the walker takes from a
// fragment's state, and the PitchInfo name kept inside the user folder.
#include "engine/sapi/fragment_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Samples of the rate scale: adjustments at or below -7 clamp to 0, and those at or above 7 clamp
// to 127. Zero lands on the middle value 64, and a step near the middle moves about ten (-1 gives
// 53, 1 gives 74).
TEST(FragmentStateTest, RateScaleSamples) {
  struct Case {
    LONG rate;
    int internal;
  };
  const Case cases[] = {{-50, 0}, {-10, 0}, {-7, 0}, {-6, 3}, {-1, 53}, {0, 64},
                        {1, 74},  {3, 94},  {6, 124}, {7, 127}, {10, 127}, {50, 127}};
  for (const Case& c : cases) EXPECT_EQ(RateToInternal(c.rate), c.internal) << c.rate;
}

// Volumes 0 to 100 spread over 0 to 127 (50 gives 63), and anything above 100, up to 65535, clamps
// to 127.
TEST(FragmentStateTest, VolumeScaleSamples) {
  struct Case {
    USHORT volume;
    int internal;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {50, 63}, {99, 125}, {100, 127}, {120, 127}, {65535, 127}};
  for (const Case& c : cases) EXPECT_EQ(VolumeToInternal(c.volume), c.internal) << c.volume;
}

// Pitch adjustments clamp at -24 and 24 to 0 and 127, 0 gives 64, and -12 and 12 land halfway at
// 32 and 96.
TEST(FragmentStateTest, PitchScaleSamples) {
  struct Case {
    LONG pitch;
    int internal;
  };
  const Case cases[] = {{-100, 0}, {-24, 0}, {-12, 32}, {-10, 38}, {-1, 62}, {0, 64},
                        {1, 66},   {12, 96}, {23, 125}, {24, 127}, {100, 127}};
  for (const Case& c : cases) EXPECT_EQ(PitchToInternal(c.pitch), c.internal) << c.pitch;
}

// Names match without regard to case but otherwise exactly, so a trailing blank, an unknown name,
// an empty string or a null pointer each give 0. Of the codes checked, only 1 and 79 count as
// reader contexts.
TEST(FragmentStateTest, ContextNamesIgnoreCase) {
  struct Case {
    const char16_t* name;
    int code;
  };
  const Case cases[] = {
      {u"DATE_MDY", 1},         {u"date_mdy", 1},
      {u"chs_date_ymdhm", 9},   {u"Time", 11},
      {u"number_decimal", 24},  {u"chs_number_scientific", 26},
      {u"e-mail_address", 61},  {u"english_number_roman", 78},
      {u"english_number_year", 79}, {u"chs_matchspeed", 101},
      {u"chs_name", 102},       {u"no_such_context", 0},
      {u"", 0},                 {nullptr, 0},
      {u"date_mdy ", 0},        {u"english_number_cardinal_and_more_than_31", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ContextCodeFromName(c.name), c.code);
  EXPECT_TRUE(IsReaderContext(1));
  EXPECT_TRUE(IsReaderContext(79));
  EXPECT_FALSE(IsReaderContext(0));
  EXPECT_FALSE(IsReaderContext(101));
  EXPECT_FALSE(IsReaderContext(102));
}

// Parts of speech left unset or unknown give no tag, and the value 0x6000, outside the listed
// ones, gets the noun's tag 14.
TEST(FragmentStateTest, PartsOfSpeechMapToTags) {
  struct Case {
    SPPARTOFSPEECH part;
    int tag;  // -1: none
  };
  const Case cases[] = {{SPPS_NotOverriden, -1}, {SPPS_Unknown, -1},  {SPPS_Noun, 14},
                        {SPPS_Verb, 30},         {SPPS_Modifier, 0},  {SPPS_Function, 27},
                        {SPPS_Interjection, 13}, {static_cast<SPPARTOFSPEECH>(0x6000), 14}};
  for (const Case& c : cases) {
    const std::optional<PosTag> tag = PartOfSpeechTag(c.part);
    EXPECT_EQ(tag ? TagNumber(*tag) : -1, c.tag) << c.part;
  }
}

// Emphasis 1 becomes 4. A rate or pitch adjustment sets its given flag with kind 15 and the same
// scaled value as RateToInternal or PitchToInternal (3 gives 94, -12 gives 32). Volume is always
// marked given with kind 4 and capped at 100.
TEST(FragmentStateTest, AttributeBlockFromState) {
  struct Case {
    const char* what;
    SPVSTATE state;
    int emphasis;
    std::uint8_t flags;
    std::int16_t rateKind;
    float rate;
    float volume;
    std::int16_t pitchKind;
    float pitch;
  };
  // Builds a state from the few fields these cases vary, with plain speaking as the default
  // action.
  auto state = [](LONG emph, LONG rate, ULONG volume, LONG pitch, SPVACTIONS action = SPVA_Speak) {
    SPVSTATE s;
    s.eAction = action;
    s.EmphAdj = emph;
    s.RateAdj = rate;
    s.Volume = volume;
    s.PitchAdj.MiddleAdj = pitch;
    return s;
  };
  const Case cases[] = {
      {"plain", state(0, 0, 100, 0), 0, kAttrVolumeGiven, 0, 0, 100, 0, 0},
      {"emphasis", state(1, 0, 100, 0), 4, kAttrVolumeGiven, 0, 0, 100, 0, 0},
      {"rate", state(0, 3, 100, 0), 0, kAttrVolumeGiven | kAttrRateGiven, 15, 94, 100, 0, 0},
      {"loud", state(0, 0, 120, 0), 0, kAttrVolumeGiven, 0, 0, 100, 0, 0},
      {"quiet", state(0, 0, 50, 0), 0, kAttrVolumeGiven, 0, 0, 50, 0, 0},
      {"pitch", state(0, 0, 100, -12), 0, kAttrVolumeGiven | kAttrPitchGiven, 0, 0, 100, 15, 32},
      {"spelled", state(0, 0, 100, 0, SPVA_SpellOut), 0, kAttrVolumeGiven | kAttrSpellOut, 0, 0, 100, 0, 0},
  };
  for (const Case& c : cases) {
    UnitAttributes block;
    // The 0x5A fill means every checked field must have been written by ApplyFragmentState rather
    // than happening to be zero.
    std::memset(&block, 0x5A, sizeof(block));
    ASSERT_TRUE(ApplyFragmentState(&c.state, &block));
    EXPECT_EQ(block.emphasis, c.emphasis) << c.what;
    EXPECT_EQ(block.flags, c.flags) << c.what;
    EXPECT_EQ(block.rateKind, c.rateKind) << c.what;
    EXPECT_EQ(block.rate, c.rate) << c.what;
    EXPECT_EQ(block.volumeKind, 4) << c.what;
    EXPECT_EQ(block.volume, c.volume) << c.what;
    EXPECT_EQ(block.pitchKind, c.pitchKind) << c.what;
    EXPECT_EQ(block.pitch, c.pitch) << c.what;
    EXPECT_EQ(block.pitchInfoFile[0], 0) << c.what;
  }
  UnitAttributes none;
  std::memset(&none, 0x5A, sizeof(none));
  // A null state still succeeds and clears the flags and volume instead of leaving the fill
  // pattern.
  ASSERT_TRUE(ApplyFragmentState(nullptr, &none));
  EXPECT_EQ(none.flags, 0);
  EXPECT_EQ(none.volume, 0);
}

// Each case first stores a good name, so a refused value is seen to clear it rather than keep
// before.txt. Only a bare file name is joined to the folder, and an empty value is taken and
// leaves the name empty.
TEST(FragmentStateTest, PitchInfoHonoursOnlyPlainNamesInTheUserFolder) {
  const std::string folder = "C:\\ProgramData\\Korvale";
  struct Case {
    std::string value;
    bool taken;
    std::string name;
  };
  const Case cases[] = {
      {"contour.txt", true, folder + "\\contour.txt"},
      {"..\\evil.txt", false, ""},
      {"..", false, ""},
      {"C:\\Windows\\win.ini", false, ""},
      {"/etc/passwd", false, ""},
      {"sub/file.txt", false, ""},
      {"D:file.txt", false, ""},
      {std::string("a\0b", 3), false, ""},
      {std::string(240, 'x'), false, ""},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetPitchInfoName("before.txt", folder));
    EXPECT_EQ(SetPitchInfoName(c.value, folder), c.taken) << c.value;
    EXPECT_EQ(PitchInfoName(), c.name) << c.value;
    UnitAttributes block{};
    // Carries the stored name, folder included, into the block's pitchInfoFile.
    CopyPitchInfoName(block);
    EXPECT_EQ(std::string(block.pitchInfoFile), c.name) << c.value;
  }
}

}  // namespace
