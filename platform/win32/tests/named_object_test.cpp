// Named mutexes, semaphores and events shared by the processes of a machine
// root: existence, types, exclusion, counts, and holders that die.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/machine_root.h"
#include "platform/win32/named_object.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"

namespace {

using kv::win32::fromUtf8;
using kv::win32::toUtf8;

constexpr DWORD kLong = 10000;
const std::u16string kReady = u"kvtest-ready";

// The files of this root's objects still present: segments and lock files.
std::vector<std::string> leftovers() {
  std::vector<std::string> found;
  const std::string prefix = "kv-" + kv::win32::machineTag() + "-";
  if (DIR* dir = opendir("/dev/shm")) {
    while (dirent* e = readdir(dir)) {
      if (std::string_view(e->d_name).starts_with(prefix)) found.emplace_back(e->d_name);
    }
    closedir(dir);
  }
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(kv::win32::objectsFolder(), ec)) {
    if (e.path().extension() == ".obj") found.push_back(e.path().filename().string());
  }
  return found;
}

// A child that makes an object, says so through the ready event, and then
// hangs until it is killed.
pid_t startHolder(const std::string& child, const std::u16string& name, HANDLE ready) {
  // Reset first, because SetUp creates the event as manual-reset. A signal left by an earlier
  // holder would otherwise end the wait before this child has made its object.
  ResetEvent(ready);
  pid_t pid = kvtest::spawnChild(child, {toUtf8(name)});
  // This is EXPECT rather than ASSERT because the function must return a pid. If the spawn fails,
  // the wait below still gives up after kLong.
  EXPECT_GT(pid, 0);
  EXPECT_EQ(WaitForSingleObject(ready, kLong), WAIT_OBJECT_0) << "child " << child << " never got ready";
  return pid;
}

void kill9(pid_t pid) {
  kill(pid, SIGKILL);
  // The child's end is reported shell-style as 128 plus the signal, so a SIGKILL death reads 137.
  // Waiting also reaps the child before the caller checks what became of its objects.
  EXPECT_EQ(kvtest::waitChild(pid), 128 + SIGKILL);
}

// Shared tail of the holder children: it sets the parent's ready event, then sleeps forever with
// its handles open until kill9. Exit 90 means the event could not be opened or set.
int tellReadyAndHang() {
  HANDLE ready = OpenEventW(EVENT_ALL_ACCESS, FALSE, kReady.c_str());
  if (!ready || !SetEvent(ready)) return 90;
  for (;;) Sleep(1000);
}

// Creates the mutex already owned. Any existing object (last error not ERROR_SUCCESS) gives exit
// 10, so a ready child is known to be the first and only owner.
KV_TEST_CHILD(ownMutex) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, fromUtf8(args.at(0)).c_str());
  if (!mutex || GetLastError() != ERROR_SUCCESS) return 10;
  return tellReadyAndHang();
}

// The semaphore is made with count 1 of 1 and kept open. Exit 10 if the name existed already, so
// the parent knows this child created it.
KV_TEST_CHILD(holdSemaphore) {
  HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, fromUtf8(args.at(0)).c_str());
  if (!semaphore || GetLastError() != ERROR_SUCCESS) return 10;
  return tellReadyAndHang();
}

// Exit 1 when another instance holds the name, 0 when this is the first.
KV_TEST_CHILD(isAlreadyRunning) {
  HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, fromUtf8(args.at(0)).c_str());
  if (!semaphore) return 10;
  // Create succeeds on an existing semaphore too, so only the last error tells the two cases
  // apart. The handle is left to process exit.
  return GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
}

// Opens mutex args[0] and waits for it for args[1] ms: 0 when it was taken
// (and released), 1 on timeout.
KV_TEST_CHILD(takeMutex) {
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, fromUtf8(args.at(0)).c_str());
  if (!mutex) return 10;
  // args[1] is the wait in ms. A value of 0 makes a single poll, which MutexExcludesASecondProcess
  // uses to see that the parent owns the mutex.
  DWORD r = WaitForSingleObject(mutex, static_cast<DWORD>(std::stoul(args.at(1))));
  if (r == WAIT_TIMEOUT) return 1;
  // Exit 11 covers WAIT_ABANDONED and failures, so a dead previous owner is not taken for a plain
  // take.
  if (r != WAIT_OBJECT_0) return 11;
  return ReleaseMutex(mutex) ? 0 : 12;
}

KV_TEST_CHILD(postThree) {
  HANDLE semaphore = OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, FALSE, fromUtf8(args.at(0)).c_str());
  if (!semaphore) return 10;
  // A release of 20 must fail with ERROR_TOO_MANY_POSTS, since the parent's semaphore has maximum
  // 10. The refused release must also leave the count untouched for the next check.
  if (ReleaseSemaphore(semaphore, 20, nullptr) || GetLastError() != ERROR_TOO_MANY_POSTS) return 11;
  LONG previous = -1;
  if (!ReleaseSemaphore(semaphore, 3, &previous)) return 12;
  // previous must be 0. The parent creates the semaphore with count 0 and waits it back down to 0
  // before it spawns the second poster.
  return previous == 0 ? 0 : 13;
}

