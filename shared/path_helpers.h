// Path helpers of the dialog programs. Paths are Windows-style ("C:\...",
// '\' or '/'); files are looked up in the machine root.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

// 1 when a file or folder of that name exists.
BOOL FileExists(std::u16string_view path);
// The current folder joined with the name (a '\' between them unless the name
// is empty or the folder ends with a separator); the folder for an empty name.
std::u16string PathInCurrentDir(std::u16string_view name);
// The text after the last '.' of the file name; empty without a dot or when
// the only dot starts the name.
std::u16string GetFileExtension(std::u16string_view name);
// The text before the last '\' or '/'; empty when there is neither.
std::u16string FolderOfPath(std::u16string_view path);
