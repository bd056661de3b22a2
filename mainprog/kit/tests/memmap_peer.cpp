// The other side of a shared block, as the LRC writer opens it: by name,
// reading the count and the text within the block's own size.
//   kit_memmap_peer read NAME ansi|utf16   prints the text as UTF-8
//   kit_memmap_peer count NAME N           stores the count N (for tests of
//                                          a count larger than the block)
// Exit status: 0 done, 2 no such block, 3 a count larger than the block,
// 1 bad arguments.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/byte_io.h"
#include "platform/win32/codepage.h"
#include "platform/win32/file_mapping.h"
#include "platform/win32/handle.h"

int main(int argc, char** argv) {
  if (argc != 4) return 1;
  const std::string command = argv[1], name = argv[2], arg = argv[3];
  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name.c_str());
  if (!mapping) return 2;
  auto* view = static_cast<std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  MEMORY_BASIC_INFORMATION info{};
  if (!view || VirtualQuery(view, &info, sizeof info) == 0 || info.RegionSize < 4) return 2;
  if (command == "count") {
    kv::storeLe32(view, static_cast<std::uint32_t>(std::stoul(arg)));
    return 0;
  }
  const std::uint32_t count = kv::loadLe32(view);
  if (count > info.RegionSize - 4) return 3;
  const std::string_view bytes(reinterpret_cast<const char*>(view + 4), count);
  std::u16string text;
  if (arg == "utf16") {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      text += static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) | static_cast<std::uint8_t>(bytes[i + 1]) << 8);
  } else {
    text = kv::win32::toWide(bytes);
  }
  const std::string utf8 = kv::win32::toUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return 0;
}
