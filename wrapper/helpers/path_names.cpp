/*
 * Takes the last path part, accepting both backslash and slash separators.
 */
#include "wrapper/helpers/path_names.h"

std::u16string FileNameOfPath(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}
