// AppDlgX: the system's open and save dialogs for the main program. Each
// returns the chosen full path, or the text "0" when the user cancels or the
// dialog fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace AppDlgX {

// Filter: pairs "description|pattern" joined by "|" (several patterns of a
// pair joined by ";"); FilterIndex counts pairs from 1 (0 takes the first).
// The open dialog adds hide-read-only to Flags; the save dialog also the
// overwrite prompt. A path longer than 500 characters counts as a failure.
std::u16string ShowOpenDialog(HWND Owner, std::u16string_view Filter, std::u16string_view Title,
                              std::u16string_view InitDir, int32_t FilterIndex, int32_t Flags);
std::u16string ShowSaveDialog(HWND Owner, std::u16string_view Filter, std::u16string_view Title,
                              std::u16string_view InitDir, int32_t FilterIndex, int32_t Flags);

}  // namespace AppDlgX
