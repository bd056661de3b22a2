// Helpers of the editor's tests: a machine root laid out as the installed
// editor finds it (the conversion library registered, the current folder
// the program folder with a small DLLs\B2P.TBL), and the files it reads and
// writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace phonedittest {

constexpr char16_t kProgramFolder[] = u"C:\\Program Files\\Korvale";
constexpr char16_t kPublished[] = u"C:\\ProgramData\\Korvale\\UserDefWordDic.txt";

// Registers KVConvLib.so of the build, makes the program folder the current
// folder and writes its word table: 貓 ㄇㄠ, 咪 ㄇㄧ, 銀 ㄧㄣˊ, 行 ㄒㄧㄥˊ and ㄏㄤˊ.
void LayOutProgramFolder();

std::filesystem::path Host(std::u16string_view windowsPath);
// The bytes of a UTF-16LE file with its byte-order mark.
std::string Utf16File(std::u16string_view text);
std::string ReadBytes(std::u16string_view windowsPath);
void WriteBytes(std::u16string_view windowsPath, const std::string& bytes);

}  // namespace phonedittest
