/*
 * Reads an engine data file whole through the platform reader and reports any failure once on the
 * engine diagnostics channel, worded from the reader's reason; a missing file can be kept quiet so
 * that callers may treat absence as normal.
 */
#include "engine/data/data_file.h"

#include "platform/base/diagnostics.h"

std::string DescribeReadError(const std::filesystem::path& file, const kv::win32::ReadError& error) {
  // The reader's reasons either complete a sentence ("is a folder") or
  // name a system error ("Permission denied").
  const bool predicate = error.reason.starts_with("is ") || error.reason.starts_with("holds ");
  return file.string() + (predicate ? " " : ": ") + error.reason;
}

bool IsMissingFileError(const kv::win32::ReadError& error) {
  return error.code == ERROR_FILE_NOT_FOUND || error.code == ERROR_PATH_NOT_FOUND;
}

kv::win32::ReadError ReadDataFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& bytes,
                                  bool quietWhenMissing) {
  kv::win32::ReadError error = kv::win32::readWholeFile(file, bytes, maxBytes);
  // When kept quiet, the missing-file error is still returned, so the caller can tell absence
  // apart from success.
  if (error && !(quietWhenMissing && IsMissingFileError(error)))
    kv::diagnostic("engine", DescribeReadError(file, error));
  return error;
}
