/*
 * Implements the key table's COM methods: each looks the caller's handle up in the class table and
 * forwards to that handle's CKeyValueTable. Methods that fill, reorder or shrink a table run their
 * body inside Shielded, while the readers, Clear and SortByLength call the table directly.
 * GetIndex and RemoveKey both find keys through the table's Find. Indices that a client got from
 * GetIndex or GetCount refer to positions, which Sort, SortAndUnique and Remove can change. The
 * dispatch table at the end gives each method the fixed id and name that late-bound clients call
 * it by.
 */
#include "convlib/keytable/kv_key_table.h"

using namespace convlib;

// Every method answers S_FALSE for a handle the class table does not hold
// (AllocReset too, so that no call on a bad handle looks done).

HRESULT KVKeyTable::AllocReset(LONG Handle, LONG MaxTotal, LONG MaxOffset) {
  // S_OK means only that the handle was found; the table's own AllocReset clamps the capacities,
  // so MaxTotal -3 becomes 0 and MaxTotal 1 << 30 becomes kMaxRecords, 1 << 22.
  return Shielded([&]() -> HRESULT {
    CKeyValueTable* table = Lookup(Handle);
    if (!table) return S_FALSE;
    table->AllocReset(MaxTotal, MaxOffset);
    return S_OK;
  });
}

// Frees the handle's store without allocating a new one, unlike AllocReset; the handle stays in
// the class table, so later calls on it still find a table.
HRESULT KVKeyTable::Clear(LONG Handle) {
  CKeyValueTable* table = Lookup(Handle);
  if (!table) return S_FALSE;
  table->FreeStore();
  return S_OK;
}

HRESULT KVKeyTable::GetCount(LONG Handle, LONG* Count) {
  // The pointer is checked before the handle, so a bad handle with a null Count answers E_POINTER,
  // not the invalid-handle result.
  if (!Count) return E_POINTER;
  CKeyValueTable* table = Lookup(Handle);
  if (!table) return InvalidValue(Count);
  *Count = table->GetCount();
  return S_OK;
}

HRESULT KVKeyTable::Append(LONG Handle, BSTR BstrKey, BSTR BstrVal) {
  return Shielded([&]() -> HRESULT {
    // The key goes to field 0 and the value to field 1 through AppendPair, after both BSTRs pass
    // through ArgText.
    CKeyValueTable* table = Lookup(Handle);
    if (!table) return S_FALSE;
    table->AppendPair(ArgText(BstrKey), ArgText(BstrVal));
    return S_OK;
  });
}

HRESULT KVKeyTable::Update(LONG Handle, LONG Index, BSTR BstrKey, BSTR BstrVal) {
  return Shielded([&]() -> HRESULT {
    CKeyValueTable* table = Lookup(Handle);
    if (!table) return S_FALSE;
    // Field order matters: index 0 is the key and index 1 the value, matching Key and Value on the
    // table.
    const std::u16string_view texts[] = {ArgText(BstrKey), ArgText(BstrVal)};
    table->Update(Index, texts, TRUE);
    return S_OK;
  });
}

HRESULT KVKeyTable::GetIndex(LONG Handle, BSTR BstrKey, LONG* Index) {
  // A null BstrKey gives -1 without searching, and on a bad handle -1 is the neutral value handed
  // to InvalidValue, so a client sees -1 in both cases.
  if (!Index) return E_POINTER;
  CKeyValueTable* table = Lookup(Handle);
  if (!table) return InvalidValue<LONG>(Index, -1);
  *Index = BstrKey ? table->Find(ArgText(BstrKey)) : -1;
  return S_OK;
}

HRESULT KVKeyTable::Sort(LONG Handle) {
  // Reordering moves records, so an index read before this call may name a different record
  // afterwards.
  return Shielded([&]() -> HRESULT {
    CKeyValueTable* table = Lookup(Handle);
    if (!table) return S_FALSE;
    table->Sort();
    return S_OK;
  });
}

HRESULT KVKeyTable::SortAndUnique(LONG Handle) {
  // Besides sorting, duplicates are dropped, so GetCount may report fewer records afterwards.
  return Shielded([&]() -> HRESULT {
    CKeyValueTable* table = Lookup(Handle);
    if (!table) return S_FALSE;
    table->SortAndUnique();
    return S_OK;
  });
}

