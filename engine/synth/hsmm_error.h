// The synthesis core's error reporting. The engine runs inside a SAPI host,
// so a fault never ends the process: the message goes to standard error and
// the caller returns its failure result.
#pragma once

// Writes "\nError: " (status above 0) or "\nWarning: " (status 0 or below)
// and the formatted message to standard error. Never exits.
void HsmmError(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));
