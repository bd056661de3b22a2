// CHandleTable: the per-class, per-process table of engine objects behind the
// conversion library's handles. A client obtains handles (Create, Alloc) and
// passes one to every working method; all objects of a class in a process
// share the class's table. Entries own their engine objects; a new entry is
// always appended at the end.
//
// Handles in BY_COUNTER mode are positions (closing an entry renumbers the
// later ones); in BY_HANDLER mode they are opaque numbers that name one entry
// for as long as it lives, never 0 or -1 and not reused soon, so a closed or
// foreign number never reaches an engine object. A handle is read in the
// table's current mode.
//
// The table takes no lock: like the classes it serves, it is used from one
// apartment thread at a time.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "platform/win32/types.h"

enum TagMyComHANDLE_MODE : LONG { BY_COUNTER = 0, BY_HANDLER = 1 };

template <class Engine>
class CHandleTable {
 public:
  // More entries than this are never made: AllocHdl with a huge (or
  // negative, read as unsigned) count stops here instead of exhausting the
  // process's memory.
  static constexpr size_t kMaxEntries = 4096;

  CHandleTable() = default;
  virtual ~CHandleTable() { ReleaseAll(); }
  CHandleTable(const CHandleTable&) = delete;
  CHandleTable& operator=(const CHandleTable&) = delete;

  TagMyComHANDLE_MODE GetMode() const { return mode_; }
  void SetMode(TagMyComHANDLE_MODE mode) { mode_ = mode; }
  LONG GetCount() const { return static_cast<LONG>(entries_.size()); }

  // Makes one engine object and appends it; its handle in the current mode,
  // or -1 (nothing changed) when it cannot be made.
  LONG Create() {
    std::unique_ptr<Engine> engine = Make();
    if (!engine) return -1;
    Engine* raw = engine.get();
    entries_.push_back(Entry{NextId(), std::move(engine)});
    OnAttach(raw);
    return mode_ == BY_COUNTER ? GetCount() - 1 : static_cast<LONG>(entries_.back().id);
  }

  // Switches to BY_COUNTER and appends `total` (read as unsigned) engine
  // objects, stopping at the first that cannot be made; the entry count.
  LONG Alloc(LONG total) {
    mode_ = BY_COUNTER;
    const auto wanted = static_cast<std::uint32_t>(total);
    for (std::uint32_t i = 0; i < wanted; ++i) {
      std::unique_ptr<Engine> engine = Make();
      if (!engine) break;
      Engine* raw = engine.get();
      OnAttach(raw);
      entries_.push_back(Entry{NextId(), std::move(engine)});
    }
    return GetCount();
  }

  // The engine object of a handle, or null for a handle the table does not
  // hold in its current mode.
  virtual Engine* Lookup(LONG handle) const {
    const size_t index = IndexOf(handle);
    return index < entries_.size() ? entries_[index].engine.get() : nullptr;
  }
  // Told of an engine object just made, and of one about to be destroyed.
  virtual void OnAttach(Engine* /*engine*/) {}
  virtual void OnDetach(Engine* /*engine*/) {}

  // Destroys the entry of a handle; an invalid handle is ignored.
  void Close(LONG handle) {
    const size_t index = IndexOf(handle);
    if (index >= entries_.size() || !entries_[index].engine) return;
    OnDetach(entries_[index].engine.get());
    std::unique_ptr<Engine> gone = std::move(entries_[index].engine);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  }

  // Destroys every entry, first to last; the mode stays.
  void ReleaseAll() {
    while (!entries_.empty()) {
      if (entries_.front().engine) OnDetach(entries_.front().engine.get());
      std::unique_ptr<Engine> gone = std::move(entries_.front().engine);
      entries_.erase(entries_.begin());
    }
  }

 private:
  struct Entry {
    std::uint32_t id;
    std::unique_ptr<Engine> engine;
  };

  // An engine object, or null when it cannot be made (or the table is full);
  // a failure inside its constructor never leaves the table.
  std::unique_ptr<Engine> Make() {
    if (entries_.size() >= kMaxEntries) return nullptr;
    try {
      return std::make_unique<Engine>();
    } catch (const std::exception&) {
      return nullptr;
    }
  }

  // Opaque numbers count up from a start of their own, skipping 0, -1 and
  // numbers still in use.
  std::uint32_t NextId() {
    for (;;) {
      const std::uint32_t id = nextId_++;
      if (id == 0 || id == 0xFFFFFFFFu) continue;
      bool used = false;
      for (const Entry& e : entries_) used = used || e.id == id;
      if (!used) return id;
    }
  }

  size_t IndexOf(LONG handle) const {
    if (mode_ == BY_COUNTER) return handle >= 0 ? static_cast<size_t>(handle) : entries_.size();
    const auto id = static_cast<std::uint32_t>(handle);
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].id == id) return i;
    return entries_.size();
  }

  TagMyComHANDLE_MODE mode_ = BY_HANDLER;
  std::vector<Entry> entries_;
  std::uint32_t nextId_ = 0x4B560001u;
};
