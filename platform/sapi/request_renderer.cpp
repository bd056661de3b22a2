#include "platform/sapi/request_renderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/com/task_mem.h"
#include "platform/sapi/audio_out.h"
#include "platform/sapi/token.h"

namespace kv::sapi {

using kv::com::ComPtr;

namespace {

using Clock = std::chrono::steady_clock;

std::u16string tokenId(ISpObjectToken* token) {
  if (!token) return {};
  kv::com::TaskMemPtr<WCHAR> id;
  if (FAILED(token->GetId(id.out()))) return {};
  return std::u16string(id ? id.get() : u"");
}

}  // namespace

HRESULT RequestRenderer::render(EngineEvent& endStream) {
  std::vector<Part> parts;
  if (HRESULT hr = plan(parts); FAILED(hr)) failure_ = hr;
  HRESULT formatResult = chooseFormat(parts);
  if (FAILED(formatResult) && SUCCEEDED(failure_)) failure_ = formatResult;

  addOwn(SPEI_START_INPUT_STREAM, 0);
  releaseHeard();
  std::u16string voice = tokenId(request_.voice.get());
  for (Part& part : parts) {
    if (purged()) break;
    std::u16string id = tokenId(part.token.get());
    if (id != voice) {
      addOwn(SPEI_VOICE_CHANGE, written_, ComPtr<IUnknown>(part.token.get()));
      releaseHeard();
      voice = id;
    }
    if (!part.host || FAILED(formatResult)) continue;
    converter_ = std::make_unique<PcmConverter>();
    if (!converter_->init(part.host->format(), format_)) {
      if (SUCCEEDED(failure_)) failure_ = SPERR_UNSUPPORTED_FORMAT;
      continue;
    }
    segmentBase_ = written_;
    queue_.setSpeakingHost(part.host);
    // The engine gets only the flags about how to read the text.
    HRESULT hr = part.host->speak(part.head, request_.flags & SPF_NLP_SPEAK_PUNC, *this);
    queue_.setSpeakingHost(nullptr);
    if (FAILED(hr) && !purged() && SUCCEEDED(failure_)) failure_ = hr;
    buffer_.clear();
    converter_->finish(buffer_);
    if (!purged()) emit(buffer_);
  }

  if (!purged()) waitUntilHeard();
  ULONGLONG end = written_;
  if (purged()) {
    // What was not heard never will be.
    pending_.clear();
    end = std::min(heardBytes(), written_);
  }
  while (!pending_.empty()) {
    queue_.heard(std::move(pending_.front()));
    pending_.pop_front();
  }
  endStream.id = SPEI_END_INPUT_STREAM;
  endStream.streamNum = request_.streamNumber;
  endStream.audioOffset = end;
  return failure_;
}

HRESULT RequestRenderer::plan(std::vector<Part>& parts) {
  HRESULT first = S_OK;
  if (!request_.fragments) return S_OK;
  for (const VoiceSegment& segment : request_.fragments->segments()) {
    Part part;
    part.head = segment.head;
    part.token = request_.voice;
    // A <voice> that no installed voice meets leaves the voice as it was.
    if (!segment.required.empty() || !segment.optional.empty()) {
      ComPtr<ISpObjectToken> found;
      if (SUCCEEDED(findBestVoiceToken(segment.required, segment.optional, found))) part.token = found;
    }
    HRESULT hr = S_OK;
    if (part.token)
      part.host = queue_.hostFor(part.token.get(), hr);
    else
      hr = SPERR_NOT_FOUND;
    if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    parts.push_back(std::move(part));
  }
  return first;
}

HRESULT RequestRenderer::chooseFormat(const std::vector<Part>& parts) {
  const OutputChoice& output = request_.output;
  if (output.stream) {
    GUID formatId = GUID_NULL;
    kv::com::TaskMemPtr<WAVEFORMATEX> format;
    HRESULT hr = output.stream->GetFormat(&formatId, format.out());
    if (SUCCEEDED(hr) && (formatId != SPDFID_WaveFormatEx || !format)) hr = SPERR_UNSUPPORTED_FORMAT;
    if (SUCCEEDED(hr)) format_ = *format;
    return hr;
  }
  format_ = output.format;
  if (output.allowFormatChanges) {
    auto first = std::find_if(parts.begin(), parts.end(), [](const Part& p) { return p.host != nullptr; });
    if (first != parts.end()) format_ = first->host->format();
    if (output.audio) output.audio->setFormat(format_);
  }
  HRESULT hr = S_OK;
  device_ = queue_.openDevice(format_, hr);
  if (!device_) return hr;
  deviceBase_ = device_->writtenBytes();
  return S_OK;
}

HRESULT RequestRenderer::write(const BYTE* data, size_t bytes) {
  // Audio of a purged request is dropped; the engine stops at its next poll.
  if (purged() || !queue_.waitWhilePaused(request_)) return S_OK;
  buffer_.clear();
  converter_->process(data, bytes, buffer_);
  return emit(buffer_);
}

HRESULT RequestRenderer::emit(const std::vector<BYTE>& bytes) {
  if (bytes.empty()) return S_OK;
  if (!device_) {
    ULONG done = 0;
    HRESULT hr = request_.output.stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &done);
    if (FAILED(hr)) {
      if (SUCCEEDED(failure_)) failure_ = hr;
      return hr;
    }
    written_ += bytes.size();
    releaseHeard();
    return S_OK;
  }
  // Pieces of about 20 ms, so that events are handed on as they are heard
  // and a pause or purge takes hold between them.
  const size_t align = std::max<WORD>(format_.nBlockAlign, 1);
  const size_t piece = std::max<size_t>(format_.nAvgBytesPerSec / 50 / align, 1) * align;
  for (size_t at = 0; at < bytes.size();) {
    if (purged() || !queue_.waitWhilePaused(request_)) return S_OK;
    size_t n = std::min(piece, bytes.size() - at);
    if (!device_->write(bytes.data() + at, n)) {
      if (SUCCEEDED(failure_)) failure_ = E_FAIL;
      return E_FAIL;
    }
    written_ += n;
    at += n;
    releaseHeard();
  }
  return S_OK;
}

