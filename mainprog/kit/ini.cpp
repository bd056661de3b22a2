/*
 * Reads and writes INI values through the wide private-profile calls on FileName, converting
 * numbers and booleans to and from text. Every numeric or boolean read first fetches the text
 * through GetSz. A local scanner then finds a leading decimal number, and a range check rounds it
 * to the target integer type.
 */
#include "mainprog/kit/ini.h"

#include <cmath>
#include <limits>
#include <optional>

#include "mainprog/kit/msg_box.h"
#include "platform/win32/ini.h"
#include "platform/win32/message_box.h"
#include "platform/win32/text.h"

namespace {

// The API cuts longer values, so at most 254 characters come back.
constexpr DWORD kValueBuffer = 255;

// string_view is not null-terminated, so each argument is copied into a string whose c_str the API
// can read.
std::u16string z(std::u16string_view text) { return std::u16string(text); }

std::u16string trimRight(std::u16string text) {
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A decimal number with an optional fraction and exponent after blanks and
// one sign, as the leading number of a text; nothing when there is none.
// `whole` receives whether the number was all the text (but blanks).
std::optional<double> leadingNumber(std::u16string_view text, bool* whole) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  // After an optional sign there must be a digit, or a dot followed by a digit. "-.5" is accepted;
  // "." and "-x" are not.
  if (i >= text.size() || !(isDigit(text[i]) || (text[i] == u'.' && i + 1 < text.size() && isDigit(text[i + 1]))))
    return std::nullopt;
  size_t end = 0;
  // Parsing starts at the sign, so it is included in the value. end counts the characters
  // consumed: " 12abc" gives a start of 1 and an end of 2.
  const double value = kv::text::parseDouble(text.substr(start), &end);
  if (end == 0) return std::nullopt;
  size_t rest = start + end;
  while (rest < text.size() && (text[rest] == u' ' || text[rest] == u'\t')) ++rest;
  // "12 " counts as whole, while "12abc" does not.
  if (whole) *whole = rest == text.size();
  return value;
}

template <class T>
std::optional<T> roundTo(double value) {
  const double r = std::nearbyint(value);  // the default rounding: halves to the even one
  // Out-of-range and non-finite values are rejected before the cast, so it only sees values that
  // fit. 40000 gives nothing for int16_t.
  if (!std::isfinite(r) || r < std::numeric_limits<T>::min() || r > std::numeric_limits<T>::max()) return std::nullopt;
  return static_cast<T>(r);
}

}  // namespace

void CIni::SetSz(std::u16string_view Key, std::u16string_view SubKey, std::u16string_view SubKeyValue) {
  if (!WritePrivateProfileStringW(z(Key).c_str(), z(SubKey).c_str(), z(SubKeyValue).c_str(), FileName.c_str()))
    MsgBox(u"An Error has occurred While calling the API function", MB_ICONEXCLAMATION);
}

void CIni::SetVal(std::u16string_view Key, std::u16string_view SubKey, int16_t iValue) {
  SetSz(Key, SubKey, kv::text::formatInt(iValue));
}

void CIni::SetLong(std::u16string_view Key, std::u16string_view SubKey, int32_t lValue) {
  SetSz(Key, SubKey, kv::text::formatInt(lValue));
}

void CIni::SetBOOL(std::u16string_view Key, std::u16string_view SubKey, VARIANT_BOOL Flag) {
  SetSz(Key, SubKey, Flag != VARIANT_FALSE ? u"True" : u"False");
}

std::u16string CIni::GetSz(std::u16string_view Key, std::u16string_view SubKey, std::u16string_view DefSz) {
  char16_t buffer[kValueBuffer] = {};
  const DWORD got =
      GetPrivateProfileStringW(z(Key).c_str(), z(SubKey).c_str(), u"", buffer, kValueBuffer, FileName.c_str());
  // This gives the default for a missing key and for an empty value. The numeric readers pass ""
  // here and then apply their own default.
  if (got == 0 || buffer[0] == 0) return z(DefSz);
  return trimRight(std::u16string(buffer, kv::text::length(buffer, kValueBuffer)));
}

int16_t CIni::GetVal(std::u16string_view Key, std::u16string_view SubKey, int16_t DefVal) {
  const std::u16string text = GetSz(Key, SubKey, u"");
  if (text.empty()) return DefVal;
  const auto number = leadingNumber(text, nullptr);
  // Text with no leading number gives 0, not DefVal: "abc" gives 0 and "12abc" gives 12.
  if (!number) return 0;
  return roundTo<int16_t>(*number).value_or(DefVal);
}

int32_t CIni::GetLong(std::u16string_view Key, std::u16string_view SubKey, int32_t DefVal) {
  const std::u16string text = GetSz(Key, SubKey, u"");
  if (text.empty()) return DefVal;
  bool whole = false;
  const auto number = leadingNumber(text, &whole);
  // Only a value that is entirely a number is used, so "12abc" gives DefVal.
  if (!number || !whole) return DefVal;
  return roundTo<int32_t>(*number).value_or(DefVal);
}

VARIANT_BOOL CIni::GetBOOL(std::u16string_view Key, std::u16string_view SubKey, VARIANT_BOOL DefVal) {
  const std::u16string text = GetSz(Key, SubKey, u"");
  if (text.empty()) return DefVal;
  // Any other non-empty text, such as "1", gives VARIANT_FALSE.
  return text == u"True" ? VARIANT_TRUE : VARIANT_FALSE;
}
