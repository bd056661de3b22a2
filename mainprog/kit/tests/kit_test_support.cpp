/*
 * Runs a built tool through popen with every argument wrapped in single quotes, collecting its
 * standard output and exit status, and reads or writes whole files as raw bytes. Windows-form
 * paths are mapped by kv::win32::hostPath to host paths inside the test's root, which is how each
 * test reaches the files the code under test sees.
 */
#include "mainprog/kit/tests/kit_test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/testing/child_process.h"
#include "platform/win32/paths.h"

namespace kittest {

Outcome runTool(const std::string& name, const std::vector<std::string>& args) {
  std::string command = "'" + kvtest::binDir() + "/" + name + "'";
  for (const std::string& a : args) {
    std::string quoted;
    // A quote inside an argument becomes '\'' so the shell keeps it literal: it's is passed as
    // 'it'\''s'.
    for (char c : a) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += " '" + quoted + "'";
  }
  Outcome o;
  FILE* pipe = ::popen(command.c_str(), "r");
  // If popen fails, the outcome keeps status -1 and empty output.
  if (!pipe) return o;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) o.out.append(buf, n);
  const int raw = ::pclose(pipe);
  // A tool ended by a signal reports -1 rather than an exit status.
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return o;
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  // Missing parent folders are made first, and trunc replaces any earlier contents.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::filesystem::path host(const std::u16string& windowsPath) { return kv::win32::hostPath(windowsPath); }

}  // namespace kittest
