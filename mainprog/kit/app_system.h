// The main program's small system modules: the index sort of texts
// (AppSort), special folders (SysDirs), installed font families (AppFont),
// colour, screen and word helpers (AppUtils) and the system cursors
// (AppCurs). Free functions without state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace AppSort {
// The positions (from 1) of the items in ascending order, by a gap sort of
// an index array; items that compare equal keep their order. With
// IgnoreCase both sides are lower-cased first. The items are not changed;
// element 0 of the result is the first position.
std::vector<int32_t> SortStrings(const std::vector<std::u16string>& Items, bool IgnoreCase);
void SwapValues(int32_t& A, int32_t& B);
}  // namespace AppSort

namespace SysDirs {
// The folder of a special-folder number (CSIDL_PERSONAL...) followed by
// "\", or the empty text when the system has no path for it.
std::u16string GetSpecialFolder(int32_t FolderId);
}  // namespace SysDirs

namespace AppFont {
// The face name of every installed font family, once each, in the system's
// enumeration order.
std::vector<std::u16string> GetFontNames(HWND Window);
}  // namespace AppFont

namespace AppUtils {
// A negative colour is a system colour (its index in the low byte) and gives
// the system's current RGB value; others are returned unchanged.
int32_t TranslateColor(int32_t Colour);
// The desktop has 96 pixels per logical inch horizontally.
bool IsSmallFonts();
bool HasBlank(std::u16string_view Text);
// The low and high 16 bits of the value's 32 bits (HiWord(&HFFFFFFFF) is
// &HFFFF).
int32_t LoWord(int32_t Value);
int32_t HiWord(int32_t Value);
}  // namespace AppUtils

namespace AppCurs {
// The mouse cursor becomes the system cursor of that identifier.
void SetCursorById(int32_t& CursorId);
// The hand cursor (32649).
void SetHandCursor();
}  // namespace AppCurs
