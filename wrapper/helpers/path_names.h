// Path helpers that only the speech wrapper uses; the others are the shared
// library's (shared/path_helpers.h).
#pragma once

#include <string>
#include <string_view>

// The text after the last '\' or '/'; the whole path when it has neither.
std::u16string FileNameOfPath(std::u16string_view path);
