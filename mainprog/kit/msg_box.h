// The main program's message box: a box that names no caption shows the
// application title.
#pragma once

#include <string_view>

#include "platform/win32/types.h"

inline constexpr std::u16string_view kAppTitle = u"Sonalyra V3.1";

int MsgBox(std::u16string_view prompt, UINT type, std::u16string_view title = {});
