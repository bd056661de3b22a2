/*
 * Tests kv::FileLock on a descriptor the caller owns and kv::LockedFile, which opens a path and
 * locks it. The cases cover exclusive and shared conflicts, release, error codes, folder locks,
 * handing a lock over by move assignment, and a lock freed by a killed holder.
 */
#include "platform/base/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "platform/testing/child_process.h"

namespace fs = std::filesystem;

namespace {

fs::path lockPath(const char* name) { return fs::path(kvtest::machineRoot()) / name; }

TEST(FileLockTest, ExclusiveConflictsSharedDoNot) {
  struct Case {
    kv::LockKind first, second;
    bool secondGetsIt;
  } cases[] = {
      {kv::LockKind::Exclusive, kv::LockKind::Exclusive, false},
      {kv::LockKind::Exclusive, kv::LockKind::Shared, false},
      {kv::LockKind::Shared, kv::LockKind::Exclusive, false},
      {kv::LockKind::Shared, kv::LockKind::Shared, true},
  };
  for (const Case& c : cases) {
    const fs::path path = lockPath("kinds.lock");
    // Each case reuses one lock file. The lock from the previous case is released when that
    // iteration's objects are destroyed.
    kv::LockedFile first(path, {.kind = c.first});
    ASSERT_TRUE(first.held());
    // Another open file description conflicts even inside one process.
    kv::LockedFile second(path, {.kind = c.second, .wait = kv::LockWait::Try});
    // Of the four combinations, only two shared holders can hold the lock together.
    EXPECT_EQ(second.held(), c.secondGetsIt);
    if (!c.secondGetsIt) {
      // Try returns at once instead of waiting, and reports a conflict as EWOULDBLOCK.
      EXPECT_EQ(second.error(), EWOULDBLOCK);
    }
  }
}

TEST(FileLockTest, ReleaseLetsTheNextHolderIn) {
  const fs::path path = lockPath("release.lock");
  // fd is declared before lock, so the lock is destroyed first and the descriptor is closed after
  // it.
  kv::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  kv::FileLock lock(fd.get(), kv::LockKind::Exclusive);
  ASSERT_TRUE(lock.held());
  // The temporary LockedFile is destroyed at the end of the statement, so a successful probe does
  // not keep the lock.
  EXPECT_FALSE(kv::LockedFile(path, {.wait = kv::LockWait::Try}).held());
  lock.release();
  EXPECT_TRUE(kv::LockedFile(path, {.wait = kv::LockWait::Try}).held());
}

TEST(FileLockTest, FailuresAreNeverTakenForALock) {
  // A descriptor of -1 is never held and reports EBADF.
  kv::FileLock badFd(-1, kv::LockKind::Exclusive);
  EXPECT_FALSE(badFd.held());
  EXPECT_EQ(badFd.error(), EBADF);

  // A missing parent folder gives ENOENT, and no lock is held.
  kv::LockedFile missing(lockPath("no/such/folder/x.lock"));
  EXPECT_FALSE(missing.held());
  EXPECT_EQ(missing.error(), ENOENT);

  // With create false, an absent file is neither made nor locked.
  kv::LockedFile noCreate(lockPath("absent.lock"), {.create = false});
  EXPECT_FALSE(noCreate.held());
  EXPECT_FALSE(fs::exists(lockPath("absent.lock")));
}

TEST(FileLockTest, FolderLock) {
  const fs::path folder = lockPath("locked-folder");
  fs::create_directories(folder);
  kv::LockedFile a(folder, {.folder = true});
  ASSERT_TRUE(a.held());
  EXPECT_FALSE(kv::LockedFile(folder, {.folder = true, .wait = kv::LockWait::Try}).held());
}

TEST(FileLockTest, MoveAssignmentHandsTheLockOver) {
  const fs::path pathA = lockPath("move-a.lock"), pathB = lockPath("move-b.lock");
  kv::LockedFile a(pathA);
  kv::LockedFile b(pathB);
  ASSERT_TRUE(a.held() && b.held());
  // a drops its lock on pathA, and b is left holding nothing. The probes confirm that pathA is
  // free and pathB is still locked, now by a.
  a = std::move(b);
  EXPECT_TRUE(a.held());
  EXPECT_FALSE(b.held());
  EXPECT_TRUE(kv::LockedFile(pathA, {.wait = kv::LockWait::Try}).held());
  EXPECT_FALSE(kv::LockedFile(pathB, {.wait = kv::LockWait::Try}).held());
}

// The child takes the lock and kills itself, so no destructor releases it. The test then checks
// that the lock is free once the process is gone.
KV_TEST_CHILD(holdLockThenDie) {
  kv::LockedFile lock(args.at(0));
  if (!lock.held()) return 1;
  ::kill(::getpid(), SIGKILL);
  return 0;
}

TEST(FileLockTest, LockOfADeadProcessIsFree) {
  const fs::path path = lockPath("dead.lock");
  EXPECT_EQ(kvtest::runChild("holdLockThenDie", {path.string()}), 128 + SIGKILL);
  EXPECT_TRUE(kv::LockedFile(path, {.wait = kv::LockWait::Try}).held());
}

}  // namespace