// Only VARIANT_TRUE sets sortMode to 1; VARIANT_FALSE or any other value leaves the mode as it
// was, so this call cannot turn length sorting off.
HRESULT KVKeyTable::SortByLength(LONG Handle, VARIANT_BOOL Enabled) {
  CKeyValueTable* table = Lookup(Handle);
  if (!table) return S_FALSE;
  if (Enabled == VARIANT_TRUE) table->sortMode = 1;
  return S_OK;
}

HRESULT KVKeyTable::GetKey(LONG Handle, LONG Index, BSTR* BstrKey) {
  if (!BstrKey) return E_POINTER;
  // The pointer check comes first, as in GetCount.
  CKeyValueTable* table = Lookup(Handle);
  if (!table) return InvalidText(BstrKey);
  // A removed record's key reads as the empty text, never as its mark.
  return PutText(BstrKey, table->Key(Index));
}

HRESULT KVKeyTable::GetVal(LONG Handle, LONG Index, BSTR* BstrVal) {
  if (!BstrVal) return E_POINTER;
  CKeyValueTable* table = Lookup(Handle);
  if (!table) return InvalidText(BstrVal);
  // Field 1 of the record at Index; what an index outside the table reads is decided by GetField.
  return PutText(BstrVal, table->Value(Index));
}

HRESULT KVKeyTable::Remove(LONG Handle, LONG Index) {
  // Removes by position, counted in the table's current order.
  return Shielded([&]() -> HRESULT {
    CKeyValueTable* table = Lookup(Handle);
    if (!table) return S_FALSE;
    table->Remove(Index);
    return S_OK;
  });
}

HRESULT KVKeyTable::RemoveKey(LONG Handle, BSTR BstrKey) {
  return Shielded([&]() -> HRESULT {
    CKeyValueTable* table = Lookup(Handle);
    if (!table) return S_FALSE;
    // Only the one record Find returns is removed; a key not present (Find below 0) leaves the
    // table unchanged and still answers S_OK.
    const LONG index = table->Find(ArgText(BstrKey));
    if (index >= 0) table->Remove(index);
    return S_OK;
  });
}

HRESULT KVKeyTable::GetLastErrCode(LONG Handle, SHORT* ErrCode) {
  if (!ErrCode) return E_POINTER;
  if (!Lookup(Handle)) return InvalidValue<SHORT>(ErrCode);
  *ErrCode = 0;
  return S_OK;
}

// Only checks the handle; the code argument is ignored.
HRESULT KVKeyTable::ShowLastErrCode(LONG Handle, SHORT /*ErrCode*/) { return Lookup(Handle) ? S_OK : S_FALSE; }

namespace {

using M = kv::com::DispatchMembers<KVKeyTable>;
// These ids are what late-bound clients call by, so an existing member's id must not change;
// SortByLength names its parameter types, VT_I4 and VT_BOOL, explicitly.
constexpr auto kMembers = WithHandleMembers<KVKeyTable>(std::array{
    M::method<&KVKeyTable::AllocReset>(9, u"AllocReset"),
    M::method<&KVKeyTable::Clear>(10, u"Clear"),
    M::method<&KVKeyTable::GetCount>(11, u"GetCount"),
    M::method<&KVKeyTable::Append>(12, u"Append"),
    M::method<&KVKeyTable::Update>(13, u"Update"),
    M::method<&KVKeyTable::GetIndex>(15, u"GetIndex"),
    M::method<&KVKeyTable::Sort>(16, u"Sort"),
    M::method<&KVKeyTable::SortAndUnique>(17, u"SortAndUnique"),
    M::method<&KVKeyTable::SortByLength>(18, u"SortByLength", {VT_I4, VT_BOOL}),
    M::method<&KVKeyTable::GetKey>(20, u"GetKey"),
    M::method<&KVKeyTable::GetVal>(21, u"GetVal"),
    M::method<&KVKeyTable::Remove>(25, u"Remove"),
    M::method<&KVKeyTable::RemoveKey>(26, u"RemoveKey"),
    M::method<&KVKeyTable::GetLastErrCode>(30, u"GetLastErrCode"),
    M::method<&KVKeyTable::ShowLastErrCode>(31, u"ShowLastErrCode"),
});

}  // namespace

// The span views kMembers, built once at namespace scope, so it stays valid for the life of the
// module.
std::span<const kv::com::DispMember> KVKeyTable::dispatchMembers() { return kMembers; }
