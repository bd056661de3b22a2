/*
 * Implements the COM methods of KVUniBig5. Each call maps its handle to a CUniBig5Converter
 * through Lookup, and an unknown handle returns S_FALSE, in some methods together with a text.
 * ConvText and ConvFile point the engine at the object's hidden window and start the conversion.
 * They then either return at once with a placeholder text or wait and return the result. Worker
 * threads post progress and finished notices to that window, and OnNotify turns them into Progress
 * and Finished events on the object's thread. The table at the end binds dispatch IDs and names to
 * the methods.
 */
#include "convlib/unibig5/kv_uni_big5.h"

#include "convlib/file/file_document.h"
#include "shared/error_code.h"

using namespace convlib;

namespace {

constexpr std::u16string_view kInvalidHandle = u"Invalid Handle";
constexpr std::u16string_view kProcessing = u"processing...";

// Puts kInvalidHandle into *out and reports S_FALSE, a success code; only a failed PutText comes
// back as a failure.
HRESULT invalidHandleText(BSTR* out) {
  const HRESULT hr = PutText(out, kInvalidHandle);
  return FAILED(hr) ? hr : S_FALSE;
}

}  // namespace

// A progress notice carries the current count in wParam and the total in lParam; the engine posts
// current -1 when a range starts. A finished notice carries the engine's serial in lParam, and
// TakeFinished pops one queued text by that serial, so a notice for an engine destroyed since it
// was posted fires nothing.
LONG CUniBig5EventWnd::OnNotify(WPARAM wParam, LPARAM lParam) {
  switch (PendingKind()) {
    case CUniBig5Converter::kProgressNotice:
      owner_->FireProgress(static_cast<LONG>(wParam), static_cast<LONG>(lParam));
      break;
    case CUniBig5Converter::kFinishedNotice: {
      std::u16string text;
      if (CUniBig5Converter::TakeFinished(static_cast<uint32_t>(lParam), text)) owner_->FireFinished(text);
      break;
    }
    default:
      break;
  }
  return 0;
}

// Adds the event connection point to the container so clients can advise on _IKVUniBig5Events,
// then creates the hidden window that receives the engines' notices.
KVUniBig5::KVUniBig5() {
  addConnectionPoint(events_);
  window_.Create();
}

KVUniBig5::~KVUniBig5() {
  // Every engine of the class ends, and no notice fires from here on; the
  // window goes with the object, dropping notices still queued for it.
  closing_ = true;
  // closing_ is set before the engines end, so a notice handled during the release makes
  // FireProgress and FireFinished return without firing.
  HandleTable().ReleaseAll();
}

// The two values go to the sinks in the order current, total; once destruction has begun, nothing
// fires.
void KVUniBig5::FireProgress(LONG current, LONG total) {
  if (closing_) return;
  kv::com::Variant args[] = {current, total};
  events_.fire(unibig5_dispid::Progress, args, 2);
}

void KVUniBig5::FireFinished(const std::u16string& text) {
  if (closing_) return;
  kv::com::Variant args[] = {kv::com::Variant(text)};
  events_.fire(unibig5_dispid::Finished, args, 1);
}

// Hands the folder to the engine, which has its component load its word and phrase lists from
// there; the call runs inside Shielded.
HRESULT KVUniBig5::SetPath(LONG Handle, BSTR BstrPath) {
  CUniBig5Converter* engine = Lookup(Handle);
  if (!engine) return S_FALSE;
  return Shielded([&] {
    engine->SetPath(ArgText(BstrPath));
    return S_OK;
  });
}

// Shared tail of ConvText and ConvFile. Start first stops and waits for any conversion still
// running on this engine. With Sync equal to VARIANT_TRUE, the call blocks on the pool's done
// event. That event is set only after OnResult has stored the result, so GetResult returns the new
// text. Any other Sync value returns kProcessing at once, and the text arrives later through
// Finished or ConvGetResult.
HRESULT KVUniBig5::Convert(CUniBig5Converter& engine, std::u16string_view text, VARIANT_BOOL Sync, BSTR* BstrOut) {
  const bool sync = Sync == VARIANT_TRUE;
  engine.Start(text, sync);
  if (!sync) return PutText(BstrOut, kProcessing);
  engine.WaitUntilDone();
  return PutText(BstrOut, engine.GetResult());
}

// LParam is ignored. The output is cleared first so every return path leaves it defined. The owner
// window is set on each call, so this object's window receives the notices of this run.
HRESULT KVUniBig5::ConvText(LONG Handle, BSTR BstrTextIn, LONG /*LParam*/, VARIANT_BOOL Sync, BSTR* BstrOut) {
  if (!BstrOut) return E_POINTER;
  *BstrOut = nullptr;
  CUniBig5Converter* engine = Lookup(Handle);
  if (!engine) return invalidHandleText(BstrOut);
  return Shielded([&] {
    engine->SetOwner(&window_);
    return Convert(*engine, ArgText(BstrTextIn), Sync, BstrOut);
  });
}

