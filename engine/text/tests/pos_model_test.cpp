// The part-of-speech model: scaled copies of the file's scores, and
// refusal of files too short or holding scores that are not numbers.
#include "engine/text/pos_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/testing/engine_support.h"
#include "platform/base/byte_io.h"

using namespace enginetest;

namespace {

std::string sampleModel() {
  std::vector<double> start;
  std::vector<double> transitions;
  SamplePosScores(start, transitions);
  std::string image;
  EXPECT_TRUE(BuildPosModel(start, transitions, image, nullptr));
  return image;
}

std::span<const BYTE> bytes(const std::string& s) {
  return {reinterpret_cast<const BYTE*>(s.data()), s.size()};
}

TEST(PosModel, CopiesEveryScoreScaledByAThird) {
  std::string image = sampleModel();
  image += "trailing bytes are ignored";
  PosModel model;
  std::string problem;
  ASSERT_TRUE(model.Read(bytes(image), &problem)) << problem;
  struct Case {
    int previous;  // -1: the start score
    int current;
    double unscaled;
  } cases[] = {{-1, 0, 0},   {-1, 48, 48},   {-1, 23, 23}, {0, 0, 0},
               {3, 24, 324}, {48, 48, 4848}, {48, 0, 4800}};
  for (const auto& c : cases) {
    const double got =
        c.previous < 0 ? model.Start(Tag(c.current)) : model.Transition(Tag(c.previous), Tag(c.current));
    EXPECT_DOUBLE_EQ(got, c.unscaled * 0.3333) << c.previous << " " << c.current;
  }
  // Tags outside the model score 0 rather than reading past it.
  EXPECT_EQ(model.Start(Tag(49)), 0);
  EXPECT_EQ(model.Transition(Tag(255), Tag(3)), 0);
  EXPECT_EQ(model.Transition(Tag(3), Tag(49)), 0);
}

TEST(PosModel, RefusesShortFilesAndScoresThatAreNotNumbers) {
  struct Case {
    const char* name;
    std::size_t keep;        // bytes kept of the sample
    std::size_t poisonedAt;  // a NaN or infinity written here (npos: none)
    double poison;
  } cases[] = {
      {"one byte short", kPosModelSize - 1, std::string::npos, 0},
      {"empty", 0, std::string::npos, 0},
      {"NaN start score", kPosModelSize, 8 * 5, std::numeric_limits<double>::quiet_NaN()},
      {"infinite transition", kPosModelSize, kPosModelSize - 8,
       std::numeric_limits<double>::infinity()},
  };
  for (const auto& c : cases) {
    std::string image = sampleModel().substr(0, c.keep);
    if (c.poisonedAt != std::string::npos) {
      kv::storeLe64(image.data() + c.poisonedAt, std::bit_cast<std::uint64_t>(c.poison));
    }
    PosModel model;
    std::string problem;
    EXPECT_FALSE(model.Read(bytes(image), &problem)) << c.name;
    EXPECT_FALSE(problem.empty()) << c.name;
    EXPECT_EQ(model.Start(PosTag::Conjunction), 0) << c.name;
  }
}

}  // namespace
