/*
 * Maps between tone numbers, Zhuyin tone marks and pinyin tone digits. It also translates between
 * Zhuyin symbols and keyboard keys through two position-aligned strings, and lower-cases pinyin.
 */
#include "convlib/hpinzyin/zhuyin_symbols.h"

namespace zhuyin {
namespace {

std::u16string mapThrough(std::u16string_view text, std::u16string_view from, std::u16string_view to) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    const size_t at = from.find(c);
    // The position found in from picks the character of to; for example, the key "1" at position 1
    // maps to the symbol at position 1 of the other string.
    out.push_back(at == std::u16string_view::npos ? c : to[at]);
  }
  return out;
}

}  // namespace

int ToneOfMark(char16_t c) {
  switch (c) {
    case kToneMark2:
      return 2;
    case kToneMark3:
      return 3;
    case kToneMark4:
      return 4;
    case kToneMark5:
      return 5;
    default:
      return 0;
  }
}

char16_t MarkOfTone(int tone) {
  switch (tone) {
    case 2:
      return kToneMark2;
    case 3:
      return kToneMark3;
    case 4:
      return kToneMark4;
    case 5:
      return kToneMark5;
    default:
      return 0;
  }
}

int ToneOfDigit(char16_t c) { return (c >= u'1' && c <= u'5') ? c - u'0' : 0; }

std::u16string SymbolsToKeys(std::u16string_view symbols) {
  return mapThrough(symbols, kKeyboardSymbols, kKeyboardKeys);
}

std::u16string KeysToSymbols(std::u16string_view keys) { return mapThrough(keys, kKeyboardKeys, kKeyboardSymbols); }

std::u16string LowerCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    // Upper-case ASCII and Latin-1 letters sit 0x20 below their lower-case forms; 0xD7, the
    // multiplication sign, is skipped.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = static_cast<char16_t>(c + 0x20);
  }
  return out;
}

}  // namespace zhuyin
