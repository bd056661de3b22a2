/*
 * Rebuilds the table empty with capacities clamped to the class limits, clearing its modified mark
 * first.
 */
#include "convlib/keytable/key_value_table.h"

#include <algorithm>

BOOL CKeyValueTable::AllocReset(LONG maxTotal, LONG maxOffset) {
  FreeStore();
  SetCapacities(std::clamp<LONG>(maxTotal, 0, kMaxRecords), std::clamp<LONG>(maxOffset, 0, kMaxPoolUnits));
  modified = false;
  return AllocStore();
}
