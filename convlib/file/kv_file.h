// KVFile (ProgID KVConvLib.KVFile.1): text files of any of the suite's
// encodings through handles, one CFileDocument per handle. The reading
// application opens files with AllocHdl(1), OpenFile(0, path), ReadBuf(0).
// Truth values of this class are 1 and 0.
#pragma once

#include "convlib/file/file_document.h"
#include "convlib/frame/class_ids.h"
#include "convlib/frame/handle_class.h"
#include "platform/com/connection_point.h"

class IKVFile : public IKVHandleMethods {
 public:
  static constexpr IID iid = IID_IKVFile;
  virtual HRESULT STDMETHODCALLTYPE OpenFile(LONG Handle, BSTR BstrFName, VARIANT_BOOL* RetVal) = 0;
  // There is no out value, so the outcome of the write never reaches the caller.
  virtual HRESULT STDMETHODCALLTYPE SaveFile(LONG Handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadLen(LONG Handle, LONG Length, BSTR* BstrOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadBuf(LONG Handle, BSTR* BstrOut) = 0;
  // The Length parameters of both append methods are part of the signature, but KVFile ignores
  // them.
  virtual HRESULT STDMETHODCALLTYPE AppendBuf(LONG Handle, BSTR BstrBuf, LONG Length, VARIANT_BOOL* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE AppendBufLn(LONG Handle, BSTR BstrBuf, LONG Length, VARIANT_BOOL* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToUTF8(LONG Handle, BSTR BstrNewFName, VARIANT_BOOL* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToAscii(LONG Handle, BSTR BstrNewFName, VARIANT_BOOL* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToUnicode(LONG Handle, BSTR BstrNewFName, VARIANT_BOOL* RetVal) = 0;

 protected:
  // A protected destructor stops code from deleting through an interface pointer.
  ~IKVFile() = default;
};

// The handle frame over CFileDocument: each handle in the class's table owns one document.
class KV_COM_HIDDEN KVFile final
    : public kv::com::ComObject<KVFile, convlib::CHandleClass<KVFile, IKVFile, CFileDocument>,
                                kv::com::ConnectionPointContainerImpl> {
 public:
  // The inherited GetVersion returns this.
  static constexpr std::u16string_view kVersionText = u"1.00";

  // Registers events_, which is built before the constructor body runs.
  KVFile() { addConnectionPoint(events_); }
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE OpenFile(LONG Handle, BSTR BstrFName, VARIANT_BOOL* RetVal) override;
  HRESULT STDMETHODCALLTYPE SaveFile(LONG Handle) override;
  HRESULT STDMETHODCALLTYPE ReadLen(LONG Handle, LONG Length, BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE ReadBuf(LONG Handle, BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE AppendBuf(LONG Handle, BSTR BstrBuf, LONG Length, VARIANT_BOOL* RetVal) override;
  HRESULT STDMETHODCALLTYPE AppendBufLn(LONG Handle, BSTR BstrBuf, LONG Length, VARIANT_BOOL* RetVal) override;
  HRESULT STDMETHODCALLTYPE ToUTF8(LONG Handle, BSTR BstrNewFName, VARIANT_BOOL* RetVal) override;
  HRESULT STDMETHODCALLTYPE ToAscii(LONG Handle, BSTR BstrNewFName, VARIANT_BOOL* RetVal) override;
  HRESULT STDMETHODCALLTYPE ToUnicode(LONG Handle, BSTR BstrNewFName, VARIANT_BOOL* RetVal) override;

 private:
  // Event source tied to identity() and DIID__IKVFileEvents.
  kv::com::ConnectionPoint events_{identity(), DIID__IKVFileEvents};
};
