/*
 * PlaySoundW takes a process-wide player from a slot guarded by its own mutex, builds a private
 * copy of the WAVE image from memory or from a file, and hands it to the player with wait set
 * unless SND_ASYNC is given. The slot makes an AudioPlayer on first use unless setSoundPlayer
 * installed another. AudioPlayer parses the image, stops any earlier sound, opens a fresh audio
 * output for the image's format, and writes the samples on a worker thread. stop() purges that
 * output and joins the worker, and the destructor calls it.
 */
#include "platform/ui/services/sound.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/base/byte_io.h"
#include "platform/base/diagnostics.h"
#include "platform/sapi/audio_output.h"
#include "platform/sapi/wav_file.h"
#include "platform/win32/error.h"
#include "platform/win32/file_read.h"
#include "platform/win32/paths.h"

namespace kv::ui {
namespace {

// A WAVE image larger than this is taken for a damaged header.
constexpr size_t kMaxImage = 64u << 20;

// Plays on a thread of its own; a new sound purges the old one first.
class AudioPlayer final : public SoundPlayer {
 public:
  ~AudioPlayer() override { stop(); }

  // The image is parsed before stop(), so a malformed image is refused while the sound already
  // playing goes on.
  bool play(std::vector<BYTE> image, bool wait) override {
    auto wav = std::make_shared<kv::sapi::WavData>();
    std::string error;
    if (!kv::sapi::parseWav(image.data(), image.size(), *wav, &error)) {
      kv::diagnostic("ui", "sound not played: " + error);
      return false;
    }
    // stop() takes lock_ itself, so it must run before the guard below, because std::mutex is not
    // recursive.
    stop();
    std::lock_guard g(lock_);
    output_ = std::shared_ptr<kv::sapi::AudioOutput>(kv::sapi::makeAudioOutput());
    if (!output_ || !output_->open(wav->format)) {
      output_.reset();
      return false;
    }
    // The worker keeps its own shared copies of the output and the parsed data, so resetting
    // output_ in stop() does not destroy them while it writes.
    auto output = output_;
    worker_ = std::thread([output, wav] {
      output->write(wav->samples.data(), wav->samples.size());
      output->drain();
      output->close();
    });
    if (wait) {
      worker_.join();
      output_.reset();
    }
    return true;
  }

  void stop() override {
    // The worker is moved out under lock_ and joined after the lock is released, so the lock is
    // held only for the swap.
    std::thread worker;
    {
      std::lock_guard g(lock_);
      if (output_) output_->purge();
      worker = std::move(worker_);
      output_.reset();
    }
    if (worker.joinable()) worker.join();
  }

 private:
  std::mutex lock_;
  std::shared_ptr<kv::sapi::AudioOutput> output_;
  std::thread worker_;
};

struct Slot {
  std::mutex lock;
  std::shared_ptr<SoundPlayer> player;
};

Slot& slot() {
  // The slot is allocated once and never deleted, so it is never destroyed during static
  // destruction at exit.
  static Slot* s = new Slot;
  return *s;
}

std::shared_ptr<SoundPlayer> player() {
  auto& s = slot();
  std::lock_guard g(s.lock);
  if (!s.player) s.player = std::make_shared<AudioPlayer>();
  return s.player;
}

}  // namespace

// Returns the previous player so a caller can put it back. A null player makes player() create a
// new AudioPlayer on its next call.
std::shared_ptr<SoundPlayer> setSoundPlayer(std::shared_ptr<SoundPlayer> next) {
  auto& s = slot();
  std::lock_guard g(s.lock);
  auto previous = s.player;
  s.player = std::move(next);
  return previous;
}

}  // namespace kv::ui

using namespace kv::ui;

BOOL PlaySoundW(LPCWSTR sound, HMODULE, DWORD flags) {
  auto p = player();
  if (!sound || (flags & SND_PURGE)) {
    p->stop();
    return TRUE;
  }
  std::vector<BYTE> image;
  if (flags & SND_MEMORY) {
    // The length comes from the image's own RIFF header, as Windows takes it.
    const auto* bytes = reinterpret_cast<const BYTE*>(sound);
    if (std::memcmp(bytes, "RIFF", 4) != 0) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    // The RIFF size counts the bytes after the 8-byte header, so a size field of 36 gives a
    // 44-byte image. The minimum of 12 covers "RIFF", the size and the form type.
    const size_t total = static_cast<size_t>(kv::loadLe32(bytes + 4)) + 8;
    if (total < 12 || total > kMaxImage) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    image.assign(bytes, bytes + total);
  } else if (flags & SND_FILENAME) {
    std::string bytes;
    if (auto error = kv::win32::readWholeFile(kv::win32::hostPath(sound), bytes, kMaxImage)) {
      SetLastError(error.code);
      return FALSE;
    }
    image.assign(bytes.begin(), bytes.end());
  } else {
    // This branch is taken when neither SND_MEMORY nor SND_FILENAME is set.
    SetLastError(ERROR_NOT_SUPPORTED);  // sounds named by the system's alias
    return FALSE;
  }
  return p->play(std::move(image), !(flags & SND_ASYNC)) ? TRUE : FALSE;
}
