#include "platform/win32/debug.h"

#include <cstdio>
#include <mutex>
#include <string>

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

std::mutex& stderrLock() {
  static std::mutex m;
  return m;
}

void debugOutput(std::u16string_view text) {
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
  writeStderrLine(line);
}

}  // namespace

DebugOutputHandler setDebugOutputHandler(DebugOutputHandler handler) {
  std::lock_guard g(state().lock);
  std::swap(state().handler, handler);
  return handler;
}

void writeStderrLine(std::string_view utf8) {
  std::string line(utf8);
  line += '\n';
  std::lock_guard g(stderrLock());
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace kv::win32

void OutputDebugStringW(LPCWSTR text) { kv::win32::debugOutput(kv::text::view(text)); }

void OutputDebugStringA(LPCSTR text) {
  kv::win32::debugOutput(kv::win32::toWide(text ? std::string_view(text) : std::string_view(), CP_ACP));
}
