// The normaliser's symbol tables over the Big5 symbols 0xA140..0xA3BF: what
// a symbol becomes in ordinary text, what it is called when text is spelled
// out, and the names of the 128 ASCII codes. Built once, read-only.
#pragma once

#include <cstdint>
#include <string>

// Big5/ASCII text; the symbol itself where the table gives nothing else.
const std::string& PlainReadingOfSymbol(std::uint16_t code);
const std::string& NameOfSymbol(std::uint16_t code);
const std::string& AsciiName(std::uint8_t code);
