// Small questions the front-end passes ask of a unit.
#pragma once

#include <string_view>

#include "engine/text/big5.h"
#include "engine/text/text_unit.h"

inline bool IsByteUnit(const TextUnit& u, char c) {
  return u.type == UnitType::Text && !u.doubleByte && u.code == static_cast<unsigned char>(c);
}
inline bool IsDigitUnit(const TextUnit& u) {
  return u.type == UnitType::Text && !u.doubleByte && u.code >= '0' && u.code <= '9';
}
inline bool IsLetterUnit(const TextUnit& u) {
  return u.type == UnitType::Text && !u.doubleByte &&
         ((u.code >= 'A' && u.code <= 'Z') || (u.code >= 'a' && u.code <= 'z'));
}
inline bool IsBlankUnit(const TextUnit& u) { return IsByteUnit(u, ' '); }
// A blank that is only a blank: no silence rides on it.
inline bool IsPlainBlank(const TextUnit& u) { return IsBlankUnit(u) && u.silenceLength == 0.0f; }
inline bool IsDoubleByteUnit(const TextUnit& u, std::uint16_t code) {
  return u.type == UnitType::Text && u.doubleByte && u.code == code;
}
// The code of the first character of a Big5 text (0 when empty).
inline std::uint16_t CodeOfText(std::string_view big5) {
  if (big5.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(big5[0]);
  if (b0 > 0x7F && big5.size() > 1) return ::big5::Pair(big5[0], big5[1]);
  return b0;
}
