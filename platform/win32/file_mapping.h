// File mappings backed by memory: an unnamed one lives in the process, a
// named one in the machine root's namespace (named_object.h), shared by every
// process that creates or opens the name. Views are mmap'ed and keep their
// mapping alive after its handle is closed, as on the original platform.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD PAGE_WRITECOPY = 0x08;
constexpr DWORD SEC_COMMIT = 0x08000000;

constexpr DWORD FILE_MAP_COPY = 0x0001;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// The view offset is not a multiple of the allocation granularity (64 KiB).
constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;
// UnmapViewOfFile of an address that starts no view.
constexpr DWORD ERROR_INVALID_ADDRESS = 487;

// Only file == INVALID_HANDLE_VALUE (memory-backed) is supported; a size of 0
// fails with ERROR_INVALID_PARAMETER. An existing name is opened instead,
// keeping its own size and contents, with GetLastError() ==
// ERROR_ALREADY_EXISTS. A new mapping is zero-filled.
HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name);
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name);
// ERROR_FILE_NOT_FOUND when no process holds a mapping of that name.
HANDLE OpenFileMappingW(DWORD access, BOOL inherit, LPCWSTR name);
HANDLE OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name);

// bytes == 0 maps from the offset to the end. A view past the end fails with
// ERROR_ACCESS_DENIED, as does write access to a PAGE_READONLY mapping.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(LPCVOID base);
BOOL FlushViewOfFile(LPCVOID base, SIZE_T bytes);

// What VirtualQuery reports of a view of a mapping (the only memory this
// layer knows): the view's base and its length in bytes as mapped, that is
// the mapping's own size when the whole mapping was mapped, not rounded up
// to pages (the rest of the last page is not shared with other processes).
struct MEMORY_BASIC_INFORMATION {
  LPVOID BaseAddress;
  LPVOID AllocationBase;
  DWORD AllocationProtect;
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
};
using PMEMORY_BASIC_INFORMATION = MEMORY_BASIC_INFORMATION*;
constexpr DWORD MEM_COMMIT = 0x1000;
constexpr DWORD MEM_MAPPED = 0x40000;
// Fills `info` for the view holding `address` and returns sizeof(*info); 0
// with ERROR_INVALID_ADDRESS for an address in no view, or
// ERROR_INSUFFICIENT_BUFFER when `length` is too small.
SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T length);
