// The speech platform's creatable classes: SpVoice ("SAPI.SpVoice"),
// SpFileStream ("SAPI.SpFileStream") and SpStream. The server library
// sapi.so (server/) serves them to CoCreateInstance; registering that
// library (DllRegisterServer, as the installer's kvregsvr does, or
// registerSpeechServer) writes their keys.
#pragma once

#include <span>
#include <string>

#include "platform/com/server.h"

namespace kv::sapi {

std::span<const kv::com::ClassEntry> speechClasses();

// Whether objects of the speech platform are still alive (the server may
// only be unloaded when none is).
bool speechObjectsAlive();

// Registers the server library at `binDir`/sapi.so through its
// DllRegisterServer.
HRESULT registerSpeechServer(const std::string& binDir);

}  // namespace kv::sapi
