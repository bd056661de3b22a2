// Kernel object handles. A HANDLE names a reference-counted KernelObject in a
// process-wide table; closing the last handle of an object drops the table's
// reference. Handle values are not reused soon after they are closed, so a
// stale handle fails with ERROR_INVALID_HANDLE instead of naming a new object.
#pragma once

#include <memory>

#include "platform/win32/types.h"

namespace kv::win32 {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// Adds an object to the table and returns its new handle.
HANDLE registerHandle(std::shared_ptr<KernelObject> object);
// The object of a handle, or nullptr for an unknown or closed handle.
std::shared_ptr<KernelObject> lookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> lookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(lookupHandle(handle));
}

}  // namespace kv::win32

BOOL CloseHandle(HANDLE handle);
// A second handle to the same object (same process only).
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD access,
                     BOOL inherit, DWORD options);
HANDLE GetCurrentProcess();
