// Fuzz driver for kvtbl's text-form reader: each input is taken by its mark
// and parsed, and a text that parses is written back and must parse to the
// same table. Any crash, undefined behaviour or difference is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/kvtbl/text_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string utf8, error;
  kvtbl::TextTable table;
  if (!kvtbl::textFormUtf8(std::string_view(reinterpret_cast<const char*>(data), size), utf8, error) ||
      !kvtbl::readTextForm(utf8, table, error))
    return 0;
  const std::string again = kvtbl::writeTextForm(table);
  kvtbl::TextTable back;
  if (!kvtbl::readTextForm(again, back, error) || kvtbl::writeTextForm(back) != again) std::abort();
  return 0;
}
