// The synthesis core's error reporting. The engine runs inside a SAPI host,
// so a fault never ends the process: the message goes to the diagnostics
// channel and the caller returns its failure result.
#pragma once

// Sends "error: " (status above 0) or "warning: " (status 0 or below) and
// the formatted message as one "engine" diagnostic. Never exits.
void HsmmError(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));
