/*
 * Maps opaque HANDLE values to shared KernelObject pointers in one process-wide table guarded by a
 * mutex. registerHandle hands out the next value, lookupHandle and DuplicateHandle share the
 * stored object, and CloseHandle removes the entry, releasing the table's reference only after the
 * lock is dropped.
 */
#include "platform/win32/handle.h"

#include <mutex>
#include <unordered_map>

#include "platform/win32/error.h"

namespace kv::win32 {
namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
  // Values grow by 4 and wrap only after 2^30 handles, so a closed handle is
  // not reused soon.
  std::uintptr_t next = 0x100;
};

HandleTable& table() {
  static HandleTable* t = new HandleTable;  // outlives static destructors of other libraries
  return *t;
}

// All bits set; registerHandle only yields multiples of 4 from 0x100 on, so this value never names
// a table entry and lookupHandle or CloseHandle on it fail.
constexpr std::uintptr_t kPseudoProcess = static_cast<std::uintptr_t>(-1);

}  // namespace

HANDLE registerHandle(std::shared_ptr<KernelObject> object) {
  if (!object) return nullptr;
  auto& t = table();
  std::lock_guard g(t.lock);
  for (;;) {
    std::uintptr_t value = t.next;
    t.next += 4;
    if (t.next >= 0x100 + (std::uintptr_t{1} << 32)) t.next = 0x100;
    if (t.objects.emplace(value, std::move(object)).second) return reinterpret_cast<HANDLE>(value);
  }
}

std::shared_ptr<KernelObject> lookupHandle(HANDLE handle) {
  auto& t = table();
  std::lock_guard g(t.lock);
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

}  // namespace kv::win32

BOOL CloseHandle(HANDLE handle) {
  using namespace kv::win32;
  // Keeping the reference until after the block lets the object's destructor run once the
  // non-recursive mutex is free, so a destructor that registers or closes handles cannot deadlock.
  std::shared_ptr<KernelObject> dropped;  // destroyed outside the table lock
  {
    auto& t = table();
    std::lock_guard g(t.lock);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    dropped = std::move(it->second);
    t.objects.erase(it);
  }
  return TRUE;
}

// The process, access and option arguments are ignored; the new handle shares the source's object,
// and a null target fails like an unknown source.
BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, HANDLE* target, DWORD, BOOL, DWORD) {
  auto object = kv::win32::lookupHandle(source);
  if (!object || !target) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *target = kv::win32::registerHandle(std::move(object));
  return TRUE;
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(kv::win32::kPseudoProcess); }
