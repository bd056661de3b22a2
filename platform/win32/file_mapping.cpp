/*
 * Emulates Win32 file mappings backed only by memory. A mapping handle owns either an unnamed
 * memfd or a named object's shared segment, and MapViewOfFile maps that descriptor with mmap.
 * Every view is recorded in a process-wide table keyed by its base address, which UnmapViewOfFile,
 * FlushViewOfFile and VirtualQuery consult. Each view holds a reference to its mapping, so closing
 * the mapping handle before unmapping keeps the mapping object alive until the last view goes.
 */
#include "platform/win32/file_mapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/diagnostics.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/handle.h"
#include "platform/win32/named_object.h"

namespace kv::win32 {
namespace {

// View offsets must be multiples of 64 KiB. For example, 0x10000 is accepted, while 0x1000 fails
// with ERROR_MAPPED_ALIGNMENT.
constexpr std::uint64_t kGranularity = 64 * 1024;

// A mapping: the descriptor of its memory (an unnamed memfd, or the named
// object's segment) and its size.
class MappingObject : public KernelObject {
 public:
  // The object owns ownFd and closes it when destroyed. Copying is deleted so that the descriptor
  // is closed only once.
  MappingObject(int ownFd, std::uint64_t size, bool writable) : ownFd_(ownFd), size_(size), writable_(writable) {}
  // size_ is read through named_, which is initialized first because it is declared before size_.
  MappingObject(std::shared_ptr<NamedObject> named, bool writable)
      : named_(std::move(named)), size_(named_->size()), writable_(writable) {}
  ~MappingObject() override {
    if (ownFd_ >= 0) close(ownFd_);
  }
  MappingObject(const MappingObject&) = delete;
  MappingObject& operator=(const MappingObject&) = delete;

  // A named mapping uses the segment descriptor of its named object; ownFd_ stays -1 and is never
  // closed.
  int fd() const { return named_ ? named_->segmentFd() : ownFd_; }
  std::uint64_t size() const { return size_; }
  bool writable() const { return writable_; }

 private:
  std::shared_ptr<NamedObject> named_;
  int ownFd_ = -1;
  std::uint64_t size_;
  bool writable_;
};

struct View {
  std::size_t length;
  std::shared_ptr<MappingObject> mapping;  // a view keeps its mapping alive
  bool writable = false;
};

struct ViewTable {
  std::mutex lock;
  // Keyed by base address, so upper_bound followed by one step back finds the view that contains
  // any given address.
  std::map<std::uintptr_t, View> views;
};

ViewTable& views() {
  static ViewTable* t = new ViewTable;  // outlives static destructors of other libraries
  return *t;
}

bool validProtection(DWORD protect) {
  // Only the low byte carries the page protection; any other page value is rejected.
  DWORD page = protect & 0xFF;
  return page == PAGE_READONLY || page == PAGE_READWRITE || page == PAGE_WRITECOPY;
}

HANDLE fail(DWORD code) {
  SetLastError(code);
  return nullptr;
}

std::u16string wideName(LPCSTR name) { return toWide(name); }

}  // namespace
}  // namespace kv::win32

using namespace kv::win32;

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name) {
  if (file != INVALID_HANDLE_VALUE) {
    kv::diagnostic("kernel objects", "CreateFileMapping: mappings of files are not supported, only of memory");
    return fail(ERROR_NOT_SUPPORTED);
  }
  // Example: high 1 and low 0 give 4 GiB. A zero size is refused, since an unnamed mapping would
  // have nothing to map.
  const std::uint64_t size = (std::uint64_t{maximumSizeHigh} << 32) | maximumSizeLow;
  if (!validProtection(protect) || size == 0) return fail(ERROR_INVALID_PARAMETER);
  // PAGE_WRITECOPY also counts as writable here.
  const bool writable = (protect & 0xFF) != PAGE_READONLY;

  if (!name || !*name) {
    int fd = memfd_create("kv-mapping", MFD_CLOEXEC);
    if (fd < 0) return fail(ERROR_NOT_ENOUGH_MEMORY);
    // The object is created before ftruncate, so when ftruncate fails its destructor closes the
    // memfd.
    auto mapping = std::make_shared<MappingObject>(fd, size, writable);
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) return fail(ERROR_NOT_ENOUGH_MEMORY);
    HANDLE handle = registerHandle(std::move(mapping));
    SetLastError(ERROR_SUCCESS);
    return handle;
  }
  bool existed = false;
  // true asks for the object to be created when the name is absent, and existed learns whether the
  // name was already in use. The factory wraps the named object with this call's writability.
  auto object = findOrCreateNamed(
      name, NamedType::Mapping, size, true,
      [&](std::shared_ptr<NamedObject> hold, bool) { return std::make_shared<MappingObject>(hold, writable); },
      &existed);
  if (!object) return nullptr;
  HANDLE handle = registerHandle(std::move(object));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name) {
  if (!name) return CreateFileMappingW(file, security, protect, maximumSizeHigh, maximumSizeLow, nullptr);
  return CreateFileMappingW(file, security, protect, maximumSizeHigh, maximumSizeLow, wideName(name).c_str());
}

