#include "engine/synth/hsmm_error.h"

#include <cstdarg>
#include <cstdio>

void HsmmError(int status, const char* format, ...) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::fputs(status > 0 ? "\nError: " : "\nWarning: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
}
