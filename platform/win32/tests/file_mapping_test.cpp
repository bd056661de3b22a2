// Memory-backed file mappings: views, errors, and named mappings shared with
// a second process, including one whose holder was killed.
#include "platform/win32/file_mapping.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <string>

#include "platform/testing/child_process.h"
#include "platform/win32/error.h"
#include "platform/win32/machine_root.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"

namespace {

// Milliseconds the parent waits for the holder child to signal readiness.
constexpr DWORD kLong = 10000;
// Size of the small mappings. A view offset of 4096 is refused as unaligned, while 65536 is
// accepted.
constexpr DWORD kSize = 4096;
// The parent and both child processes use this name to reach the same mapping.
const char kName[] = "KVMapMem_Sonaline_LRC-0042";
const char kText[] = "hand-over text";

// Counts /dev/shm entries named with this machine root's "kv-<tag>-" prefix; a directory that
// cannot be opened counts 0. The tests expect 0 once every view and handle is gone, so a segment
// left behind fails them.
int segmentsOfThisRoot() {
  int count = 0;
  const std::string prefix = "kv-" + kv::win32::machineTag() + "-";
  if (DIR* dir = opendir("/dev/shm")) {
    while (dirent* e = readdir(dir)) count += std::string_view(e->d_name).starts_with(prefix);
    closedir(dir);
  }
  return count;
}

// Creates the mapping with twice the size, as a later process whose own idea
// of the size differs would: exit 0 when it found the first one intact.
KV_TEST_CHILD(findMapping) {
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 2 * kSize, kName);
  // Each distinct exit code identifies the failed check to the parent's EXPECT.
  if (!mapping) return 10;
  if (GetLastError() != ERROR_ALREADY_EXISTS) return 11;
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  if (!view) return 12;
  if (std::strcmp(view, kText) != 0) return 13;
  // Reading one byte past kSize is refused, proving the view kept the first creator's size rather
  // than 2 * kSize.
  if (MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kSize + 1) || GetLastError() != ERROR_ACCESS_DENIED) return 14;
  view[0] = 'H';  // seen by the parent
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return 0;
}

// Creates the mapping fresh, writes kText, signals the parent and then sleeps forever. It ends
// only when the parent kills it.
KV_TEST_CHILD(holdMapping) {
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, kName);
  if (!mapping || GetLastError() != ERROR_SUCCESS) return 10;
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!view) return 11;
  std::strcpy(view, kText);
  // The parent creates this event before spawning the child, so opening it by name here cannot
  // race its creation.
  HANDLE ready = OpenEventA(EVENT_ALL_ACCESS, FALSE, "ready");
  if (!ready || !SetEvent(ready)) return 12;
  for (;;) Sleep(1000);
}

TEST(FileMapping, ViewsOfOneMappingShareBytesAndOutliveTheHandle) {
  // Three 65536-byte units, so a view can start at offset 65536 and still lie inside the mapping.
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 3 * 65536, nullptr);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  auto* whole = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  // A 100-byte view starting at byte 65536 of the same mapping, so tail[5] aliases whole[65536 +
  // 5].
  auto* tail = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 65536, 100));
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(whole[3 * 65536 - 1], 0);  // zero-filled
  whole[65536 + 5] = 0xAB;
  EXPECT_EQ(tail[5], 0xAB);
  // Closing the mapping handle leaves both views working: a later write through whole still shows
  // in tail.
  EXPECT_TRUE(CloseHandle(mapping));
  whole[65536 + 6] = 0xCD;
  EXPECT_EQ(tail[6], 0xCD);
  // FlushViewOfFile accepts an address inside a view, not only the view's base.
  EXPECT_TRUE(FlushViewOfFile(whole + 10, 0));
  EXPECT_TRUE(UnmapViewOfFile(whole));
  EXPECT_TRUE(UnmapViewOfFile(tail));
  EXPECT_FALSE(UnmapViewOfFile(tail));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
}

