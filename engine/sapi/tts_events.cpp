/*
 * Builds SAPI events and hands each one to the site by itself through AddEvents, at stream number
 * 0 and a caller-given audio offset. Bookmarks carry a CoTaskMem copy of their name, plus the
 * number that BookmarkNumber parses from its leading digits. Sentence boundaries span from the
 * first unit's text position to the last unit's.
 */
#include "engine/sapi/tts_events.h"

#include <algorithm>
#include <string>

#include "engine/text/utterance.h"
#include "platform/com/task_mem.h"

HRESULT SendEvent(ISpTTSEngineSite* site, WORD id, ULONGLONG offset, WPARAM wParam, LPARAM lParam) {
  SPEVENT event;
  event.eEventId = id;
  event.elParamType = SPET_LPARAM_IS_UNDEFINED;
  event.ulStreamNum = 0;
  event.ullAudioStreamOffset = offset;
  event.wParam = wParam;
  event.lParam = lParam;
  return site->AddEvents(&event, 1);
}

HRESULT SendBookmark(ISpTTSEngineSite* site, ULONGLONG offset, std::u16string_view name) {
  // The site keeps a copy of its own; this one is freed on the way out.
  kv::com::TaskMemPtr<char16_t> copy(static_cast<char16_t*>(CoTaskMemAlloc((name.size() + 1) * sizeof(char16_t))));
  if (!copy) return E_OUTOFMEMORY;
  std::copy(name.begin(), name.end(), copy.get());
  copy.get()[name.size()] = 0;
  SPEVENT event;
  event.eEventId = SPEI_TTS_BOOKMARK;
  event.elParamType = SPET_LPARAM_IS_STRING;
  event.ulStreamNum = 0;
  event.ullAudioStreamOffset = offset;
  // Passing through ULONG first keeps a negative number such as -42 as its 32 bits, zero-extended
  // into WPARAM.
  event.wParam = static_cast<WPARAM>(static_cast<ULONG>(BookmarkNumber(name)));
  event.lParam = reinterpret_cast<LPARAM>(copy.get());
  return site->AddEvents(&event, 1);
}

HRESULT SendSentenceBoundary(ISpTTSEngineSite* site, ULONGLONG offset, const CUtterance& utterance) {
  CTextUnitCursor first;
  CTextUnitCursor last;
  if (!utterance.GetUnit(0, first) || !utterance.GetUnit(utterance.Count() - 1, last)) return E_FAIL;
  // A first unit at 10 and a last at 24 give 15; a last position before the first gives 0.
  const LONG length = std::max<LONG>(last.TextPosition() - first.TextPosition() + 1, 0);
  return SendEvent(site, SPEI_SENTENCE_BOUNDARY, offset, static_cast<WPARAM>(length),
                   static_cast<LPARAM>(first.TextPosition()));
}

LONG BookmarkNumber(std::u16string_view name) {
  std::size_t i = 0;
  while (i < name.size() && (name[i] == u' ' || name[i] == u'\t' || name[i] == u'\r' || name[i] == u'\n')) ++i;
  bool negative = false;
  if (i < name.size() && (name[i] == u'-' || name[i] == u'+')) negative = name[i++] == u'-';
  long long value = 0;
  for (; i < name.size() && name[i] >= u'0' && name[i] <= u'9'; ++i) {
    // The value is held at 2^31 so it cannot overflow: "99999999999" gives 2147483648, returned as
    // 2147483647, or as -2147483648 with a minus sign.
    value = std::min<long long>(value * 10 + (name[i] - u'0'), 0x80000000LL);
  }
  if (negative) return static_cast<LONG>(-value);
  return static_cast<LONG>(std::min<long long>(value, 0x7FFFFFFF));
}
