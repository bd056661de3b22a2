// The printer object into a PDF file, checked with poppler's pdftotext and
// pdfinfo.
#include "platform/ui/forms/printer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/testing/child_process.h"
#include "platform/ui/tests/ui_test_support.h"
#include "platform/win32/codepage.h"
#include "platform/win32/paths.h"

namespace {

// The unique_ptr calls pclose on every return. If popen fails, the result is an empty string, and
// the find checks that follow then fail.
std::string run(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::ui::startApp();
    pdf = std::filesystem::path(kvtest::machineRoot()) / "out.pdf";
  }
  std::filesystem::path pdf;
};

TEST_F(PrinterTest, PrintsTextWithItsLineBreaksIntoAPdf) {
  kv::ui::forms::Printer printer;
  printer.setOutputFile(kv::win32::windowsPath(pdf));
  printer.FontName = u"Courier New";
  printer.FontSize = 9;
  // The text mixes CRLF and bare LF line breaks, and both must start a new line.
  ASSERT_TRUE(printer.Print(u"Hello printer\r\n朗讀文稿編輯區\nthird line"));
  ASSERT_TRUE(printer.EndDoc());
  ASSERT_TRUE(std::filesystem::exists(pdf));
  // -layout keeps the page's line order, so the positions compared below reflect the order on the
  // page. The "-" sends the text to standard output.
  const std::string text = run("pdftotext -layout '" + pdf.string() + "' -");
  EXPECT_NE(text.find("Hello printer"), std::string::npos) << text;
  EXPECT_NE(text.find("朗讀文稿編輯區"), std::string::npos) << text;
  EXPECT_LT(text.find("Hello printer"), text.find("third line"));
}

TEST_F(PrinterTest, ANewPageBeginsWhenThePageIsFull) {
  kv::ui::forms::Printer printer;
  printer.setOutputFile(kv::win32::windowsPath(pdf));
  std::u16string text;
  // 150 lines are too many for one page, so Print has to open at least a second page.
  for (int i = 0; i < 150; ++i) text += u"line " + kv::win32::fromUtf8(std::to_string(i)) + u"\r\n";
  ASSERT_TRUE(printer.Print(text));
  EXPECT_GE(printer.Page(), 2);
  ASSERT_TRUE(printer.EndDoc());
  const std::string info = run("pdfinfo '" + pdf.string() + "'");
  // pdfinfo pads the "Pages:" field. The test checks that the field is present and that its value
  // is not exactly 1.
  EXPECT_EQ(info.find("Pages:          1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
}

}  // namespace
