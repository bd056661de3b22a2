/*
 * Shares one in-memory copy of a data file between processes through a named shared-memory
 * segment. The first process to create the segment stats the file, reads it in behind a
 * stamp-sized header, writes the stamp (size, modification time, inode, device) and then publishes
 * a completion word. A process that finds the segment already made compares that stamp with its
 * own stat of the file and maps the whole segment read-only when they match. On a mismatch, an
 * unfinished fill or a segment too small to map, it reads the file into private memory instead.
 * SharedEnglishData loads the two English files as a pair under a lock.
 */
#include "engine/data/shared_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/base/byte_io.h"
#include "platform/base/diagnostics.h"
#include "platform/base/unique_fd.h"
#include "platform/win32/error.h"
#include "platform/win32/file_read.h"
#include "platform/win32/file_mapping.h"
#include "platform/win32/handle.h"
#include "platform/win32/paths.h"

namespace {

// Stamp layout at the start of a segment, little-endian: "KVSD", layout,
// file size, modification time (seconds, nanoseconds), inode, device, and
// the completion word, which the filling process stores last.
constexpr BYTE kMagic[4] = {'K', 'V', 'S', 'D'};
// readStamp refuses a segment whose layout word differs, so a change to the offsets below needs a
// new value here.
constexpr std::uint32_t kLayout = 1;
// Byte offsets from the segment start; the magic and layout word take bytes 0 to 7, and the
// completion word takes 48 to 51.
constexpr std::size_t kSizeAt = 8;
constexpr std::size_t kSecondsAt = 16;
constexpr std::size_t kNanosAt = 24;
constexpr std::size_t kInodeAt = 32;
constexpr std::size_t kDeviceAt = 40;
constexpr std::size_t kCompleteAt = 48;
// Stored only once the data and the stamp are in place; any other value means the segment is not
// ready.
constexpr std::uint32_t kComplete = 0x454E4F44;  // "DONE"

// Identifies one version of a file as stat reports it; a segment is reused only when all five
// fields are equal, so a rewritten or replaced file (new size, time or inode) is not taken for the
// old one.
struct FileStamp {
  std::uint64_t size;
  std::int64_t seconds;
  std::uint32_t nanos;
  std::uint64_t inode;
  std::uint64_t device;

  bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const struct stat& st) {
  return FileStamp{static_cast<std::uint64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec),
                   static_cast<std::uint32_t>(st.st_mtim.tv_nsec),
                   static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_dev)};
}

// The stamp's fields lie inside the kSharedStampSize bytes every segment
// has in front of the file.
void writeStamp(BYTE* p, const FileStamp& s) {
  std::memcpy(p, kMagic, 4);
  kv::storeLe32(p + 4, kLayout);
  kv::storeLe64(p + kSizeAt, s.size);
  kv::storeLe64(p + kSecondsAt, static_cast<std::uint64_t>(s.seconds));
  kv::storeLe32(p + kNanosAt, s.nanos);
  kv::storeLe64(p + kInodeAt, s.inode);
  kv::storeLe64(p + kDeviceAt, s.device);
}

// Returns false on a wrong magic or layout and leaves s untouched; Load treats that as another
// version of the file.
bool readStamp(const BYTE* p, FileStamp& s) {
  if (std::memcmp(p, kMagic, 4) != 0 || kv::loadLe32(p + 4) != kLayout) return false;
  s.size = kv::loadLe64(p + kSizeAt);
  s.seconds = static_cast<std::int64_t>(kv::loadLe64(p + kSecondsAt));
  s.nanos = kv::loadLe32(p + kNanosAt);
  s.inode = kv::loadLe64(p + kInodeAt);
  s.device = kv::loadLe64(p + kDeviceAt);
  return true;
}

// The completion word is the one field that another process may read while
// it is written: an atomic store after every other byte, an atomic load
// before any of them (the view is page-aligned, so the word is aligned).
std::atomic_ref<std::uint32_t> completeWord(void* view) {
  return std::atomic_ref<std::uint32_t>(
      *reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(view) + kCompleteAt));
}

// Reads exactly `size` bytes of `fd`; false on an error or an early end.
bool readAll(int fd, BYTE* out, std::uint64_t size) {
  // The count is compared as a signed value, so both an error result and a short read fail.
  return kv::readFull(fd, out, static_cast<std::size_t>(size)) == static_cast<long long>(size);
}

kv::UniqueFd openForReading(const std::filesystem::path& file) {
  int fd;
  // Retries an open interrupted by a signal; any other failure yields a negative fd, which Load
  // checks.
  do {
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  return kv::UniqueFd(fd);
}

// Always returns false, so a failing Load can report and return in one statement.
bool complain(const std::filesystem::path& file, const std::string& what) {
  kv::diagnostic("engine", file.string() + ": " + what);
  return false;
}

}  // namespace

SharedDataFile::~SharedDataFile() { Release(); }

// Each handle is released only when set and then cleared, so repeated calls do nothing more; the
// private copy is dropped together with bytes_.
void SharedDataFile::Release() {
  if (view_) UnmapViewOfFile(view_);
  if (mapping_) CloseHandle(mapping_);
  view_ = nullptr;
  mapping_ = nullptr;
  private_ = {};
  bytes_ = {};
  source_ = SharedDataSource::None;
}

