// Windows paths on the host file system. "C:\" names <machine root>/drive_c/,
// other drive letters <root>/drive_<letter>/; '\' and '/' both separate; a
// path that begins with a single '\' is rooted on drive C; a path that begins
// with '/' is a host path and is used as it is; other paths stay relative to
// the current folder. When the exact path is missing, each component is
// looked up ignoring case among the existing entries (the first match in byte
// order wins when several names differ only by case), and the part that does
// not exist keeps the caller's spelling. ".." is resolved by name, as Windows
// does, and never climbs above a drive's root. UNC names are not supported.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kv::win32 {

std::filesystem::path hostPath(std::u16string_view windowsPath);
// The same for an 8-bit path in the ANSI code page (950): the text is decoded
// first, so a Big5 trail byte 0x5C is never taken for a backslash.
std::filesystem::path hostPathA(std::string_view ansiPath);

// The case-insensitive lookup of hostPath for a path already in host form.
std::filesystem::path resolveIgnoringCase(const std::filesystem::path& path);

// The Windows form of a host path: "C:\..." for a path inside the root's
// drive C (or "D:\..." for drive_d and so on); any other path is returned as
// its absolute host form with '/' kept, which hostPath takes back unchanged.
std::u16string windowsPath(const std::filesystem::path& hostPath);
std::string windowsPathA(const std::filesystem::path& hostPath);

}  // namespace kv::win32
