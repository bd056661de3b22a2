// CMemMap: one text in a named block of shared memory that another process
// opens by name (the hand-over to the LRC writer). The block starts with a
// 32-bit little-endian byte count N and holds the N bytes of the text after
// it, as bytes of the system code page (Data) or as UTF-16LE (DataPtr); no
// terminator.
//
// The object records the block's real size when it maps it (a block found
// by name keeps the size its creator gave it, which may be smaller than
// asked), so a text that does not fit is refused (ERROR_INSUFFICIENT_BUFFER
// in LastErr, nothing written) and a stored count larger than the block is
// never trusted (ERROR_INVALID_DATA, the empty text). Failures are silent
// towards the user and noted in LastErr; 13 (ERROR_INVALID_DATA) also means
// "no block".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/variant.h"
#include "platform/win32/types.h"

class CMemMap {
 public:
  CMemMap() = default;
  ~CMemMap();
  CMemMap(const CMemMap&) = delete;
  CMemMap& operator=(const CMemMap&) = delete;

  // Makes the block of MemLen bytes, or finds the one of that name (which
  // keeps its contents and size); MemLen must be positive. VARIANT_TRUE
  // when it is mapped; a new block starts with N = 0. A block made earlier
  // by this object stays open (another process may not have read it yet)
  // until Destroy.
  VARIANT_BOOL Create(std::u16string_view MapName, int32_t MemLen);
  // The block read as system-code-page text.
  std::u16string Data();
  // Writes the text in the system code page; false when refused.
  bool Data(std::u16string_view text);
  // Writes the text as UTF-16LE; false when refused.
  bool DataPtr(std::u16string_view text);
  int32_t LastErr() const { return lastErr_; }
  // The block's size in bytes (0 without a block).
  uint32_t Size() const { return size_; }
  // Releases every block the object holds.
  void Destroy();

 private:
  struct Block {
    HANDLE mapping = nullptr;
    void* view = nullptr;
  };
  bool write(const void* bytes, uint32_t count);
  void release(Block& block);

  Block current_;
  std::vector<Block> earlier_;  // blocks of earlier Create calls, kept open
  uint32_t size_ = 0;
  int32_t lastErr_ = 0;
};