bool SharedDataFile::Load(std::u16string_view segmentName, const std::filesystem::path& file) {
  // A failed Load therefore leaves the object empty, with source None.
  Release();
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return complain(file, std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return complain(file, "is a folder");
  if (!S_ISREG(st.st_mode)) return complain(file, "not a file");
  // Empty files are refused here as in LoadPrivately, so bytes_ is never empty after a successful
  // load.
  if (st.st_size <= 0) return complain(file, "the file is empty");
  if (static_cast<std::uint64_t>(st.st_size) > kMaxSharedDataBytes)
    return complain(file, "larger than the " + std::to_string(kMaxSharedDataBytes >> 20) + " MB a data file may have");
  const FileStamp stamp = stampOf(st);
  const std::uint64_t segmentSize = kSharedStampSize + stamp.size;

  const std::u16string name(segmentName);
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                      static_cast<DWORD>(segmentSize >> 32),
                                      static_cast<DWORD>(segmentSize), name.c_str());
  if (!mapping) return complain(file, "no shared memory for the file");
  // Must be read right after CreateFileMappingW; when the name already exists, the handle refers
  // to another process's segment, whose size may differ from segmentSize.
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;

  if (existed) {
    // Another process made the segment: check its stamp before trusting
    // anything in it, and open no file when it matches.
    void* head = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kSharedStampSize);
    const char* mismatch = nullptr;
    FileStamp found{};
    if (!head) {
      mismatch = "is too small";
    } else if (completeWord(head).load(std::memory_order_acquire) != kComplete) {
      mismatch = "is still being filled";
    } else if (!readStamp(static_cast<const BYTE*>(head), found) || !(found == stamp)) {
      mismatch = "holds another version of the file";
    }
    if (head) UnmapViewOfFile(head);
    // Mapping segmentSize bytes fails when the existing segment is smaller than this file, which
    // is reported as too small.
    void* whole = mismatch ? nullptr : MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, segmentSize);
    if (!whole) {
      CloseHandle(mapping);
      return LoadPrivately(file, mismatch ? mismatch : "is too small");
    }
    mapping_ = mapping;
    view_ = whole;
    bytes_ = {static_cast<const BYTE*>(whole) + kSharedStampSize,
              static_cast<std::size_t>(stamp.size)};
    source_ = SharedDataSource::FoundSegment;
    return true;
  }

  // Size 0 maps the whole new segment, writable, because this process fills it.
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  if (!view) {
    CloseHandle(mapping);
    return complain(file, "cannot map shared memory for the file");
  }
  const kv::UniqueFd fd = openForReading(file);
  struct stat opened {};
  // The opened file must carry the stamp the segment was sized from; a file replaced between stat
  // and open would otherwise fill the segment with another version.
  const bool ok = fd.get() >= 0 && fstat(fd.get(), &opened) == 0 && stampOf(opened) == stamp &&
                  readAll(fd.get(), static_cast<BYTE*>(view) + kSharedStampSize, stamp.size);
  if (!ok) {
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    // Left without its completion word, a segment another process has already opened reads as
    // still being filled there.
    return complain(file, "cannot read the file (or it changed while it was read)");
  }
  // The stamp goes in before the completion word, and readers check the word first, so none sees a
  // half-written stamp.
  writeStamp(static_cast<BYTE*>(view), stamp);
  completeWord(view).store(kComplete, std::memory_order_release);
  mapping_ = mapping;
  view_ = view;
  bytes_ = {static_cast<const BYTE*>(view) + kSharedStampSize,
            static_cast<std::size_t>(stamp.size)};
  source_ = SharedDataSource::FilledSegment;
  return true;
}

bool SharedDataFile::LoadPrivately(const std::filesystem::path& file, const char* why) {
  kv::diagnostic("engine", "the shared copy of " + file.string() + " " + why +
                               "; reading the file for this process only");
  std::string bytes;
  if (const kv::win32::ReadError error = kv::win32::readWholeFile(file, bytes, kMaxSharedDataBytes))
    return complain(file, error.reason);
  if (bytes.empty()) return complain(file, "the file is empty");
  private_.assign(bytes.begin(), bytes.end());
  // bytes_ views private_, which must stay alive and unchanged while the data is used; Release
  // clears both.
  bytes_ = private_;
  source_ = SharedDataSource::Private;
  return true;
}

SharedEnglishData& SharedEnglishData::Instance() {
  // A function-local static is built on the first call, and C++ makes that initialisation
  // thread-safe.
  static SharedEnglishData data;  // released when the engine is unloaded
  return data;
}

bool SharedEnglishData::Load(const std::string& folder) {
  std::lock_guard g(lock_);
  // A second Load after a success returns at once, whatever folder it names.
  if (loaded_) return true;
  if (!lexicon_.Load(u"__KVR_SHAREMEM_ENGLISH_DATA_1__",
                     DataFilePath(folder, '/', "mEnglishLexicon.dat")) ||
      !alphabet_.Load(u"__KVR_SHAREMEM_ENGLISH_DATA_2__",
                      DataFilePath(folder, '/', "mEnglishAlphabet.dat"))) {
    // If either file fails, both are released, so the pair is loaded together or not at all.
    lexicon_.Release();
    alphabet_.Release();
    return false;
  }
  loaded_ = true;
  return true;
}

bool SharedEnglishData::IsLoaded() const {
  std::lock_guard g(lock_);
  return loaded_;
}

void SharedEnglishData::Unload() {
  std::lock_guard g(lock_);
  lexicon_.Release();
  alphabet_.Release();
  loaded_ = false;
}

std::filesystem::path DataFilePath(const std::string& folder, char separator,
                                   std::string_view name) {
  std::string path = folder;
  path += separator;
  path += name;
  // For example, folder "data", '/' and "mDic.dat" give the host form of "data/mDic.dat".
  return kv::win32::hostPathA(path);
}
