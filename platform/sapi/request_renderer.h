// Speaks one request on the audio thread: chooses the voice of each voice
// segment, runs the engines, converts their audio to the output's format,
// writes it to the stream or the device, and hands each event to the client
// once the audio reaches it (the device's played position, or the bytes
// written to a stream). Events of a request come as StartStream, the
// engines' events and VoiceChange at each change of voice, then EndStream.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "platform/sapi/pcm_convert.h"
#include "platform/sapi/speak_queue.h"

namespace kv::sapi {

class KV_COM_HIDDEN RequestRenderer final : public SiteCallbacks {
 public:
  RequestRenderer(SpeakQueue& queue, SpeakRequest& request) : queue_(queue), request_(request) {}

  // The first failure met, or S_OK. Every event but the request's EndStream
  // is handed on; that one comes back in `endStream`, for the queue to hand
  // on together with the end of the request.
  HRESULT render(EngineEvent& endStream);

  HRESULT write(const BYTE* data, size_t bytes) override;
  HRESULT addEvents(std::vector<EngineEvent>&& events) override;

 private:
  struct Part {
    const SPVTEXTFRAG* head = nullptr;
    kv::com::ComPtr<ISpObjectToken> token;
    EngineHost* host = nullptr;
  };

  HRESULT plan(std::vector<Part>& parts);
  HRESULT chooseFormat(const std::vector<Part>& parts);
  HRESULT emit(const std::vector<BYTE>& bytes);
  ULONGLONG heardBytes();
  void releaseHeard();
  void waitUntilHeard();
  void addOwn(WORD id, ULONGLONG offset, kv::com::ComPtr<IUnknown> object = nullptr);
  bool purged() const { return request_.purged; }

  SpeakQueue& queue_;
  SpeakRequest& request_;
  WAVEFORMATEX format_;
  AudioOutput* device_ = nullptr;
  ULONGLONG deviceBase_ = 0;   // the device's written bytes before this request
  ULONGLONG written_ = 0;      // output bytes of this request so far
  ULONGLONG segmentBase_ = 0;  // output bytes before the engine's current Speak
  std::unique_ptr<PcmConverter> converter_;
  std::vector<BYTE> buffer_;
  std::deque<EngineEvent> pending_;  // in the order they came, not yet heard
  HRESULT failure_ = S_OK;
};

}  // namespace kv::sapi
