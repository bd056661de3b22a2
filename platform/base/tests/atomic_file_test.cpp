/*
 * Tests kv::AtomicFile and kv::writeFileAtomically, which write into a temporary file beside the
 * target and put it in the target's place only on commit. The fixture gives every test one folder
 * under the machine root, and entries() lists that folder so a test can check that no temporary
 * file stays behind. The cases cover abandoning and destroying a writer, patching earlier bytes
 * with writeAt, permissions, symbolic links, devices and FIFOs, folders and sockets, a failed
 * rename, cleanup of temporaries left by a killed writer, and long names.
 */
#include "platform/base/atomic_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "platform/testing/child_process.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes. A missing file gives an empty string, because the stream
// fails before the first read.
std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

mode_t modeOf(const fs::path& path) {
  struct stat st;
  // The mask keeps only permission and special bits and drops the file-type bits, so results
  // compare directly with octal modes such as 0644. A failed stat gives 0.
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // All tests of the fixture share this folder, and create_directories also succeeds when the
    // folder already exists.
    folder = fs::path(kvtest::machineRoot()) / "atomic";
    fs::create_directories(folder);
  }
  // A set makes the check independent of listing order. Names that start with a dot, such as
  // temporaries, are listed too.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
  }
  fs::path folder;
};

TEST_F(AtomicFileTest, TargetAppearsOnlyOnCommit) {
  const fs::path target = folder / "out.bin";
  std::ofstream(target) << "old";
  kv::AtomicFile file;
  ASSERT_TRUE(file.open(target));
  ASSERT_TRUE(file.write("new content"));
  // Before commit the target must still hold its old bytes: the staged data lives elsewhere.
  EXPECT_EQ(contentOf(target), "old");
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(contentOf(target), "new content");
  // The folder holds only the target, so commit left no temporary file.
  EXPECT_EQ(entries(), std::set<std::string>{"out.bin"});
}

TEST_F(AtomicFileTest, AbandonedOrDestroyedWriterLeavesNothing) {
  const fs::path target = folder / "out.bin";
  std::ofstream(target) << "old";
  {
    // The scope ends without commit or abandon, so the destructor alone must discard the 200000
    // staged bytes and their temporary file.
    kv::AtomicFile file;
    ASSERT_TRUE(file.open(target));
    ASSERT_TRUE(file.write(std::string(200000, 'x')));
  }
  kv::AtomicFile second;
  ASSERT_TRUE(second.open(target));
  second.write("y");
  // An explicit abandon must have the same effect as destruction: the old content and a single
  // entry remain.
  second.abandon();
  EXPECT_EQ(contentOf(target), "old");
  EXPECT_EQ(entries(), std::set<std::string>{"out.bin"});
}

TEST_F(AtomicFileTest, WriteAtPatchesAHeaderAcrossTheBuffer) {
  const fs::path target = folder / "patched.bin";
  kv::AtomicFile file;
  ASSERT_TRUE(file.open(target));
  file.write("HDR-");
  file.write(std::string(100000, 'd'));
  // This overwrites "HDR-" after 100004 bytes are already written, so the patch must reach bytes
  // written earlier. The size stays 100004, and the later "tail" makes 4 + 100000 + 4 = 100008.
  ASSERT_TRUE(file.writeAt(0, "head", 4));
  file.write("tail");
  EXPECT_EQ(file.size(), 100008u);
  ASSERT_TRUE(file.commit());
  const std::string content = contentOf(target);
  ASSERT_EQ(content.size(), 100008u);
  EXPECT_EQ(content.substr(0, 4), "head");
  EXPECT_EQ(content.substr(100004), "tail");
}

TEST_F(AtomicFileTest, PermissionsFollowUmaskKeepOldModeOrArePrivate) {
  // With umask 022, a new file written with Default access is expected at 0644. The old umask is
  // put back after the loop.
  const mode_t old = ::umask(022);
  // Default keeps an existing file's mode (0640 stays 0640) or follows the umask for a new file.
  // Private gives 0600 to both new and existing files.
  struct Case {
    const char* name;
    int existingMode;  // -1: no file yet
    kv::FileAccess access;
    mode_t expected;
  } cases[] = {
      {"new.txt", -1, kv::FileAccess::Default, 0644},
      {"kept.txt", 0640, kv::FileAccess::Default, 0640},
      {"private-new.txt", -1, kv::FileAccess::Private, 0600},
      {"private-old.txt", 0644, kv::FileAccess::Private, 0600},
  };
  for (const Case& c : cases) {
    const fs::path target = folder / c.name;
    // chmod ignores the umask, so an existing file really starts at the mode the case names.
    if (c.existingMode >= 0) {
      std::ofstream(target) << "x";
      ::chmod(target.c_str(), static_cast<mode_t>(c.existingMode));
    }
    ASSERT_TRUE(kv::writeFileAtomically(target, "data", c.access)) << c.name;
    EXPECT_EQ(modeOf(target), c.expected) << c.name;
  }
  ::umask(old);
}

TEST_F(AtomicFileTest, LinkIsFollowedAndKept) {
  fs::create_directories(folder / "real");
  const fs::path real = folder / "real" / "data.txt";
  std::ofstream(real) << "old";
  // A relative link target is resolved from the link's own folder, so "real/data.txt" points into
  // folder/real.
  fs::create_symlink("real/data.txt", folder / "link.txt");
  // A dangling link names the file to create.
  fs::create_symlink("real/fresh.txt", folder / "dangling.txt");

  ASSERT_TRUE(kv::writeFileAtomically(folder / "link.txt", "through the link"));
  ASSERT_TRUE(kv::writeFileAtomically(folder / "dangling.txt", "made"));
  // Both names are still links afterwards: the write replaced the file the link names, never the
  // link itself.
  EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
  EXPECT_TRUE(fs::is_symlink(folder / "dangling.txt"));
  EXPECT_EQ(contentOf(real), "through the link");
  EXPECT_EQ(contentOf(folder / "real" / "fresh.txt"), "made");
}

