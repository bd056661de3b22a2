/*
 * Carries a text between processes as a WM_COPYDATA marked with kHandOverMark. handOverText sends
 * it, and the receiving window procedure unpacks it with handedOverText. The text travels as raw
 * UTF-16 code units without a terminator, so the byte count is twice its length.
 */
#include "platform/ui/services/instance.h"

#include <cstring>

#include "platform/win32/message.h"

namespace kv::ui {

bool handOverText(HWND target, std::u16string_view text) {
  if (!target || !IsWindow(target)) return false;
  COPYDATASTRUCT data{kHandOverMark, static_cast<DWORD>(text.size() * sizeof(char16_t)),
                      const_cast<char16_t*>(text.data())};
  DWORD_PTR answer = 0;
  // Waits up to ten seconds, or less if the target is hung, and brings the window forward only
  // after a completed send. The answer is the receiver's return value.
  if (!SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 10000, &answer))
    return false;
  SetForegroundWindow(target);
  return answer != 0;
}

std::optional<std::u16string> handedOverText(UINT msg, LPARAM lParam) {
  if (msg != WM_COPYDATA || !lParam) return std::nullopt;
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  // An odd byte count cannot be UTF-16 text: refused.
  if (data->dwData != kHandOverMark || data->cbData % 2 || (data->cbData && !data->lpData)) return std::nullopt;
  std::u16string text(data->cbData / 2, u'\0');
  if (data->cbData) std::memcpy(text.data(), data->lpData, data->cbData);
  return text;
}

}  // namespace kv::ui
