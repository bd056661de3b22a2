/*
 * Runs Windows-style launch calls as host processes. resolveShellTarget turns a verb, file and
 * folder into a program with arguments, sending addresses and non-executable files to xdg-open.
 * splitCommandLine breaks parameter strings by Windows quoting rules. Every start goes through a
 * mutex-guarded Launcher slot that fills lazily with a process-spawning launcher and that
 * setLauncher can replace. Failures come back as ShellExecute's small codes or as last errors.
 */
#include "platform/ui/services/shell.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/handle.h"
#include "platform/win32/paths.h"
#include "platform/win32/process.h"
#include "platform/win32/text.h"

namespace kv::ui {
namespace {

namespace fs = std::filesystem;

class SpawnLauncher final : public Launcher {
 public:
  bool start(const std::string& program, const std::vector<std::string>& args, const std::string& directory) override {
    HANDLE process = startProcess(program, args, directory);
    if (!process) return false;
    // The handle is closed at once because callers of start never receive it.
    CloseHandle(process);  // its end is still collected in the background
    return true;
  }
  HANDLE startProcess(const std::string& program, const std::vector<std::string>& args,
                      const std::string& directory) override {
    return kv::win32::spawnProcess(program, args, directory);
  }
};

struct Slot {
  std::mutex lock;
  std::shared_ptr<Launcher> launcher;
};

Slot& slot() {
  // Allocated once and never deleted, so the slot outlives static destruction.
  static Slot* s = new Slot;
  return *s;
}

std::shared_ptr<Launcher> launcher() {
  auto& s = slot();
  std::lock_guard g(s.lock);
  if (!s.launcher) s.launcher = std::make_shared<SpawnLauncher>();
  return s.launcher;
}

// ShellExecuteW reports its result as an HINSTANCE holding a small number; this packs an int into
// one.
HINSTANCE code(int value) { return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(value)); }

// An address: a scheme of two or more letters before ':' (one letter is a
// drive).
bool isAddress(std::u16string_view text) {
  size_t colon = text.find(u':');
  // For example, "C:\x" has its colon at 1, so it is a drive; "mailto:a" is an address. The first
  // character must be a letter, and + . - are allowed only after it.
  if (colon == std::u16string_view::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    char16_t c = text[i];
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (i > 0 && (c == u'+' || c == u'.' || c == u'-'))))
      return false;
  }
  return true;
}

bool isExecutable(const fs::path& path) {
  std::error_code ec;
  // The error_code keeps failures from throwing. Folders, and files without execute permission for
  // this process, are not executable.
  return fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

// For example, a "b c" d\"e splits into a, b c and d"e. A bare "" yields an empty argument,
// because the word is pushed even when nothing was appended.
std::vector<std::u16string> splitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> args;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    if (i >= line.size()) break;
    std::u16string arg;
    bool quoted = false;
    while (i < line.size()) {
      const char16_t c = line[i];
      if (c == u'\\') {
        // 2n backslashes before a quote give n and the quote opens or
        // closes; 2n + 1 give n and a literal quote; elsewhere they stay.
        size_t n = 0;
        while (i < line.size() && line[i] == u'\\') ++n, ++i;
        if (i < line.size() && line[i] == u'"') {
          arg.append(n / 2, u'\\');
          if (n % 2) {
            arg += u'"';
            ++i;
          }
        } else {
          arg.append(n, u'\\');
        }
        continue;
      }
      if (c == u'"') {
        quoted = !quoted;
        ++i;
        continue;
      }
      if (!quoted && (c == u' ' || c == u'\t')) break;
      arg += c;
      ++i;
    }
    args.push_back(std::move(arg));
  }
  return args;
}

// Returns the previous launcher. Null restores the spawning launcher on the next call.
std::shared_ptr<Launcher> setLauncher(std::shared_ptr<Launcher> next) {
  auto& s = slot();
  std::lock_guard g(s.lock);
  auto previous = s.launcher;
  s.launcher = std::move(next);
  return previous;
}

