/*
 * Reads each part in order and opens the output with the first part's wave format. A later part in
 * a different format is converted to that format, and every part's samples are appended. The
 * output is committed only after every part is written; JoinWavParts then deletes every listed
 * part, whatever the result.
 */
#include "wrapper/core/wav_join.h"

#include "platform/base/diagnostics.h"
#include "platform/sapi/pcm_convert.h"
#include "platform/sapi/wav_file.h"
#include "platform/win32/codepage.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"

namespace {

// Only these four fields decide; block alignment and byte rate are not compared.
bool sameFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
  return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec &&
         a.wBitsPerSample == b.wBitsPerSample;
}

bool join(std::u16string_view file, const std::vector<std::u16string>& parts) {
  kv::sapi::WavFileWriter out;
  WAVEFORMATEX format;
  std::vector<BYTE> converted;
  for (const std::u16string& part : parts) {
    kv::sapi::WavData wav;
    std::string why;
    if (!kv::sapi::readWavFile(kv::win32::hostPath(part), wav, &why)) {
      kv::diagnostic("talkcore", "cannot join the WAV part " + kv::win32::toUtf8(part) + ": " + why);
      return false;
    }
    // The first part read opens the writer, so its format becomes the target for all later parts.
    if (!out.isOpen()) {
      format = wav.format;
      if (!out.open(kv::win32::hostPath(file), format)) {
        kv::diagnostic("talkcore", "cannot join the WAV parts: " + out.error());
        return false;
      }
    }
    const std::vector<BYTE>* samples = &wav.samples;
    if (!sameFormat(wav.format, format)) {
      kv::sapi::PcmConverter converter;
      if (!converter.init(wav.format, format)) {
        kv::diagnostic("talkcore", "the WAV part " + kv::win32::toUtf8(part) + " has a format that cannot be joined");
        out.abandon();
        return false;
      }
      // The buffer is reused across parts and cleared, so no samples from an earlier part carry
      // over; finish adds what the converter still holds.
      converted.clear();
      converter.process(wav.samples.data(), wav.samples.size(), converted);
      converter.finish(converted);
      samples = &converted;
    }
    if (!out.write(samples->data(), samples->size())) {
      kv::diagnostic("talkcore", "cannot join the WAV parts: " + out.error());
      return false;
    }
  }
  // Reached only when `parts` is empty, since every part either opens the writer or returns false
  // before this point.
  if (!out.isOpen()) {
    // Nothing rendered: no stale file is left under the name.
    const std::u16string name(file);
    DeleteFileW(name.c_str());
    return true;
  }
  if (!out.commit()) {
    kv::diagnostic("talkcore", "cannot join the WAV parts: " + out.error());
    return false;
  }
  return true;
}

}  // namespace

bool JoinWavParts(std::u16string_view file, const std::vector<std::u16string>& parts) {
  const bool joined = join(file, parts);
  // The parts are this render's own temporary files.
  for (const std::u16string& part : parts) DeleteFileW(part.c_str());
  return joined;
}
