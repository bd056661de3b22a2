// Message boxes through a replaceable handler. Headless (the default) a box
// is a diagnostic "caption: text" of the component "message box" (on
// standard error unless the host takes diagnostics) and is answered at once with
// its default button, so nothing ever blocks; the UI layer installs a handler
// that shows real boxes, and tests record and answer boxes with
// MessageBoxRecorder.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

// Buttons (the low four bits of the type).
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_TYPEMASK = 0x0000000F;
// Icons.
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
// Default button (the first when the box has fewer buttons).
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_DEFMASK = 0x00000F00;
// Modality and presentation (kept for the handler; no effect headless).
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_HELP = 0x00004000;  // adds a Help button after the others
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_DEFAULT_DESKTOP_ONLY = 0x00020000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_RIGHT = 0x00080000;
constexpr UINT MB_RTLREADING = 0x00100000;

// Answers (also the ids of dialog buttons).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// Shows a box through the installed handler and returns its answer. A null
// caption is "Error", as on Windows. A type with an unknown button set
// returns 0 with ERROR_INVALID_MSGBOX_STYLE. The A form reads its texts in
// the ANSI code page (950).
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace kv::win32 {

using MessageBoxHandler =
    std::function<int(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type)>;

// Installs `handler` for every thread of the process and returns the one it
// replaces; an empty handler puts the headless default back. The handler is
// called on the thread that shows the box, without any lock held, and may be
// called from several threads at once.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

// The headless default: reports "caption: text" on the diagnostics channel
// ("message box") and returns the default button's answer.
int headlessMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type);

// The buttons of a box type in display order (Help last with MB_HELP); empty
// for an unknown button set.
std::vector<int> messageBoxButtons(UINT type);
// The answer of the default button (MB_DEFBUTTONn; the first button when
// there are fewer, and never Help, which does not close a box); 0 for an
// unknown button set.
int defaultMessageBoxAnswer(UINT type);

// Test helper: while it lives, every box is recorded and answered from a
// queue of answers (the default button once the queue is empty); the
// previous handler comes back when it ends. Safe to use with boxes shown on
// worker threads.
class MessageBoxRecorder {
 public:
  struct Box {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
  };

  MessageBoxRecorder();
  ~MessageBoxRecorder();
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  // Queues the answer for the next box not yet shown.
  void answer(int id);
  std::vector<Box> boxes() const;
  std::size_t count() const;
  // Waits until at least `count` boxes were shown; false on timeout.
  bool waitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

 private:
  struct State;
  std::shared_ptr<State> state_;  // shared with the installed handler
  MessageBoxHandler previous_;
};

}  // namespace kv::win32
