// CTableStore and the CTableFile<N> template: the suite's table files and
// their in-memory form. A record is N UTF-16 fields; all texts share one pool
// and a record keeps, per field, a slot {length, reserved, pool offset}. Each
// table class of the suite supplies its header text, field count, scramble key
// and comparisons by overriding the virtual operations below. Failures never
// throw: they leave a code in GetLastError() and go through OnError().
//
// File layout (little-endian): the header text (H units, no terminator),
// int32 record count R, int32 pool size P, R x N slots of 8 bytes, any class
// extras, then the pool, P units, each exclusive-or'ed with the scramble mask.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"
#include "shared/grow_buffer.h"
#include "shared/table_io.h"

struct FieldSlot {
  WORD length = 0;    // UTF-16 units; kRemovedLength in the unique field marks a removed record
  WORD reserved = 0;  // kept as found, ignored
  LONG offset = 0;    // units from the start of the pool
};

constexpr WORD kRemovedLength = 0xFFFF;
constexpr LONG kDefaultRecordCapacity = 20000;
constexpr LONG kDefaultPoolCapacity = 650000;
constexpr LONG kRecordGrowth = 10000;
constexpr LONG kPoolGrowth = 200000;
// The largest table file read. The counts in a file are checked against its
// size (records and pool must fit in what follows them), so memory follows
// the file size; the file size itself is bounded here. The format would
// allow 32-bit counts (gigabytes); the suite's tables are a few megabytes, so
// 256 MiB leaves ample room and still refuses a runaway file.
constexpr size_t kMaxTableFileBytes = 256u << 20;

// The codes a table reports. The builds of the suite differ only in some
// numbers (the speech wrapper's tables use ForWrapper()).
struct TableErrorCodes {
  LONG allocStore = -1;   // pool or record array cannot be allocated
  LONG uniqueArray = -2;  // no memory for the array of a unique pass or a sort
  LONG textTooLong = -3;  // a field text does not fit the 16-bit length
  LONG growRecords = -4;  // the record array cannot grow
  LONG growPool = -5;     // the pool cannot grow
  LONG badHeader = -6;    // header short or different
  LONG refused = -7;      // BeforeHeader or BeforeCounts said no
  LONG corrupt = -8;      // counts, slots or extras do not fit the file
  LONG folderMissing = -1052;
  LONG cannotCreate = -1015;  // the file (its temporary) cannot be created
  LONG cannotWrite = -1017;   // writing or replacing the file failed

  static TableErrorCodes ForWrapper() {
    TableErrorCodes codes;
    codes.growRecords = -20;
    codes.growPool = -21;
    codes.textTooLong = -22;
    codes.badHeader = -11;
    codes.refused = -12;
    codes.corrupt = -13;
    return codes;
  }
};

// How a table orders its records: Plain compares all fields in turn, shorter
// text first; Keyed compares the key fields with the sort mode and puts
// records with an empty key last.
enum class TableOrder { Plain, Keyed };

// A search key: the texts of the key fields (views; the caller keeps the
// texts alive while the key is used).
class CSearchKey {
 public:
  explicit CSearchKey(int fields) : texts_(static_cast<size_t>(fields > 0 ? fields : 0)) {}
  void Set(int field, std::u16string_view text) {
    if (field >= 0 && static_cast<size_t>(field) < texts_.size()) texts_[static_cast<size_t>(field)] = text;
  }
  std::u16string_view Get(int field) const {
    return field >= 0 && static_cast<size_t>(field) < texts_.size() ? texts_[static_cast<size_t>(field)]
                                                                    : std::u16string_view();
  }

 private:
  std::vector<std::u16string_view> texts_;
};

class CTableStore {
 public:
  CTableStore(int fields, TableOrder order);
  virtual ~CTableStore();
  CTableStore(const CTableStore&) = delete;
  CTableStore& operator=(const CTableStore&) = delete;

  // ---- In-memory part.
  // The pool text at an offset; the empty text for an offset outside the
  // pool. Zero-terminated within the pool.
  virtual const WCHAR* GetString(LONG offset) const;
  virtual LONG SearchStart() const { return 0; }
  virtual LONG GetCount() const { return count_; }
  virtual void WriteDescriptor(CStringBuffer& out) const;
  virtual int CompareRecords(const FieldSlot* a, const FieldSlot* b) const;
  virtual int Compare(const FieldSlot* a, const FieldSlot* b) const { return CompareRecords(a, b); }
  virtual BOOL Reload(LPCWSTR path);
  // Reads a table file; 1 when read (or when the store already holds a table,
  // then nothing is read), 0 with the code set otherwise (0 without a code
  // when the file cannot be opened).
  virtual BOOL Load(LPCWSTR path);
  virtual void OnProgressEnd() {}
  virtual void OnProgress(LONG /*done*/, LONG /*total*/) {}
  virtual std::u16string_view GetHeader() const { return {}; }
  virtual std::u16string_view GetScrambleKey() const;
  // The field whose length kRemovedLength marks a removed record.
  virtual int UniqueField() const { return 0; }
  virtual void OnError(LONG /*code*/) {}
  virtual void OnSort(int /*final*/) {}
  virtual int CompareKey(const CSearchKey& key, const FieldSlot* record) const;

