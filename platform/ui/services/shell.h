// Starting programs and opening documents and addresses (ShellExecuteW with
// the "open" verb). A program is an executable file, named by its Windows
// path; a name ending in ".exe" that has no such file stands for the file
// without the extension beside it (how the suite's programs are installed
// here). Its parameters are split as a Windows command line is (blanks,
// double quotes). A document or an address (a scheme such as http: or
// mailto:) goes to the desktop's opener, xdg-open. Nothing waits for the
// started process; its end is collected in the background.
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
};
// The standard launcher uses posix_spawn.
std::shared_ptr<Launcher> setLauncher(std::shared_ptr<Launcher> launcher);

// Test double: records what would have been started.
class ScriptedLauncher : public Launcher {
 public:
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
