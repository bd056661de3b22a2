// KVUniBig5 (ProgID KVConvLib.KVUniBig5.1): Unicode-to-Big5 conversion on worker threads, one
// CUniBig5Converter per handle, with Progress and Finished events fired on the object's thread
// from the notices of its hidden window (CUniBig5EventWnd). Destroying any KVUniBig5 object ends
// every handle of the class.
#pragma once

#include "convlib/frame/class_ids.h"
#include "convlib/frame/handle_class.h"
#include "convlib/notify/notify_wnd.h"
#include "convlib/unibig5/uni_big5_converter.h"
#include "platform/com/connection_point.h"

// The object's COM interface: every method takes a converter handle as its first argument.
class IKVUniBig5 : public IKVHandleMethods {
 public:
  static constexpr IID iid = IID_IKVUniBig5;
  virtual HRESULT STDMETHODCALLTYPE SetPath(LONG Handle, BSTR BstrPath) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConvText(LONG Handle, BSTR BstrTextIn, LONG LParam, VARIANT_BOOL Sync,
                                             BSTR* BstrOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConvFile(LONG Handle, BSTR BstrFileIn, LONG LParam, VARIANT_BOOL Sync,
                                             BSTR* BstrOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConvFileEx(LONG Handle, BSTR BstrFileIn, BSTR BstrFileOut, LONG LParam,
                                               VARIANT_BOOL Sync) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConvGetResult(LONG Handle, BSTR* BstrOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE Break(LONG Handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsStop(LONG Handle, VARIANT_BOOL* Stop) = 0;
  virtual HRESULT STDMETHODCALLTYPE WaitUntilDone(LONG Handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadUserDefined(LONG Handle, BSTR BstrFName) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowLastErr(LONG Handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetErrID(LONG Handle, LONG* ErrID) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetErrMsg(LONG Handle, LONG ErrID, BSTR* BstrOut) = 0;

 protected:
  // Protected and non-virtual, so the object cannot be deleted through an IKVUniBig5 pointer.
  ~IKVUniBig5() = default;
};

// DISPIDs of _IKVUniBig5Events.
namespace unibig5_dispid {
// Progress carries (current, total) and Finished one text; FireProgress and FireFinished pass
// these IDs to the connection point.
constexpr DISPID Progress = 1;
constexpr DISPID Finished = 2;
}  // namespace unibig5_dispid

class KVUniBig5;

// The object's hidden window: progress and finished notices become events.
class CUniBig5EventWnd : public CNotifyWnd {
 public:
  // owner_ is not owned; the window is a member of that same KVUniBig5 and is destroyed with it.
  explicit CUniBig5EventWnd(KVUniBig5* owner) : owner_(owner) {}
  LONG OnNotify(WPARAM wParam, LPARAM lParam) override;

 private:
  KVUniBig5* owner_;
};

// Joins the handle-class base, which holds one CUniBig5Converter per handle, with a connection
// point container for the events.
class KV_COM_HIDDEN KVUniBig5 final
    : public kv::com::ComObject<KVUniBig5, convlib::CHandleClass<KVUniBig5, IKVUniBig5, CUniBig5Converter>,
                                kv::com::ConnectionPointContainerImpl> {
 public:
  static constexpr std::u16string_view kVersionText = u"1.00.000";

  KVUniBig5();
  ~KVUniBig5();
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE SetPath(LONG Handle, BSTR BstrPath) override;
  HRESULT STDMETHODCALLTYPE ConvText(LONG Handle, BSTR BstrTextIn, LONG LParam, VARIANT_BOOL Sync,
                                     BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE ConvFile(LONG Handle, BSTR BstrFileIn, LONG LParam, VARIANT_BOOL Sync,
                                     BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE ConvFileEx(LONG Handle, BSTR BstrFileIn, BSTR BstrFileOut, LONG LParam,
                                       VARIANT_BOOL Sync) override;
  HRESULT STDMETHODCALLTYPE ConvGetResult(LONG Handle, BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE Break(LONG Handle) override;
  HRESULT STDMETHODCALLTYPE IsStop(LONG Handle, VARIANT_BOOL* Stop) override;
  HRESULT STDMETHODCALLTYPE WaitUntilDone(LONG Handle) override;
  HRESULT STDMETHODCALLTYPE LoadUserDefined(LONG Handle, BSTR BstrFName) override;
  HRESULT STDMETHODCALLTYPE ShowLastErr(LONG Handle) override;
  HRESULT STDMETHODCALLTYPE GetErrID(LONG Handle, LONG* ErrID) override;
  HRESULT STDMETHODCALLTYPE GetErrMsg(LONG Handle, LONG ErrID, BSTR* BstrOut) override;

  // Events, on the object's thread.
  void FireProgress(LONG current, LONG total);
  void FireFinished(const std::u16string& text);

 private:
  // ConvText and ConvFile from step 2 on.
  HRESULT Convert(CUniBig5Converter& engine, std::u16string_view text, VARIANT_BOOL Sync, BSTR* BstrOut);

  // Declared before window_, so it is built first and destroyed after the window that fires into
  // it.
  kv::com::ConnectionPoint events_{identity(), DIID__IKVUniBig5Events};
  // Created in the constructor body, after every member is built; it receives the notices the
  // engines post.
  CUniBig5EventWnd window_{this};
  // Set by the destructor; once it is true, FireProgress and FireFinished return without firing.
  bool closing_ = false;
};
