/*
 * Implements Win32 process handles on top of posix_spawn. spawnProcess starts the child, opens a
 * pidfd for it, wraps both in a ProcessObject registered as a handle, and detaches a thread that
 * blocks in waitpid and then calls finish. finish records the exit code under the kernel lock and
 * wakes waiters. TerminateProcess marks the object terminated with its code before sending
 * SIGKILL, so the code that finish records is the terminate code rather than the signal status.
 * The Win32 entry points look the handle up as a ProcessObject and report ERROR_INVALID_HANDLE for
 * anything else.
 */
#include "platform/win32/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <thread>

#include "platform/win32/error.h"
#include "platform/win32/handle.h"
#include "platform/win32/thread.h"
#include "platform/win32/waiting.h"

// Passed to posix_spawnp so the child inherits this process's environment.
extern char** environ;

namespace kv::win32 {
namespace {

// A child process; the pidfd names it safely even after it was reaped.
class ProcessObject : public Waitable {
 public:
  ProcessObject(pid_t pid, int pidFd) : pid_(pid), pidFd_(pidFd) {}
  ~ProcessObject() override {
    if (pidFd_ >= 0) close(pidFd_);
  }
  ProcessObject(const ProcessObject&) = delete;
  ProcessObject& operator=(const ProcessObject&) = delete;

  // tryTake never clears finished_, so every waiter sees the handle signalled and undoTake has
  // nothing to restore.
  Take tryTake(DWORD) override { return finished_ ? Take::Signalled : Take::None; }
  void undoTake(DWORD, Take) override {}

  pid_t pid() const { return pid_; }
  DWORD exitCode() {
    auto lock = lockKernel();
    return finished_ ? exitCode_ : STILL_ACTIVE;
  }
  void finish(DWORD code) {
    auto lock = lockKernel();
    // Only the first finish sets the code, and a prior terminate supplies it; waiters are woken on
    // every call.
    if (!finished_) exitCode_ = terminated_ ? terminateCode_ : code;
    finished_ = true;
    wakeWaiters();
  }
  void terminate(UINT code) {
    {
      auto lock = lockKernel();
      // A second terminate neither signals again nor replaces the first code.
      if (finished_ || terminated_) return;
      terminated_ = true;
      terminateCode_ = code;
    }
    // The signal is sent outside the lock. The pidfd cannot reach a recycled pid; the plain pid is
    // used only when pidfd_open failed. pid 0 is never passed to kill, which would signal the
    // whole process group.
    if (pidFd_ >= 0) {
      syscall(SYS_pidfd_send_signal, pidFd_, SIGKILL, nullptr, 0);
    } else if (pid_ > 0) {
      kill(pid_, SIGKILL);
    }
  }

 private:
  const pid_t pid_;
  const int pidFd_;
  DWORD exitCode_ = STILL_ACTIVE;  // guarded by the kernel lock, as are the fields below
  DWORD terminateCode_ = 0;
  bool finished_ = false;
  bool terminated_ = false;
};

DWORD statusCode(int status) {
  if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
  // Exit 3 gives 3; death by signal 9 gives 128 + 9 = 137. Any other status gives 0.
  if (WIFSIGNALED(status)) return 128u + static_cast<DWORD>(WTERMSIG(status));
  return 0;
}

}  // namespace

HANDLE spawnProcess(const std::string& program, const std::vector<std::string>& args, const std::string& directory) {
  // The program name is repeated as argv[0].
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  // The pointers refer into argv, which outlives the spawn call.
  for (auto& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // posix_spawnp returns its error number instead of setting errno.
    SetLastError(errorFromErrno(rc));
    return nullptr;
  }
  // Until the waiter thread's waitpid, the child stays unreaped, so its pid cannot be reused
  // before the pidfd is opened. A failed open leaves -1, and terminate then falls back to the pid.
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  auto process = std::make_shared<ProcessObject>(pid, pidFd);
  HANDLE handle = registerHandle(process);
  // The thread holds its own shared_ptr, so the object stays alive until the child is reaped, even
  // after the handle is closed.
  std::thread([process] {
    int status = 0;
    pid_t got;
    // Interrupted waits are retried; any other failure finishes the process with code 0.
    while ((got = waitpid(process->pid(), &status, 0)) < 0 && errno == EINTR) {
    }
    process->finish(got < 0 ? 0 : statusCode(status));
  }).detach();
  return handle;
}

HANDLE endedProcess(DWORD exitCode) {
  // pid 0 and fd -1 mean there is no child: GetProcessId returns 0, and terminate returns early
  // because the object is finished.
  auto process = std::make_shared<ProcessObject>(0, -1);
  process->finish(exitCode);
  return registerHandle(process);
}

}  // namespace kv::win32

using namespace kv::win32;

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode) {
  auto process = lookupHandleAs<ProcessObject>(handle);
  if (!process || !exitCode) {
    // A valid handle with a null output pointer is a bad parameter, not a bad handle.
    SetLastError(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = process->exitCode();
  return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode) {
  auto process = lookupHandleAs<ProcessObject>(handle);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  process->terminate(exitCode);
  return TRUE;
}

DWORD GetProcessId(HANDLE handle) {
  auto process = lookupHandleAs<ProcessObject>(handle);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(process->pid());
}
