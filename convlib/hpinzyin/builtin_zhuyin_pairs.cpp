/*
 * Holds the built-in pairs from a generated include, and fails the build unless there are exactly
 * 418.
 */
#include "convlib/hpinzyin/builtin_zhuyin_pairs.h"

namespace {

constexpr ZhuyinPair kPairs[] = {
#include "convlib/builtin_zhuyin_pairs.inc"
};
static_assert(std::size(kPairs) == 418, "the built-in table has 418 pairs");

}  // namespace

std::span<const ZhuyinPair> BuiltinZhuyinPairs() { return kPairs; }
