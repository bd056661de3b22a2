// Handing a command line to the running instance of a program. A second
// start finds the first instance's window (FindWindow by class and title,
// or the window property of the single-instance test) and hands it the
// text: the only message that carries data between processes is
// WM_COPYDATA, so the text travels as one, marked as a hand-over; the
// running instance reads it with handedOverText in its window procedure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/core/ui_types.h"

namespace kv::ui {

// The COPYDATASTRUCT mark of a hand-over ("KVCL").
constexpr ULONG_PTR kHandOverMark = 0x4B56434C;

// Sends the text (UTF-16) and brings the window forward. False when the
// window is gone or did not take it.
bool handOverText(HWND target, std::u16string_view text);
// The text of a WM_COPYDATA that is a hand-over; nullopt for any other.
std::optional<std::u16string> handedOverText(UINT msg, LPARAM lParam);

}  // namespace kv::ui
