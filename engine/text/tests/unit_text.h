// Test helpers: a store filled from UTF-8 text, and units shown as UTF-8
// text so that cases read as "input → units".
#pragma once

#include <string>
#include <string_view>

#include "engine/text/text_unit_store.h"
#include "platform/win32/codepage.h"

namespace unittext {

inline std::u16string U16(std::string_view utf8) { return kv::win32::fromUtf8(utf8); }

// One unit as text: its character; a bookmark as <b:name>, a silence as
// <s:ms>, a pronounced syllable as <index/tone>, an English word unit as
// [word].
inline std::string Show(const TextUnit& u) {
  if (u.type == UnitType::Bookmark) return "<b:" + kv::win32::toUtf8(u.bookmarkName) + ">";
  if (u.type == UnitType::Silence) return "<s:" + std::to_string(static_cast<int>(u.silenceLength)) + ">";
  if (u.doubleByte && u.code == kPlaceholderCode)
    return "<" + std::to_string(u.syllableIndex) + "/" + std::to_string(u.tone) + ">";
  if (!u.doubleByte && u.writtenWord[0]) return "[" + std::string(u.writtenWord) + "]";
  std::string bytes;
  if (u.doubleByte) bytes += static_cast<char>(u.code >> 8);
  bytes += static_cast<char>(u.code & 0xFF);
  return kv::win32::toUtf8(kv::win32::toWide(bytes, 950));
}

inline std::string Show(const CTextUnitStore& store, int first = 0) {
  std::string s;
  for (int i = first; i < store.Count(); ++i) s += Show(*store.At(i));
  return s;
}

// Appends one plain unit per character of `utf8` (Big5 through code page
// 950), positions counting from `position`; no sentence logic.
inline void Fill(CTextUnitStore& store, std::string_view utf8, int position = 0, bool spelled = false) {
  UnitAttributes attributes{};
  if (spelled) attributes.flags |= kAttrSpellOut;
  for (char16_t ch : U16(utf8)) {
    const std::string bytes = kv::win32::toMultiByte(std::u16string_view(&ch, 1), 950);
    TextUnit unit = MakeTextUnit(attributes, position++);
    if (bytes.size() == 2) {
      unit.doubleByte = 1;
      unit.code = static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[0]) << 8) |
                                             static_cast<unsigned char>(bytes[1]));
    } else {
      unit.code = static_cast<unsigned char>(bytes[0]);
    }
    store.Append(unit);
  }
}

}  // namespace unittext