KV_TEST_CHILD(setEvent) {
  HANDLE event = OpenEventW(EVENT_ALL_ACCESS, FALSE, fromUtf8(args.at(0)).c_str());
  return event && SetEvent(event) ? 0 : 10;
}

// Creating an event under a name that the parent holds as a mutex.
KV_TEST_CHILD(clashingEvent) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, fromUtf8(args.at(0)).c_str());
  // Exit 0 only when creation is refused with ERROR_INVALID_HANDLE, the code a name held by
  // another type gives.
  return !event && GetLastError() == ERROR_INVALID_HANDLE ? 0 : 10;
}

// Each test gets a fresh ready event. On tear-down the fixture checks that closing every handle
// has removed all segments and lock files of this root.
class NamedObjects : public ::testing::Test {
 protected:
  void SetUp() override { ready_ = CreateEventW(nullptr, TRUE, FALSE, kReady.c_str()); }
  void TearDown() override {
    // ready_ is itself a named object, so it is closed before leftovers() counts the files.
    CloseHandle(ready_);
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << "objects left behind";
  }
  // Manual-reset and initially unsignalled; startHolder resets it before each child.
  HANDLE ready_ = nullptr;
};

// Characters outside the kept set become '~' plus four hex digits of the UTF-16 unit. For example,
// '\\' (0x5C) turns "a\\b" into "a~005cb", so no separator or ".." survives in a stem.
TEST(ObjectFileStem, IsASafeFileNameForAnyName) {
  struct Case {
    std::u16string name;
    std::string stem;
  };
  const Case cases[] = {
      {u"TTS3_Mutex_123", "TTS3_Mutex_123"},
      {u"KV-Soravo_Mutex", "KV-Soravo_Mutex"},
      {u"a\\b", "a~005cb"},
      {u"../x", "~002e~002e~002fx"},
      {u"語音", "~8a9e~97f3"},
      {u"50%", "50~0025"},
      {u"a~b", "a~007eb"},  // the escape character is escaped itself
  };
  for (const auto& c : cases) EXPECT_EQ(kv::win32::objectFileStem(c.name), c.stem) << c.stem;

  // 300 characters escape to 300 × 5 = 1500 bytes, so the stem must be shortened to at most 160.
  // The differing last character checks that shortening still tells the two names apart.
  std::u16string longA(300, u'測'), longB = longA;
  longB.back() = u'試';
  auto a = kv::win32::objectFileStem(longA), b = kv::win32::objectFileStem(longB);
  EXPECT_LE(a.size(), 160u);
  EXPECT_NE(a, b);
}

TEST_F(NamedObjects, PrefixesAndPlainNameMeanTheSameObject) {
  HANDLE first = CreateMutexW(nullptr, FALSE, u"Global\\Same");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // "Global\\", "Local\\", no prefix and a lowercase "global\\" all reach one object; only the
  // part after the prefix keeps its case.
  for (const char16_t* alias : {u"Local\\Same", u"Same", u"global\\Same"}) {
    HANDLE again = CreateMutexW(nullptr, FALSE, alias);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(again);
  }
  HANDLE other = CreateMutexW(nullptr, FALSE, u"same");  // names are case-sensitive
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(other);
  CloseHandle(first);
}

