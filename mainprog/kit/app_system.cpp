/*
 * Implements small stateless Win32 helpers grouped by namespace: an index sort of UTF-16 texts,
 * special folder lookup, font family listing, system colour and word splitting, and cursor
 * selection. Each function that needs a device context gets and releases it itself.
 */
#include "mainprog/kit/app_system.h"

#include "platform/ui/core/resources.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/win32/special_folders.h"
#include "platform/win32/text.h"

namespace AppSort {

// Sorts 1-based positions rather than the texts. The gap halves from n/2, and for each gap, passes
// compare entries gap apart and swap when the first key is greater. Each next pass stops gap
// before the last swap, until a pass swaps nothing. For {"b", "a"}: gap 1, one swap gives {2, 1},
// and the next pass does nothing. Zero items give an empty result, one item gives {1}.
std::vector<int32_t> SortStrings(const std::vector<std::u16string>& Items, bool IgnoreCase) {
  const int32_t n = static_cast<int32_t>(Items.size());
  // Keys are a copy, folded when asked, so Items itself is never changed.
  std::vector<std::u16string> keys = Items;
  if (IgnoreCase)
    for (auto& k : keys) k = kv::text::foldCase(k);
  std::vector<int32_t> p(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) p[static_cast<size_t>(i)] = i + 1;
  auto item = [&](int32_t position) -> const std::u16string& { return keys[static_cast<size_t>(position - 1)]; };
  auto at = [&](int32_t i) -> int32_t& { return p[static_cast<size_t>(i - 1)]; };  // 1-based
  for (int32_t gap = n / 2; gap > 0; gap /= 2) {
    int32_t limit = n - gap;
    int32_t last;
    do {
      last = 0;
      for (int32_t i = 1; i <= limit; ++i) {
        if (item(at(i)) > item(at(i + gap))) {  // code unit by code unit
          SwapValues(at(i), at(i + gap));
          last = i;
        }
      }
      limit = last - gap;
    } while (last != 0);
  }
  return p;
}

void SwapValues(int32_t& A, int32_t& B) {
  const int32_t t = A;
  A = B;
  B = t;
}

}  // namespace AppSort

namespace SysDirs {

std::u16string GetSpecialFolder(int32_t FolderId) {
  char16_t path[MAX_PATH] = {};
  // A non-zero result means the system has no path for this number, and the empty text is
  // returned.
  if (SHGetFolderPathW(nullptr, FolderId, nullptr, SHGFP_TYPE_CURRENT, path) != 0) return {};
  // The length is bounded by the buffer, so a missing terminator cannot run past it.
  std::u16string folder(path, kv::text::length(path, MAX_PATH));
  if (folder.empty()) return {};
  return folder + u"\\";
}

}  // namespace SysDirs

namespace AppFont {

std::vector<std::u16string> GetFontNames(HWND Window) {
  std::vector<std::u16string> names;
  HDC dc = GetDC(Window);
  LOGFONTW filter{};
  filter.lfCharSet = DEFAULT_CHARSET;
  // Each callback appends one face name, capped at LF_FACESIZE units, and returns 1 so enumeration
  // continues; the vector travels through the LPARAM.
  EnumFontFamiliesExW(
      dc, &filter,
      [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM list) -> int {
        reinterpret_cast<std::vector<std::u16string>*>(list)->emplace_back(
            lf->lfFaceName, kv::text::length(lf->lfFaceName, LF_FACESIZE));
        return 1;
      },
      reinterpret_cast<LPARAM>(&names), 0);
  // The context is released only if GetDC gave one.
  if (dc) ReleaseDC(Window, dc);
  return names;
}

}  // namespace AppFont

namespace AppUtils {

int32_t TranslateColor(int32_t Colour) {
  if (Colour >= 0) return Colour;
  // For example 0x80000012 is negative as int32 and maps to GetSysColor(0x12).
  return static_cast<int32_t>(GetSysColor(Colour & 0xFF));
}

bool IsSmallFonts() {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  if (dc) ReleaseDC(nullptr, dc);
  // Only exactly 96 counts; any other value, such as 120, gives false.
  return dpi == 96;
}

bool HasBlank(std::u16string_view Text) { return Text.find(u' ') != std::u16string_view::npos; }

int32_t LoWord(int32_t Value) { return static_cast<int32_t>(static_cast<uint32_t>(Value) & 0xFFFFu); }

// The unsigned shift keeps the sign from spreading: -1 gives 0xFFFF, not -1.
int32_t HiWord(int32_t Value) { return static_cast<int32_t>(static_cast<uint32_t>(Value) >> 16); }

}  // namespace AppUtils

namespace AppCurs {

void SetCursorById(int32_t& CursorId) {
  // Only the low 16 bits form the resource identifier.
  SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(CursorId))));
}

void SetHandCursor() {
  // A variable, because SetCursorById takes a reference.
  int32_t hand = 32649;
  SetCursorById(hand);
}

}  // namespace AppCurs
