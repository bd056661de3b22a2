#include "engine/synth/english_synthesizer.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/win32/paths.h"

bool CEnglishSynthesizer::LoadEnglishModels(const std::string& folder, BYTE variant) {
  const auto models = kv::win32::hostPathA(folder + "/ENGW");
  std::error_code ec;
  if (!std::filesystem::is_directory(models, ec)) {
    std::fprintf(stderr, "engine: no English model folder %s\n", models.c_str());
    return false;
  }
  variant_ = variant;
  loaded_ = true;
  return true;
}
