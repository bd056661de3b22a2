// The update checker against a local HTTP server: what each answer of the
// server leads to (result, message, the local copy), the silent run's
// once-a-day rule with an injected date, and the comparison of builds.
#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ui/core/application.h"
#include "platform/ui/services/shell.h"
#include "platform/ui/services/tray.h"
#include "platform/ui/tests/ui_test_support.h"
#include "platform/win32/codepage.h"
#include "platform/win32/message_box.h"
#include "platform/win32/paths.h"
#include "platform/win32/registry.h"
#include "utilities/checkupdate/check_update_dlg.h"
#include "utilities/checkupdate/tests/test_http_server.h"
#include "utilities/checkupdate/update_settings.h"
#include "utilities/checkupdate/version_compare.h"

namespace {

namespace fs = std::filesystem;
using checkupdatetest::TestHttpServer;
using kv::win32::MessageBoxRecorder;

// Windows paths that hostPath maps onto host files: the suite settings the checker reads, its data
// folder, the local copy of the published file, and the checker's own file holding the last check
// date.
constexpr char16_t kSuiteSettings[] = u"C:\\Program Files\\Korvale\\Reg\\KV_Suite_Cfg.ini";
constexpr char16_t kDataFolder[] = u"C:\\ProgramData\\Korvale\\";
constexpr char16_t kLocalCopy[] = u"C:\\ProgramData\\Korvale\\File\\KV_ProductUpdate.ini";
constexpr char16_t kCheckerFile[] = u"C:\\ProgramData\\Korvale\\KV_CheckUpdate.ini";

std::string readHostFile(const std::u16string& path) {
  std::ifstream in(kv::win32::hostPath(path), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Missing parent folders are created, so a test can write the local copy or the checker file
// before the program has made the folder.
void writeHostFile(const std::u16string& path, const std::string& bytes) {
  const fs::path host = kv::win32::hostPath(path);
  fs::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary) << bytes;
}

// A published file that names `build` as Ver in section [LRC_AP], with CRLF line ends.
std::string updateFile(const std::string& build) { return "[LRC_AP]\r\nVer=" + build + "\r\n"; }

// Finds the new-version question while it is shown, keeps its text and
// answers it.
class QuestionAnswerer {
 public:
  // Every 20 ms the timer walks the top-level windows. The first visible one with an
  // IDC_NEWVERSION_TEXT child is taken as the question. Its text and title are kept, and `answer_`
  // is posted to it as a command, so IDOK reaches CNewVersionDlg::OnOK and ends it with IDYES.
  explicit QuestionAnswerer(int answer) : answer_(answer) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      EnumWindows(
          [](HWND hwnd, LPARAM self) -> BOOL {
            HWND text = GetDlgItem(hwnd, IDC_NEWVERSION_TEXT);
            if (!text || !IsWindowVisible(hwnd)) return TRUE;
            auto* me = reinterpret_cast<QuestionAnswerer*>(self);
            me->question = kv::ui::windowText(text);
            me->title = kv::ui::windowText(hwnd);
            PostMessageW(hwnd, WM_COMMAND, me->answer_, 0);
            // FALSE stops the walk at the first question found.
            return FALSE;
          },
          reinterpret_cast<LPARAM>(this));
    });
    timer_.start();
  }
  std::u16string question;
  std::u16string title;

 private:
  int answer_;
  QTimer timer_;
};

class CheckUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::ui::startApp();
    RegisterCheckUpdateResources();
    // FetchUrl takes its proxy from the environment, so the local server is exempted under both
    // spellings of the variable; otherwise a configured proxy would get the requests.
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
    kv::ui::setTrayBackend(std::make_shared<kv::ui::ScriptedTray>());
    launcher_ = std::make_shared<kv::ui::ScriptedLauncher>();
    kv::ui::setLauncher(launcher_);
    installedBuild("3.9");
    suiteSettings(server_.url());
    // The checker's own files start afresh in every test.
    fs::remove(kv::win32::hostPath(kCheckerFile));
    fs::remove(kv::win32::hostPath(kLocalCopy));
  }
  void TearDown() override {
    // Clearing the scripted backends keeps one test's tray and launcher from reaching the next.
    kv::ui::setLauncher(nullptr);
    kv::ui::setTrayBackend(nullptr);
  }

  // Timeout=1 keeps failing fetches near one second. BetaURL points at /beta.ini on the same
  // server, and DownloadURL is what a yes to the question opens.
  void suiteSettings(const std::string& updateUrl, const std::string& product = "Sonalyra V3.1") {
    writeHostFile(kSuiteSettings, "[Product]\r\nProductName=" + product +
                                      "\r\nVersion=3.1\r\nRoot=Software\\Korvale\r\nSection=Sonaline V3\r\n"
                                      "[URL]\r\nDownloadURL=http://127.0.0.1/download.asp\r\n"
                                      "[Update]\r\nURL=" +
                                      updateUrl + "\r\nBetaURL=" + server_.url("/beta.ini") + "\r\nTimeout=1\r\n");
  }
  // Writes the build under the key formed from Root and Section in suiteSettings. A failed
  // ASSERT_TRUE here returns only from this helper and logs the importer's error text.
  static void installedBuild(const std::string& build) {
    std::string error;
    ASSERT_TRUE(kv::win32::importRegistryText(
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvale\\Sonaline V3\\Build]\n"
        "\"Ver\"=\"" +
            build + "\"\n",
        &error))
        << error;
  }
  // Settings must be loaded before a dialog is built, because its constructor reads
  // UpdateSettings(). The switches are applied on top of what the files give.
  static void load(const std::u16string& commandLine = u"/nac") {
    LoadUpdateSettings(kSuiteSettings, kDataFolder);
    ApplyCommandLine(commandLine);
  }

  // Presses the check button of an interactive run, then closes it; the
  // check's result.
  int checkInteractively(int questionAnswer = IDCANCEL, std::u16string* question = nullptr) {
    load();
    CCheckUpdateDlg dialog(u"/nac");
    QuestionAnswerer answerer(questionAnswer);
    QTimer::singleShot(0, [&] {
      // SendMessage returns only after the OK handler has run, so the posted IDCANCEL is handled
      // after the check. The 30-second timer ends a stuck dialog with -2, which fails the IDCANCEL
      // expectation instead of hanging the suite.
      dialog.SendMessage(WM_COMMAND, IDOK);
      dialog.PostMessage(WM_COMMAND, IDCANCEL);
    });
    QTimer::singleShot(30000, [&] { dialog.EndDialog(-2); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    if (question) *question = answerer.question;
    // lastResult is still -100 if no check ran.
    return dialog.lastResult;
  }

  // A silent run ("/s /nac") on `today`; the dialog's end code.
  INT_PTR runSilently(LocalDate today, int& result, int questionAnswer = IDCANCEL) {
    load(u"/s /nac");
    CCheckUpdateDlg dialog(u"/s /nac");
    // The injected date, not the clock, decides the once-a-day rule.
    dialog.today = [today] { return today; };
    QuestionAnswerer answerer(questionAnswer);
    QTimer::singleShot(30000, [&] { dialog.EndDialog(-2); });
    // IDCANCEL means the silent run ended on its own; -2 means the 30-second guard closed it.
    const INT_PTR end = dialog.DoModal();
    result = dialog.lastResult;
    return end;
  }

  // Reads the recorder that lives for the whole test, so it covers every box shown, and checks
  // each one for the program's caption and the information icon.
  std::vector<std::u16string> boxTexts() const {
    std::vector<std::u16string> texts;
    for (const auto& box : boxes_.boxes()) {
      EXPECT_EQ(box.caption, kCheckUpdateName);
      EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONINFORMATION);
      texts.push_back(box.text);
    }
    return texts;
  }

  TestHttpServer server_;
  MessageBoxRecorder boxes_;
  std::shared_ptr<kv::ui::ScriptedLauncher> launcher_;
};

using Texts = std::vector<std::u16string>;

