// Fuzz driver for the text-file readers: each input is a file read as the
// suite reads texts — CTextFile::Open and its reader's ReadAll, each form's
// ReadAll, and the .dic word list (line split, line parser, table) of
// CUserTable::ReadDicText. Any crash, leak or undefined behaviour is a fault.
#include <cstddef>
#include <cstdint>

#include "shared/fuzz/fuzz_files.h"
#include "shared/text_file.h"
#include "shared/user_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string path = kvfuzz::inputFile("text.txt", data, size).u16string();

  CTextFile file;
  if (file.Open(path.c_str()) == 0) {
    CTextFile* reader = file.GetReader();
    if (reader->ReadAll(path.c_str()) == 0) {
      std::u16string text = reader->GetText();
      CLineParser lines;
      lines.SplitLines(text.data(), [](WCHAR*, void*) { return 1; });
    }
  }
  CUnicodeTextFile utf16;
  utf16.ReadAll(path.c_str());
  CUtf8TextFile utf8;
  utf8.ReadAll(path.c_str());

  CUserTable words;
  if (words.ReadDicText(path.c_str()))
    for (LONG r = 0; r < words.GetCount(); ++r) words.GetField(r, 1);
  return 0;
}
