/*
 * Holds the table kinds the suite reads as fixed data: each kind's header, field count, scramble
 * key and the extras stored between records and pool. KnownTableKinds exposes them as a span over
 * the static array.
 */
#include "shared/table_keys.h"

namespace {

// The last two entries share the empty header and differ only in field count, two or ten.
constexpr TableKind kKinds[] = {
    {u"KV-R ZuDictTBL 1.2", 10, kTableScrambleKey, TableExtras::Index},
    {u"KV-R ZuDictTBL 1.1", 10, kTableScrambleKey, TableExtras::Index},
    {u"KV-R ZuUserTBL 1.3", 10, kTableScrambleKey, TableExtras::HeaderCopyAndIndex},
    {u"KV-TTS TtsUserDic", 2, kTtsUserDicScrambleKey, TableExtras::None},
    {u"KV -HPINTPIN 1.0", 5, kRomanizationScrambleKey, TableExtras::None},
    {u"KV-HPINDATA 1.0", 9, kTableScrambleKey, TableExtras::None},
    {u"KV-HPINDATA 2.1", 12, kTableScrambleKey, TableExtras::None},
    {u"KV-W2PHON 1.0", 2, kTableScrambleKey, TableExtras::None},
    {u"KV-P2B 1.0", 2, kTableScrambleKey, TableExtras::None},
    {u"KV-R-USER", 2, kTableScrambleKey, TableExtras::None},
    {u"", 2, kTableScrambleKey, TableExtras::None},
    {u"", 10, kTableScrambleKey, TableExtras::None},
};

}  // namespace

std::span<const TableKind> KnownTableKinds() { return kKinds; }
