// A site for testing an engine on its own: it records every Write and every
// event, answers the engine's polls from a script (abort after N writes, a
// rate or volume change or a skip at write K), and returns the rate and
// volume it was set to. Owned by the test; used on one thread.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/sapi/engine_event.h"
#include "platform/sapi/sapi_interfaces.h"

namespace kv::sapi {

struct SiteScript {
  // A request that the engine sees once it has made `atWrite` writes.
  struct Change {
    size_t atWrite = 0;
    std::optional<LONG> rate;
    std::optional<USHORT> volume;
    std::optional<LONG> skipSentences;
  };
  // Abort once this many writes are made (0: before the first).
  std::optional<size_t> abortAfterWrites;
  std::vector<Change> changes;
  // The values at the start; SPVES_RATE and SPVES_VOLUME are set at the
  // start so the engine reads them.
  LONG rate = 0;
  USHORT volume = 100;
  ULONGLONG eventInterest = ~0ull;
  // A failing result to give from the Write with this index (0-based).
  std::optional<size_t> failWrite;
  HRESULT failWriteResult = E_FAIL;
};

class ScriptedSite {
 public:
  explicit ScriptedSite(SiteScript script = {});
  ~ScriptedSite();
  ScriptedSite(const ScriptedSite&) = delete;
  ScriptedSite& operator=(const ScriptedSite&) = delete;

  // The site to hand to ISpTTSEngine::Speak.
  ISpTTSEngineSite* site() const;

  // Everything recorded so far.
  const std::vector<std::vector<BYTE>>& writes() const;
  // All written audio in one piece.
  std::vector<BYTE> audio() const;
  ULONGLONG bytesWritten() const;
  // The events that passed the interest, in the order they came.
  const std::vector<EngineEvent>& events() const;
  // The events of one id.
  std::vector<EngineEvent> eventsOf(WORD id) const;
  // Counts of the site's polls and the skips completed.
  size_t actionPolls() const;
  const std::vector<LONG>& skipsCompleted() const;

 private:
  class Site;
  Site* site_ = nullptr;
};

// Runs an engine's Speak over a text (markup unless SPF_IS_NOT_XML) with the
// scripted site, in the format the engine answers; returns Speak's result
// (or the failure of GetOutputFormat or the parse). Each voice segment of
// the text is a Speak of its own, the first failure ending the run; an
// empty text is one Speak with no fragments.
HRESULT speakWithSite(ISpTTSEngine* engine, std::u16string_view text, DWORD speakFlags, ScriptedSite& site);
// The same for an engine made from its class id and given `token` (may be
// null) first.
HRESULT speakWithSite(REFCLSID clsid, ISpObjectToken* token, std::u16string_view text, DWORD speakFlags,
                      ScriptedSite& site);

}  // namespace kv::sapi
