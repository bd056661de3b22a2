// The orders of the table store: the plain order over all fields and the
// keyed order over the key fields with the sort mode. A removed record's
// marked field counts as a text of length -1 whose units are never read.
#include "shared/table_store.h"

namespace {

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Unit by unit over the first `n` units, by code value.
int compareUnits(std::u16string_view a, std::u16string_view b, int n) {
  for (int i = 0; i < n; ++i) {
    if (a[static_cast<size_t>(i)] != b[static_cast<size_t>(i)])
      return a[static_cast<size_t>(i)] < b[static_cast<size_t>(i)] ? -1 : 1;
  }
  return 0;
}

// The keyed comparison of two texts with signed lengths under a sort mode.
int compareTexts(int sortMode, std::u16string_view a, int la, std::u16string_view b, int lb) {
  if (sortMode == 1 && la != lb) return la < lb ? -1 : 1;
  if (sortMode == 2 && la != lb) return la > lb ? -1 : 1;
  int n = la < lb ? la : lb;
  int c = compareUnits(a, b, n);
  if (c != 0) return c;
  return sign(la - lb);
}

}  // namespace

int CTableStore::SignedLength(const FieldSlot* record, int field) const {
  WORD len = record[field].length;
  if (len == kRemovedLength && field == UniqueField()) return -1;
  return len;
}

std::u16string_view CTableStore::FieldText(const FieldSlot* record, int field) const {
  int len = SignedLength(record, field);
  if (len <= 0 || pool_.empty()) return {};
  return std::u16string_view(pool_.data() + record[field].offset, static_cast<size_t>(len));
}

int CTableStore::ComparePlainField(int field, const FieldSlot* a, const FieldSlot* b) const {
  int la = SignedLength(a, field), lb = SignedLength(b, field);
  if (la != lb) return la < lb ? -1 : 1;
  return compareUnits(FieldText(a, field), FieldText(b, field), la);
}

int CTableStore::CompareRecords(const FieldSlot* a, const FieldSlot* b) const {
  if (order_ == TableOrder::Keyed) return CompareKeyedRecords(a, b);
  for (int f = 0; f < fields_; ++f) {
    int c = ComparePlainField(f, a, b);
    if (c != 0) return c;
  }
  return 0;
}

int CTableStore::CompareField(int field, const FieldSlot* a, const FieldSlot* b) const {
  return compareTexts(sortMode, FieldText(a, field), SignedLength(a, field), FieldText(b, field),
                      SignedLength(b, field));
}

int CTableStore::CompareKeyField(int field, const CSearchKey& key, const FieldSlot* record) const {
  std::u16string_view k = key.Get(field);
  return compareTexts(sortMode, k, static_cast<int>(k.size()), FieldText(record, field), SignedLength(record, field));
}

// Records whose key field is empty go last; the key field decides, then the
// second and third key fields when they are set.
int CTableStore::CompareKeyedRecords(const FieldSlot* a, const FieldSlot* b) const {
  bool emptyA = SignedLength(a, keyField) == 0;
  bool emptyB = SignedLength(b, keyField) == 0;
  if (emptyA != emptyB) return emptyA ? 1 : -1;
  for (int field : {keyField, secondKeyField, thirdKeyField}) {
    if (field < 0 || field >= fields_) continue;
    int c = CompareField(field, a, b);
    if (c != 0) return c;
  }
  return 0;
}

int CTableStore::CompareKey(const CSearchKey& key, const FieldSlot* record) const {
  if (keyField < 0 || keyField >= fields_) return 0;
  if (order_ == TableOrder::Plain) {
    // Plain tables search their key field only: shorter text first.
    std::u16string_view k = key.Get(keyField);
    int lk = static_cast<int>(k.size()), lr = SignedLength(record, keyField);
    if (lk != lr) return lk < lr ? -1 : 1;
    return compareUnits(k, FieldText(record, keyField), lk);
  }
  bool emptyKey = key.Get(keyField).empty();
  bool emptyRecord = SignedLength(record, keyField) == 0;
  if (emptyKey != emptyRecord) return emptyKey ? 1 : -1;
  for (int field : {keyField, secondKeyField, thirdKeyField}) {
    if (field < 0 || field >= fields_) continue;
    int c = CompareKeyField(field, key, record);
    if (c != 0) return c;
  }
  return 0;
}
