/*
 * Formats a printf-style message and reports it as one engine diagnostic without ending the
 * process.
 */
#include "engine/synth/hsmm_error.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/base/diagnostics.h"

void HsmmError(int status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // A copy is needed because the first vsnprintf, which only measures, uses up args.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  // Writing the terminator at data()[size()] is allowed: it is '\0'.
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  kv::diagnostic("engine", (status > 0 ? "error: " : "warning: ") + text);
}