// Opens the file and converts its buffer the same way as ConvText. If OpenFile returns a non-zero
// code, the output becomes that code's text from CErrorCode, or an empty string when there is
// none. The HRESULT of PutText is returned, so a failed open still reads as success.
HRESULT KVUniBig5::ConvFile(LONG Handle, BSTR BstrFileIn, LONG /*LParam*/, VARIANT_BOOL Sync, BSTR* BstrOut) {
  if (!BstrOut) return E_POINTER;
  *BstrOut = nullptr;
  CUniBig5Converter* engine = Lookup(Handle);
  if (!engine) return invalidHandleText(BstrOut);
  return Shielded([&] {
    engine->SetOwner(&window_);
    CFileDocument file;
    if (const LONG code = file.OpenFile(ArgCText(BstrFileIn)); code != 0) {
      const WCHAR* text = CErrorCode().Text(code);
      return PutText(BstrOut, text ? std::u16string_view(text) : std::u16string_view());
    }
    return Convert(*engine, file.ReadBuf(), Sync, BstrOut);
  });
}

HRESULT KVUniBig5::ConvFileEx(LONG /*Handle*/, BSTR /*BstrFileIn*/, BSTR /*BstrFileOut*/, LONG /*LParam*/,
                              VARIANT_BOOL /*Sync*/) {
  return S_OK;
}

// Start clears the stored result, so during an asynchronous run this returns an empty text until
// OnResult stores the new one.
HRESULT KVUniBig5::ConvGetResult(LONG Handle, BSTR* BstrOut) {
  if (!BstrOut) return E_POINTER;
  *BstrOut = nullptr;
  CUniBig5Converter* engine = Lookup(Handle);
  if (!engine) return invalidHandleText(BstrOut);
  return Shielded([&] { return PutText(BstrOut, engine->GetResult()); });
}

// Raises the abort of every busy worker without a Yes/No prompt and returns at once; the run still
// ends through OnAllDone with the lines converted so far.
HRESULT KVUniBig5::Break(LONG Handle) {
  CUniBig5Converter* engine = Lookup(Handle);
  if (!engine) return S_FALSE;
  engine->StopAll(false);
  return S_OK;
}

// Stop is 1 when no worker of the engine is busy and 0 otherwise; an unknown handle goes through
// InvalidValue with 0.
HRESULT KVUniBig5::IsStop(LONG Handle, VARIANT_BOOL* Stop) {
  if (!Stop) return E_POINTER;
  CUniBig5Converter* engine = Lookup(Handle);
  if (!engine) return InvalidValue<VARIANT_BOOL>(Stop, 0);
  *Stop = engine->AllIdle() ? 1 : 0;
  return S_OK;
}

HRESULT KVUniBig5::WaitUntilDone(LONG Handle) {
  CUniBig5Converter* engine = Lookup(Handle);
  if (!engine) return S_FALSE;
  // A conversion started asynchronously is not waited for.
  if (engine->IsSynchronous()) engine->WaitUntilDone();
  return S_OK;
}

HRESULT KVUniBig5::LoadUserDefined(LONG Handle, BSTR /*BstrFName*/) { return Lookup(Handle) ? S_OK : S_FALSE; }

HRESULT KVUniBig5::ShowLastErr(LONG Handle) { return Lookup(Handle) ? S_OK : S_FALSE; }

HRESULT KVUniBig5::GetErrID(LONG /*Handle*/, LONG* ErrID) {
  if (!ErrID) return E_POINTER;
  *ErrID = -1;
  return S_OK;
}

HRESULT KVUniBig5::GetErrMsg(LONG Handle, LONG /*ErrID*/, BSTR* BstrOut) {
  if (!BstrOut) return E_POINTER;
  *BstrOut = nullptr;
  if (!Lookup(Handle)) return InvalidText(BstrOut);
  return PutText(BstrOut, u"");
}

namespace {

using MKVUniBig5 = kv::com::DispatchMembers<KVUniBig5>;
// Each entry binds a member to its DISPID and name. ConvText, ConvFile, ConvFileEx and IsStop also
// list their parameter types. The whole list passes through WithHandleMembers.
constexpr auto kKVUniBig5Members = WithHandleMembers<KVUniBig5>(std::array{
    MKVUniBig5::method<&KVUniBig5::SetPath>(10, u"SetPath"),
    MKVUniBig5::method<&KVUniBig5::ConvText>(20, u"ConvText", {VT_I4, VT_BSTR, VT_I4, VT_BOOL, VT_BSTR}),
    MKVUniBig5::method<&KVUniBig5::ConvFile>(21, u"ConvFile", {VT_I4, VT_BSTR, VT_I4, VT_BOOL, VT_BSTR}),
    MKVUniBig5::method<&KVUniBig5::ConvFileEx>(22, u"ConvFileEx", {VT_I4, VT_BSTR, VT_BSTR, VT_I4, VT_BOOL}),
    MKVUniBig5::method<&KVUniBig5::ConvGetResult>(23, u"ConvGetResult"),
    MKVUniBig5::method<&KVUniBig5::Break>(24, u"Break"),
    MKVUniBig5::method<&KVUniBig5::IsStop>(25, u"IsStop", {VT_I4, VT_BOOL}),
    MKVUniBig5::method<&KVUniBig5::WaitUntilDone>(26, u"WaitUntilDone"),
    MKVUniBig5::method<&KVUniBig5::LoadUserDefined>(30, u"LoadUserDefined"),
    MKVUniBig5::method<&KVUniBig5::ShowLastErr>(40, u"ShowLastErr"),
    MKVUniBig5::method<&KVUniBig5::GetErrID>(41, u"GetErrID"),
    MKVUniBig5::method<&KVUniBig5::GetErrMsg>(42, u"GetErrMsg"),
});

}  // namespace

// Returns the static table, which lives for the whole program.
std::span<const kv::com::DispMember> KVUniBig5::dispatchMembers() { return kKVUniBig5Members; }
