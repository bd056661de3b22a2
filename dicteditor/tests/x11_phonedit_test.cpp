// The dictionary editor on the Xvfb of the UI tests: a screenshot of the
// editor with several entries (kept for a look by eye), and the installed
// program typed into with xdotool, whose Apply changes the syllables the
// engine speaks for a sentence with the word, and whose Delete and Apply
// bring the default reading back.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <regex>
#include <thread>

#include "dicteditor/phonedit_dlg.h"
#include "dicteditor/phonedit_resources.h"
#include "dicteditor/tests/phonedit_fixture.h"
#include "engine/sapi/phone_code.h"
#include "engine/sapi/tts_engine.h"
#include "engine/text/user_dictionary.h"
#include "platform/com/apartment.h"
#include "platform/com/guid.h"
#include "platform/sapi/token.h"
#include "platform/testing/child_process.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/tests/ui_test_support.h"
#include "platform/win32/codepage.h"
#include "platform/win32/paths.h"
// Xlib last: its macros (Bool, Status, None) would spoil the headers above.
#include <X11/Xlib.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace phonedittest;

// Standard output of a shell command.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

bool Near(QRgb pixel, COLORREF colour, int tolerance) {
  return std::abs(qRed(pixel) - GetRValue(colour)) <= tolerance &&
         std::abs(qGreen(pixel) - GetGValue(colour)) <= tolerance &&
         std::abs(qBlue(pixel) - GetBValue(colour)) <= tolerance;
}

TEST(PhoneditX11Test, ScreenshotShowsTheEntriesOverTheGradient) {
  if (!kvtest::ui::startAppOnXvfb()) GTEST_SKIP() << "no Xvfb display for the X11 tests";
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  LayOutProgramFolder();
  WriteBytes(kPublished, Utf16File(u"貓咪\tㄇㄧㄠ\tㄇㄧ\r\n銀行\tㄧㄣˊ\tㄏㄤˊ\r\n打斗\tㄉㄚˇ\tㄉㄡˋ\r\n"
                                   u"重要\tㄓㄨㄥˋ\tㄧㄠˋ\r\n音樂\tㄧㄣ\tㄩㄝˋ\r\n長大\tㄓㄤˇ\tㄉㄚˋ\r\n"
                                   u"一二三\tㄧ\tㄦˋ\tㄙㄢ\r\n"));
  CPhoneditDlg dialog;
  dialog.commandLine = u"";
  ASSERT_TRUE(dialog.Create());
  dialog.SetDlgItemText(IDC_WORD, u"貓咪");
  dialog.SetDlgItemText(IDC_ZHUYIN, u"ㄇㄧㄠ ㄇㄧ");
  ::ShowWindow(dialog.m_hWnd, SW_SHOW);
  QWidget* window = kv::ui::widgetOf(dialog.m_hWnd);
  ASSERT_NE(window, nullptr);
  kv::ui::processUntil([&] { return window->isVisible() && window->isActiveWindow(); }, std::chrono::seconds(10));
  kv::ui::processFor(std::chrono::milliseconds(300));
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  const QRect area = window->geometry().intersected(screen.rect());
  ASSERT_FALSE(area.isEmpty());
  const QImage shot = screen.copy(area);
  QDir().mkpath(KV_SCREENSHOT_DIR);
  shot.save(QString(KV_SCREENSHOT_DIR) + "/phonedit.png");

  EXPECT_EQ(dialog.Rows().size(), 7u);
  EXPECT_EQ(dialog.GetDlgItemText(IDC_LIST_TITLE), u"自定發音詞庫表 ( 7 )");
  // The gradient: the top colour in the first row, the bottom colour in
  // the last, right of the buttons.
  const int x = shot.width() - 3;
  EXPECT_TRUE(Near(shot.pixel(x, 0), RGB(182, 198, 215), 3)) << std::hex << shot.pixel(x, 0);
  EXPECT_TRUE(Near(shot.pixel(x, shot.height() - 1), RGB(80, 128, 125), 3))
      << std::hex << shot.pixel(x, shot.height() - 1);
  dialog.DestroyWindow();
  CoUninitialize();
}

// ---- End to end: the installed program, typed into, and the engine.

