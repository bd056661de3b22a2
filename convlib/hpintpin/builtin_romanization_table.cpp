/*
 * Builds the built-in romanization rows from a generated include; a compile-time check fixes their
 * count at 413.
 */
#include "convlib/hpintpin/builtin_romanization_table.h"

namespace {

constexpr RomanizationRow kRows[] = {
#include "convlib/builtin_romanization_table.inc"
};
static_assert(std::size(kRows) == 413, "the built-in romanization table has 413 rows");

}  // namespace

std::span<const RomanizationRow> BuiltinRomanizationTable() { return kRows; }
