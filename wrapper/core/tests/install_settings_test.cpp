// install/wrapper_settings.sh on the test's machine root: the values the
// engine core reads, a second run that changes nothing, and a user's own
// choice that stays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/testing/child_process.h"
#include "platform/win32/paths.h"
#include "wrapper/core/tests/core_test_support.h"
#include "wrapper/core/tts_engine.h"
#include "wrapper/core/tts_enums.h"
#include "wrapper/helpers/reg_key_reader.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;

int runSettingsScript() {
  const std::string build = fs::path(kvtest::binDir()).parent_path().string();
  const std::string command =
      "bash '" + kvtest::sourceDir() + "/install/wrapper_settings.sh' '" + build + "' >/dev/null";
  // std::system returns a wait status, so the script's own exit code is unpacked only when it
  // exited normally; a signal or a failed shell gives -1.
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The registry hives and the INI file: content and modification time.
std::map<std::string, std::pair<std::string, long long>> snapshot() {
  // Keyed by path; each entry holds the file's bytes and its modification time in nanoseconds.
  std::map<std::string, std::pair<std::string, long long>> files;
  const fs::path ini = kv::win32::hostPath(u"C:\\Program Files\\Korvale\\TTS_Cfg.ini");
  for (const fs::path& path : {fs::path(kvtest::machineRoot()) / "registry" / "HKEY_LOCAL_MACHINE.reg",
                               fs::path(kvtest::machineRoot()) / "registry" / "HKEY_CURRENT_USER.reg", ini}) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Seconds times 10^9 plus nanoseconds, so a rewrite with identical content within the same
    // second still changes the snapshot.
    files[path.string()] = {slurp(path), static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }
  return files;
}

TEST(WrapperSettingsInstall, TheEngineNamesTheInstalledVoices) {
  ASSERT_EQ(runSettingsScript(), 0);
  // The INI is written with CRLF line ends and only the DefTTS value under [Role].
  EXPECT_EQ(slurp(kv::win32::hostPath(u"C:\\Program Files\\Korvale\\TTS_Cfg.ini")),
            "[Role]\r\nDefTTS=Name=KV Arden\r\n");
  {
    CTtsEngine engine;
    EXPECT_EQ(engine.DefTTS(), u"Name=KV Arden");
    EXPECT_EQ(engine.DefSAPIFemale(), u"Name=KV Gilda");
    EXPECT_EQ(engine.DefSAPIMale(), u"Name=KV Arden");
    // With the Hesper role, the English voice is expected to be the DefSAPI Female value.
    engine.SetRole(Hesper);
    EXPECT_EQ(engine.EnglishVoice().Attributes(), u"Name=KV Gilda");
  }
  // The second run must leave every snapshotted file byte for byte and time for time as it was, so
  // a rerun rewrites nothing.
  const auto before = snapshot();
  ASSERT_EQ(runSettingsScript(), 0);
  EXPECT_EQ(snapshot(), before);
}

TEST(WrapperSettingsInstall, TheUsersChoiceStays) {
  // A user's own female voice, an empty male value and a machine App path pointing elsewhere are
  // set before the script runs.
  importRegistry(
      "[HKEY_CURRENT_USER\\Software\\Korvale\\Sonaline V3]\n\"DefSAPI Female\"=\"Name=KV Hesper\"\n"
      "\"DefSAPI Male\"=\"\"\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Korvale\\Sonaline V3\\Path]\n\"App\"=\"C:\\\\Elsewhere\"\n");
  ASSERT_EQ(runSettingsScript(), 0);
  CTtsEngine engine;
  EXPECT_EQ(engine.DefSAPIFemale(), u"Name=KV Hesper");
  // An empty value counts as missing; the folder is the installation's.
  EXPECT_EQ(engine.DefSAPIMale(), u"Name=KV Arden");
  // Reads the machine-wide App value back through the settings key to see that the script put the
  // installation folder back.
  CSettingsKey machine(HKEY_LOCAL_MACHINE, u"Path");
  std::u16string app;
  machine.ReadString(u"App", app, {}, 520);
  EXPECT_EQ(app, u"C:\\Program Files\\Korvale");
}

}  // namespace
}  // namespace coretest
