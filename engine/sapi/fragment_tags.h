// Reading the engine's own markup out of the fragments SAPI passes on as
// unknown tags: the scan of a start tag into its name and value, the name
// of an end tag, and the text a tag encloses. Like the engine always has,
// only the low byte of each UTF-16 unit is looked at. Used by the fragment
// walker.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Names, values and closing names keep at most this many characters.
constexpr std::size_t kTagTextLimit = 99;

struct ScannedTag {
  // Outside quotes, blank runs as one blank: `<ePron sym="x">` gives
  // "ePron sym", `<eNum Cardinal>` gives "eNum Cardinal".
  std::string name;
  // The text inside quotes ("x"), with its position in the request.
  std::string value;
  std::int32_t valuePosition = -1;
  bool selfClosed = false;  // ends with "/>"
  bool endTag = false;      // "</...>": never opens anything
};

ScannedTag ScanTag(std::u16string_view text, std::int32_t fragmentOffset);

// The name of an end tag: its characters but "/", "<" and ">", blank runs as
// one, no blanks at either end ("</eNum>" gives "eNum").
std::string ClosingName(std::u16string_view text);

// Enclosed text as the engine's tags read it: low bytes, blank runs as one,
// no blanks at either end. `*firstIndex` receives the index of its first
// character in `text` (0 when it is empty).
std::string EnclosedText(std::u16string_view text, std::int32_t* firstIndex);

// Tag names and values compare ignoring ASCII case.
bool SameTagText(std::string_view a, std::string_view b);
bool TagTextStartsWith(std::string_view text, std::string_view prefix);
