// Starting programs and opening documents and addresses (ShellExecuteW and
// ShellExecuteExW with the "open" verb, CreateProcessW for a command line). A program is an executable file, named by
// its Windows path; a name ending in ".exe" that has no such file stands for the file without the extension beside it
// (how the suite's programs are installed here). Its parameters are split as a Windows command line is (blanks, double
// quotes). A document or an address (a scheme such as http: or mailto:) goes to the desktop's opener, xdg-open. Nothing
// waits for the started process unless the caller asks for its handle (a process handle of platform/win32/process.h);
// its end is collected in the background.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/core/ui_types.h"

// Greater than 32 on success; otherwise ERROR_FILE_NOT_FOUND (2),
// ERROR_PATH_NOT_FOUND (3), SE_ERR_ACCESSDENIED (5), SE_ERR_NOASSOC (31) as
// a number cast to HINSTANCE.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int show);
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;

constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr ULONG SEE_MASK_FLAG_DDEWAIT = 0x00000100;
constexpr ULONG SEE_MASK_DOENVSUBST = 0x00000200;
constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;
constexpr ULONG SEE_MASK_NO_CONSOLE = 0x00008000;
constexpr ULONG SEE_MASK_FLAG_LOG_USAGE = 0x04000000;

// The fields the programs fill (the rest of the original record is not
// used here). With SEE_MASK_NOCLOSEPROCESS hProcess receives the started
// process's handle (the opener's for a document or an address), to be
// closed by the caller; the other masks are accepted and change nothing.
struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;  // the result ShellExecuteW would give
  HANDLE hProcess;
};
// TRUE when started; FALSE with the last error as ShellExecuteW's codes.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
struct STARTUPINFOW {
  DWORD cb;
  DWORD dwFlags;
  WORD wShowWindow;
};
struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;  // a second handle of the process: there is no thread object of another process
  DWORD dwProcessId;
  DWORD dwThreadId;
};
// Starts the program that the command line names first (the application
// name, when given, instead), with the rest of the line as its arguments,
// split as ShellExecuteW splits them; the ".exe" rule of ShellExecuteW
// holds. Priority, environment, inheritance and start-up settings are
// accepted and change nothing. FALSE with the last error when it cannot
// be started.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, STARTUPINFOW* startupInfo,
                    PROCESS_INFORMATION* processInformation);

namespace kv::ui {

// The Windows rules for splitting a command line into arguments.
std::vector<std::u16string> splitCommandLine(std::u16string_view line);

// Starts processes.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // False when the process cannot be started.
  virtual bool start(const std::string& program, const std::vector<std::string>& args,
                     const std::string& directory) = 0;
  // The same, returning the process's handle (nullptr when it cannot be
  // started). By default start() and a process that ended at once with 0.
  virtual HANDLE startProcess(const std::string& program, const std::vector<std::string>& args,
                              const std::string& directory);
};
// The standard launcher uses posix_spawn.
std::shared_ptr<Launcher> setLauncher(std::shared_ptr<Launcher> launcher);

// Test double: records what would have been started; the processes it
// hands out have ended at once with `exitCode`.
class ScriptedLauncher : public Launcher {
 public:
  HANDLE startProcess(const std::string& program, const std::vector<std::string>& args,
                      const std::string& directory) override;
  DWORD exitCode = 0;
  struct Start {
    std::string program;
    std::vector<std::string> args;
    std::string directory;
  };
  bool start(const std::string& program, const std::vector<std::string>& args, const std::string& directory) override {
    started.push_back({program, args, directory});
    return true;
  }
  std::vector<Start> started;
};

}  // namespace kv::ui
