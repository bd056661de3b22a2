/*
 * Tests the clock-paced null audio output and how makeAudioOutput picks an output kind. The three
 * null-output tests open the output in the 16 kHz 16-bit mono format, where one second is 32000
 * bytes. They check how writes, playedBytes and writtenBytes relate: a write blocks until at most
 * its lead is still queued, drain waits for the rest to be played, purge ends a blocked write, and
 * pausing stops the played count. The last test checks that the null output is chosen when
 * KV_AUDIO_OUTPUT asks for it, or when it is auto and CI is set.
 */
#include "platform/sapi/audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace kv::sapi {
namespace {

TEST(NullAudioOutput, PacesWritesAndReportsPlayedBytes) {
  auto out = makeNullAudioOutput();
  WAVEFORMATEX f;
  waveFormatOf(SPSF_16kHz16BitMono, f);
  ASSERT_TRUE(out->open(f));
  // One second of silence: 16000 samples × 2 bytes.
  std::vector<BYTE> second(32000);
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(out->write(second.data(), second.size()));
  // A write returns once no more than its lead is queued: most of the second
  // has been "heard" by then.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  // Drain waits for the queued lead to play, so playedBytes then covers the whole write.
  out->drain();
  EXPECT_EQ(out->playedBytes(), 32000u);
}

TEST(NullAudioOutput, PurgeReleasesABlockedWrite) {
  auto out = makeNullAudioOutput();
  WAVEFORMATEX f;
  waveFormatOf(SPSF_16kHz16BitMono, f);
  out->open(f);
  // Sixty seconds of audio, so the write is still blocked when purge comes 50 ms later.
  std::vector<BYTE> minute(32000 * 60);
  auto done = std::async(std::launch::async, [&] { return out->write(minute.data(), minute.size()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  out->purge();
  ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_LT(out->writtenBytes(), minute.size());
  // Purge ends the write early, and played equals written afterwards: nothing purged is left
  // counted as queued but unplayed.
  EXPECT_EQ(out->playedBytes(), out->writtenBytes());
}

TEST(NullAudioOutput, PausedOutputDoesNotAdvance) {
  auto out = makeNullAudioOutput();
  WAVEFORMATEX f;
  waveFormatOf(SPSF_16kHz16BitMono, f);
  out->open(f);
  out->setPaused(true);
  // 3200 bytes is 100 ms at 16 kHz 16-bit mono.
  std::vector<BYTE> tenth(3200);
  out->write(tenth.data(), tenth.size());  // within the lead: returns at once
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(out->playedBytes(), 0u);
  out->setPaused(false);
  out->drain();
  EXPECT_EQ(out->playedBytes(), 3200u);
}

TEST(AudioOutputSetting, NullWhenAskedOrUnderCi) {
  setenv("KV_AUDIO_OUTPUT", "null", 1);
  EXPECT_EQ(makeAudioOutput()->kind(), "null");
  setenv("KV_AUDIO_OUTPUT", "auto", 1);
  // With KV_AUDIO_OUTPUT at auto, setting CI is enough to choose the null output.
  setenv("CI", "true", 1);
  EXPECT_EQ(makeAudioOutput()->kind(), "null");
}

}  // namespace
}  // namespace kv::sapi
