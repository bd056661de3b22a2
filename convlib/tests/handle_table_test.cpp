// The handle tables behind every handle-based class: numbering in both
// modes, renumbering after a close, AllocHdl's counts, release, and engines
// that cannot be made.
#include "convlib/frame/handle_table.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

// Counts constructions in made, taking the serial before a possible throw, so failed constructions
// count too. failNext makes every construction throw until it is reset.
struct Engine {
  static inline int made = 0;
  static inline bool failNext = false;
  int serial;
  Engine() : serial(made++) {
    if (failNext) throw std::runtime_error("no engine");
  }
};

// Counts calls to the table's attach and detach hooks.
struct Counting : CHandleTable<Engine> {
  int attached = 0, detached = 0;
  void OnAttach(Engine*) override { ++attached; }
  void OnDetach(Engine*) override { ++detached; }
};

TEST(HandleTable, FreshTableHandsOutOpaqueNumbersThenPositions) {
  CHandleTable<Engine> table;
  // A fresh table hands out opaque numbers that are never 0 or -1 and are not positions.
  EXPECT_EQ(table.GetMode(), BY_HANDLER);
  const LONG first = table.Create();
  const LONG second = table.Create();
  for (LONG h : {first, second}) {
    EXPECT_NE(h, 0);
    EXPECT_NE(h, -1);
    EXPECT_NE(table.Lookup(h), nullptr);
  }
  EXPECT_NE(first, second);
  // Positions are no opaque numbers: 0 and 1 name nothing in this mode.
  EXPECT_EQ(table.Lookup(0), nullptr);
  EXPECT_EQ(table.Lookup(1), nullptr);

  table.SetMode(BY_COUNTER);
  // After the switch to counter mode, a new entry's handle is its position: 2, with two entries
  // already present.
  EXPECT_EQ(table.Create(), 2);  // count - 1
  EXPECT_EQ(table.Lookup(first), nullptr);
}

TEST(HandleTable, CloseRenumbersCounterHandles) {
  CHandleTable<Engine> table;
  // Alloc switches to counter mode and returns the count, with handles 0 to 2.
  EXPECT_EQ(table.Alloc(3), 3);
  EXPECT_EQ(table.GetMode(), BY_COUNTER);
  Engine* one = table.Lookup(1);
  Engine* two = table.Lookup(2);
  ASSERT_NE(table.Lookup(0), nullptr);
  EXPECT_EQ(table.Lookup(3), nullptr);
  EXPECT_EQ(table.Lookup(-1), nullptr);

  // Closing 0 moves the later entries down one place, so each counter handle now names the engine
  // that was one above it.
  table.Close(0);
  EXPECT_EQ(table.Lookup(0), one);
  EXPECT_EQ(table.Lookup(1), two);
  EXPECT_EQ(table.Lookup(2), nullptr);
  table.Close(7);  // ignored
  EXPECT_EQ(table.GetCount(), 2);
}

TEST(HandleTable, AllocKeepsEntriesAndZeroOnlySwitchesMode) {
  CHandleTable<Engine> table;
  table.Create();
  // Alloc adds to the entries already there and returns the new total: 1 plus 0, then 1 more.
  EXPECT_EQ(table.Alloc(0), 1);
  EXPECT_EQ(table.GetMode(), BY_COUNTER);
  EXPECT_EQ(table.Alloc(1), 2);
  EXPECT_NE(table.Lookup(1), nullptr);
}

TEST(HandleTable, ClosedOpaqueNumbersNeverReachAnotherEntry) {
  CHandleTable<Engine> table;
  std::set<LONG> seen;
  for (int round = 0; round < 50; ++round) {
    const LONG h = table.Create();
    // Across 50 create-and-close rounds no number is handed out twice.
    EXPECT_TRUE(seen.insert(h).second) << "number " << h << " given twice";
    table.Close(h);
    EXPECT_EQ(table.Lookup(h), nullptr);
  }
}

TEST(HandleTable, ReleaseAllEmptiesAndKeepsTheMode) {
  Counting table;
  table.Alloc(3);
  EXPECT_EQ(table.attached, 3);
  table.ReleaseAll();
  EXPECT_EQ(table.detached, 3);
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(table.Lookup(0), nullptr);
  EXPECT_EQ(table.GetMode(), BY_COUNTER);
}

TEST(HandleTable, EnginesThatCannotBeMadeStopCreation) {
  CHandleTable<Engine> table;
  Engine::failNext = true;
  // A throwing constructor makes Create answer -1 and Alloc answer 0, leaving the table empty.
  EXPECT_EQ(table.Create(), -1);
  EXPECT_EQ(table.Alloc(5), 0);
  Engine::failNext = false;
  EXPECT_EQ(table.GetCount(), 0);
}

TEST(HandleTable, NegativeAllocCountIsBounded) {
  CHandleTable<Engine> table;
  // A negative count fills the table to kMaxEntries. Once it is full Create fails, and after one
  // close the new entry takes the last position.
  EXPECT_EQ(table.Alloc(-1), static_cast<LONG>(CHandleTable<Engine>::kMaxEntries));
  EXPECT_EQ(table.Create(), -1);
  table.Close(0);
  EXPECT_EQ(table.Create(), static_cast<LONG>(CHandleTable<Engine>::kMaxEntries) - 1);
}

}  // namespace
