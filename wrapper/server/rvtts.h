// RVTTS (ProgID Talkcore4.RVTTS_Sonaline.1): the speech wrapper's object.
// Its dual interface IRVTTS forwards every call to the process-wide engine
// facade (tts_facade.h); its connection point offers _IRVTTSEvents; a
// hidden event window turns the workers' notices and the SAPI voices' events
// into events and client window messages on the object's own thread.
//
// Every method returns S_OK; outcomes travel in the [out, retval] argument.
// Output methods whose work is not written yet (MP3 and VOX files,
// transcriptions, the user dictionary) say so on the diagnostics and answer
// their failure codes.
#pragma once

#include <atomic>
#include <mutex>
#include <span>

#include "convlib/notify/notify_wnd.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"
#include "wrapper/core/notices.h"
#include "wrapper/server/rvtts_ids.h"

class CTtsFacade;
class CTtsEngine;
class CSapiVoice;

class IRVTTS : public IDispatch {
 public:
  static constexpr IID iid = IID_IRVTTS;
  virtual HRESULT STDMETHODCALLTYPE GetVersionInfo(BSTR* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetUseSAPI(LONG iFlag) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetUseSAPI(LONG* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPath(BSTR Path) = 0;
  virtual HRESULT STDMETHODCALLTYPE Break() = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
  virtual HRESULT STDMETHODCALLTYPE Resume() = 0;
  virtual HRESULT STDMETHODCALLTYPE IsStop(LONG* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetParam(LONG Rest, LONG Freq, LONG Echo) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetVolume(LONG Level) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetVoiceType(LONG VoiceType) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetWavLenOfChi(LONG Percent) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetWavLenOfEng(LONG Percent) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPercentOfWavLen(LONG Percent) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProunceNumber2(LONG iMode) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProunceNumber2(LONG* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetOutputFormat(LONG iFormat) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetOutputFormat(LONG* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowLastError(LONG errCode) = 0;
  virtual HRESULT STDMETHODCALLTYPE TextOutsc(BSTR Txt, LONG* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE TextOutWav(BSTR Txt, BSTR FileName, LONG* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE File2sc(BSTR SrcFileName, LONG* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE File2Wav(BSTR SrcFileName, BSTR OutFileName, LONG* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE TextOutMP3(BSTR Txt, BSTR FileName, LONG* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE TextOutVOX(BSTR Txt, BSTR FileName, LONG* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE File2MP3(BSTR SrcFile, BSTR MP3File, LONG* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE File2VOX(BSTR SrcFile, BSTR VoxFile, LONG* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE Text2Ph(BSTR Text, BSTR* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE Text2MapCode(BSTR SrcString, LONG iCvtType, BSTR* OutString, LONG* iLength) = 0;
  virtual HRESULT STDMETHODCALLTYPE WaitUntilDone() = 0;
  virtual HRESULT STDMETHODCALLTYPE EnableErrMsg(LONG Flag) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFreqEx(LONG Freq, VARIANT_BOOL Chinese) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetVolumeEx(LONG Level, VARIANT_BOOL Chinese) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRoleID(LONG RoleID) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRoleID(LONG RoleID, VARIANT_BOOL* Enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRoleIDName(LONG RoleID, BSTR* BstrName) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetUserDic(BSTR BstrDicFName) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetWellXML(VARIANT_BOOL Enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetNumberSpkChinese(VARIANT_BOOL Enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNumberSpkChinese(VARIANT_BOOL* Enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetNumberSpkFormat(LONG Format) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNumberSpkFormat(LONG* Format) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetEnglishSpkFormat(LONG Format) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEnglishSpkFormat(LONG* Format) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetEventHandler(LONG hWnd, LONG WmUserID) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetNotifyMessage(VARIANT_BOOL Enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE SendCustMsg(LONG MsgID, LONG wParam, LONG lParam) = 0;
  virtual HRESULT STDMETHODCALLTYPE PackCustMsg(LONG MsgID, BSTR BstrIn, BSTR* BstrOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetENRoleID(LONG RoleID) = 0;

 protected:
  ~IRVTTS() = default;
};

class RVTTS;

// The owning object that the engine's queues hold: it forwards notices to
// its RVTTS object while that lives and forgets it when it goes, so that
// speech going on after the client's release never reaches a dead object.
// Counted apart from the library's objects (the engine may hold it after
// every object is gone).
class KV_COM_HIDDEN CNoticeProxy final : public INoticeOwner {
 public:
  explicit CNoticeProxy(RVTTS* object) : object_(object) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  void PostNotice(LONG kind) override;
  void AdvanceWordBase(LONG units) override;
  void ResetWordBase() override;
  void Forget();

 private:
  ~CNoticeProxy() = default;
  std::atomic<ULONG> refs_{1};
  std::mutex lock_;
  RVTTS* object_;
};

class KV_COM_HIDDEN RVTTS final
    : public kv::com::ComObject<RVTTS, kv::com::DispatchImpl<RVTTS, IRVTTS>, kv::com::ConnectionPointContainerImpl> {
 public:
  RVTTS();
  HRESULT FinalConstruct();
  void FinalRelease();
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE GetVersionInfo(BSTR* RetVal) override;
  HRESULT STDMETHODCALLTYPE SetUseSAPI(LONG iFlag) override;
  HRESULT STDMETHODCALLTYPE GetUseSAPI(LONG* RetVal) override;
  HRESULT STDMETHODCALLTYPE SetPath(BSTR Path) override;
  HRESULT STDMETHODCALLTYPE Break() override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Pause() override;
  HRESULT STDMETHODCALLTYPE Resume() override;
  HRESULT STDMETHODCALLTYPE IsStop(LONG* RetVal) override;
  HRESULT STDMETHODCALLTYPE SetParam(LONG Rest, LONG Freq, LONG Echo) override;
  HRESULT STDMETHODCALLTYPE SetVolume(LONG Level) override;
  HRESULT STDMETHODCALLTYPE SetVoiceType(LONG VoiceType) override;
  HRESULT STDMETHODCALLTYPE SetWavLenOfChi(LONG Percent) override;
  HRESULT STDMETHODCALLTYPE SetWavLenOfEng(LONG Percent) override;
  HRESULT STDMETHODCALLTYPE SetPercentOfWavLen(LONG Percent) override;
  HRESULT STDMETHODCALLTYPE SetProunceNumber2(LONG iMode) override;
  HRESULT STDMETHODCALLTYPE GetProunceNumber2(LONG* RetVal) override;
  HRESULT STDMETHODCALLTYPE SetOutputFormat(LONG iFormat) override;
  HRESULT STDMETHODCALLTYPE GetOutputFormat(LONG* RetVal) override;
  HRESULT STDMETHODCALLTYPE ShowLastError(LONG errCode) override;
  HRESULT STDMETHODCALLTYPE TextOutsc(BSTR Txt, LONG* RetVal) override;
  HRESULT STDMETHODCALLTYPE TextOutWav(BSTR Txt, BSTR FileName, LONG* RetVal) override;
  HRESULT STDMETHODCALLTYPE File2sc(BSTR SrcFileName, LONG* RetVal) override;
  HRESULT STDMETHODCALLTYPE File2Wav(BSTR SrcFileName, BSTR OutFileName, LONG* RetVal) override;
  HRESULT STDMETHODCALLTYPE TextOutMP3(BSTR Txt, BSTR FileName, LONG* RetVal) override;
  HRESULT STDMETHODCALLTYPE TextOutVOX(BSTR Txt, BSTR FileName, LONG* RetVal) override;
  HRESULT STDMETHODCALLTYPE File2MP3(BSTR SrcFile, BSTR MP3File, LONG* RetVal) override;
  HRESULT STDMETHODCALLTYPE File2VOX(BSTR SrcFile, BSTR VoxFile, LONG* RetVal) override;
  HRESULT STDMETHODCALLTYPE Text2Ph(BSTR Text, BSTR* RetVal) override;
  HRESULT STDMETHODCALLTYPE Text2MapCode(BSTR SrcString, LONG iCvtType, BSTR* OutString, LONG* iLength) override;
  HRESULT STDMETHODCALLTYPE WaitUntilDone() override;
  HRESULT STDMETHODCALLTYPE EnableErrMsg(LONG Flag) override;
  HRESULT STDMETHODCALLTYPE SetFreqEx(LONG Freq, VARIANT_BOOL Chinese) override;
  HRESULT STDMETHODCALLTYPE SetVolumeEx(LONG Level, VARIANT_BOOL Chinese) override;
  HRESULT STDMETHODCALLTYPE SetRoleID(LONG RoleID) override;
  HRESULT STDMETHODCALLTYPE GetRoleID(LONG RoleID, VARIANT_BOOL* Enabled) override;
  HRESULT STDMETHODCALLTYPE GetRoleIDName(LONG RoleID, BSTR* BstrName) override;
  HRESULT STDMETHODCALLTYPE SetUserDic(BSTR BstrDicFName) override;
  HRESULT STDMETHODCALLTYPE SetWellXML(VARIANT_BOOL Enabled) override;
  HRESULT STDMETHODCALLTYPE SetNumberSpkChinese(VARIANT_BOOL Enabled) override;
  HRESULT STDMETHODCALLTYPE GetNumberSpkChinese(VARIANT_BOOL* Enabled) override;
  HRESULT STDMETHODCALLTYPE SetNumberSpkFormat(LONG Format) override;
  HRESULT STDMETHODCALLTYPE GetNumberSpkFormat(LONG* Format) override;
  HRESULT STDMETHODCALLTYPE SetEnglishSpkFormat(LONG Format) override;
  HRESULT STDMETHODCALLTYPE GetEnglishSpkFormat(LONG* Format) override;
  HRESULT STDMETHODCALLTYPE SetEventHandler(LONG hWnd, LONG WmUserID) override;
  HRESULT STDMETHODCALLTYPE SetNotifyMessage(VARIANT_BOOL Enabled) override;
  HRESULT STDMETHODCALLTYPE SendCustMsg(LONG MsgID, LONG wParam, LONG lParam) override;
  HRESULT STDMETHODCALLTYPE PackCustMsg(LONG MsgID, BSTR BstrIn, BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE SetENRoleID(LONG RoleID) override;

  // Called by the notice proxy and the event window.
  void PostNotice(LONG kind);
  void FireNotice(LONG kind);
  void DrainVoiceEvents();
  std::atomic<LONG>& WordBase() { return wordBase_; }

  // PackCustMsg ids.
  static constexpr LONG kPackMarkup = 513;
  static constexpr LONG kPackPrivate1 = 8193;
  static constexpr LONG kPackPrivate2 = 8194;

 private:
  // The event window: notices fire events, WM_APP drains the voices' events.
  class CEventWnd final : public CNotifyWnd {
   public:
    explicit CEventWnd(RVTTS& object) : object_(object) {}
    LONG OnNotify(WPARAM wParam, LPARAM lParam) override;
    LONG OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

   private:
    RVTTS& object_;
  };

  // The engine, made when missing; null when it cannot be made.
  CTtsEngine* Engine();
  // The engine for a speaking call, with this object as the queues' owner.
  CTtsEngine* SpeakingEngine();
  void DrainVoice(CSapiVoice& voice);
  void Fire(LONG dispid, std::initializer_list<LONG> args);

  kv::com::ConnectionPoint events_{identity(), DIID__IRVTTSEvents};
  CEventWnd window_{*this};
  CNoticeProxy* proxy_ = nullptr;
  bool counted_ = false;  // counted among the facade's objects
  std::atomic<LONG> wordBase_{0};
};
