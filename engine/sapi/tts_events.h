// The events the engine sends to its SAPI site: every one at an audio
// offset, with stream number 0.
#pragma once

#include <string_view>

#include "platform/sapi/sapi_interfaces.h"

class CUtterance;

HRESULT SendEvent(ISpTTSEngineSite* site, WORD id, ULONGLONG offset, WPARAM wParam, LPARAM lParam);

// SPEI_TTS_BOOKMARK: the name as a string parameter, its leading number
// (BookmarkNumber) as wParam.
HRESULT SendBookmark(ISpTTSEngineSite* site, ULONGLONG offset, std::u16string_view name);

// SPEI_SENTENCE_BOUNDARY of the sentence in the utterance: the position of
// its first unit and its length up to its last unit. E_FAIL without units.
HRESULT SendSentenceBoundary(ISpTTSEngineSite* site, ULONGLONG offset, const CUtterance& utterance);

// The leading decimal number of a bookmark name: blanks skipped, an
// optional sign, the digits up to the first other character (held to the
// 32-bit range); 0 when no digit follows.
LONG BookmarkNumber(std::u16string_view name);
