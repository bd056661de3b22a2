#include "platform/ui/services/shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/paths.h"
#include "platform/win32/text.h"

extern char** environ;

namespace kv::ui {
namespace {

namespace fs = std::filesystem;

class SpawnLauncher final : public Launcher {
 public:
  bool start(const std::string& program, const std::vector<std::string>& args, const std::string& directory) override {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (auto& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // Nobody waits for the program; collect its end so it leaves no zombie.
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return true;
  }
};

struct Slot {
  std::mutex lock;
  std::shared_ptr<Launcher> launcher;
};

Slot& slot() {
  static Slot* s = new Slot;
  return *s;
}

std::shared_ptr<Launcher> launcher() {
  auto& s = slot();
  std::lock_guard g(s.lock);
  if (!s.launcher) s.launcher = std::make_shared<SpawnLauncher>();
  return s.launcher;
}

HINSTANCE code(int value) { return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(value)); }

// An address: a scheme of two or more letters before ':' (one letter is a
// drive).
bool isAddress(std::u16string_view text) {
  size_t colon = text.find(u':');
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
  return fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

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

std::shared_ptr<Launcher> setLauncher(std::shared_ptr<Launcher> next) {
  auto& s = slot();
  std::lock_guard g(s.lock);
  auto previous = s.launcher;
  s.launcher = std::move(next);
  return previous;
}

}  // namespace kv::ui

using namespace kv::ui;

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int) {
  if (!file || !*file) return code(ERROR_FILE_NOT_FOUND);
  if (verb && *verb && !kv::text::equalsNoCase(verb, u"open")) return code(SE_ERR_NOASSOC);
  const std::u16string target = file;
  std::string dir;
  if (directory && *directory) {
    dir = kv::win32::hostPath(directory).string();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return code(ERROR_PATH_NOT_FOUND);
  }
  auto l = launcher();
  if (isAddress(target))
    return l->start("xdg-open", {kv::win32::toUtf8(target)}, dir) ? code(42) : code(SE_ERR_NOASSOC);

  fs::path path = kv::win32::hostPath(target);
  std::error_code ec;
  if (!fs::exists(path, ec) && kv::text::equalsNoCase(path.extension().u16string(), u".exe")) {
    fs::path bare = path;
    bare.replace_extension();
    bare = kv::win32::resolveIgnoringCase(bare);
    if (fs::exists(bare, ec)) path = bare;
  }
  if (!fs::exists(path, ec))
    return code(fs::exists(path.parent_path(), ec) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
  // A bare name was found in the current folder: start that file, not a
  // namesake on the search path.
  path = fs::absolute(path, ec);
  if (isExecutable(path)) {
    std::vector<std::string> args;
    if (parameters)
      for (const auto& a : splitCommandLine(parameters)) args.push_back(kv::win32::toUtf8(a));
    return l->start(path.string(), args, dir) ? code(42) : code(SE_ERR_ACCESSDENIED);
  }
  return l->start("xdg-open", {path.string()}, dir) ? code(42) : code(SE_ERR_NOASSOC);
}