HANDLE OpenFileMappingW(DWORD access, BOOL, LPCWSTR name) {
  if (!name) return fail(ERROR_INVALID_PARAMETER);
  // FILE_MAP_ALL_ACCESS is tested whole, and any write or copy bit makes the handle writable.
  const bool writable = (access & (FILE_MAP_WRITE | FILE_MAP_COPY)) != 0 || access == FILE_MAP_ALL_ACCESS;
  auto object = findOrCreateNamed(
      name, NamedType::Mapping, 0, false,
      [&](std::shared_ptr<NamedObject> hold, bool) { return std::make_shared<MappingObject>(hold, writable); },
      nullptr);
  return object ? registerHandle(std::move(object)) : nullptr;
}

HANDLE OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name) {
  return OpenFileMappingW(access, inherit, name ? wideName(name).c_str() : nullptr);
}

LPVOID MapViewOfFile(HANDLE handle, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
  auto mapping = lookupHandleAs<MappingObject>(handle);
  if (!mapping) return fail(ERROR_INVALID_HANDLE);
  const std::uint64_t offset = (std::uint64_t{offsetHigh} << 32) | offsetLow;
  if (offset % kGranularity != 0) return fail(ERROR_MAPPED_ALIGNMENT);
  // Example: for a mapping of 100000 bytes at offset 65536, bytes 0 maps the remaining 34464
  // bytes, while a request for 40000 bytes fails.
  if (offset >= mapping->size()) return fail(ERROR_ACCESS_DENIED);
  const std::uint64_t length = bytes == 0 ? mapping->size() - offset : bytes;
  if (length > mapping->size() - offset) return fail(ERROR_ACCESS_DENIED);

  int prot = PROT_READ;
  int flags = MAP_SHARED;
  // Writing needs a writable mapping. FILE_MAP_COPY instead gives a private copy-on-write view,
  // allowed even on a read-only mapping. Access with none of write, copy or read is invalid.
  if (access == FILE_MAP_ALL_ACCESS || (access & FILE_MAP_WRITE)) {
    if (!mapping->writable()) return fail(ERROR_ACCESS_DENIED);
    prot |= PROT_WRITE;
  } else if (access & FILE_MAP_COPY) {
    prot |= PROT_WRITE;
    flags = MAP_PRIVATE;
  } else if (!(access & FILE_MAP_READ)) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  void* base = mmap(nullptr, length, prot, flags, mapping->fd(), static_cast<off_t>(offset));
  // Any failure other than ENOMEM is reported as ERROR_ACCESS_DENIED.
  if (base == MAP_FAILED) return fail(errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_ACCESS_DENIED);
  auto& t = views();
  std::lock_guard g(t.lock);
  // writable is recorded so that VirtualQuery can report the view's protection.
  t.views[reinterpret_cast<std::uintptr_t>(base)] =
      View{static_cast<std::size_t>(length), std::move(mapping), (prot & PROT_WRITE) != 0};
  return base;
}

BOOL UnmapViewOfFile(LPCVOID base) {
  // The view is moved out and erased under the lock, then unmapped after the lock is released.
  View view;
  {
    auto& t = views();
    std::lock_guard g(t.lock);
    auto it = t.views.find(reinterpret_cast<std::uintptr_t>(base));
    if (it == t.views.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    view = std::move(it->second);
    t.views.erase(it);
  }
  munmap(const_cast<void*>(base), view.length);
  return TRUE;  // the mapping reference goes here, outside the table lock
}

BOOL FlushViewOfFile(LPCVOID base, SIZE_T bytes) {
  const auto address = reinterpret_cast<std::uintptr_t>(base);
  std::uintptr_t start;
  std::size_t length;
  {
    auto& t = views();
    std::lock_guard g(t.lock);
    // The last view starting at or below the address is checked to see whether its length covers
    // the address. An address inside a view, not only its base, is accepted.
    auto it = t.views.upper_bound(address);
    if (it == t.views.begin()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    --it;
    if (address >= it->first + it->second.length) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    std::size_t rest = it->first + it->second.length - address;
    length = bytes == 0 || bytes > rest ? rest : bytes;
    // msync needs a page-aligned start, so the start is rounded down and the length grows by the
    // same amount. With 4096-byte pages, base+5000 becomes base+4096 and the length gains 904.
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    start = address / page * page;
    length += address - start;
  }
  if (msync(reinterpret_cast<void*>(start), length, MS_SYNC) != 0) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  return TRUE;
}

SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T length) {
  if (!info || length < sizeof(MEMORY_BASIC_INFORMATION)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  auto& t = views();
  std::lock_guard g(t.lock);
  auto it = t.views.upper_bound(at);
  // The same lookup as FlushViewOfFile: any address inside a recorded view is found, and addresses
  // outside every view fail.
  if (it == t.views.begin() || at >= std::prev(it)->first + std::prev(it)->second.length) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return 0;
  }
  --it;
  // Only writable is recorded, so a copy-on-write view is reported as PAGE_READWRITE.
  const DWORD protect = it->second.writable ? PAGE_READWRITE : PAGE_READONLY;
  *info = MEMORY_BASIC_INFORMATION{reinterpret_cast<LPVOID>(it->first),
                                   reinterpret_cast<LPVOID>(it->first),
                                   protect,
                                   it->second.length,
                                   MEM_COMMIT,
                                   protect,
                                   MEM_MAPPED};
  return sizeof(MEMORY_BASIC_INFORMATION);
}
