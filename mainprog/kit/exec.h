// CExec: starts programs, documents and addresses for the main program
// through the shell's open verb or process creation, optionally waiting for
// the started program's end. Holds no state. A missing program file is
// reported by one message box (its path, a line feed, " Not Found !!!")
// when ShowErr is non-zero; other failures of the shell are not reported.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/com/variant.h"
#include "platform/win32/types.h"

class CExec {
 public:
  // The show command: 0 (hidden) when Visible is 0; else 3 (maximised) when
  // Maximize is True (-1), 5 (as it is) for any other Maximize.
  static int ShowCommand(VARIANT_BOOL Visible, VARIANT_BOOL Maximize);

  // Runs the command line and waits for its end.
  void Thread_Wait(std::u16string_view SzExeCmd, VARIANT_BOOL Visible);
  // Opens the program hidden through the shell and waits for its end while
  // the window's messages are handled. Returns the program's exit code, or
  // -1 when no process could be started.
  int32_t Thread_Exec(std::u16string_view SzExe, std::u16string_view SzCmd, std::u16string_view SzDir,
                      VARIANT_BOOL ShowErr);
  // Ends the process (exit code 0).
  void QuitExec(HANDLE hProcess);
  // Opens an existing program file through the shell, or reports it missing.
  void Launch_Exec(std::u16string_view SzExe, std::u16string_view SzCmd, std::u16string_view SzDir,
                   VARIANT_BOOL ShowErr, VARIANT_BOOL Visible, VARIANT_BOOL Maximize);
  // The same, waiting for the started program's end.
  void Launch_WaitExec(std::u16string_view SzExe, std::u16string_view SzCmd, std::u16string_view SzDir,
                       VARIANT_BOOL ShowErr, VARIANT_BOOL Visible);
  // Opens a document or an address through the shell, without testing that
  // it exists; ShowErr is not used.
  void Launch_URL(std::u16string_view SzURL, std::u16string_view SzCmd, std::u16string_view SzDir, VARIANT_BOOL ShowErr,
                  VARIANT_BOOL Visible, VARIANT_BOOL Maximize);

  // Whether the program file exists (a name ending in ".exe" also stands
  // for the file without the extension, as the shell starts it here).
  static bool ProgramExists(std::u16string_view SzExe);
};