HRESULT RequestRenderer::addEvents(std::vector<EngineEvent>&& events) {
  for (EngineEvent& event : events) {
    event.streamNum = request_.streamNumber;
    event.audioOffset = segmentBase_ + (converter_ ? converter_->mapOffset(event.audioOffset) : event.audioOffset);
    pending_.push_back(std::move(event));
  }
  releaseHeard();
  return S_OK;
}

ULONGLONG RequestRenderer::heardBytes() {
  if (!device_) return written_;
  ULONGLONG played = device_->playedBytes();
  return played <= deviceBase_ ? 0 : std::min(played - deviceBase_, written_);
}

// Events go in the order they came, each once the first byte after it has
// been heard (a paused device holds back even the first word); the start of
// the stream goes at once.
void RequestRenderer::releaseHeard() {
  if (pending_.empty()) return;
  const ULONGLONG heard = heardBytes();
  while (!pending_.empty() &&
         (pending_.front().audioOffset < heard || pending_.front().id == SPEI_START_INPUT_STREAM)) {
    queue_.heard(std::move(pending_.front()));
    pending_.pop_front();
  }
}

// Follows the device until it has played the request, handing on events.
// A device that stops advancing (not paused) is drained instead, which also
// starts one that still waits to fill its buffer.
void RequestRenderer::waitUntilHeard() {
  if (!device_) return;
  ULONGLONG last = heardBytes();
  auto progress = Clock::now();
  while (!purged()) {
    releaseHeard();
    ULONGLONG heard = heardBytes();
    if (heard >= written_) return;
    auto now = Clock::now();
    if (heard != last || queue_.paused()) {
      last = heard;
      progress = now;
    } else if (now - progress > std::chrono::milliseconds(300)) {
      device_->drain();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void RequestRenderer::addOwn(WORD id, ULONGLONG offset, ComPtr<IUnknown> object) {
  EngineEvent event;
  event.id = id;
  event.streamNum = request_.streamNumber;
  event.audioOffset = offset;
  if (object) {
    event.lParamType = SPET_LPARAM_IS_TOKEN;
    event.object = std::move(object);
  }
  pending_.push_back(std::move(event));
}

}  // namespace kv::sapi
