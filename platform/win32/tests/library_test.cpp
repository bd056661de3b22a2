/*
 * Tests library loading: Windows module names (.dll, any case, or no extension) resolve to .so
 * files, looked for in the program folder before the system folder. Loads are counted per handle,
 * and failures set the expected last-error codes. The fixture finds the probe library, whose
 * kvProbeAnswer export returns 42, and copies it into the host system folder under other names
 * when a test needs it.
 */
#include "platform/win32/library.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/paths.h"
#include "platform/win32/special_folders.h"

namespace fs = std::filesystem;
using kv::win32::fromUtf8;

namespace {

using Answer = int (*)();

// The probe library is built into the program folder as KvLoaderProbe.so;
// tests copy it into C:\Windows\System32 under other names.
class LibraryTest : public ::testing::Test {
 protected:
  // Asserts the probe exists so a missing build shows up as a setup failure, and maps the Windows
  // system folder to its host location.
  void SetUp() override {
    probe = kv::win32::programFolder() / "KvLoaderProbe.so";
    ASSERT_TRUE(fs::exists(probe)) << probe;
    WCHAR system[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    systemFolder = kv::win32::hostPath(system);
  }
  void installInSystem(const std::string& name) {
    // overwrite_existing lets repeated runs replace copies left by earlier ones.
    fs::copy_file(probe, systemFolder / name, fs::copy_options::overwrite_existing);
  }
  static std::u16string moduleName(HMODULE module) {
    WCHAR buffer[1024];
    const DWORD n = GetModuleFileNameW(module, buffer, 1024);
    // Builds the string from the reported length so it excludes the terminator.
    return std::u16string(buffer, n);
  }
  static int call(HMODULE module) {
    auto answer = reinterpret_cast<Answer>(GetProcAddress(module, "kvProbeAnswer"));
    // -1 when the export is missing, so a failed lookup cannot be mistaken for the probe's 42.
    return answer ? answer() : -1;
  }

  fs::path probe;
  fs::path systemFolder;
};

TEST_F(LibraryTest, LoadsByWindowsNameFromTheProgramFolder) {
  // All four spellings find the same file, and the module name reported is the probe's host path.
  for (const char16_t* name : {u"KvLoaderProbe.dll", u"kvloaderprobe.DLL", u"KvLoaderProbe", u"KvLoaderProbe.so"}) {
    SCOPED_TRACE(kv::win32::toUtf8(name));
    HMODULE module = LoadLibraryW(name);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(call(module), 42);
    EXPECT_EQ(moduleName(module), fromUtf8(probe.string()));
    EXPECT_TRUE(FreeLibrary(module));
  }
  HMODULE module = LoadLibraryA("KvLoaderProbe.dll");
  ASSERT_NE(module, nullptr);
  char ansi[1024];
  // The ANSI form returns the byte length of that path.
  EXPECT_EQ(GetModuleFileNameA(module, ansi, sizeof ansi), probe.string().size());
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(LibraryTest, ProgramFolderComesBeforeSystemFolder) {
  installInSystem("KvLoaderProbe.so");
  installInSystem("KvSystemProbe.so");

  HMODULE own = LoadLibraryW(u"KvLoaderProbe.dll");
  ASSERT_NE(own, nullptr);
  // A same-named copy in the system folder does not win over the program folder.
  EXPECT_EQ(moduleName(own), fromUtf8(probe.string()));

  HMODULE system = LoadLibraryW(u"kvsystemprobe.dll");
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(call(system), 42);
  // A module found only in the system folder is reported by its Windows path with the file's own
  // spelling and .so suffix, not the lowercase .dll name requested.
  EXPECT_EQ(moduleName(system), u"C:\\Windows\\System32\\KvSystemProbe.so");
  EXPECT_TRUE(FreeLibrary(system));
  EXPECT_TRUE(FreeLibrary(own));
}

TEST_F(LibraryTest, LoadsByPathInEitherForm) {
  installInSystem("KvPathProbe.so");
  // A lowercase Windows path ending in .dll and the host path of the .so both load the file.
  for (std::u16string path : {std::u16string(u"c:\\windows\\system32\\KvPathProbe.dll"),
                              fromUtf8((systemFolder / "KvPathProbe.so").string())}) {
    SCOPED_TRACE(kv::win32::toUtf8(path));
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(call(module), 42);
    // Loading twice gives the same module, freed once per load.
    HMODULE again = LoadLibraryW(path.c_str());
    // A second load returns the same handle; each load needs its own FreeLibrary.
    EXPECT_EQ(again, module);
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_TRUE(FreeLibrary(module));
  }
}

TEST_F(LibraryTest, ReportsMissingModulesAndSymbols) {
  // Clearing first ensures the error code is set by this call.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"Clipsay_Reader.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryW(u"C:\\Windows\\System32\\Nothing.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

  // A file that is there but no shared object.
  std::ofstream(systemFolder / "Broken.so") << "not an ELF file";
  // Broken.dll maps to the Broken.so file in the system folder; a file that is not a valid shared
  // object also gives ERROR_MOD_NOT_FOUND.
  EXPECT_EQ(LoadLibraryW(u"Broken.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

  HMODULE module = LoadLibraryW(u"KvLoaderProbe.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetProcAddress(module, "TKXWavToVox"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  // A name pointer of value 1 is an ordinal; ordinals are not resolved.
  EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(1)), nullptr);  // an ordinal
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(LibraryTest, RefusesHandlesItDidNotGive) {
  int notAModule = 0;
  // The address of a local int was never returned by LoadLibrary.
  auto bogus = reinterpret_cast<HMODULE>(&notAModule);
  EXPECT_FALSE(FreeLibrary(bogus));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetProcAddress(bogus, "kvProbeAnswer"), nullptr);
  WCHAR buffer[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameW(bogus, buffer, MAX_PATH), 0u);

  HMODULE module = LoadLibraryW(u"KvLoaderProbe.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  // One load allows one FreeLibrary; the second call fails.
  EXPECT_FALSE(FreeLibrary(module));  // freed once per load only
}

}  // namespace
