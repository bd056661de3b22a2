// The library's helper classes: registry values, the worker count, the
// synchronisation wrappers and line reading.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "convlib/helpers/reg_key_reader.h"
#include "convlib/helpers/sync_handles.h"
#include "convlib/helpers/text_lines.h"
#include "convlib/notify/notify_wnd.h"
#include "convlib/tests/convlib_fixture.h"
#include "platform/win32/registry.h"

namespace {

// importRegistryText needs the REGEDIT5 header line, which is prepended here.
void importText(const std::string& body) {
  std::string error;
  ASSERT_TRUE(kv::win32::importRegistryText("Windows Registry Editor Version 5.00\n\n" + body, &error)) << error;
}

TEST(RegKeys, WorkerCount) {
  CConvertorKey key;
  // With no value, ReadInt returns the default and the worker count is 1.
  EXPECT_EQ(key.ReadInt(u"MaxThreadNumToUniBig5", 1), 1);  // no key
  EXPECT_EQ(key.GetMaxThreadNum(), 1);
  struct Case {
    const char* value;
    int read;
    int workers;
  };
  // ReadInt parses a leading integer after blanks (" -2x" reads -2, "abc" reads 0), takes DWORD
  // values as they are, and gives the default for an empty string. The worker count keeps values
  // from 1 to 64, turning anything lower into 1 and anything higher into 64.
  const Case cases[] = {{"\"3\"", 3, 3},        {"\"abc\"", 0, 1},        {"\"0\"", 0, 1}, {"\" -2x\"", -2, 1},
                        {"\"9999\"", 9999, 64}, {"dword:00000005", 5, 5}, {"\"\"", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Each case overwrites the same value, and the same key object reads it anew.
    importText(std::string("[HKEY_CURRENT_USER\\SOFTWARE\\Korvale\\KV-R Convertor]\n\"MaxThreadNumToUniBig5\"=") +
               c.value + "\n");
    EXPECT_EQ(key.ReadInt(u"MaxThreadNumToUniBig5", 1), c.read);
    EXPECT_EQ(key.GetMaxThreadNum(), c.workers);
  }
}

TEST(RegKeys, AppPathOfAnyLength) {
  CAppPathKey key;
  EXPECT_EQ(key.GetAppPath(), u"");
  std::string longPath = "C:\\\\Program Files\\\\";
  std::u16string expected = u"C:\\Program Files\\";
  for (int i = 0; i < 20; ++i) {
    longPath += "Korvale Suite\\\\";
    expected += u"Korvale Suite\\";
  }
  // The path exceeds 126 characters and must come back whole; the .reg text doubles each
  // backslash.
  ASSERT_GT(expected.size(), 126u);
  importText("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvale\\Ovlex 1.1\\Path]\n\"AppPath\"=\"" + longPath + "\"\n");
  EXPECT_EQ(key.GetAppPath(), expected);
  std::u16string text;
  // A missing value returns false and still stores the fallback in text.
  EXPECT_FALSE(key.ReadString(u"Missing", text, u"fallback"));
  EXPECT_EQ(text, u"fallback");
}

TEST(SyncHandles, MutexAndEvent) {
  CMutexHandle none;
  none.Unlock();  // never made: nothing happens
  none.Lock();

  CMutexHandle mutex;
  mutex.Create();
  ASSERT_NE(mutex.Get(), nullptr);
  mutex.Lock();
  mutex.Lock();  // the holder may lock again
  mutex.Unlock();
  mutex.Unlock();

  CEventHandle event;
  event.Create();
  int seen = 0;
  std::thread worker([&] {
    event.Wait();
    seen = 1;
  });
  // The worker blocks in Wait until Set, and join makes its write to seen visible here.
  event.Set();
  worker.join();
  EXPECT_EQ(seen, 1);
  event.Close();
  EXPECT_EQ(event.Get(), nullptr);
  // After Close the handle is null and Set does nothing.
  event.Set();
}

TEST(SyncHandles, PumpOneMessageTakesOneAtATime) {
  struct Counter : CNotifyWnd {
    int notices = 0;
    LONG OnNotify(WPARAM, LPARAM) override { return ++notices; }
  } window;
  ASSERT_NE(window.Create(), nullptr);
  window.PostCommand(1, 0);
  window.PostCommand(2, 0);
  // Each call dispatches one queued message, reaching OnNotify once, and returns false at once
  // when the queue is empty.
  EXPECT_TRUE(PumpOneMessage());
  EXPECT_EQ(window.notices, 1);
  EXPECT_TRUE(PumpOneMessage());
  EXPECT_FALSE(PumpOneMessage());  // never waits
  EXPECT_EQ(window.notices, 2);
}

TEST(TextLines, ReadsLinesOfAnyEncoding) {
  std::vector<std::u16string> lines;
  auto collect = [](WCHAR* line, void* data) -> int {
    static_cast<std::vector<std::u16string>*>(data)->emplace_back(line);
    return 1;
  };
  // A missing file returns 0 without calling the callback.
  EXPECT_EQ(ReadLines(u"C:\\missing.txt", collect, &lines), 0);
  EXPECT_TRUE(lines.empty());
  // The input has a UTF-8 mark, a CRLF line, an empty line and a 0x07 byte. The mark is dropped,
  // the empty line is skipped and 0x07 splits b from c.
  convlibtest::writeBytes(convlibtest::hostPath("C:\\lines.txt"),
                          "\xEF\xBB\xBF"
                          "a\r\n\r\nb\x07"
                          "c");
  EXPECT_EQ(ReadLines(u"C:\\lines.txt", collect, &lines), 1);
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

}  // namespace
