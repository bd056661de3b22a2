// Fuzz driver for Tonelink's readers: each input is converted as a WAV file
// to VOX (header, chunks, resampling, coding) and as a VOX file to WAV. Any
// crash, leak or undefined behaviour is a fault; so is an output file left
// behind by a failed conversion.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/atomic_file.h"
#include "tonelink/convert.h"

namespace {

// A folder of this process under /dev/shm (else the temp folder), removed
// at exit.
const std::filesystem::path& scratchFolder() {
  struct Scratch {
    std::filesystem::path folder;
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  };
  static const Scratch scratch{[] {
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    auto folder = base / ("kv-fuzz-tonelink-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
  }()};
  return scratch.folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto in = scratchFolder() / "in.wav";
  const auto vox = scratchFolder() / "out.vox";
  const auto wav = scratchFolder() / "out.wav";
  kv::writeFileAtomically(in, std::string_view(reinterpret_cast<const char*>(data), size));
  std::filesystem::remove(vox);
  std::filesystem::remove(wav);
  if (!tonelink::ConvertWavToVox({in.string(), "in.wav"}, {vox.string(), "out.vox"}) && std::filesystem::exists(vox))
    std::abort();
  if (!tonelink::ConvertVoxToWav({in.string(), "in.vox"}, {wav.string(), "out.wav"}) && std::filesystem::exists(wav))
    std::abort();
  return 0;
}