// Binds the characters to spare key codes of the X server for as long as
// it runs. xdotool types a character that has no key by binding one for
// the moment and unbinding it at once, which the editor may read only
// after the unbinding; with a key of its own the character arrives whole.
bool BindKeys(std::u16string_view characters) {
  Display* display = XOpenDisplay(kvtest::ui::testDisplay().c_str());
  if (!display) return false;
  int low = 0, high = 0, perCode = 0;
  XDisplayKeycodes(display, &low, &high);
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &perCode);
  size_t next = 0;
  for (int code = high; code >= low && next < characters.size(); --code) {
    const KeySym* syms = map + static_cast<size_t>(code - low) * static_cast<size_t>(perCode);
    if (std::any_of(syms, syms + perCode, [](KeySym k) { return k != NoSymbol; })) continue;
    KeySym sym = 0x01000000 + characters[next++];
    KeySym both[2] = {sym, sym};
    XChangeKeyboardMapping(display, code, 2, both, 1);
  }
  XFree(map);
  XSync(display, False);
  XCloseDisplay(display);
  return next == characters.size();
}

const char* const kDataFiles[] = {"mSyllableInfo.dat", "mDic.dat", "mPOS_PROB.dat", "mEnglishLexicon.dat",
                                  "mEnglishAlphabet.dat"};
constexpr char kSentence[] = "我家的貓咪很可愛";

class PhoneditEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path data = fs::path(kvtest::binDir()).parent_path() / "data";
    for (const char* f : kDataFiles)
      if (!fs::exists(data / f)) GTEST_SKIP() << "the voices are not built (" << (data / f) << "): install first";
    if (!fs::exists(data / "CHN" / "mp.bin")) GTEST_SKIP() << "the Mandarin model is not built";
    if (!kvtest::ui::startAppOnXvfb()) GTEST_SKIP() << "no Xvfb display for the X11 tests";
    setenv("KV_AUDIO_OUTPUT", "null", 1);
    LayOutProgramFolder();
    ASSERT_TRUE(BindKeys(u"貓咪ㄇㄧㄠ")) << "no spare key codes";
    ASSERT_EQ(Shell("'" + kvtest::binDir() + "/kvregsvr' '" + kvtest::binDir() + "/vspk_eng.so' >/dev/null"), 0);

    // One voice over the built data, laid out as the installation does.
    const fs::path tts = Host(u"C:\\Program Files\\Korvale\\TTS");
    fs::create_directories(tts / "Voice");
    for (const char* f : kDataFiles) fs::create_symlink(data / f, tts / f);
    fs::create_directory_symlink(data / "CHN", tts / "Voice" / "CHN");
    if (fs::exists(data / "ENGW")) fs::create_directory_symlink(data / "ENGW", tts / "Voice" / "ENGW");
    kv::sapi::VoiceTokenInfo voice;
    voice.name = u"KV Arden";
    voice.description = u"KV Arden";
    voice.clsid = kv::com::guidToString(CLSID_OrvkvrVspkEngine);
    voice.voiceData = u"C:\\Program Files\\Korvale\\TTS\\Voice";
    voice.attributes = {{u"Name", u"KV Arden"}, {u"Language", u"404"}, {u"Gender", u"Male"}, {u"Vendor", u"Korvale"}};
    voice.dwordAttributes = {{u"Internal", 1}};
    ASSERT_EQ(kv::sapi::registerVoiceToken(voice), S_OK);
  }
  void TearDown() override {
    if (editor_ > 0) {
      kill(editor_, SIGKILL);
      waitpid(editor_, nullptr, 0);
    }
  }

  // The syllable codes of the sentence's phoneme events.
  std::vector<int> SpokenSyllables() {
    const std::string wav = (fs::path(kvtest::machineRoot()) / "said.wav").string();
    const std::string out = Output("'" + kvtest::binDir() + "/kvspeak' --voice 'KV Arden' --events -o '" + wav + "' '" +
                                   kSentence + "' 2>&1");
    std::vector<int> codes;
    static const std::regex phoneme(R"(Phoneme \d+ code=(\d+))");
    for (std::sregex_iterator it(out.begin(), out.end(), phoneme), end; it != end; ++it)
      codes.push_back(std::stoi((*it)[1]));
    EXPECT_FALSE(codes.empty()) << out;
    return codes;
  }

  // The X window id of the first window whose title matches the pattern;
  // waits up to 20 s for it.
  std::string WindowNamed(const std::string& pattern) {
    for (int i = 0; i < 200; ++i) {
      std::string id = Output("xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null | head -n 1");
      while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
      if (!id.empty()) return id;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }

  // Gives a window the keyboard, then runs the xdotool actions one command
  // each (a "type" takes every word after it as text).
  void Keys(const std::string& window, std::initializer_list<std::string> actions) {
    // xdotool reads the text it types in the locale's encoding.
    ASSERT_EQ(Shell("xdotool windowfocus --sync " + window + " sleep 0.3"), 0);
    for (const std::string& action : actions) ASSERT_EQ(Shell("LC_ALL=C.UTF-8 xdotool " + action), 0) << action;
  }

  // Polls every 100 ms, `tries` times.
  bool WaitFor(const std::function<bool()>& done, int tries = 200) {
    for (int i = 0; i < tries; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Presses Enter on the editor's "更新完畢！" box.
  void ConfirmUpdated() {
    const std::string box = WindowNamed("^自定發音$");
    ASSERT_FALSE(box.empty()) << "no message box";
    Keys(box, {"key Return"});
    EXPECT_TRUE(WaitFor([&] { return Output("xdotool search --onlyvisible --name '^自定發音$' 2>/dev/null").empty(); }))
        << "the box stayed";
  }

  // The titles of the windows on the screen, and a screenshot of it kept
  // beside the test's others.
  std::string Diagnose(const std::string& name) {
    QDir().mkpath(KV_SCREENSHOT_DIR);
    QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(QString(KV_SCREENSHOT_DIR) + "/" +
                                                                   QString::fromStdString(name) + ".png");
    return "; windows: " +
           Output("for w in $(xdotool search --onlyvisible --name .); do xdotool getwindowname $w; done");
  }

  pid_t editor_ = 0;
};

TEST_F(PhoneditEndToEndTest, AWordAddedAndAppliedChangesWhatTheEngineSaysUntilItIsRemoved) {
  const std::vector<int> before = SpokenSyllables();  // also creates the dictionary with its sample
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(fs::exists(Host(kPublished)));

  // The editor, started from the program folder as the programs start it.
  // Once it has settled, the word edit has the focus and the Zhuyin edit is
  // the next tab stop; Enter presses Add. The characters have keys of their
  // own (BindKeys); should a start still miss a key (the entry refused, the
  // caption not marked), it is ended and made again.
  std::string window;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (editor_ > 0) {
      kill(editor_, SIGKILL);
      waitpid(editor_, nullptr, 0);
      editor_ = 0;
    }
    const std::string program = kvtest::binDir() + "/KV_UserDefine";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, Host(kProgramFolder).c_str());
    ASSERT_EQ(posix_spawn(&editor_, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    window = WindowNamed("^自定發音$");
    ASSERT_FALSE(window.empty()) << "the editor did not show";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Keys(window, {"type --delay 100 '貓咪'", "key Tab", "type --delay 100 'ㄇㄧㄠ ㄇㄧ'", "key Return"});
    if (WaitFor([&] { return Output("xdotool getwindowname " + window).find("(*)") != std::string::npos; }, 100)) break;
    std::printf("attempt %d: not added%s\n", attempt + 1, Diagnose("not-added-" + std::to_string(attempt + 1)).c_str());
    window.clear();
  }
  ASSERT_FALSE(window.empty()) << "the word was never added";
  // Alt+U is Apply.
  Keys(window, {"key alt+u"});
  const std::string added = Utf16File(u"貓咪\tㄇㄧㄠ\tㄇㄧ\r\n").substr(2);
  ASSERT_TRUE(WaitFor([&] { return ReadBytes(kPublished).find(added) != std::string::npos; }))
      << "not published: " << ReadBytes(kPublished).size() << " bytes";
  ConfirmUpdated();

  // 貓咪 (the fourth and fifth characters) is read ㄇㄧㄠ ㄇㄧ now, in tone
  // 1; the rest of the sentence as before.
  const std::vector<int> with = SpokenSyllables();
  ASSERT_EQ(with.size(), before.size());
  ASSERT_EQ(with.size(), 8u);
  std::vector<int> expected = before;
  expected[3] = 1000 + SyllableCodeOfIndex(ReadZhuyinSyllable(u"ㄇㄧㄠ").index);
  expected[4] = 1000 + SyllableCodeOfIndex(ReadZhuyinSyllable(u"ㄇㄧ").index);
  EXPECT_EQ(with, expected);
  EXPECT_NE(with, before);
  std::string said;
  for (size_t i = 0; i < with.size(); ++i) said += std::to_string(before[i]) + "->" + std::to_string(with[i]) + " ";
  std::printf("syllable codes: %s\n", said.c_str());

  // The added row is selected: Delete and Apply, then close.
  Keys(window, {"key alt+d", "sleep 0.3", "key alt+u"});
  ASSERT_TRUE(WaitFor([&] { return ReadBytes(kPublished).find(added) == std::string::npos; }));
  ConfirmUpdated();
  EXPECT_EQ(SpokenSyllables(), before);

  Keys(window, {"key Escape"});
  int status = -1;
  EXPECT_TRUE(WaitFor([&] { return waitpid(editor_, &status, WNOHANG) == editor_; })) << "the editor did not end";
  editor_ = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
