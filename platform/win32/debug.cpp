/*
 * Routes debugger output either to the process-wide handler installed by setDebugOutputHandler or
 * to one diagnostic of the component "debug". The W and A entry points both pass through
 * debugOutput.
 */
#include "platform/win32/debug.h"

#include <mutex>
#include <string>

#include "platform/base/diagnostics.h"
#include "platform/win32/codepage.h"
#include "platform/win32/text.h"

namespace kv::win32 {
namespace {

struct DebugState {
  std::mutex lock;
  DebugOutputHandler handler;
};

DebugState& state() {
  static DebugState s;
  return s;
}

void debugOutput(std::u16string_view text) {
  // The handler is copied under the lock and called outside it, so a handler may itself call
  // setDebugOutputHandler without deadlock.
  DebugOutputHandler handler;
  {
    std::lock_guard g(state().lock);
    handler = state().handler;
  }
  if (handler) {
    handler(text);
    return;
  }
  std::string line = toUtf8(text);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  kv::diagnostic("debug", line);
}

}  // namespace

DebugOutputHandler setDebugOutputHandler(DebugOutputHandler handler) {
  std::lock_guard g(state().lock);
  std::swap(state().handler, handler);
  return handler;
}

}  // namespace kv::win32

void OutputDebugStringW(LPCWSTR text) { kv::win32::debugOutput(kv::text::view(text)); }

void OutputDebugStringA(LPCSTR text) {
  kv::win32::debugOutput(kv::win32::toWide(text ? std::string_view(text) : std::string_view(), CP_ACP));
}
