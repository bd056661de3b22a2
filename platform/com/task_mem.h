// The COM task allocator: memory that one component allocates and another
// frees (strings returned by ProgIDFromCLSID, SAPI event parameters, ...).
#pragma once

#include "platform/win32/types.h"

LPVOID CoTaskMemAlloc(SIZE_T size);
// A null block allocates; size 0 frees the block and returns null.
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size);
void CoTaskMemFree(LPVOID block);
