// The text form of a table file, as kvtbl writes and reads it (UTF-8, lines
// end with LF; CR LF is accepted on input):
//
//   kvtbl-table 1
//   header<TAB><header text>
//   fields<TAB><N>
//   key<TAB><scramble key>          optional: the kind's key by default
//   index<TAB><n> <n> ...           optional, may repeat: the stored index
//   headercopy<TAB><text>           optional: the 1.3 header copy
//   records<TAB><R>
//   <R lines, one record each: N fields separated by TAB>
//
// Lines starting with '#' before "records" are comments. After "records"
// every line is a record, an empty line too; nothing may follow the last.
// Field texts (and the header, key and header copy) escape what a line could
// not hold: \\ backslash, \t TAB, \n LF, \r CR, \0 U+0000, \uXXXX any UTF-16
// unit (control characters and unpaired surrogates are written so), and a
// field that is exactly \- is a removed record's mark. Everything else is
// UTF-8, so any field text round-trips.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvtbl {

struct Field {
  std::u16string text;
  bool removed = false;
};

struct TextTable {
  std::u16string header;
  int fields = 0;
  std::optional<std::u16string> key;
  std::optional<std::vector<long>> index;
  std::optional<std::u16string> headerCopy;
  std::vector<std::vector<Field>> records;
};

std::string escapeText(std::u16string_view text);
// Decodes an escaped UTF-8 text; false with `error` set when it is malformed.
bool unescapeText(std::string_view escaped, std::u16string& text, std::string& error);

std::string writeTextForm(const TextTable& table);
// Parses a whole text form (UTF-8 without a mark); false with a message
// naming the line otherwise.
bool readTextForm(std::string_view text, TextTable& table, std::string& error);

// The UTF-8 text of a text-form file's bytes, told by their byte-order
// mark: UTF-8 with or without EF BB BF as it is (the parser checks it and
// names the line of ill-formed bytes), UTF-16 (FF FE, FE FF) converted.
// False when UTF-16 holds an unpaired surrogate (write it as \uXXXX).
bool textFormUtf8(std::string_view bytes, std::string& utf8, std::string& error);

}  // namespace kvtbl
