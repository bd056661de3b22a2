// SpecialWinFolders: the path of a special folder of the system (CSIDL_*),
// in Windows form without a trailing backslash. The one helper of the shared
// library that throws: SpecialWinFoldersError when the system cannot give the
// folder.
#pragma once

#include <string>

#include "platform/win32/types.h"

struct SpecialWinFoldersError {
  DWORD code = 0;          // the system error number
  std::u16string message;  // its text, at most 512 characters
};

class SpecialWinFolders {
 public:
  SpecialWinFolders() = default;
  virtual ~SpecialWinFolders() = default;

  // Does not create the folder. Throws SpecialWinFoldersError.
  const std::u16string& GetSpecialFolder(int csidl);

 private:
  std::u16string path_;  // at most 512 characters
};
