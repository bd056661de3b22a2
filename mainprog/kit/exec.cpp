/*
 * Starts programs, documents and addresses through the shell or by creating a process. Launch_Exec
 * and Launch_WaitExec first test the program with ProgramExists and report a missing one through
 * reportMissing. Launch_Exec and Launch_URL turn Visible and Maximize into a show command with
 * ShowCommand. Thread_Wait and Launch_WaitExec block the calling thread until the child ends,
 * while Thread_Exec keeps handling the thread's messages through DoEvents as it waits. The waiting
 * methods close the process handles they obtain before returning.
 */
#include "mainprog/kit/exec.h"

#include <string>

#include "mainprog/kit/do_events.h"
#include "mainprog/kit/file_system.h"
#include "mainprog/kit/msg_box.h"
#include "platform/ui/core/ui_types.h"
#include "platform/ui/services/shell.h"
#include "platform/win32/handle.h"
#include "platform/win32/message.h"
#include "platform/win32/message_box.h"
#include "platform/win32/process.h"
#include "platform/win32/sync.h"
#include "platform/win32/text.h"

namespace {

constexpr int kHidden = 0;     // SW_HIDE
constexpr int kNormal = 1;     // SW_SHOWNORMAL
constexpr int kMaximised = 3;  // SW_SHOWMAXIMIZED
constexpr int kAsItIs = 5;     // SW_SHOW

std::u16string z(std::u16string_view text) { return std::u16string(text); }
// An empty argument becomes null, so the shell receives no parameters or directory rather than an
// empty text.
LPCWSTR orNull(const std::u16string& text) { return text.empty() ? nullptr : text.c_str(); }

void reportMissing(std::u16string_view exe, VARIANT_BOOL showErr) {
  // Any non-zero ShowErr shows the box, not only True (-1).
  if (showErr == 0) return;
  MsgBox(z(exe) + u"\n" + u" Not Found !!!", MB_ICONQUESTION);
}

void openWithShell(std::u16string_view file, std::u16string_view cmd, std::u16string_view dir, int show) {
  const std::u16string f = z(file), c = z(cmd), d = z(dir);
  ShellExecuteW(nullptr, u"Open", f.c_str(), orNull(c), orNull(d), show);
}

}  // namespace

int CExec::ShowCommand(VARIANT_BOOL Visible, VARIANT_BOOL Maximize) {
  if (Visible == 0) return kHidden;
  // Only -1 counts as True here: Visible -1 with Maximize 1 gives 5, not 3.
  return Maximize == VARIANT_TRUE ? kMaximised : kAsItIs;
}

bool CExec::ProgramExists(std::u16string_view SzExe) {
  FileSystemObject fso;
  if (fso.FileExists(SzExe)) return true;
  // Example: with "C:\run.exe" absent but "C:\run" present, the result is true. The comparison
  // ignores case, and the size test keeps a bare ".exe" from being tried as the empty name.
  if (SzExe.size() > 4 && kv::text::equalsNoCase(SzExe.substr(SzExe.size() - 4), u".exe"))
    return fso.FileExists(SzExe.substr(0, SzExe.size() - 4));
  return false;
}

void CExec::Thread_Wait(std::u16string_view SzExeCmd, VARIANT_BOOL Visible) {
  STARTUPINFOW startup{sizeof(STARTUPINFOW), 0, 0};
  if (Visible == 0) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = kHidden;
  }
  // CreateProcessW may write into its command line, so it gets a writable copy rather than the
  // view.
  std::u16string line = z(SzExeCmd);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                      &info))
    return;
  // Blocks with no message handling, so the caller's windows are not served until the child ends.
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

int32_t CExec::Thread_Exec(std::u16string_view SzExe, std::u16string_view SzCmd, std::u16string_view SzDir,
                           VARIANT_BOOL) {
  const std::u16string file = z(SzExe), cmd = z(SzCmd), dir = z(SzDir);
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof request;
  request.fMask = SEE_MASK_NOCLOSEPROCESS;
  request.lpVerb = u"Open";
  request.lpFile = file.c_str();
  request.lpParameters = orNull(cmd);
  request.lpDirectory = orNull(dir);
  request.nShow = kHidden;
  if (!ShellExecuteExW(&request) || !request.hProcess) return -1;
  // Wait on the process itself, not on its exit code: a program may well
  // end with 259, the code that means "still running".
  while (MsgWaitForMultipleObjects(1, &request.hProcess, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) DoEvents();
  // Handles messages that came in as the process ended.
  DoEvents();
  DWORD code = 0;
  GetExitCodeProcess(request.hProcess, &code);
  CloseHandle(request.hProcess);
  return static_cast<int32_t>(code);
}

// The handle stays open; closing it remains the caller's task.
void CExec::QuitExec(HANDLE hProcess) { TerminateProcess(hProcess, 0); }

void CExec::Launch_Exec(std::u16string_view SzExe, std::u16string_view SzCmd, std::u16string_view SzDir,
                        VARIANT_BOOL ShowErr, VARIANT_BOOL Visible, VARIANT_BOOL Maximize) {
  if (!ProgramExists(SzExe)) return reportMissing(SzExe, ShowErr);
  openWithShell(SzExe, SzCmd, SzDir, ShowCommand(Visible, Maximize));
}

void CExec::Launch_WaitExec(std::u16string_view SzExe, std::u16string_view SzCmd, std::u16string_view SzDir,
                            VARIANT_BOOL ShowErr, VARIANT_BOOL Visible) {
  if (!ProgramExists(SzExe)) return reportMissing(SzExe, ShowErr);
  const std::u16string file = z(SzExe), cmd = z(SzCmd), dir = z(SzDir);
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof request;
  request.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_DOENVSUBST | SEE_MASK_FLAG_LOG_USAGE;
  if (Visible == 0) request.fMask |= SEE_MASK_NO_CONSOLE;
  request.lpVerb = u"open";
  request.lpFile = file.c_str();
  request.lpParameters = orNull(cmd);
  request.lpDirectory = orNull(dir);
  request.nShow = kNormal;
  if (!ShellExecuteExW(&request) || !request.hProcess) return;
  // Unlike Thread_Exec, this waits without handling messages, and the exit code is dropped.
  WaitForSingleObject(request.hProcess, INFINITE);
  CloseHandle(request.hProcess);
}

void CExec::Launch_URL(std::u16string_view SzURL, std::u16string_view SzCmd, std::u16string_view SzDir, VARIANT_BOOL,
                       VARIANT_BOOL Visible, VARIANT_BOOL Maximize) {
  openWithShell(SzURL, SzCmd, SzDir, ShowCommand(Visible, Maximize));
}
