// Data files shared between processes: the first process fills a segment,
// later ones use it without opening the file as long as it is the same
// file, and nobody ever uses a segment of another file or a half-filled one.
#include "engine/data/shared_data.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/testing/child_process.h"
#include "platform/win32/error.h"
#include "platform/win32/file_mapping.h"
#include "platform/win32/files.h"
#include "platform/win32/handle.h"

namespace {

constexpr char16_t kSegment[] = u"__KVR_TEST_SHARED_DATA__";

std::filesystem::path dataFile() {
  return std::filesystem::path(kvtest::machineRoot()) / "data.bin";
}

std::string text(const SharedDataFile& data) {
  auto bytes = data.Bytes();
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Loads the data file and answers how: the source (1 filled, 2 found,
// 3 private), plus 10 when the bytes differ from args[0], or 20 when the
// load failed.
KV_TEST_CHILD(loadData) {
  SharedDataFile data;
  if (!data.Load(kSegment, dataFile())) return 20;
  const int source = static_cast<int>(data.Source());
  return text(data) == args.at(0) ? source : 10 + source;
}

constexpr int kFilled = static_cast<int>(SharedDataSource::FilledSegment);
constexpr int kFound = static_cast<int>(SharedDataSource::FoundSegment);
constexpr int kPrivate = static_cast<int>(SharedDataSource::Private);

// Rewrites the file's bytes in place, keeping its size, inode and
// modification time: only a process that reads the file can tell.
void overwriteInPlace(const std::string& bytes) {
  struct stat before {};
  ASSERT_EQ(stat(dataFile().c_str(), &before), 0);
  int fd = open(dataFile().c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  close(fd);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, dataFile().c_str(), times, 0), 0);
}

TEST(SharedDataFile, ALaterProcessUsesTheSegmentWithoutReadingTheFile) {
  ASSERT_TRUE(kv::win32::writeFileAtomically(dataFile(), "first version"));
  SharedDataFile data;
  ASSERT_TRUE(data.Load(kSegment, dataFile()));
  EXPECT_EQ(data.Source(), SharedDataSource::FilledSegment);
  EXPECT_EQ(text(data), "first version");

  EXPECT_EQ(kvtest::runChild("loadData", {"first version"}), kFound);
  // Same size, inode and time, other bytes: the child still sees the
  // segment's, so it did not read the file.
  overwriteInPlace("FIRST VERSION");
  EXPECT_EQ(kvtest::runChild("loadData", {"first version"}), kFound);
}

TEST(SharedDataFile, AReplacedFileIsReadPrivatelyUntilTheLastHolderLetsGo) {
  ASSERT_TRUE(kv::win32::writeFileAtomically(dataFile(), "old"));
  SharedDataFile data;
  ASSERT_TRUE(data.Load(kSegment, dataFile()));
  ASSERT_TRUE(kv::win32::writeFileAtomically(dataFile(), "new and longer"));

  EXPECT_EQ(kvtest::runChild("loadData", {"new and longer"}), kPrivate);
  EXPECT_EQ(text(data), "old");  // the holder keeps what it loaded

  data.Release();
  EXPECT_EQ(kvtest::runChild("loadData", {"new and longer"}), kFilled);
}

TEST(SharedDataFile, NeverUsesAHalfFilledOrForeignSegment) {
  ASSERT_TRUE(kv::win32::writeFileAtomically(dataFile(), "contents"));
  struct Case {
    const char* name;
    DWORD size;
    bool stamped;  // copy a matching stamp in, without the completion word
  } cases[] = {{"zero-filled", 4096, false},
               {"stamped, not complete", 4096, true},
               {"ten bytes", 10, false}};
  for (const auto& c : cases) {
    // A matching stamp taken from a complete segment of the same file.
    std::string stamp;
    {
      SharedDataFile first;
      ASSERT_TRUE(first.Load(kSegment, dataFile()));
      const BYTE* start = first.Bytes().data() - kSharedStampSize;
      stamp.assign(reinterpret_cast<const char*>(start),
                   kSharedStampSize - 16);  // completion word left out
    }
    HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, c.size, kSegment);
    ASSERT_NE(mapping, nullptr);
    ASSERT_EQ(GetLastError(), ERROR_SUCCESS) << c.name;
    if (c.stamped) {
      void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
      std::memcpy(view, stamp.data(), stamp.size());
      UnmapViewOfFile(view);
    }
    SharedDataFile data;
    ASSERT_TRUE(data.Load(kSegment, dataFile())) << c.name;
    EXPECT_EQ(data.Source(), SharedDataSource::Private) << c.name;
    EXPECT_EQ(text(data), "contents") << c.name;
    data.Release();
    CloseHandle(mapping);
  }
}

TEST(SharedDataFile, FailsForMissingAndEmptyFiles) {
  const auto file = std::filesystem::path(kvtest::machineRoot()) / "absent.bin";
  SharedDataFile data;
  EXPECT_FALSE(data.Load(kSegment, file));
  EXPECT_FALSE(data.IsLoaded());
  ASSERT_TRUE(kv::win32::writeFileAtomically(file, ""));
  EXPECT_FALSE(data.Load(kSegment, file));
  EXPECT_FALSE(data.Load(kSegment, std::filesystem::path(kvtest::machineRoot())));  // a folder
  EXPECT_EQ(data.Bytes().size(), 0u);
  EXPECT_EQ(data.Source(), SharedDataSource::None);
}

}  // namespace
