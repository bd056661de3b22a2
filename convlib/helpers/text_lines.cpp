/*
 * Opens the file, reads its whole text through the file's reader, and splits it into lines for the
 * callback.
 */
#include "convlib/helpers/text_lines.h"

#include "shared/text_file.h"

int ReadLines(const char16_t* path, CLineParser::LineCallback callback, void* userData) {
  CTextFile file;
  if (file.Open(path) != 0) return 0;
  CTextFile* reader = file.GetReader();
  if (reader->ReadAll(path) != 0) return 0;
  std::u16string& text = reader->GetText();
  return reader->SplitLines(text.data(), callback, userData);
}
