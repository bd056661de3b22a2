/*
 * Checks the texts that CErrorCode gives for the file error codes, and checks that Fail stores a
 * code and passes it to the OnError hook.
 */
#include "shared/error_code.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ErrorCodeTest, TextsOfTheFileErrorCodes) {
  struct Case {
    LONG code;
    std::u16string text;
  };
  // Codes without a text, such as 0, -1, -1002 and -1054, give an empty string rather than
  // failing.
  const Case cases[] = {
      {-1000, u"Unknown Error !"},
      {-1001, u"Out of Memory !"},
      {-1002, u""},
      {-1005, u"File not exist !"},
      {-1006, u"filename invalid !"},
      {-1007, u"Unknown File Type !"},
      {-1015, u"Can't create file"},
      {-1016, u"Can't open file"},
      {-1017, u"Can't write file"},
      {-1018, u"Error in seeking file"},
      {-1019, u"Error in seek-set"},
      {-1020, u"File is empty"},
      {-1052, u"Folder not exist !"},
      {-1053, u"folder name invalid !"},
      {0, u""},
      {-1, u""},
      {-1054, u""},
  };
  CErrorCode holder;
  for (const auto& c : cases) EXPECT_EQ(std::u16string(holder.Text(c.code)), c.text) << c.code;
}

TEST(ErrorCodeTest, FailStoresTheCodeAndCallsTheHook) {
  // Recorder overrides OnError to capture the value that Fail passes on, next to the value GetCode
  // returns.
  struct Recorder : CErrorCode {
    LONG told = 0;
    void OnError(LONG code) override { told = code; }
  } holder;
  EXPECT_EQ(holder.GetCode(), 0);
  holder.Fail(KV_ERR_CANT_WRITE);
  EXPECT_EQ(holder.GetCode(), -1017);
  EXPECT_EQ(holder.told, -1017);
}

}  // namespace