  // ---- File part.
  // The class extras, then the pool (scrambled) of `units` units.
  virtual BOOL WritePool(CTableWriter& file, const WCHAR* pool, LONG units);
  virtual BOOL ReadPool(CTableReader& file, WCHAR* pool, LONG units);
  // 0 when the header read matches the class header.
  virtual int CompareHeader(std::u16string_view read, std::u16string_view header, LONG length);
  // Reads a whole table from a file image.
  virtual BOOL ParseImage(std::span<const BYTE> image);
  // Reads the file into memory, then ParseImage; 0 without a code when the
  // file cannot be opened, is not a regular file or is larger than
  // kMaxTableFileBytes.
  virtual BOOL LoadFile(LPCWSTR path);
  virtual BOOL BeforeHeader(CTableReader& /*file*/) { return TRUE; }
  virtual BOOL BeforeCounts(CTableReader& /*file*/) { return TRUE; }
  virtual void BeforeWriteHeader(CTableWriter& /*file*/) {}
  virtual void AfterWriteHeader(CTableWriter& /*file*/) {}
  // Writes the table to a temporary file beside `path` and replaces the
  // file with it, so a failed save leaves the old file as it was.
  virtual BOOL Save(LPCWSTR path, BOOL sortFirst);
  virtual void GetDescriptor(std::u16string& out) const;
  virtual int CompareField(int field, const FieldSlot* a, const FieldSlot* b) const;
  virtual int CompareKeyField(int field, const CSearchKey& key, const FieldSlot* record) const;

  // ---- Store operations.
  BOOL AllocStore();
  void FreeStore();
  BOOL EnsureRoom();
  BOOL GrowRecords(LONG n);
  BOOL RebuildPool(BOOL force);
  // Adds one record; texts beyond N are ignored, missing ones are empty.
  BOOL Append(std::span<const std::u16string_view> texts);
  BOOL Append(std::initializer_list<std::u16string_view> texts) {
    return Append(std::span<const std::u16string_view>(texts.begin(), texts.size()));
  }
  BOOL Update(LONG index, std::span<const std::u16string_view> texts, BOOL purge);
  void Remove(LONG index);
  void RemoveAndPurge(LONG index);
  void Sort();
  void SortAndUnique();
  // Binary search with CompareKey; the index of a live matching record or -1.
  LONG Find(const CSearchKey& key) const;
  // Find with the key field set to `text`.
  LONG Find(std::u16string_view text) const;
  void ClearRecord(LONG index);

  // ---- Access.
  int GetFieldCount() const { return fields_; }
  // 0 (and the empty text) for a record index out of range or a removed
  // record's marked field.
  LONG GetFieldLength(LONG record, int field) const;
  std::u16string_view GetField(LONG record, int field) const;
  bool IsRemoved(LONG record) const;
  const FieldSlot* Record(LONG index) const { return &records_[static_cast<size_t>(index) * fields_]; }
  bool IsAllocated() const { return allocated_; }
  LONG GetPoolUsed() const { return poolUsed_; }
  LONG GetPoolCapacity() const { return poolCapacity_; }
  LONG GetRecordCapacity() const { return recordCapacity_; }
  const WCHAR* GetPool() const { return pool_.data(); }
  LONG GetLastError() const { return lastError_; }
  void SetCapacities(LONG records, LONG poolUnits);
  void SetErrorCodes(const TableErrorCodes& codes) { codes_ = codes; }
  const TableErrorCodes& ErrorCodes() const { return codes_; }
  // The 16-bit value every pool unit is exclusive-or'ed with on disk: all
  // characters of the scramble key combined.
  WCHAR ScrambleMask() const;

  int sortMode = 0;  // 0 plain, 1 shorter texts first, 2 longer texts first
  bool modified = false;
  int keyField = 0;
  int secondKeyField = -1;
  int thirdKeyField = -1;

 protected:
  // Stores a code and tells OnError.
  void Fail(LONG code);
  // The length of a field as the comparisons see it: -1 for the removed mark.
  int SignedLength(const FieldSlot* record, int field) const;
  std::u16string_view FieldText(const FieldSlot* record, int field) const;
  // Fields 0..N-1 in turn, shorter text first, then unit by unit.
  int ComparePlainField(int field, const FieldSlot* a, const FieldSlot* b) const;
  int CompareKeyedRecords(const FieldSlot* a, const FieldSlot* b) const;
  // Reorders the records by CompareRecords; false when memory ran out.
  bool SortRecords();
  // Checks that every slot of the loaded records lies inside the pool.
  bool SlotsFitPool() const;
  // Reads P units and unscrambles them, with progress.
  bool ReadPoolUnits(CTableReader& file, WCHAR* pool, LONG units);
  bool WritePoolUnits(CTableWriter& file, const WCHAR* pool, LONG units);

  const int fields_;
  const TableOrder order_;
  LONG lastError_ = 0;
  std::vector<WCHAR> pool_;  // capacity + 1 units: the last is always 0
  LONG poolUsed_ = 0;
  LONG poolCapacity_ = kDefaultPoolCapacity;
  std::vector<FieldSlot> records_;  // capacity x N slots
  LONG count_ = 0;
  LONG recordCapacity_ = kDefaultRecordCapacity;
  bool allocated_ = false;
  TableErrorCodes codes_;
};

// A table class with N fields per record.
template <int N>
class CTableFile : public CTableStore {
 public:
  static_assert(N > 0, "a table has at least one field");
  static constexpr int kFields = N;
  explicit CTableFile(TableOrder order = TableOrder::Plain) : CTableStore(N, order) {}
};
