// Reading the engine's own files whole (model files, S2P.dat, mp.bin, the
// user dictionary, the dump request): regular files only, never more than
// the format's own limit, and a failure said once on the diagnostics
// channel with the file's name.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/win32/file_read.h"

// "<file> is a folder", "<file>: Permission denied".
std::string DescribeReadError(const std::filesystem::path& file, const kv::win32::ReadError& error);

// Reads `file` whole into `bytes` (at most `maxBytes`). On failure `bytes`
// is empty and "engine: <file> ..." goes to the diagnostics channel, unless
// the file is missing and `quietWhenMissing` is set.
kv::win32::ReadError ReadDataFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& bytes,
                                  bool quietWhenMissing = false);

// True for the errors of a file (or its folder) that is not there.
bool IsMissingFileError(const kv::win32::ReadError& error);
