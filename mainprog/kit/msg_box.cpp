/*
 * Shows a message box without an owner window, using kAppTitle when the caller gives no caption.
 */
#include "mainprog/kit/msg_box.h"

#include <string>

#include "platform/win32/message_box.h"

int MsgBox(std::u16string_view prompt, UINT type, std::u16string_view title) {
  const std::u16string text(prompt);
  const std::u16string caption(title.empty() ? kAppTitle : title);
  return MessageBoxW(nullptr, text.c_str(), caption.c_str(), type);
}