TEST_F(NamedObjects, NameOfAnotherTypeFailsWithInvalidHandle) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Clash");
  ASSERT_NE(mutex, nullptr);
  // Cleared first so each check sees the code set by the failing call, not one left over from
  // CreateMutexW.
  SetLastError(0);
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"Clash"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(CreateSemaphoreW(nullptr, 1, 1, u"Clash"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // Opening under the wrong type is refused the same way as creating.
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"Clash"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(kvtest::runChild("clashingEvent", {"Clash"}), 0);  // also from a process that holds nothing
  CloseHandle(mutex);
}

TEST_F(NamedObjects, OpenFindsOnlyObjectsSomebodyHolds) {
  SetLastError(0);
  // A name nobody holds gives ERROR_FILE_NOT_FOUND; a null name gives ERROR_INVALID_PARAMETER.
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"Nobody"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, u"Held");
  HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"Held");
  ASSERT_NE(opened, nullptr);
  SetEvent(opened);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);  // the same object
  CloseHandle(event);
  CloseHandle(opened);
  // Once both handles are closed the object is gone, so an open by name fails again.
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"Held"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(NamedObjects, MutexExcludesASecondProcess) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Exclusive");
  ASSERT_NE(mutex, nullptr);
  // The parent owns the mutex, so a child polling with 0 ms times out and exits 1.
  EXPECT_EQ(kvtest::runChild("takeMutex", {"Exclusive", "0"}), 1);
  pid_t waiter = kvtest::spawnChild("takeMutex", {"Exclusive", std::to_string(kLong)});
  // Gives the waiter time to block before the release. A late starter would find the mutex free
  // and also exit 0, so the result is the same either way.
  Sleep(50);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(kvtest::waitChild(waiter), 0);
  EXPECT_EQ(WaitForSingleObject(mutex, kLong), WAIT_OBJECT_0);  // released by the child: not abandoned
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST_F(NamedObjects, MutexOfAKilledOwnerIsAbandonedOrAbsent) {
  // Still held by us: the next owner learns that the owner died.
  pid_t owner = startHolder("ownMutex", u"Dying", ready_);
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, u"Dying");
  ASSERT_NE(mutex, nullptr);
  // The timeout proves the child really owns the mutex before it is killed.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
  kill9(owner);
  // After SIGKILL the wait reports WAIT_ABANDONED yet grants ownership, hence the ReleaseMutex
  // that follows.
  EXPECT_EQ(WaitForSingleObject(mutex, kLong), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  // Abandonment is reported once; the next wait is a plain success.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);

  // Held by nobody else: it is gone, and a create starts afresh.
  owner = startHolder("ownMutex", u"Dying", ready_);
  kill9(owner);
  // With no handle left anywhere, the kill removed the object. Create therefore reports
  // ERROR_SUCCESS instead of ERROR_ALREADY_EXISTS, and the mutex is free, not abandoned.
  mutex = CreateMutexW(nullptr, FALSE, u"Dying");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST_F(NamedObjects, SingleInstanceSemaphoreIsFreedByTheDeathOfItsHolder) {
  const std::string name = "Sonaline_Ex";
  EXPECT_EQ(kvtest::runChild("isAlreadyRunning", {name}), 0);  // its holder has ended
  pid_t first = startHolder("holdSemaphore", fromUtf8(name), ready_);
  EXPECT_EQ(kvtest::runChild("isAlreadyRunning", {name}), 1);
  HANDLE mine = CreateSemaphoreW(nullptr, 1, 1, fromUtf8(name).c_str());
  // The parent sees the existing name as well. Closing its own handle leaves the child's still
  // holding it.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(mine);
  kill9(first);
  // After the kill no process holds the name, so the next child is first again.
  EXPECT_EQ(kvtest::runChild("isAlreadyRunning", {name}), 0);
}

TEST_F(NamedObjects, SemaphoreCountIsSharedBetweenProcesses) {
  HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 10, u"Counted");
  ASSERT_NE(semaphore, nullptr);
  EXPECT_EQ(kvtest::runChild("postThree", {"Counted"}), 0);
  // The child's three posts are seen here: three waits succeed and a fourth finds the count at
  // zero.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(semaphore, kLong), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);

  pid_t poster = kvtest::spawnChild("postThree", {"Counted"});
  HANDLE twice[] = {semaphore, ready_};
  // ready_ is never set in this test. WAIT_OBJECT_0 is index 0 of the array, so it shows the
  // semaphore was what woke the wait.
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, kLong), WAIT_OBJECT_0);  // woken by the other process
  EXPECT_EQ(kvtest::waitChild(poster), 0);
  CloseHandle(semaphore);
}

TEST_F(NamedObjects, EventSetByAnotherProcessWakesTheWaiter) {
  // The second argument FALSE makes it auto-reset, so the single wake consumes the signal.
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"Ping");
  pid_t setter = kvtest::spawnChild("setEvent", {"Ping"});
  EXPECT_EQ(WaitForSingleObject(event, kLong), WAIT_OBJECT_0);
  EXPECT_EQ(kvtest::waitChild(setter), 0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);  // auto-reset across processes
  CloseHandle(event);
}

TEST_F(NamedObjects, NamesWithBackslashesAndCjkStayInsideTheFolder) {
  // Names with separators, "..", an absolute path and a minus sign must not create folders or
  // escape. Every .obj file must lie directly in the objects folder.
  const std::u16string names[] = {u"Local\\KV\\語音\\測試", u"..\\..\\escape", u"../../escape", u"/abs/path",
                                  u"TTS3_Mutex_-12345"};
  std::vector<HANDLE> held;
  for (const auto& name : names) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    ASSERT_NE(mutex, nullptr) << toUtf8(name);
    held.push_back(mutex);
    // Each name is also checked from a child, which must map it to the same held mutex.
    EXPECT_EQ(kvtest::runChild("takeMutex", {toUtf8(name), "0"}), 1) << toUtf8(name);
  }
  for (auto& e : std::filesystem::recursive_directory_iterator(kv::win32::machineRoot())) {
    if (e.path().extension() == ".obj") {
      EXPECT_EQ(e.path().parent_path(), kv::win32::objectsFolder());
    }
  }
  for (HANDLE h : held) {
    ReleaseMutex(h);
    CloseHandle(h);
  }
}

}  // namespace