TEST(FileMapping, RefusesBadRequests) {
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, nullptr);
  HANDLE readOnly = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, kSize, nullptr);
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  struct Case {
    const char* what;
    HANDLE handle;
    DWORD access, offset;
    SIZE_T bytes;
    DWORD error;
  };
  // Both an arbitrary handle value and a valid event handle give ERROR_INVALID_HANDLE. Requests
  // beyond the mapping's size give ERROR_ACCESS_DENIED, not an invalid-parameter code.
  const Case cases[] = {
      {"bad handle", reinterpret_cast<HANDLE>(0x4444), FILE_MAP_READ, 0, 0, ERROR_INVALID_HANDLE},
      {"not a mapping", event, FILE_MAP_READ, 0, 0, ERROR_INVALID_HANDLE},
      {"past the end", mapping, FILE_MAP_READ, 0, kSize + 1, ERROR_ACCESS_DENIED},
      {"offset past the end", mapping, FILE_MAP_READ, 65536, 0, ERROR_ACCESS_DENIED},
      {"unaligned offset", mapping, FILE_MAP_READ, 4096, 0, ERROR_MAPPED_ALIGNMENT},
      {"write to read-only", readOnly, FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED},
      {"no access", mapping, 0, 0, 0, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_EQ(MapViewOfFile(c.handle, c.access, 0, c.offset, c.bytes), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  // A memory-backed mapping has no file to take its size from, so a size of 0 is refused.
  EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, u"Empty"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, 0x40, 0, kSize, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, u"Nothing"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // kSize lies in no view, so flushing at its address fails with ERROR_INVALID_ADDRESS.
  EXPECT_FALSE(FlushViewOfFile(&kSize, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
  CloseHandle(mapping);
  CloseHandle(readOnly);
  CloseHandle(event);
}

TEST(FileMapping, ExistingNameKeepsItsSizeAndContents) {
  HANDLE first = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, u"Shared");
  auto* view = static_cast<char*>(MapViewOfFile(first, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  std::strcpy(view, kText);
  // Asking for four times the size still yields the existing mapping. Reading kSize + 1 bytes
  // fails, and the text written through first is visible.
  HANDLE second = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4 * kSize, u"Shared");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(MapViewOfFile(second, FILE_MAP_READ, 0, 0, kSize + 1), nullptr);
  auto* again = static_cast<char*>(MapViewOfFile(second, FILE_MAP_READ, 0, 0, 0));
  EXPECT_STREQ(again, kText);
  // A view keeps the mapping alive for OpenFileMapping after every handle is closed.
  CloseHandle(first);
  CloseHandle(second);
  HANDLE opened = OpenFileMappingW(FILE_MAP_READ, FALSE, u"Shared");
  ASSERT_NE(opened, nullptr);
  CloseHandle(opened);
  // Mappings and mutexes share one namespace. While views keep "Shared" alive, a mutex of that
  // name cannot be created, and the call fails with ERROR_INVALID_HANDLE.
  HANDLE clash = CreateMutexW(nullptr, FALSE, u"Shared");
  EXPECT_EQ(clash, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  UnmapViewOfFile(view);
  UnmapViewOfFile(again);
  // Only after the last view is gone is the name free and the backing segment removed.
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, u"Shared"), nullptr);
  EXPECT_EQ(segmentsOfThisRoot(), 0);
}

TEST(FileMapping, SecondProcessFindsTheMappingIntact) {
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, kName);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  std::strcpy(view, kText);
  // The child checks for ERROR_ALREADY_EXISTS and kText, then writes 'H' at byte 0, which the
  // parent reads back through its own view.
  EXPECT_EQ(kvtest::runChild("findMapping"), 0);
  EXPECT_EQ(view[0], 'H');
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  EXPECT_EQ(segmentsOfThisRoot(), 0);
}

TEST(FileMapping, MappingOfAKilledHolderIsAbsent) {
  // Manual-reset and initially unset. It is created before the child starts, so the child's
  // OpenEventA finds it.
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "ready");
  pid_t holder = kvtest::spawnChild("holdMapping");
  ASSERT_EQ(WaitForSingleObject(ready, kLong), WAIT_OBJECT_0);
  HANDLE seen = OpenFileMappingA(FILE_MAP_READ, FALSE, kName);
  ASSERT_NE(seen, nullptr);
  auto* view = static_cast<char*>(MapViewOfFile(seen, FILE_MAP_READ, 0, 0, 0));
  EXPECT_STREQ(view, kText);
  UnmapViewOfFile(view);
  CloseHandle(seen);

  // The holder never closes its handle or view. Because the parent has already released its own,
  // the name should vanish once the holder dies.
  kill(holder, SIGKILL);
  // waitChild reports death by a signal as 128 plus the signal number, for SIGKILL 128 + 9 = 137.
  EXPECT_EQ(kvtest::waitChild(holder), 128 + SIGKILL);
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, kName), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Creating the name again gives a new mapping, reported with ERROR_SUCCESS and zero-filled, not
  // the dead holder's bytes.
  HANDLE fresh = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, kName);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  view = static_cast<char*>(MapViewOfFile(fresh, FILE_MAP_READ, 0, 0, 0));
  EXPECT_EQ(view[0], 0);  // new and zeroed
  UnmapViewOfFile(view);
  CloseHandle(fresh);
  CloseHandle(ready);
  EXPECT_EQ(segmentsOfThisRoot(), 0);
}

TEST(FileMapping, VirtualQueryGivesAViewsExactLength) {
  // A 100-byte mapping, smaller than a page, so any rounding of the reported size would show.
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, u"query-size");
  ASSERT_NE(mapping, nullptr);
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  MEMORY_BASIC_INFORMATION info{};
  // A query at an address inside the view reports the region from the view's base.
  ASSERT_EQ(VirtualQuery(view + 10, &info, sizeof info), sizeof info);
  EXPECT_EQ(info.BaseAddress, view);
  EXPECT_EQ(info.RegionSize, 100u);  // not rounded up to a page
  EXPECT_EQ(info.Protect, PAGE_READWRITE);
  // The first byte past the 100 lies outside the view. A buffer smaller than
  // MEMORY_BASIC_INFORMATION is refused separately with ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(VirtualQuery(view + 100, &info, sizeof info), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  EXPECT_EQ(VirtualQuery(view, &info, 4), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  UnmapViewOfFile(view);
  // After unmapping, VirtualQuery no longer knows the address.
  EXPECT_EQ(VirtualQuery(view, &info, sizeof info), 0u);
  CloseHandle(mapping);
}

}  // namespace
