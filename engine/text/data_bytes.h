// Little-endian fields of the engine's data files, read and written byte by
// byte so that neither alignment nor the host's byte order matters.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "platform/win32/types.h"

inline WORD GetLe16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
inline DWORD GetLe32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
         (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}
inline std::uint64_t GetLe64(const BYTE* p) {
  return static_cast<std::uint64_t>(GetLe32(p)) |
         (static_cast<std::uint64_t>(GetLe32(p + 4)) << 32);
}
inline float GetLeFloat(const BYTE* p) { return std::bit_cast<float>(GetLe32(p)); }
inline double GetLeDouble(const BYTE* p) { return std::bit_cast<double>(GetLe64(p)); }

inline void PutLe16(std::string& out, WORD v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
inline void PutLe32(std::string& out, DWORD v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutLe64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutLeFloat(std::string& out, float v) { PutLe32(out, std::bit_cast<DWORD>(v)); }
inline void PutLeDouble(std::string& out, double v) {
  PutLe64(out, std::bit_cast<std::uint64_t>(v));
}
// Overwrites a 32-bit field already in `out` at `at`.
inline void SetLe32(std::string& out, std::size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
