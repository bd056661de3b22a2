// CMemMap: the block layouts, a block found by name, the recorded size that
// bounds every read and write, and another process reading the block.
#include <gtest/gtest.h>

#include <cstring>

#include "mainprog/kit/mem_map.h"
#include "mainprog/kit/tests/kit_test_support.h"
#include "platform/base/byte_io.h"
#include "platform/win32/error.h"
#include "platform/win32/file_mapping.h"
#include "platform/win32/handle.h"

namespace {

using kittest::runTool;

// The block's bytes as another holder of the name sees them.
std::string blockBytes(const char16_t* name, size_t count) {
  HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
  if (!mapping) return {};
  const auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  std::string bytes = view ? std::string(view, count) : std::string();
  if (view) UnmapViewOfFile(view);
  CloseHandle(mapping);
  return bytes;
}

TEST(MemMap, EmptyNameIsRefusedAndNothingIsMapped) {
  CMemMap map;
  EXPECT_EQ(map.Create(u"", 64), VARIANT_FALSE);
  EXPECT_EQ(map.Size(), 0u);
  EXPECT_EQ(map.Data(), u"");
  EXPECT_EQ(map.LastErr(), 13);  // no block
  EXPECT_FALSE(map.DataPtr(u"abc"));
  EXPECT_EQ(map.Create(u"kit-negative", -1), VARIANT_FALSE);
  EXPECT_EQ(map.LastErr(), static_cast<int32_t>(ERROR_INVALID_PARAMETER));
}

TEST(MemMap, DataPtrWritesTheByteCountAndUtf16) {
  CMemMap map;
  ASSERT_EQ(map.Create(u"KVMapMem_Sonaline_LRC-0001", 1024), VARIANT_TRUE);
  EXPECT_EQ(map.LastErr(), 0);
  EXPECT_EQ(map.Size(), 1024u);
  ASSERT_TRUE(map.DataPtr(u"abc"));
  EXPECT_EQ(blockBytes(u"KVMapMem_Sonaline_LRC-0001", 10), std::string("\x06\0\0\0a\0b\0c\0", 10));
}

TEST(MemMap, DataRoundTripsBig5Text) {
  CMemMap map;
  ASSERT_EQ(map.Create(u"kit-data", 256), VARIANT_TRUE);
  ASSERT_TRUE(map.Data(u"中文 abc"));
  EXPECT_EQ(blockBytes(u"kit-data", 4), std::string("\x08\0\0\0", 4));  // two bytes per Big5 character
  EXPECT_EQ(map.Data(), u"中文 abc");
}

TEST(MemMap, ABlockFoundByNameKeepsItsContentsAndItsOwnSize) {
  CMemMap first;
  ASSERT_EQ(first.Create(u"kit-small", 16), VARIANT_TRUE);
  ASSERT_TRUE(first.DataPtr(u"abcdef"));  // 12 bytes: the block is full
  CMemMap second;
  ASSERT_EQ(second.Create(u"kit-small", 4096), VARIANT_TRUE);
  EXPECT_EQ(second.LastErr(), 0);  // also when the block already existed
  EXPECT_EQ(second.Size(), 16u);   // not the 4096 asked for
  EXPECT_EQ(blockBytes(u"kit-small", 4), std::string("\x0C\0\0\0", 4));

  // A text that does not fit is refused whole; the block stays as it was.
  EXPECT_FALSE(second.DataPtr(u"abcdefg"));
  EXPECT_EQ(second.LastErr(), static_cast<int32_t>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_FALSE(second.Data(u"中文中文中文x"));  // 13 bytes in Big5
  EXPECT_EQ(blockBytes(u"kit-small", 16), std::string("\x0C\0\0\0a\0b\0c\0d\0e\0f\0", 16));
  EXPECT_TRUE(second.Data(u"中文中文中文"));  // exactly 12 bytes fit
}

TEST(MemMap, ACountLargerThanTheBlockIsNotTrusted) {
  CMemMap map;
  ASSERT_EQ(map.Create(u"kit-count", 32), VARIANT_TRUE);
  ASSERT_TRUE(map.Data(u"hello"));
  ASSERT_EQ(runTool("kit_memmap_peer", {"count", "kit-count", "1000000"}).status, 0);
  EXPECT_EQ(map.Data(), u"");
  EXPECT_EQ(map.LastErr(), static_cast<int32_t>(ERROR_INVALID_DATA));
  EXPECT_EQ(runTool("kit_memmap_peer", {"read", "kit-count", "ansi"}).status, 3);
}

TEST(MemMap, AnotherProcessReadsTheBlockByName) {
  CMemMap map;
  ASSERT_EQ(map.Create(u"KVMapMem_Sonaline_LRC-0002", 4096), VARIANT_TRUE);
  const std::u16string request = u"C:\\Users\\me\\歌詞 ☺.lrc|你好，世界 hello";  // ☺ is outside Big5
  ASSERT_TRUE(map.DataPtr(request));
  auto got = runTool("kit_memmap_peer", {"read", "KVMapMem_Sonaline_LRC-0002", "utf16"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, "C:\\Users\\me\\歌詞 ☺.lrc|你好，世界 hello");

  ASSERT_TRUE(map.Data(u"你好 abc"));
  got = runTool("kit_memmap_peer", {"read", "KVMapMem_Sonaline_LRC-0002", "ansi"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, "你好 abc");
}

TEST(MemMap, EarlierBlocksStayOpenUntilDestroy) {
  CMemMap map;
  ASSERT_EQ(map.Create(u"kit-first", 64), VARIANT_TRUE);
  ASSERT_TRUE(map.Data(u"one"));
  ASSERT_EQ(map.Create(u"kit-second", 64), VARIANT_TRUE);
  ASSERT_TRUE(map.Data(u"two"));
  // The writer may still be reading the first request.
  EXPECT_EQ(runTool("kit_memmap_peer", {"read", "kit-first", "ansi"}).out, "one");
  map.Destroy();
  EXPECT_EQ(runTool("kit_memmap_peer", {"read", "kit-first", "ansi"}).status, 2);
  EXPECT_EQ(runTool("kit_memmap_peer", {"read", "kit-second", "ansi"}).status, 2);
}

}  // namespace
