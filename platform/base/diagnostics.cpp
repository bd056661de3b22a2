/*
 * Routes every diagnostic through one mutex, either to the installed sink or to standard error;
 * diagnosticf formats its text and then calls diagnostic. The lock and the sink are function-local
 * statics, built on first use.
 */
#include "platform/base/diagnostics.h"

#include <unistd.h>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/base/unique_fd.h"

namespace kv {
namespace {

std::mutex& channelLock() {
  static std::mutex lock;
  return lock;
}

DiagnosticSink& currentSink() {
  static DiagnosticSink sink;
  return sink;
}

}  // namespace

void diagnostic(std::string_view component, std::string_view message) {
  std::lock_guard guard(channelLock());
  // An empty std::function tests false, so an empty sink falls back to standard error.
  if (const DiagnosticSink& sink = currentSink()) {
    sink(component, message);
    return;
  }
  // One write per line, so lines of other processes sharing the stream do
  // not cut into it; a message's own trailing line break is not doubled.
  std::string line;
  line.reserve(component.size() + message.size() + 3);
  line.append(component).append(": ").append(message);
  if (line.empty() || line.back() != '\n') line += '\n';
  writeAll(STDERR_FILENO, line.data(), line.size());
}

void diagnosticf(std::string_view component, const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // This pass consumes args, hence the copy for a second pass: a 600-character result gives n =
  // 600, too big for 512, so text is sized 601 for the terminator, formatted again and trimmed to
  // 600.
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string text;
  if (n < 0) {
    // On a formatting error the format string itself is sent.
    text = format;
  } else if (static_cast<std::size_t>(n) < sizeof small) {
    text.assign(small, static_cast<std::size_t>(n));
  } else {
    text.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  diagnostic(component, text);
}

DiagnosticSink setDiagnosticSink(DiagnosticSink sink) {
  std::lock_guard guard(channelLock());
  // Swapped under the lock, so a message being sent finishes with the sink it started with.
  DiagnosticSink old = std::move(currentSink());
  currentSink() = std::move(sink);
  return old;
}

}  // namespace kv