// Every answer of the server: the result, the one message (or none) of an
// interactive run, and what the local copy holds afterwards.
TEST_F(CheckUpdateTest, EachAnswerOfTheServerGivesItsResultAndMessage) {
  // The copy written before each case shows which answers leave the local copy alone. The
  // up-to-date text joins the suite's Version 3.1 with the installed build 3.9.
  const std::string before = "[LRC_AP]\r\nVer=earlier\r\n";
  const std::u16string upToDate = u"目前的版本 3.1.3.9 已經是最新版！";
  struct Case {
    const char* name;
    std::function<void(TestHttpServer&)> serve;
    int result;
    Texts messages;
    std::string copy;  // what the local copy holds afterwards
  };
  // Only 2xx answers replace the local copy. 404 and 500 give -2 and keep it, even when the 500
  // carries a newer file. A closed connection and an empty 200 both give -1. 3.10 against 3.9
  // compares by number, so it is newer: the result is 1, and no box appears because the question
  // is answered with Cancel. A file without a build counts as up to date, and the copy then holds
  // the fixed 14 bytes given.
  const Case cases[] = {
      {"equal build", [](TestHttpServer& s) { s.answer(200, updateFile("3.9")); }, 0, {upToDate}, updateFile("3.9")},
      {"older build", [](TestHttpServer& s) { s.answer(200, updateFile("3.8")); }, 0, {upToDate}, updateFile("3.8")},
      {"older by number, newer as text",
       [](TestHttpServer& s) { s.answer(200, updateFile("3.10")); },
       1,
       {},
       updateFile("3.10")},
      {"not found",
       [](TestHttpServer& s) { s.answer(404, "<html>Not Found</html>"); },
       -2,
       {kDownloadFailedText},
       before},
      {"server error", [](TestHttpServer& s) { s.answer(500, updateFile("9.9")); }, -2, {kDownloadFailedText}, before},
      {"closed at once", [](TestHttpServer& s) { s.closeAtOnce(); }, -1, {kNoConnectionText}, before},
      {"empty answer", [](TestHttpServer& s) { s.answer(200, ""); }, -1, {kNoConnectionText}, before},
      {"no build in the file",
       [](TestHttpServer& s) { s.answer(200, "[Other]\r\nVer=9\r\n"); },
       0,
       {upToDate},
       std::string("N\0o\0 \0D\0a\0t\0a\0", 14)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeHostFile(kLocalCopy, before);
    // A recorder made for each case holds only that case's boxes.
    MessageBoxRecorder boxes;
    c.serve(server_);
    EXPECT_EQ(checkInteractively(), c.result);
    Texts texts;
    for (const auto& box : boxes.boxes()) texts.push_back(box.text);
    EXPECT_EQ(texts, c.messages);
    EXPECT_EQ(readHostFile(kLocalCopy), c.copy);
  }
}

TEST_F(CheckUpdateTest, ANewerBuildAsksAndYesOpensTheDownloadPage) {
  // The installed build carries a date in parentheses. The published plain date 20261213 is later
  // than 20261201, so it is newer. The question's version joins Version 3.1 with the published
  // build.
  installedBuild("3.1 (20261201)");
  server_.answer(200, updateFile("20261213"));
  std::u16string question;
  EXPECT_EQ(checkInteractively(IDOK, &question), 1);
  EXPECT_EQ(question, u"已經有新版的 3.1.20261213 可供下載，您現在要下載新的版本嗎？");
  // The question is not a message box, so no box is recorded.
  EXPECT_TRUE(boxTexts().empty());
  // Yes opens DownloadURL through the scripted launcher with xdg-open.
  ASSERT_EQ(launcher_->started.size(), 1u);
  EXPECT_EQ(launcher_->started[0].program, "xdg-open");
  EXPECT_EQ(launcher_->started[0].args, std::vector<std::string>{"http://127.0.0.1/download.asp"});

  // No: nothing is opened.
  EXPECT_EQ(checkInteractively(IDCANCEL, &question), 1);
  EXPECT_EQ(launcher_->started.size(), 1u);
}

TEST_F(CheckUpdateTest, TheRequestNamesTheCheckerAndRefusesCachesAndRedirectsAreFollowed) {
  // /moved.ini redirects to the default file name, so two requests arrive. The agent name and both
  // no-cache headers must appear on each hop, not only the first.
  server_.redirect("/moved.ini", "/KV_ProductUpdate.ini");
  server_.answer(200, updateFile("4.0"));
  suiteSettings(server_.url("/moved.ini"));
  EXPECT_EQ(checkInteractively(), 1);
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].rfind("GET /moved.ini ", 0), 0u);
  EXPECT_EQ(requests[1].rfind("GET /KV_ProductUpdate.ini ", 0), 0u);
  for (const std::string& head : requests) {
    EXPECT_NE(head.find("User-Agent: KV-R update process\r\n"), std::string::npos);
    EXPECT_NE(head.find("Cache-Control: no-cache\r\n"), std::string::npos);
    EXPECT_NE(head.find("Pragma: no-cache\r\n"), std::string::npos);
  }
}

TEST_F(CheckUpdateTest, AServerThatNeverAnswersEndsTheCheckWhenTheTimeIsUp) {
  // The server accepts the connection but never replies. With Timeout=1 the exchange is cut after
  // about a second, no status arrives, and the check ends as no connection (-1).
  server_.neverAnswer();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(checkInteractively(), -1);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(boxTexts(), Texts{kNoConnectionText});
  EXPECT_LT(took, std::chrono::seconds(10));  // Timeout=1 in the settings
}

