// Process handles: a child process started by this process, as a waitable
// kernel object that becomes signalled when the child ends. The child's end
// is collected in the background (no zombie is left, whether or not anyone
// waits). Processes are started by the UI layer's shell and process
// functions (platform/ui/services/shell.h), which hand out these handles.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/win32/types.h"

// STILL_ACTIVE (259) while the process runs; then its exit status (0..255),
// 128 + the signal number when a signal ended it, or the code given to
// TerminateProcess.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// Kills the process (SIGKILL); its exit code becomes `exitCode`. A process
// that has already ended is left alone (success, the code unchanged).
BOOL TerminateProcess(HANDLE process, UINT exitCode);
DWORD GetProcessId(HANDLE process);

namespace kv::win32 {

// Starts `program` (a host path, or a name looked up in PATH) with `args`
// in `directory` (empty: ours) and returns its process handle; nullptr with
// the last error (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED...) when it
// cannot be started.
HANDLE spawnProcess(const std::string& program, const std::vector<std::string>& args, const std::string& directory);

// A process handle for something that ended at once with `exitCode` (test
// doubles that start nothing).
HANDLE endedProcess(DWORD exitCode);

}  // namespace kv::win32
