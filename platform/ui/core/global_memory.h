// Movable memory blocks (HGLOBAL), as the clipboard hands data over. A
// block lives in a table of the layer, so a stale handle reads as null.
#pragma once

#include "platform/ui/core/ui_types.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
// Null on success, the handle when it is unknown.
HGLOBAL GlobalFree(HGLOBAL block);