TEST_F(CheckUpdateTest, OneReadKeepsAtMost4096Bytes) {
  // The file is 19 + 2 + 10000 + 2 = 10023 bytes. Only the first 4096 are kept and written; the
  // Ver line lies inside them, so the result is still 0 (equal build).
  std::string big = updateFile("3.9") + "; " + std::string(10000, 'x') + "\r\n";
  server_.answer(200, big);
  EXPECT_EQ(checkInteractively(), 0);
  EXPECT_EQ(readHostFile(kLocalCopy), big.substr(0, 4096));
}

TEST_F(CheckUpdateTest, BetaSwitchAsksForTheBetaFile) {
  server_.answer(200, updateFile("3.9"));
  load(u"/nac /beta");
  // /beta swaps the update URL for BetaURL. The upper-case switch is not recognized, so the normal
  // URL stays.
  EXPECT_EQ(kv::win32::toUtf8(UpdateSettings().updateUrl), server_.url("/beta.ini"));
  load(u"/nac /BETA");  // the case as written
  EXPECT_EQ(kv::win32::toUtf8(UpdateSettings().updateUrl), server_.url());
}

TEST_F(CheckUpdateTest, ALongProductNameIsCutToTheTrayTip) {
  // A 300-character product name is cut to 255 characters in the settings and to 63 in the tray
  // tip. The dialog is then opened and closed once with these settings.
  suiteSettings(server_.url(), std::string(300, 'P'));
  load();
  EXPECT_EQ(UpdateSettings().productName, std::u16string(255, u'P'));
  EXPECT_EQ(UpdateSettings().trayTip, std::u16string(63, u'P'));
  CCheckUpdateDlg dialog(u"/nac");
  QTimer::singleShot(0, [&] { dialog.PostMessage(WM_COMMAND, IDCANCEL); });
  dialog.DoModal();
}

// ---- The silent run

TEST_F(CheckUpdateTest, SilentRunChecksOnceADay) {
  server_.answer(200, updateFile("3.9"));
  const LocalDate day{2026, 12, 13};
  int result = 0;
  // No date yet: it checks, silently, writes the day and ends.
  EXPECT_EQ(runSilently(day, result), IDCANCEL);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_NE(readHostFile(kCheckerFile).find("Date=2026-12-13"), std::string::npos);
  // Again that day: it ends at once without asking the server.
  EXPECT_EQ(runSilently(day, result), IDCANCEL);
  // -100 is lastResult's starting value, so the run ended without checking.
  EXPECT_EQ(result, -100);
  EXPECT_EQ(server_.requests().size(), 1u);
  // The next day, and a date of another form, check again.
  EXPECT_EQ(runSilently({2026, 12, 14}, result), IDCANCEL);
  EXPECT_EQ(server_.requests().size(), 2u);
  // A stored date that lacks the day does not match, so a check follows.
  writeHostFile(kCheckerFile, "[Check]\r\nDate=2026-12\r\n");
  EXPECT_EQ(runSilently({2026, 12, 14}, result), IDCANCEL);
  EXPECT_EQ(server_.requests().size(), 3u);
  // Unpadded numbers of the same day count as that day.
  writeHostFile(kCheckerFile, "[Check]\r\nDate=2026-1-5\r\n");
  EXPECT_EQ(runSilently({2026, 1, 5}, result), IDCANCEL);
  EXPECT_EQ(server_.requests().size(), 3u);
  EXPECT_TRUE(boxTexts().empty());
}

TEST_F(CheckUpdateTest, AnInteractiveRunWritesTheDaySoASilentRunThatDayDoesNothing) {
  server_.answer(200, updateFile("3.9"));
  load();
  // Only opening and closing the interactive dialog stores the day. The silent run on that date
  // then makes no request, and the dialog itself made none.
  CCheckUpdateDlg dialog(u"/nac");
  dialog.today = [] { return LocalDate{2027, 2, 3}; };
  QTimer::singleShot(0, [&] { dialog.PostMessage(WM_COMMAND, IDCANCEL); });
  dialog.DoModal();
  int result = 0;
  EXPECT_EQ(runSilently({2027, 2, 3}, result), IDCANCEL);
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(CheckUpdateTest, SilentRunShowsNoMessageButTheNewVersionQuestion) {
  struct Case {
    const char* name;
    std::function<void(TestHttpServer&)> serve;
    int result;
  };
  const Case cases[] = {
      {"equal", [](TestHttpServer& s) { s.answer(200, updateFile("3.9")); }, 0},
      {"not found", [](TestHttpServer& s) { s.answer(404, "no"); }, -2},
      {"closed", [](TestHttpServer& s) { s.closeAtOnce(); }, -1},
      {"never answers", [](TestHttpServer& s) { s.neverAnswer(); }, -1},
  };
  // Each case runs on a new day, so the once-a-day rule skips none of them. The never-answering
  // server ends after the one-second timeout.
  int day = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.serve(server_);
    int result = 0;
    EXPECT_EQ(runSilently({2026, 3, day++}, result), IDCANCEL);  // ended by itself
    EXPECT_EQ(result, c.result);
  }
  EXPECT_TRUE(boxTexts().empty());

  // A newer build: the question, and the run ends after it.
  server_.answer(200, updateFile("3.10"));
  int result = 0;
  // In a silent run the question is the only window shown. Answering Yes opens the download page
  // once, and the run still ends on its own.
  EXPECT_EQ(runSilently({2026, 3, day++}, result, IDOK), IDCANCEL);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_EQ(launcher_->started.size(), 1u);
}

