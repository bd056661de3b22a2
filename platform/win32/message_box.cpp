/*
 * Sends MessageBoxW and MessageBoxA through one process-wide handler that can be replaced at run
 * time. By default a headless handler logs the box as a diagnostic and returns the default button.
 * messageBoxButtons maps the type's button set to IDs; that list both validates the style and
 * picks the default answer. MessageBoxRecorder installs, for its lifetime, a handler that records
 * each box and answers from a queue of scripted answers. It puts the previous handler back on
 * destruction, so recorders must be destroyed in reverse order of creation.
 */
#include "platform/win32/message_box.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/base/diagnostics.h"
#include "platform/win32/codepage.h"
#include "platform/win32/debug.h"
#include "platform/win32/error.h"
#include "platform/win32/text.h"

namespace kv::win32 {
namespace {

struct HandlerSlot {
  std::mutex lock;
  MessageBoxHandler handler;
};

HandlerSlot& slot() {
  static HandlerSlot s;
  return s;
}

MessageBoxHandler currentHandler() {
  std::lock_guard g(slot().lock);
  // A copy is returned under the lock and then called outside it, so a handler may itself call
  // setMessageBoxHandler.
  return slot().handler ? slot().handler : MessageBoxHandler(headlessMessageBox);
}

}  // namespace

// Headless: say what the box said, answer as the user pressing Enter would.
int headlessMessageBox(HWND, std::u16string_view text, std::u16string_view caption, UINT type) {
  std::u16string line(caption);
  // With an empty caption the logged line is the text alone.
  if (!line.empty()) line += u": ";
  line += text;
  kv::diagnostic("message box", toUtf8(line));
  return defaultMessageBoxAnswer(type);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard g(slot().lock);
  // Returns the old handler; installing an empty one brings back the headless default.
  std::swap(slot().handler, handler);
  return handler;
}

std::vector<int> messageBoxButtons(UINT type) {
  std::vector<int> buttons;
  switch (type & MB_TYPEMASK) {
    case MB_OK:
      buttons = {IDOK};
      break;
    case MB_OKCANCEL:
      buttons = {IDOK, IDCANCEL};
      break;
    case MB_ABORTRETRYIGNORE:
      buttons = {IDABORT, IDRETRY, IDIGNORE};
      break;
    case MB_YESNOCANCEL:
      buttons = {IDYES, IDNO, IDCANCEL};
      break;
    case MB_YESNO:
      buttons = {IDYES, IDNO};
      break;
    case MB_RETRYCANCEL:
      buttons = {IDRETRY, IDCANCEL};
      break;
    case MB_CANCELTRYCONTINUE:
      buttons = {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
      break;
    default:
      // An unknown button set gives an empty list, which MessageBoxW reports as an invalid style.
      return buttons;
  }
  // Help is always appended after the style's own buttons.
  if (type & MB_HELP) buttons.push_back(IDHELP);
  return buttons;
}

int defaultMessageBoxAnswer(UINT type) {
  std::vector<int> buttons = messageBoxButtons(type);
  if (buttons.empty()) return 0;
  // The default button number sits in the MB_DEFMASK bits above bit 8; MB_YESNO with MB_DEFBUTTON2
  // gives index 1, so IDNO.
  std::size_t index = (type & MB_DEFMASK) >> 8;
  // An index past the buttons, or one naming Help, falls back to the first button: MB_OK with the
  // third button as default answers IDOK.
  if (index >= buttons.size() || buttons[index] == IDHELP) index = 0;
  return buttons[index];
}

struct MessageBoxRecorder::State {
  std::mutex lock;
  std::condition_variable shown;
  std::deque<int> answers;
  std::vector<Box> boxes;
};

MessageBoxRecorder::MessageBoxRecorder() : state_(std::make_shared<State>()) {
  previous_ = setMessageBoxHandler(
      [state = state_](HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) {
        int answer;
        {
          std::lock_guard g(state->lock);
          state->boxes.push_back(Box{owner, std::u16string(text), std::u16string(caption), type});
          // With no scripted answer left the box gets the default button, as in headless mode.
          if (state->answers.empty()) {
            answer = defaultMessageBoxAnswer(type);
          } else {
            answer = state->answers.front();
            state->answers.pop_front();
          }
        }
        // Waiters are woken after the lock is released, once the box is recorded.
        state->shown.notify_all();
        return answer;
      });
}

MessageBoxRecorder::~MessageBoxRecorder() { setMessageBoxHandler(std::move(previous_)); }

void MessageBoxRecorder::answer(int id) {
  std::lock_guard g(state_->lock);
  state_->answers.push_back(id);
}

std::vector<MessageBoxRecorder::Box> MessageBoxRecorder::boxes() const {
  std::lock_guard g(state_->lock);
  return state_->boxes;
}

std::size_t MessageBoxRecorder::count() const {
  std::lock_guard g(state_->lock);
  return state_->boxes.size();
}

bool MessageBoxRecorder::waitFor(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock g(state_->lock);
  // Returns true at once if enough boxes were already shown, else false when the timeout passes
  // first.
  return state_->shown.wait_for(g, timeout, [&] { return state_->boxes.size() >= count; });
}

}  // namespace kv::win32

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  if (kv::win32::messageBoxButtons(type).empty()) {
    SetLastError(ERROR_INVALID_MSGBOX_STYLE);
    return 0;
  }
  // A null caption is shown as "Error".
  return kv::win32::currentHandler()(owner, kv::text::view(text), caption ? caption : u"Error", type);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::u16string wideText = kv::win32::toWide(text ? text : "", CP_ACP);
  std::u16string wideCaption = kv::win32::toWide(caption ? caption : "", CP_ACP);
  // A null caption stays null here, so MessageBoxW applies its "Error" default.
  return MessageBoxW(owner, wideText.c_str(), caption ? wideCaption.c_str() : nullptr, type);
}
