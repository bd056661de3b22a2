// Internal to the cross-process window part: the request server. The list
// files and the request socket read and write their little-endian fields
// with platform/base/byte_io.h.
#pragma once

namespace kv::win32::remote {

// Starts this process's request server once; later calls do nothing.
void startServer();

}  // namespace kv::win32::remote
