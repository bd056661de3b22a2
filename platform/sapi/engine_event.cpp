/*
 * Converts events between the engine's SPEVENT form and the owning EngineEvent copy, and back
 * again for a client. copyFrom runs when an engine adds events, toSpEvent when a client takes
 * them, and clearSpEvent frees what toSpEvent handed out. In each direction the lParam type
 * selects which owned field (text, block or object) carries the parameter.
 */
#include "platform/sapi/engine_event.h"

#include <algorithm>
#include <cstring>

#include "platform/com/task_mem.h"
#include "platform/sapi/token.h"

namespace kv::sapi {

HRESULT EngineEvent::copyFrom(const SPEVENT& event, EngineEvent& out) {
  // Only ids from SPEI_MIN_TTS to SPEI_MAX_TTS, both ends included, are accepted.
  if (event.eEventId < SPEI_MIN_TTS || event.eEventId > SPEI_MAX_TTS) return E_INVALIDARG;
  // Resetting first keeps no text, block or object from an event that `out` held before.
  out = EngineEvent{};
  out.id = event.eEventId;
  out.lParamType = event.elParamType;
  out.streamNum = event.ulStreamNum;
  out.audioOffset = event.ullAudioStreamOffset;
  out.wParam = event.wParam;
  switch (event.elParamType) {
    case SPET_LPARAM_IS_STRING:
      // The text is copied here, so the engine's buffer need not outlive the call; a null lParam
      // leaves the text empty.
      if (event.lParam) out.text = reinterpret_cast<LPCWSTR>(event.lParam);
      break;
    case SPET_LPARAM_IS_POINTER:
      if (event.wParam && !event.lParam) return E_INVALIDARG;
      // wParam is the block's size: a wParam of 12 copies the 12 bytes at lParam, and a wParam of
      // 0 gives an empty block whatever lParam is.
      if (event.wParam) {
        const BYTE* data = reinterpret_cast<const BYTE*>(event.lParam);
        out.block.assign(data, data + event.wParam);
      }
      break;
    case SPET_LPARAM_IS_TOKEN:
    case SPET_LPARAM_IS_OBJECT:
      out.object = kv::com::ComPtr<IUnknown>(reinterpret_cast<IUnknown*>(event.lParam));
      break;
    case SPET_LPARAM_IS_UNDEFINED:
      // Only this kind keeps the raw lParam; for the owned kinds it stays 0.
      out.lParam = event.lParam;
      break;
    default:
      // An unknown parameter type is refused rather than passed on as a raw value.
      return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT EngineEvent::toSpEvent(SPEVENT& out) const {
  out = SPEVENT{};
  out.eEventId = id;
  out.elParamType = lParamType;
  out.ulStreamNum = streamNum;
  out.ullAudioStreamOffset = audioOffset;
  out.wParam = wParam;
  switch (lParamType) {
    // Each call makes a new task-memory copy, so the queued event stays whole and can be converted
    // again.
    case SPET_LPARAM_IS_STRING: {
      LPWSTR copy = nullptr;
      HRESULT hr = copyToTaskMem(text, &copy);
      if (FAILED(hr)) return hr;
      out.lParam = reinterpret_cast<LPARAM>(copy);
      break;
    }
    case SPET_LPARAM_IS_POINTER:
      // An empty block leaves lParam at 0, with wParam 0 as its size.
      if (!block.empty()) {
        void* copy = CoTaskMemAlloc(block.size());
        if (!copy) return E_OUTOFMEMORY;
        std::memcpy(copy, block.data(), block.size());
        out.lParam = reinterpret_cast<LPARAM>(copy);
      }
      break;
    case SPET_LPARAM_IS_TOKEN:
    case SPET_LPARAM_IS_OBJECT:
      if (object) {
        // The AddRef gives the client a reference of its own, which clearSpEvent releases.
        object->AddRef();
        out.lParam = reinterpret_cast<LPARAM>(object.get());
      }
      break;
    default:
      out.lParam = lParam;
      break;
  }
  return S_OK;
}

void clearSpEvent(SPEVENT& event) {
  switch (event.elParamType) {
    case SPET_LPARAM_IS_STRING:
    case SPET_LPARAM_IS_POINTER:
      // CoTaskMemFree accepts null, so an empty block or a string that was never set needs no
      // check.
      CoTaskMemFree(reinterpret_cast<void*>(event.lParam));
      break;
    case SPET_LPARAM_IS_TOKEN:
    case SPET_LPARAM_IS_OBJECT:
      if (event.lParam) reinterpret_cast<IUnknown*>(event.lParam)->Release();
      break;
    default:
      break;
  }
  // Resetting makes a second clearSpEvent on the same event free nothing.
  event = SPEVENT{};
}

}  // namespace kv::sapi
