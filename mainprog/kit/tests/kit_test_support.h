// Helpers of the kit's tests: running a program of the build and reading
// and writing host files of the test's machine root.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kittest {

struct Outcome {
  int status = -1;
  std::string out;
};
// Runs a program of the build folder with the arguments (no shell).
Outcome runTool(const std::string& name, const std::vector<std::string>& args);

std::string readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::string& bytes);
// The host path of a Windows path inside the test's root.
std::filesystem::path host(const std::u16string& windowsPath);

}  // namespace kittest
