// Internal to the services: the layer's own connection to the X server,
// apart from Qt's (so grabs and synthetic keys work on any Qt platform,
// offscreen included, whenever DISPLAY names a server). Opened on first use
// on the UI thread; its events are read there by a notifier on its socket.
#pragma once

#include <functional>

#include "platform/ui/core/ui_types.h"

// Xlib's types, declared here so that this header can come before Qt's
// (Xlib's macros clash with Qt's names; sources include Xlib after Qt).
struct _XDisplay;
union _XEvent;

namespace kv::ui::x11 {

// Null when no X server can be reached.
_XDisplay* display();
// Called with every event the connection reads (UI thread).
void onEvent(std::function<void(const _XEvent&)> handler);

// Runs `calls` and reports whether the server refused any of them with
// BadAccess (a grab another client holds) or another error.
struct Errors {
  bool access = false;
  bool other = false;
};
Errors trap(const std::function<void()>& calls);

// The X keysym of a virtual key (0 when it has none).
unsigned long keysymOf(UINT vk);

}  // namespace kv::ui::x11