TEST_F(AtomicFileTest, LinkLoopIsRefused) {
  // a and b name each other, so resolving either never ends. The write must fail and report ELOOP
  // through err.
  fs::create_symlink("b", folder / "a");
  fs::create_symlink("a", folder / "b");
  int err = 0;
  EXPECT_FALSE(kv::writeFileAtomically(folder / "a", "x", kv::FileAccess::Default, &err));
  EXPECT_EQ(err, ELOOP);
}

TEST_F(AtomicFileTest, DevicesAndPipesAreWrittenInPlaceNeverReplaced) {
  // /dev/null stays the device it is.
  kv::AtomicFile null;
  ASSERT_TRUE(null.open("/dev/null"));
  // direct() reports that this writer writes to the opened file itself instead of to a temporary.
  EXPECT_TRUE(null.direct());
  ASSERT_TRUE(null.write(std::string(100000, 'z')));
  ASSERT_TRUE(null.writeAt(0, "x", 1));
  ASSERT_TRUE(null.commit());
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  // The path must still be a character device after commit, so nothing was renamed over it.
  EXPECT_TRUE(S_ISCHR(st.st_mode));

  // A FIFO gets the bytes as they are written.
  const fs::path fifo = folder / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO blocks until both ends are open, so the reader needs its own thread. contentOf
  // returns once the writer closes its end.
  std::thread reader([&] { received = contentOf(fifo); });
  ASSERT_TRUE(kv::writeFileAtomically(fifo, "through the pipe"));
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  // lstat checks the entry itself, which must still be a FIFO and not a regular file renamed into
  // its place.
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(AtomicFileTest, FolderAndSocketAreRefused) {
  fs::create_directories(folder / "dir");
  const fs::path socketPath = folder / "sock";
  // Binding a UNIX socket creates a socket entry at socketPath for the refusal case.
  int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  // Each case pairs a target with the errno it must produce and a phrase the error message must
  // contain.
  struct Case {
    fs::path target;
    int err;
    const char* why;
  } cases[] = {{folder / "dir", EISDIR, "is a folder"}, {socketPath, EINVAL, "is a socket"}};
  for (const Case& c : cases) {
    int err = 0;
    std::string message;
    EXPECT_FALSE(kv::writeFileAtomically(c.target, "x", kv::FileAccess::Default, &err, &message));
    EXPECT_EQ(err, c.err) << c.target;
    EXPECT_NE(message.find(c.why), std::string::npos) << message;
  }
  ::close(s);
  EXPECT_TRUE(fs::is_directory(folder / "dir"));
  EXPECT_TRUE(fs::is_socket(socketPath));
  // The refused writes created nothing, and the folder and socket remain what they were.
  EXPECT_EQ(entries(), (std::set<std::string>{"dir", "sock"}));
}

TEST_F(AtomicFileTest, FailedCommitLeavesNoTemporaryFile) {
  kv::AtomicFile file;
  ASSERT_TRUE(file.open(folder / "x.txt"));
  file.write("x");
  // A folder takes the name before the rename: the rename must fail.
  fs::create_directories(folder / "x.txt" / "inside");
  EXPECT_FALSE(file.commit());
  EXPECT_NE(file.error(), 0);
  // After the failed rename the temporary file is removed, and only the name held by the folder
  // remains.
  EXPECT_EQ(entries(), std::set<std::string>{"x.txt"});
  EXPECT_TRUE(fs::is_directory(folder / "x.txt" / "inside"));
}

// Runs in a child process. It stages 100000 bytes and then kills itself with SIGKILL, so no
// destructor or cleanup runs and the temporary file stays on disk.
KV_TEST_CHILD(atomicWriterKilled) {
  kv::AtomicFile file;
  if (!file.open(args.at(0))) return 1;
  file.write(std::string(100000, 'p'));
  file.writeAt(0, "p", 1);  // flushed: the temporary file holds data
  ::kill(::getpid(), SIGKILL);
  return 0;
}

TEST_F(AtomicFileTest, TemporariesOfDeadWritersAreRemovedByTheNextWriter) {
  const fs::path target = folder / "voice.wav";
  // The child's exit status is expected as 128 plus the signal number that killed it.
  EXPECT_EQ(kvtest::runChild("atomicWriterKilled", {target.string()}), 128 + SIGKILL);
  ASSERT_EQ(entries().size(), 1u);  // the killed writer's temporary file
  // A temporary file of a live process (this one) is left alone.
  const std::string live = ".voice.wav.kvtmp-" + std::to_string(::getpid()) + "-999999";
  std::ofstream(folder / live) << "busy";

  ASSERT_TRUE(kv::writeFileAtomically(target, "fresh"));
  // Only the target and the live process's file remain, so the dead child's temporary was removed.
  EXPECT_EQ(entries(), (std::set<std::string>{"voice.wav", live}));
}

TEST_F(AtomicFileTest, LongNamesKeepTheTemporaryNameWithinLimits) {
  // The name is measured in bytes: 135 ASCII characters, 20 CJK characters of three bytes each in
  // UTF-8, and ".txt" make 199 bytes. ASSERT_LE confirms the target name itself is legal.
  const std::string name = std::string(85, 'a') + std::string(50, 'x') + "語音語音語音語音語音語音語音語音語音語音.txt";
  ASSERT_LE(name.size(), 255u);
  ASSERT_TRUE(kv::writeFileAtomically(folder / name, "long"));
  EXPECT_EQ(contentOf(folder / name), "long");
}

}  // namespace