namespace {

// What the shell starts for a file: the program and its arguments, in a
// host folder; or the error code of ShellExecuteW.
struct ShellTarget {
  int error = 0;
  std::string program;
  std::vector<std::string> args;
  std::string directory;
};

ShellTarget resolveShellTarget(LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory) {
  ShellTarget t;
  // The checks run in order: empty file, then a verb other than empty or "open", then a folder
  // that must exist. So even an address fails when its folder is missing.
  if (!file || !*file) return t.error = ERROR_FILE_NOT_FOUND, t;
  if (verb && *verb && !kv::text::equalsNoCase(verb, u"open")) return t.error = SE_ERR_NOASSOC, t;
  const std::u16string target = file;
  if (directory && *directory) {
    t.directory = kv::win32::hostPath(directory).string();
    std::error_code ec;
    if (!fs::is_directory(t.directory, ec)) return t.error = ERROR_PATH_NOT_FOUND, t;
  }
  if (isAddress(target)) {
    t.program = "xdg-open";
    t.args = {kv::win32::toUtf8(target)};
    return t;
  }
  fs::path path = kv::win32::hostPath(target);
  std::error_code ec;
  // A missing name ending in .exe falls back to the same path without the extension, matched
  // ignoring case.
  if (!fs::exists(path, ec) && kv::text::equalsNoCase(path.extension().u16string(), u".exe")) {
    fs::path bare = path;
    bare.replace_extension();
    bare = kv::win32::resolveIgnoringCase(bare);
    if (fs::exists(bare, ec)) path = bare;
  }
  if (!fs::exists(path, ec))
    return t.error = fs::exists(path.parent_path(), ec) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND, t;
  // A bare name was found in the current folder: start that file, not a
  // namesake on the search path.
  path = fs::absolute(path, ec);
  // Only executables receive the parameters; other files are opened with xdg-open and the
  // parameters are dropped.
  if (isExecutable(path)) {
    t.program = path.string();
    if (parameters)
      for (const auto& a : splitCommandLine(parameters)) t.args.push_back(kv::win32::toUtf8(a));
  } else {
    t.program = "xdg-open";
    t.args = {path.string()};
  }
  return t;
}

constexpr DWORD kErrorNoAssociation = 1155;

// A failed xdg-open means no association; a failed program start is reported as access denied.
int failureCode(const ShellTarget& t) { return t.program == "xdg-open" ? SE_ERR_NOASSOC : SE_ERR_ACCESSDENIED; }

}  // namespace

HANDLE Launcher::startProcess(const std::string& program, const std::vector<std::string>& args,
                              const std::string& directory) {
  // The default Launcher cannot watch the process it starts, so it hands back endedProcess(0)
  // after a successful start.
  return start(program, args, directory) ? kv::win32::endedProcess(0) : nullptr;
}

HANDLE ScriptedLauncher::startProcess(const std::string& program, const std::vector<std::string>& args,
                                      const std::string& directory) {
  start(program, args, directory);
  return kv::win32::endedProcess(exitCode);
}

}  // namespace kv::ui

using namespace kv::ui;

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int) {
  const ShellTarget t = resolveShellTarget(verb, file, parameters, directory);
  if (t.error) return code(t.error);
  // The window and show command are ignored. A value above 32 reports success, the same test
  // ShellExecuteExW applies.
  return launcher()->start(t.program, t.args, t.directory) ? code(42) : code(failureCode(t));
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Cleared first so that every failure leaves hProcess null.
  info->hProcess = nullptr;
  const ShellTarget t = resolveShellTarget(info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory);
  int result = t.error;
  if (!result) {
    auto l = launcher();
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) {
      info->hProcess = l->startProcess(t.program, t.args, t.directory);
      result = info->hProcess ? 42 : failureCode(t);
    } else {
      result = l->start(t.program, t.args, t.directory) ? 42 : failureCode(t);
    }
  }
  info->hInstApp = code(result);
  if (result > 32) return TRUE;
  // SE_ERR_NOASSOC becomes kErrorNoAssociation as the last error; other codes are used as they
  // are.
  SetLastError(static_cast<DWORD>(result == SE_ERR_NOASSOC ? kErrorNoAssociation : result));
  return FALSE;
}

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD, LPVOID, LPCWSTR currentDirectory, STARTUPINFOW*, PROCESS_INFORMATION* info) {
  // A null command line is treated like an empty one.
  std::vector<std::u16string> words = splitCommandLine(commandLine ? commandLine : u"");
  std::u16string program;
  if (applicationName && *applicationName) {
    program = applicationName;
    if (!words.empty()) words.erase(words.begin());  // the line starts with the program's own name
  } else if (!words.empty()) {
    program = words.front();
    words.erase(words.begin());
  }
  if (program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  fs::path path = kv::win32::hostPath(program);
  std::error_code ec;
  if (!fs::exists(path, ec) && kv::text::equalsNoCase(path.extension().u16string(), u".exe")) {
    fs::path bare = path;
    bare.replace_extension();
    bare = kv::win32::resolveIgnoringCase(bare);
    if (fs::exists(bare, ec)) path = bare;
  }
  if (!isExecutable(path)) {
    // A file that exists but cannot run gives access denied; a missing file gives file not found.
    SetLastError(fs::exists(path, ec) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::vector<std::string> args;
  for (const auto& w : words) args.push_back(kv::win32::toUtf8(w));
  const std::string directory =
      currentDirectory && *currentDirectory ? kv::win32::hostPath(currentDirectory).string() : std::string();
  HANDLE process = launcher()->startProcess(path.string(), args, directory);
  if (!process) return FALSE;
  if (info) {
    info->hProcess = process;
    // hThread receives a duplicate of the process handle, so callers that close both handles close
    // each once. The thread id stays 0.
    DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &info->hThread, 0, FALSE, 0);
    info->dwProcessId = GetProcessId(process);
    info->dwThreadId = 0;
  } else {
    CloseHandle(process);
  }
  return TRUE;
}
