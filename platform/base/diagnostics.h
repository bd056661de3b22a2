// The one channel for developer diagnostics of every library of the suite:
// a component name and a message. By default each message is one line
// "<component>: <message>" on standard error; a host may take them instead
// (a test records them, a program shows them its own way). Libraries never
// write the host's standard output.
//
// Components use one fixed name each: "registry", "ini", "kernel objects",
// "windows", "com", "sapi", "audio", "engine", "tonelink", "shared",
// "debug" (OutputDebugString), or the name of a tool or builder.
#pragma once

#include <functional>
#include <string_view>

namespace kv {

using DiagnosticSink = std::function<void(std::string_view component, std::string_view message)>;

// Sends one message. Thread-safe; a message never interleaves with another.
void diagnostic(std::string_view component, std::string_view message);

// printf-style form of diagnostic().
void diagnosticf(std::string_view component, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Replaces the sink (an empty function restores standard error) and returns
// the one it replaces. The sink is called under the channel's lock, one
// message at a time; it must not send diagnostics itself.
DiagnosticSink setDiagnosticSink(DiagnosticSink sink);

}  // namespace kv
