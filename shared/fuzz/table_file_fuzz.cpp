// Fuzz driver for the table-file reader: each input is parsed as every kind
// of table the library knows — as it is, and behind the kind's header so
// that the counts, slots, extras and pool are reached — and a table that
// loads is walked, sorted, searched and saved. One kind also loads the input
// as a file. Any crash, leak or undefined behaviour is a fault.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "shared/dict_table.h"
#include "shared/fuzz/fuzz_files.h"
#include "shared/user_table.h"

namespace {

void exercise(CTableStore& table, std::span<const BYTE> image) {
  if (!table.ParseImage(image)) return;
  for (LONG r = 0; r < table.GetCount(); ++r)
    for (int f = 0; f < table.GetFieldCount(); ++f) table.GetField(r, f);
  if (table.GetCount() > 0) table.Find(table.GetField(0, 0));
  table.SortAndUnique();
  table.Save(u"/dev/null", FALSE);
}

template <class Table>
void asKind(std::span<const BYTE> input) {
  Table plain;
  exercise(plain, input);
  // Behind the kind's own header.
  std::vector<BYTE> image;
  for (char16_t unit : Table().GetHeader()) {
    image.push_back(static_cast<BYTE>(unit));
    image.push_back(static_cast<BYTE>(unit >> 8));
  }
  image.insert(image.end(), input.begin(), input.end());
  Table headed;
  exercise(headed, image);
}

// The plain ten-field table without a header.
class PlainTable : public CTableFile<10> {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const BYTE> input(data, size);
  asKind<CUserWordTable>(input);
  asKind<CDictTable>(input);
  asKind<CUserTBL13>(input);
  asKind<PlainTable>(input);

  const std::u16string path = kvfuzz::inputFile("table.tbl", data, size).u16string();
  CUserWordTable loaded;
  if (loaded.Load(path.c_str())) loaded.GetCount();
  return 0;
}
