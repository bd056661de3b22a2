// The library's two exports. Everything else in the library is hidden.
#include "platform/win32/paths.h"
#include "tonelink/convert.h"
#include "tonelink/tonelink.h"

namespace {

// The caller's path is an ANSI string in Windows form ("C:\\...") or host
// form; messages name the file as the caller wrote it.
tonelink::FileName fileName(const char* path) {
  std::string given = path ? path : "";
  std::string host = given.empty() ? std::string() : kv::win32::hostPathA(given).string();
  return {std::move(host), std::move(given)};
}

}  // namespace

// No exception may cross into the caller: an allocation failure is a failed
// conversion like any other.
extern "C" int TKXVoxToWav(const char* voxPath, const char* wavPath) {
  try {
    return tonelink::ConvertVoxToWav(fileName(voxPath), fileName(wavPath)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

extern "C" int TKXWavToVox(const char* wavPath, const char* voxPath) {
  try {
    return tonelink::ConvertWavToVox(fileName(wavPath), fileName(voxPath)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
