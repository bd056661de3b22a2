/*
 * Gives out HGLOBAL handles that are ids from a table, not addresses, each naming a zero-filled
 * heap byte vector guarded by one mutex. GlobalAlloc adds an entry, GlobalLock and GlobalSize look
 * it up, and GlobalFree erases it, so a handle that was freed or never issued finds nothing.
 */
#include "platform/ui/core/global_memory.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/error.h"

namespace {

struct Blocks {
  std::mutex lock;
  std::map<std::uintptr_t, std::unique_ptr<std::vector<BYTE>>> blocks;
  std::uintptr_t next = 0x50000;
};

Blocks& blocks() {
  // The table is never deleted, so calls made while other statics are being destroyed still find
  // it.
  static Blocks* b = new Blocks;
  return *b;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
  if (bytes > (SIZE_T{1} << 31)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto& b = blocks();
  std::lock_guard g(b.lock);
  // The counter only grows, so a freed id is not handed out again. A request for 0 bytes still
  // gets a 1-byte block, so GlobalSize then reports 1.
  const std::uintptr_t id = b.next++;
  // Zeroed always: the block never shows another block's leftovers.
  b.blocks[id] = std::make_unique<std::vector<BYTE>>(bytes ? bytes : 1, BYTE{0});
  return reinterpret_cast<HGLOBAL>(id);
}

LPVOID GlobalLock(HGLOBAL block) {
  auto& b = blocks();
  std::lock_guard g(b.lock);
  auto it = b.blocks.find(reinterpret_cast<std::uintptr_t>(block));
  if (it == b.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The vector sits behind a unique_ptr and is never resized, so this pointer stays valid while
  // other blocks come and go, until GlobalFree erases this entry.
  return it->second->data();
}

BOOL GlobalUnlock(HGLOBAL) { return FALSE; }  // never locked more than once: always 0 locks left

SIZE_T GlobalSize(HGLOBAL block) {
  auto& b = blocks();
  std::lock_guard g(b.lock);
  auto it = b.blocks.find(reinterpret_cast<std::uintptr_t>(block));
  return it == b.blocks.end() ? 0 : it->second->size();
}

HGLOBAL GlobalFree(HGLOBAL block) {
  auto& b = blocks();
  std::lock_guard g(b.lock);
  // erase returns the number of entries removed, so a handle that is not in the table comes back
  // unchanged.
  return b.blocks.erase(reinterpret_cast<std::uintptr_t>(block)) ? nullptr : block;
}
