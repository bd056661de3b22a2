// Tonelink as the speech wrapper meets it: loaded by its Windows name, two
// C exports, Windows paths inside the machine root.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "platform/testing/child_process.h"
#include "platform/win32/library.h"
#include "tonelink/tests/wav_fixture.h"
#include "tonelink/tonelink.h"

namespace tonelink {
namespace {

using namespace tonelink::testing;

// Fixture that loads the library by the name a Windows caller would use and looks up the two
// exports. Every test then calls the converter only through these function pointers.
class LoadedTonelink : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resolved through the platform's Win32 loader layer, so the test fails at once if the library
    // is not found beside the program.
    module_ = LoadLibraryA("Tonelink.dll");
    ASSERT_NE(module_, nullptr) << "Tonelink.dll did not load from the program folder";
    wavToVox_ = reinterpret_cast<TKXWavToVoxFn>(GetProcAddress(module_, "TKXWavToVox"));
    voxToWav_ = reinterpret_cast<TKXVoxToWavFn>(GetProcAddress(module_, "TKXVoxToWav"));
    ASSERT_NE(wavToVox_, nullptr);
    ASSERT_NE(voxToWav_, nullptr);
  }
  void TearDown() override {
    // An ASSERT failing in SetUp still lets TearDown run, with module_ left null, so the library
    // is freed only when it was actually loaded.
    if (module_) FreeLibrary(module_);
  }

  HMODULE module_ = nullptr;
  TKXWavToVoxFn wavToVox_ = nullptr;
  TKXVoxToWavFn voxToWav_ = nullptr;
};

TEST_F(LoadedTonelink, ConvertsFilesNamedByWindowsPaths) {
  // Files on drive C of this test's machine root, named with other case.
  const auto folder = std::filesystem::path(kvtest::machineRoot()) / "drive_c" / "Sounds";
  std::filesystem::create_directories(folder);
  writeFile(folder / "speech.wav", wavBytes({.data = pcm16(std::vector<int>(20, 0))}));

  // The paths differ in case from the folder and file on disk. The call can only return 1 if each
  // Windows path is matched case-insensitively inside drive_c.
  ASSERT_EQ(wavToVox_("C:\\SOUNDS\\Speech.wav", "C:\\Sounds\\speech.vox"), 1);
  // 20 silent samples encode as alternating codes 0 and 8, packed two to a byte high nibble first,
  // giving 10 bytes of 0x08.
  EXPECT_EQ(readFile(folder / "speech.vox"), std::vector<std::uint8_t>(10, 0x08));
  ASSERT_EQ(voxToWav_("c:\\sounds\\speech.vox", "C:\\Sounds\\back.wav"), 1);
  // The decoded WAV holds one 8-bit sample per nibble: 10 bytes give 20 samples after the 44-byte
  // header.
  EXPECT_EQ(readFile(folder / "back.wav").size(), 44u + 20u);
}

TEST_F(LoadedTonelink, NamesTheFileAsTheCallerWroteIt) {
  TonelinkMessages messages;
  EXPECT_EQ(wavToVox_("C:\\Sounds\\missing.wav", "C:\\Sounds\\out.vox"), 0);
  // The message repeats the Windows path exactly as passed, not the host path it was mapped to.
  EXPECT_EQ(messages.take(), "Can't open input file: C:\\Sounds\\missing.wav\n");
}

TEST_F(LoadedTonelink, ExportsOnlyItsTwoFunctions) {
  if (!haveProgram("nm")) GTEST_SKIP() << "nm (Debian package binutils) is not installed";
  char library[4096] = {};
  ASSERT_GT(GetModuleFileNameA(module_, library, sizeof library), 0u);
  // Behind the Windows name, the module file is a host shared object.
  EXPECT_TRUE(std::string(library).ends_with("/Tonelink.so")) << library;
  std::FILE* pipe = ::popen(("nm -D --defined-only '" + std::string(library) + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> functions;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    char type = 0;
    char name[1000];
    // Skips the address field and keeps names of type T (text) or W (weak), which are the defined
    // functions.
    if (std::sscanf(line, "%*s %c %999s", &type, name) == 2 && (type == 'T' || type == 'W')) functions.insert(name);
  }
  ASSERT_EQ(::pclose(pipe), 0);
  EXPECT_EQ(functions, (std::set<std::string>{"TKXVoxToWav", "TKXWavToVox"}));
}

}  // namespace
}  // namespace tonelink
