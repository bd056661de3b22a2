// CGrowBuffer: a growable, zero-filled byte buffer with the suite's growth
// rule; CStringBuffer: its UTF-16 form, always kept zero-terminated. Owned by
// whoever embeds them (text writers, the table descriptor, conversions).
#pragma once

#include <memory>

#include "platform/win32/types.h"
#include "shared/error_code.h"

class CGrowBuffer {
 public:
  CGrowBuffer() = default;
  virtual ~CGrowBuffer() = default;
  CGrowBuffer(const CGrowBuffer&) = delete;
  CGrowBuffer& operator=(const CGrowBuffer&) = delete;

  // Drops the content and allocates count * elementSize zero bytes.
  virtual BOOL Alloc(DWORD count, DWORD elementSize);
  // mode 1: Alloc(count, 1). Otherwise grows to count elements keeping the
  // bytes; a size not above the capacity fails with KV_ERR_RESIZE.
  virtual BOOL Resize(DWORD count, int mode);
  // Chooses the size (bytes) of the next growth step towards `needed`.
  virtual void AdjustGrowth(DWORD needed, DWORD& size);
  virtual BOOL Set(const void* data, LONG bytes);
  virtual BOOL Append(const void* data, LONG bytes);
  // Takes ownership of a block of `capacity` bytes; used becomes 0.
  virtual void Attach(std::unique_ptr<BYTE[]> buffer, DWORD capacity, DWORD elementSize);
  virtual void OnAllocFailed() {}
  virtual void OnResizeFailed(DWORD /*size*/) {}

  void Release();

  const BYTE* GetBuffer() const { return buffer_.get(); }
  BYTE* GetBuffer() { return buffer_.get(); }
  DWORD GetUsed() const { return used_; }
  DWORD GetCapacity() const { return capacity_; }
  DWORD GetElementSize() const { return elementSize_; }
  CErrorCode& Error() { return error_; }
  const CErrorCode& Error() const { return error_; }

 protected:
  CErrorCode error_;
  DWORD passes_ = 10;  // growth passes in one append before the step grows
  DWORD step_ = 10240;
  DWORD elementSize_ = 1;
  DWORD used_ = 0;
  DWORD capacity_ = 0;
  std::unique_ptr<BYTE[]> buffer_;
};

class CStringBuffer : public CGrowBuffer {
 public:
  CStringBuffer() { elementSize_ = 2; }

  // Grows to exactly the text so far plus one wide terminator.
  void AdjustGrowth(DWORD needed, DWORD& size) override;

  using CGrowBuffer::Append;
  using CGrowBuffer::Set;
  // length in characters; -1 means up to the terminating zero.
  BOOL Set(const WCHAR* text, LONG length);
  BOOL Append(const WCHAR* text, LONG length);

  // The text, zero-terminated; the empty text when nothing was stored.
  const WCHAR* GetString() const;
  DWORD GetLength() const { return used_ / 2; }
};
