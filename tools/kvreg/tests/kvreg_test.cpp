// The kvreg command on the test's machine root: import, export, query, and
// its exit status and message on errors.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/child_process.h"
#include "platform/win32/error.h"
#include "platform/win32/registry.h"

namespace {

struct Outcome {
  int status;
  std::string output;  // standard output and error together
};

// Runs kvreg (built beside this test program) with shell-quoted arguments.
Outcome kvreg(const std::string& arguments) {
  // /proc/self/exe resolves to this test program, so kvreg is looked for in that program's folder
  // whatever the working directory is.
  const auto bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  // Only the program path is single-quoted here; the arguments go to the shell as given, so
  // callers quote them, and 2>&1 merges standard error into the captured output.
  const std::string command = "'" + (bin / "kvreg").string() + "' " + arguments + " 2>&1";
  // Starts at -1, so a popen that fails returns a failure status with no output.
  Outcome run{-1, {}};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.output.append(buf, n);
  // pclose yields a wait status: a normal exit gives kvreg's own code, while a kvreg ended by a
  // signal is reported as -1.
  const int raw = ::pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// Writes the text unchanged (binary, no newline translation) under the machine root and returns
// its path already single-quoted for a kvreg command line.
std::string writeScript(const std::string& name, const std::string& text) {
  const auto path = std::filesystem::path(kvtest::machineRoot()) / name;
  std::ofstream(path, std::ios::binary) << text;
  return "'" + path.string() + "'";
}

// A version 5.00 script with one key holding a default value, a string with escaped backslashes, a
// dword, a two-entry multi-string and binary data, followed by an empty subkey.
const char* const kScript =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvale\\Sonaline V3\\Path]\n"
    "@=\"default text\"\n"
    "\"App\"=\"C:\\\\Program Files\\\\Korvale\"\n"
    "\"Count\"=dword:0000001a\n"
    "\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"
    "\"Blob\"=hex:00,ff\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvale\\Sonaline V3\\Path\\Sub]\n";

TEST(Kvreg, ImportsScriptAndQueriesValues) {
  const Outcome imported = kvreg("import " + writeScript("setup.reg", kScript));
  ASSERT_EQ(imported.status, 0) << imported.output;

  struct Case {
    const char* value;
    std::string printed;
  };
  const Case cases[] = {
      {"App", "C:\\Program Files\\Korvale\n"},
      {"count", "26\n"},
      {"List", "a\nb\n"},
      {"Blob", "00,ff\n"},
      {"", "default text\n"},
  };
  for (const auto& c : cases) {
    // The query spells the root as HKLM and the key and value names in a different case than the
    // script, so the test expects lookup to accept the short root and ignore case. Example: the
    // dword 0000001a is printed in decimal as 26.
    const Outcome run = kvreg(std::string("query 'HKLM\\Software\\Korvale\\Sonaline V3\\Path' '") + c.value + "'");
    EXPECT_EQ(run.status, 0) << c.value << ": " << run.output;
    EXPECT_EQ(run.output, c.printed) << c.value;
  }

  // With no value name, query is expected to list each value with its type, the default value as
  // (Default), and the subkeys by their path.
  const Outcome listing = kvreg("query 'HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvale\\Sonaline V3\\Path'");
  EXPECT_EQ(listing.status, 0);
  EXPECT_NE(listing.output.find("    App    REG_SZ    C:\\Program Files\\Korvale\n"), std::string::npos)
      << listing.output;
  EXPECT_NE(listing.output.find("    (Default)    REG_SZ    default text\n"), std::string::npos) << listing.output;
  EXPECT_NE(listing.output.find("Path\\Sub\n"), std::string::npos) << listing.output;
}

TEST(Kvreg, ExportPrintsWhatTheLibraryExports) {
  // Each test imports the script itself rather than relying on state left by another test.
  ASSERT_EQ(kvreg("import " + writeScript("setup.reg", kScript)).status, 0);
  const Outcome run = kvreg("export 'HKLM\\SOFTWARE\\Korvale'");
  EXPECT_EQ(run.status, 0) << run.output;
  std::string error;
  // The tool's output must match the library's own export of the same key exactly.
  const auto expected = kv::win32::exportRegistryKey("HKLM\\SOFTWARE\\Korvale", &error);
  ASSERT_TRUE(expected) << error;
  EXPECT_EQ(run.output, *expected);
}

// "\\k\\k..." `levels` deep.
std::string deepPath(int levels) {
  std::string path;
  // Each level adds one component, so deepPath(513) builds a key one level past the 512 limit.
  for (int i = 0; i < levels; ++i) path += "\\k";
  return path;
}

TEST(Kvreg, FailsWithMessageAndStatus) {
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  // A case passes when the status matches (1 for a failed operation, 2 for a usage error) and its
  // message appears anywhere in the combined output. Script errors name the file and line, such as
  // bad.reg:3 for the line holding zz.
  const Case cases[] = {
      {"import " + writeScript("bad.reg", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"a\"=zz\n"),
       1, "bad.reg:3:"},
      {"import '/nonexistent/file.reg'", 1, "cannot read the file"},
      // Only a regular file is read: a folder or a device ends with a
      // message, never with an uncaught exception or a read without end.
      {"import '" + std::string(kvtest::machineRoot()) + "'", 1, "is a folder"},
      {"import /dev/zero", 1, "is not a regular file"},
      {"import " +
           writeScript("deep.reg", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER" + deepPath(513) + "]\n"),
       1, "deep.reg:2: the key is more than 512 levels deep"},
      {"import " + writeScript("long.reg", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\" +
                                               std::string(256, 'k') + "]\n"),
       1, "long.reg:2: a key name is longer than 255 characters"},
      {"export 'HKCU\\Software\\Missing'", 1, "not found"},
      {"export 'HKEY_NOWHERE\\X'", 1, "unknown root key"},
      {"query 'HKCU\\Software\\Missing'", 1, "kvreg: HKCU\\Software\\Missing:"},
      {"query 'HKCU\\Software' 'NoValue'", 1, "NoValue"},
      {"", 2, "usage"},
      {"frobnicate x", 2, "usage"},
  };
  for (const auto& c : cases) {
    const Outcome run = kvreg(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
  }
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"X", 0, KEY_READ, &key), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
