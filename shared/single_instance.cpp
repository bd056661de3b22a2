/*
 * Keeps one instance of a dialog program running. IsAlreadyRunning creates a named semaphore, and
 * the first process to create it keeps the handle in instanceSemaphore until it ends. A later
 * process finds the name already exists, closes its own handle, and searches the top-level windows
 * for one carrying a property of that name, then brings it forward. SetInstanceProp must be called
 * on the main window for that search to find it. Both functions fall back to AppInstanceName when
 * no name is given.
 */
#include "shared/single_instance.h"

#include <mutex>

#include "platform/win32/error.h"
#include "platform/win32/handle.h"
#include "platform/win32/special_folders.h"
#include "platform/win32/sync.h"
#include "platform/win32/window.h"

namespace {

// The semaphore of the first instance, held until the process ends.
std::mutex instanceLock;
HANDLE instanceSemaphore = nullptr;

struct WindowSearch {
  const WCHAR* name;
  HWND found;
};

BOOL CALLBACK findMarkedWindow(HWND hwnd, LPARAM lParam) {
  auto* search = reinterpret_cast<WindowSearch*>(lParam);
  if (GetPropW(hwnd, search->name) != nullptr) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

std::u16string nameOrDefault(std::u16string_view appName) {
  return appName.empty() ? AppInstanceName() : std::u16string(appName);
}

}  // namespace

std::u16string AppInstanceName() { return kv::win32::programPath().stem().u16string(); }

BOOL IsAlreadyRunning(std::u16string_view appName) {
  const std::u16string name = nameOrDefault(appName);
  {
    std::lock_guard guard(instanceLock);
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, name.c_str());
    if (!semaphore) return FALSE;  // cannot tell: let this one run
    // CreateSemaphoreW also returns a handle when the semaphore already exists, and only
    // GetLastError tells the two cases apart, so this check must come straight after the call.
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      // A repeated call in the first process keeps the handle it already holds and closes the new
      // one.
      if (!instanceSemaphore) {
        instanceSemaphore = semaphore;
      } else {
        CloseHandle(semaphore);
      }
      return FALSE;
    }
    CloseHandle(semaphore);
  }
  WindowSearch search{name.c_str(), nullptr};
  EnumWindows(findMarkedWindow, reinterpret_cast<LPARAM>(&search));
  if (search.found) {
    if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
    SetForegroundWindow(search.found);
    // Brings forward a popup the window has open, such as a modal box; GetLastActivePopup gives
    // the window itself when there is none.
    HWND popup = GetLastActivePopup(search.found);
    if (popup) SetForegroundWindow(popup);
  }
  return TRUE;
}

BOOL SetInstanceProp(HWND mainWindow, std::u16string_view appName) {
  const std::u16string name = nameOrDefault(appName);
  return SetPropW(mainWindow, name.c_str(), reinterpret_cast<HANDLE>(kInstancePropValue));
}