TEST_F(CheckUpdateTest, TheTrayIconShowsTheWindowAndItsMenuEndsTheProgram) {
  load(u"/nac");
  // Held in the tray (as a silent run without a connection is): a double
  // click on the icon or "Display" shows the window, "Exit" ends it.
  CCheckUpdateDlg dialog(u"/nac");
  // HideToTray puts up one icon, whose tip is the product name followed by the build, and hides
  // the window. A double click sent through the scripted tray shows the window again and takes the
  // icon down. A failing ASSERT_EQ here leaves only the lambda, and the 30-second guard then ends
  // the dialog.
  QTimer::singleShot(0, [&] {
    dialog.HideToTray();
    ASSERT_EQ(kv::ui::trayIcons().size(), 1u);
    EXPECT_EQ(kv::ui::trayIcons()[0].tip, u"Sonalyra V3.1.3.9");
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_TRUE(kv::ui::trayClicked(dialog.m_hWnd, kTrayIconId, WM_LBUTTONDBLCLK));
    EXPECT_TRUE(kv::ui::processUntil([&] { return dialog.IsWindowVisible() != FALSE; }));
    EXPECT_TRUE(kv::ui::trayIcons().empty());
    dialog.HideToTray();
    dialog.SendMessage(WM_COMMAND, ID_MAIN_DISPLAY);
    EXPECT_TRUE(dialog.IsWindowVisible());
    dialog.HideToTray();
    dialog.SendMessage(WM_COMMAND, ID_MAIN_EXIT);
  });
  QTimer::singleShot(30000, [&] { dialog.EndDialog(-2); });
  // Exit ends the modal loop with 0 and removes the icon.
  EXPECT_EQ(dialog.DoModal(), 0);
  EXPECT_TRUE(kv::ui::trayIcons().empty());
}

// ---- Builds

TEST(BuildCompare, NumbersAndDatesCompareByValue) {
  struct Case {
    const char16_t* published;
    const char16_t* installed;
    bool newer;
  };
  // Parts compare by value: 3.10 is newer than 3.9, an extra part 1 is newer, and an extra 0 is
  // not. A plain date is compared with the date in parentheses, and slashes with unpadded parts
  // equal the packed form, so 2026/12/1 beats 20261130. An empty published build is not newer
  // here, while any published build beats an empty installed one.
  const Case cases[] = {
      {u"3.10", u"3.9", true},
      {u"3.9", u"3.10", false},
      {u"3.9", u"3.9", false},
      {u"3.9.1", u"3.9", true},
      {u"3.9", u"3.9.0", false},
      {u"20261213", u"3.1 (20261201)", true},
      {u"20261201", u"3.1 (20261201)", false},
      {u"3.1 (2026/12/01)", u"3.1 (20261201)", false},
      {u"3.1 (2026/12/1)", u"3.1 (20261130)", true},
      {u"3.1 (2027/1/5)", u"3.1 (2026/12/31)", true},
      {u"3.2 (2026/12/01)", u"3.1 (20261201)", true},
      {u"2026/12/14", u"3.1 (20261213)", true},
      {u"", u"", false},
      {u"", u"3.1", false},
      {u"1", u"", true},
      {u"3.1B", u"3.1a", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNewerBuild(c.published, c.installed), c.newer)
        << kv::win32::toUtf8(c.published) << " vs " << kv::win32::toUtf8(c.installed);
  }
  // Blanks between dot parts are skipped, and the tail in parentheses loses its parentheses and
  // the trailing blank.
  EXPECT_EQ(SplitVersionAtDot(u"3. .10").head, u"3");
  EXPECT_EQ(SplitVersionAtDot(u"3. .10").tail, u"10");
  EXPECT_EQ(SplitVersionAtParen(u"3.1 (2026/12/01) ").tail, u"2026/12/01");
}

}  // namespace
