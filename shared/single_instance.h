// IsAlreadyRunning: makes a dialog program single-instance. The first
// instance keeps a named semaphore for its life; a later start finds the
// name taken, brings the running instance's main window (the top-level
// window carrying a property of the same name, value kInstancePropValue)
// forward, and is told to end. A first instance that died holds nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

constexpr UINT_PTR kInstancePropValue = 1234;

// The executable's name without folder and extension ("KV_UserDefine").
std::u16string AppInstanceName();

// 1 when another instance of `appName` (default: AppInstanceName()) runs,
// after bringing its window forward; 0 when this is the first.
BOOL IsAlreadyRunning(std::u16string_view appName = {});

// Marks a program's main window so that a later start finds it.
BOOL SetInstanceProp(HWND mainWindow, std::u16string_view appName = {});
