// The line task pool on its own: line counting, the ranges workers get, the
// order of progress reports, one completion per conversion with the joined
// text complete, the worker count's limits, and stopping.
#include "convlib/unibig5/task_pool.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/message_box.h"

namespace {

// A pool that upper-cases each line after a short pause, recording which
// worker converted which line and every report.
class RecordingPool : public CTaskPool {
 public:
  // Workers may call this at the same time, so the record mutex guards every member it writes; the
  // pause runs only when slow is set, giving StopAll a conversion long enough to cut short.
  std::u16string ConvertOne(std::u16string_view line, CTaskThread& worker) override {
    if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard guard(record);
    linesOf[&worker].push_back(std::u16string(line));
    std::u16string out(line);
    for (char16_t& c : out)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    // The '|' marks each line's end, so the joined text shows every line and its order: "ab"
    // becomes "AB|".
    return out + u"|";
  }
  // An empty separator joins the outputs back to back, e.g. "AB|CD|EF|".
  std::u16string Separator() const override { return {}; }
  void OnProgress(LONG current, LONG total) override {
    std::lock_guard guard(record);
    progress.emplace_back(current, total);
  }
  void OnResult(const std::u16string& text) override {
    std::lock_guard guard(record);
    results.push_back(text);
  }
  // Workers are stopped and released in the body, before this class's members are destroyed, so no
  // ConvertOne or report call can write into a destroyed member.
  ~RecordingPool() override {
    StopAll(false);
    ReleaseWorkers();
  }
  // The lines each worker converted, in worker order of first appearance.
  std::vector<std::vector<std::u16string>> linesByWorker() {
    std::lock_guard guard(record);
    std::vector<std::vector<std::u16string>> out;
    for (auto& [worker, lines] : linesOf) out.push_back(lines);
    // The map is keyed by worker address, so sorting the lists makes the result independent of
    // which worker took which range.
    std::sort(out.begin(), out.end());
    return out;
  }

  std::mutex record;
  std::map<CTaskThread*, std::vector<std::u16string>> linesOf;
  std::vector<std::pair<LONG, LONG>> progress;
  std::vector<std::u16string> results;
  bool slow = false;
};

TEST(TaskPool, ThreeLinesOneWorkerReportInOrder) {
  RecordingPool pool;
  pool.StartConversion(u"ab\ncd\r\nef");
  pool.WaitUntilDone();
  // Reports run (-1, total) first, then one per converted line, then a closing (total, total):
  // three lines give five reports, and "\n" and "\r\n" both end a line.
  const std::vector<std::pair<LONG, LONG>> expected = {{-1, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 3}};
  EXPECT_EQ(pool.progress, expected);
  ASSERT_EQ(pool.results.size(), 1u);
  EXPECT_EQ(pool.results[0], u"AB|CD|EF|");
}

TEST(TaskPool, RangesOfTheWorkers) {
  struct Case {
    const char* name;
    LONG workers;
    std::u16string text;
    std::vector<std::vector<std::u16string>> lines;  // per worker, sorted
  } cases[] = {
      {"five lines, two workers", 2, u"a\nb\nc\nd\ne", {{u"a", u"b"}, {u"c", u"d", u"e"}}},
      {"one line, four workers", 4, u"a", {{u"a"}}},
      {"blank lines skipped", 1, u"a\n\n\r\nb\n", {{u"a", u"b"}}},
  };
  // Five lines over two workers are split two and three; one line over four workers reaches one
  // worker only; blank lines, including a bare "\r\n", are never converted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPool pool;
    pool.SetWorkerCount(c.workers);
    pool.StartConversion(c.text);
    pool.WaitUntilDone();
    EXPECT_EQ(pool.linesByWorker(), c.lines);
  }
}

TEST(TaskPool, FinalBreaksCountNoLine) {
  RecordingPool pool;
  pool.StartConversion(u"a\nb\r\n");
  pool.WaitUntilDone();
  // A final break adds no empty line: "a\nb\r\n" and "a\nb" both count 2.
  EXPECT_EQ(pool.GetTotal(), 2);
  pool.StartConversion(u"a\nb");
  pool.WaitUntilDone();
  EXPECT_EQ(pool.GetTotal(), 2);
}

TEST(TaskPool, WorkerCountLimits) {
  struct Case {
    LONG set;
    LONG workers;
  } cases[] = {{150, 100}, {-1, 100}, {0, 1}, {3, 3}};
  // Counts are held to 1 to 100: 150 becomes 100, 0 becomes 1, and -1 also becomes 100.
  for (const Case& c : cases) {
    RecordingPool pool;
    pool.SetWorkerCount(c.set);
    EXPECT_EQ(pool.GetWorkerCount(), c.workers) << c.set;
  }
}

TEST(TaskPool, ManyWorkersFinishOnceWithTheWholeText) {
  std::u16string text, expected;
  for (int i = 0; i < 300; ++i) {
    const std::u16string line = u"line" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    text += line + u"\r\n";
    std::u16string upper = line;
    for (char16_t& c : upper)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    expected += upper + u"|";
  }
  // One pool serves 20 runs per worker count; every run must give exactly one result equal to the
  // whole text, so lines converted on different workers are joined back in line order.
  for (LONG workers : {2, 3, 4, 7}) {
    RecordingPool pool;
    pool.SetWorkerCount(workers);
    for (int run = 0; run < 20; ++run) {
      pool.StartConversion(text);
      pool.WaitUntilDone();
    }
    ASSERT_EQ(pool.results.size(), 20u) << workers;
    for (const std::u16string& r : pool.results) EXPECT_EQ(r, expected) << workers;
  }
}

TEST(TaskPool, EmptyTextEndsAtOnceWithoutReports) {
  RecordingPool pool;
  // Empty text gives neither a progress report nor a result.
  pool.StartConversion(u"");
  pool.WaitUntilDone();
  EXPECT_TRUE(pool.progress.empty());
  EXPECT_TRUE(pool.results.empty());
}

TEST(TaskPool, StopEndsRangesEarlyAndFinishesOnce) {
  // The recorder counts message boxes and supplies their answers; StopAll(true) asks first,
  // StopAll(false) does not.
  kv::win32::MessageBoxRecorder boxes;
  RecordingPool pool;
  pool.StopAll(true);  // idle: no question, nothing happens
  EXPECT_EQ(boxes.count(), 0u);
  pool.slow = true;
  pool.SetWorkerCount(2);
  std::u16string text;
  for (int i = 0; i < 400; ++i) text += u"x\n";
  pool.StartConversion(text);
  // Answering IDNO to the question lets the conversion go on; only the unasked StopAll(false)
  // below stops it.
  boxes.answer(IDNO);
  pool.StopAll(true);  // No: the conversion goes on
  pool.StopAll(false);
  pool.WaitUntilDone();
  ASSERT_EQ(pool.results.size(), 1u);
  // Each of the 400 lines gives two characters ("X|"), so fewer than 800 means some ranges ended
  // early.
  EXPECT_LT(pool.results[0].size(), 400u * 2);
  EXPECT_TRUE(pool.AllIdle());
  EXPECT_EQ(boxes.count(), 1u);
}

}  // namespace
