// Debugger output. There is no debugger to receive it here: each call becomes
// one diagnostic of the component "debug" (platform/base/diagnostics.h), so
// by default one line "debug: <text>" of UTF-8 on standard error, written
// whole even when several threads write at once. Tests may catch it with a
// handler of their own.
#pragma once

#include <functional>
#include <string_view>

#include "platform/win32/types.h"

// A line break is added when the text does not end with one. The A form
// reads its text in the ANSI code page (950).
void OutputDebugStringW(LPCWSTR text);
void OutputDebugStringA(LPCSTR text);

namespace kv::win32 {

using DebugOutputHandler = std::function<void(std::u16string_view text)>;

// Installs `handler` for the whole process and returns the one it replaces;
// an empty handler puts standard error back. The handler gets each call's
// text as given (no line break added) and may be called from several threads.
DebugOutputHandler setDebugOutputHandler(DebugOutputHandler handler);

}  // namespace kv::win32
