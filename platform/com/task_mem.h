// The COM task allocator: memory that one component allocates and another
// frees (strings returned by ProgIDFromCLSID, SAPI event parameters, ...).
#pragma once

#include "platform/win32/types.h"

LPVOID CoTaskMemAlloc(SIZE_T size);
// A null block allocates; size 0 frees the block and returns null.
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size);
void CoTaskMemFree(LPVOID block);

#include <utility>

namespace kv::com {

// Owns a block from the task allocator: what a COM call hands back through
// an out-parameter ("LPWSTR*", "WAVEFORMATEX**") is freed on every path.
//   TaskMemPtr<WCHAR> name;
//   hr = ProgIDFromCLSID(clsid, name.out());
template <class T>
class TaskMemPtr {
 public:
  TaskMemPtr() = default;
  explicit TaskMemPtr(T* block) : block_(block) {}
  ~TaskMemPtr() { CoTaskMemFree(block_); }
  TaskMemPtr(TaskMemPtr&& other) noexcept : block_(other.release()) {}
  TaskMemPtr& operator=(TaskMemPtr&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  TaskMemPtr(const TaskMemPtr&) = delete;
  TaskMemPtr& operator=(const TaskMemPtr&) = delete;

  T* get() const { return block_; }
  T* operator->() const { return block_; }
  T& operator*() const { return *block_; }
  explicit operator bool() const { return block_ != nullptr; }
  // Frees what is held and gives the slot for the callee to fill.
  T** out() {
    reset();
    return &block_;
  }
  void reset(T* block = nullptr) {
    CoTaskMemFree(block_);
    block_ = block;
  }
  T* release() { return std::exchange(block_, nullptr); }

 private:
  T* block_ = nullptr;
};

}  // namespace kv::com
