// Playing a WAVE image (PlaySoundW). With SND_MEMORY the sound is a
// complete RIFF WAVE image in memory, whose length its RIFF header gives;
// the image is copied before the call returns, so the caller may change or
// free it while it plays. SND_ASYNC returns at once and plays on a thread
// of the layer; a new sound, or PlaySound with no sound, stops the one
// playing. A file name (SND_FILENAME) is a Windows path. Malformed images
// are refused and nothing plays.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/core/ui_types.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_PURGE = 0x0040;
constexpr DWORD SND_NOWAIT = 0x2000;
constexpr DWORD SND_FILENAME = 0x00020000;

BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);

namespace kv::ui {

// Plays one WAVE image at a time.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // The image is the caller's copy; false when it cannot be played.
  virtual bool play(std::vector<BYTE> image, bool wait) = 0;
  virtual void stop() = 0;
};
// The standard player is the audio output of the SAPI layer (PulseAudio, or
// a clock-paced null output).
std::shared_ptr<SoundPlayer> setSoundPlayer(std::shared_ptr<SoundPlayer> player);

// Test double: keeps the images it was given.
class ScriptedSound : public SoundPlayer {
 public:
  bool play(std::vector<BYTE> image, bool) override {
    played.push_back(std::move(image));
    return true;
  }
  void stop() override { ++stops; }
  std::vector<std::vector<BYTE>> played;
  int stops = 0;
};

}  // namespace kv::ui
