// An engine's event as the client side keeps it: a copy that owns its
// parameter (a bookmark's text, a memory block, an object reference), so the
// engine may free or reuse its own as soon as AddEvents returns.
#pragma once

#include <string>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/sapi/sapi_interfaces.h"

namespace kv::sapi {

struct EngineEvent {
  WORD id = SPEI_UNDEFINED;
  WORD lParamType = SPET_LPARAM_IS_UNDEFINED;
  ULONG streamNum = 0;
  // Bytes of the engine's audio before the event, counted from the start of
  // the Speak call that sent it.
  ULONGLONG audioOffset = 0;
  WPARAM wParam = 0;
  // The value itself for SPET_LPARAM_IS_UNDEFINED; 0 for the owned kinds.
  LPARAM lParam = 0;
  std::u16string text;               // SPET_LPARAM_IS_STRING
  std::vector<BYTE> block;           // SPET_LPARAM_IS_POINTER (wParam bytes)
  kv::com::ComPtr<IUnknown> object;  // SPET_LPARAM_IS_TOKEN / _OBJECT

  // Copies an engine's event; E_INVALIDARG for an event id outside the
  // text-to-speech range or a pointer parameter that is null with a size.
  static HRESULT copyFrom(const SPEVENT& event, EngineEvent& out);

  // An SPEVENT for a client: a string or block parameter is a new copy from
  // CoTaskMemAlloc, an object gets a reference; clearSpEvent frees them.
  HRESULT toSpEvent(SPEVENT& out) const;
};

// Frees what an SPEVENT from toSpEvent owns and resets it.
void clearSpEvent(SPEVENT& event);

}  // namespace kv::sapi
