// CExec: the show rule, the missing-program message, addresses, and waiting
// for a started program (on its handle, so an exit code of 259 ends the
// wait too).
#include "mainprog/kit/exec.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "mainprog/kit/tests/kit_test_support.h"
#include "platform/ui/services/shell.h"
#include "platform/win32/handle.h"
#include "platform/win32/message_box.h"
#include "platform/win32/process.h"
#include "platform/win32/sync.h"

namespace {

using kittest::host;
using kittest::writeBytes;

// Swaps in a recording launcher while it lives.
struct Recorded {
  // Installs the new scripted launcher and keeps whatever setLauncher hands back. The destructor
  // passes that back to setLauncher, so each test that declares a Recorded reads only its own
  // started list.
  Recorded() : launcher(std::make_shared<kv::ui::ScriptedLauncher>()), previous(kv::ui::setLauncher(launcher)) {}
  ~Recorded() { kv::ui::setLauncher(previous); }
  std::shared_ptr<kv::ui::ScriptedLauncher> launcher;
  std::shared_ptr<kv::ui::Launcher> previous;
};

// An executable script in the test's root.
void writeScript(const std::u16string& path, const std::string& body) {
  // The shebang line and mode 0755 let the host run the file as a program. writeBytes also makes
  // any missing folders on the way.
  writeBytes(host(path), "#!/bin/sh\n" + body + "\n");
  chmod(host(path).c_str(), 0755);
}

// Read from the table: a visible of 0 gives 0 whatever maximize is. Any nonzero visible
// (VARIANT_TRUE or 1) counts. With maximize equal to VARIANT_TRUE the result is 3, while a
// maximize of 1 or 0 gives 5, so only VARIANT_TRUE counts as maximize.
TEST(Exec, ShowRule) {
  struct Case {
    VARIANT_BOOL visible, maximize;
    int show;
  };
  for (const Case& c : {Case{0, VARIANT_TRUE, 0}, Case{0, 0, 0}, Case{VARIANT_TRUE, VARIANT_TRUE, 3},
                        Case{VARIANT_TRUE, 1, 5}, Case{VARIANT_TRUE, 0, 5}, Case{1, VARIANT_TRUE, 3}})
    EXPECT_EQ(CExec::ShowCommand(c.visible, c.maximize), c.show) << c.visible << " " << c.maximize;
}

// The program is not in the root. The first call, with VARIANT_TRUE as its fourth argument, shows
// one box: the path, a newline and " Not Found !!!", under the product caption, with the question
// icon. The next two calls pass 0 there and add no box, and none of the three calls starts
// anything.
TEST(Exec, AMissingProgramIsReportedOnlyWhenAsked) {
  Recorded recorded;
  kv::win32::MessageBoxRecorder boxes;
  CExec exec;
  exec.Launch_Exec(u"C:\\Program Files\\Korvale\\KV_About.exe", u"", u"", VARIANT_TRUE, VARIANT_TRUE, 0);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, u"C:\\Program Files\\Korvale\\KV_About.exe\n Not Found !!!");
  EXPECT_EQ(boxes.boxes()[0].caption, u"Sonalyra V3.1");
  EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, MB_ICONQUESTION);
  exec.Launch_Exec(u"C:\\Program Files\\Korvale\\KV_About.exe", u"", u"", 0, VARIANT_TRUE, 0);
  exec.Launch_WaitExec(u"C:\\Program Files\\Korvale\\KV_About.exe", u"", u"", 0, VARIANT_TRUE);
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_TRUE(recorded.launcher->started.empty());
}

TEST(Exec, LaunchesProgramsAndAddresses) {
  Recorded recorded;
  // Installed programs have no ".exe" here; the name with it still counts.
  writeScript(u"C:\\Program Files\\Korvale\\KV_CheckUpdate", "exit 0");
  CExec exec;
  // The name given ends in .exe, but only the file without it exists. The launcher still gets that
  // file's host path, and "/s" as its single argument.
  exec.Launch_Exec(u"C:\\Program Files\\Korvale\\KV_CheckUpdate.exe", u"/s", u"C:\\Program Files\\Korvale", 0,
                   VARIANT_TRUE, 0);
  // An address goes to xdg-open, with the address as its only argument.
  exec.Launch_URL(u"https://www.example.com/", u"", u"", 0, VARIANT_TRUE, 0);
  ASSERT_EQ(recorded.launcher->started.size(), 2u);
  EXPECT_EQ(recorded.launcher->started[0].program, host(u"C:\\Program Files\\Korvale\\KV_CheckUpdate").string());
  EXPECT_EQ(recorded.launcher->started[0].args, std::vector<std::string>{"/s"});
  EXPECT_EQ(recorded.launcher->started[1].program, "xdg-open");
  EXPECT_EQ(recorded.launcher->started[1].args, std::vector<std::string>{"https://www.example.com/"});
}

TEST(Exec, ThreadExecEndsOnAnExitCodeOf259) {
  Recorded recorded;
  recorded.launcher->exitCode = 259;  // the code that also means "still running"
  writeScript(u"C:\\Tools\\job", "exit 0");
  CExec exec;
  // The launch reports 259, and Thread_Exec returns it instead of waiting on. A program that is
  // not there gives -1.
  EXPECT_EQ(exec.Thread_Exec(u"C:\\Tools\\job", u"a b", u"", 0), 259);
  EXPECT_EQ(exec.Thread_Exec(u"C:\\Tools\\missing", u"", u"", 0), -1);
}

TEST(Exec, WaitsForTheProgramsEnd) {
  // The script sleeps, then writes marker-<first argument> next to itself and exits with 7. Each
  // marker existing right after the call shows that the caller waited for the end.
  writeScript(u"C:\\Tools\\slow", "sleep 0.3; echo \"$1\" > \"$(dirname \"$0\")/marker-$1\"; exit 7");
  CExec exec;
  // Thread_Wait takes program and argument as one command line, so "wait" arrives as $1.
  exec.Thread_Wait(u"C:\\Tools\\slow wait", VARIANT_TRUE);
  EXPECT_TRUE(std::filesystem::exists(host(u"C:\\Tools\\marker-wait")));
  exec.Launch_WaitExec(u"C:\\Tools\\slow", u"shell", u"", 0, 0);
  EXPECT_TRUE(std::filesystem::exists(host(u"C:\\Tools\\marker-shell")));
  // Thread_Exec returns the program's own exit code, 7 here.
  EXPECT_EQ(exec.Thread_Exec(u"C:\\Tools\\slow", u"exec", u"", 0), 7);
  EXPECT_TRUE(std::filesystem::exists(host(u"C:\\Tools\\marker-exec")));
}

TEST(Exec, QuitExecEndsTheProcess) {
  // exec replaces the shell with sleep, so the process handle refers to the sleeper itself, and
  // ending it ends the whole script.
  writeScript(u"C:\\Tools\\forever", "exec sleep 60");
  std::u16string line = u"C:\\Tools\\forever";
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  // While the program runs its exit code reads 259, and a 50 ms wait times out.
  EXPECT_EQ(code, 259u);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 50), WAIT_TIMEOUT);
  // QuitExec must end the process well inside the 10 s wait, after which the exit code reads 0.
  CExec().QuitExec(info.hProcess);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 0u);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

}  // namespace
