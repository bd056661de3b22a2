// CSpeechWrapper: the speech wrapper Talkcore4's class RVTTS reached late
// bound: created by its ProgID and called through IDispatch by DISPID, as
// the desktop reader does and as the main program does for its prompts, so
// no type library or header of the wrapper is needed. Numbers travel as
// 32-bit integers, truth values as VARIANT_BOOL, texts as BSTR. A call that
// cannot be made (no object, an Invoke error) changes nothing and gives the
// value noted at the method; lastResult() has its HRESULT.
#pragma once

#include <cstdint>
#include <string_view>

#include "mainprog/kit/services/late_bound.h"

// The wrapper's voice roles (TagKVTTS4_ROLE_ID) the programs pass.
enum TagKVTTS4_ROLE_ID : int32_t {
  RoleDelphine = 10,
  RoleFaron = 101,
  RoleGilda = 102,
  RoleHesper = 103,
  RoleReaderFourth = 201,
};
// TagKVTTS4_NUMBER_FORMAT.
enum TagKVTTS4_NUMBER_FORMAT : int32_t { NumAsNone = 0, NumAsDigit = 1, NumAsNumber = 2, NumAsPercentage = 3 };
// TagKVTTS4_ENGLISH_FORMAT (the reader passes 1, by words, or 2, by letters).
enum TagKVTTS4_ENGLISH_FORMAT : int32_t { EngAsNone = 0, EngAsWord = 1, EngAsLetter = 2, EngAsOther = 3 };

class CSpeechWrapper {
 public:
  static constexpr std::u16string_view kProgId = u"Talkcore4.RVTTS_Sonaline.1";
  static constexpr std::u16string_view kVersionIndependentProgId = u"Talkcore4.RVTTS_Sonaline";

  // The DISPIDs of IRVTTS.
  enum Dispid : DISPID {
    kSetUseSAPI = 2,
    kBreak = 5,
    kPause = 7,
    kResume = 8,
    kIsStop = 9,
    kSetWavLenOfChi = 13,
    kSetWavLenOfEng = 14,
    kSetOutputFormat = 18,
    kGetOutputFormat = 19,
    kShowLastError = 20,
    kTextOutsc = 21,
    kTextOutWav = 22,
    kFile2sc = 23,
    kTextOutMP3 = 25,
    kSetFreqEx = 33,
    kSetVolumeEx = 34,
    kSetRoleID = 50,
    kSetWellXML = 65,
    kSetNumberSpkChinese = 71,
    kSetNumberSpkFormat = 73,
    kSetEnglishSpkFormat = 75,
    kSetEventHandler = 100,
  };
  // What a result-giving call returns when it could not be made.
  static constexpr int32_t kNotCalled = -1;

  CSpeechWrapper() = default;
  // Drives an object the caller made (a test double).
  explicit CSpeechWrapper(IDispatch* object) : rvtts_(object) {}

  // Creates the object by ProgID; false when the wrapper is not registered.
  bool Create(std::u16string_view progId = kProgId) { return rvtts_.CreateByProgId(progId); }
  void Release() { rvtts_.Release(); }
  bool Created() const { return rvtts_.Created(); }
  // Whether an object can be made by the version-independent ProgID (it is
  // released at once): the start-up test that the wrapper is installed.
  static bool IsInstalled();

  void SetWellXML(bool Enabled);
  void SetUseSAPI(int32_t flag);
  void SetWavLenOfChi(int32_t percent);
  void SetWavLenOfEng(int32_t percent);
  void SetRoleID(int32_t RoleID);
  void SetNumberSpkChinese(bool Enabled);
  void SetNumberSpkFormat(int32_t Format);
  void SetEnglishSpkFormat(int32_t Format);
  void SetFreqEx(int32_t pitch, bool Chinese);
  void SetVolumeEx(int32_t level, bool Chinese);
  void SetOutputFormat(int32_t format);
  int32_t GetOutputFormat();  // kNotCalled when not reached
  // The wrapper's outcome (0 when queued); kNotCalled when not reached.
  int32_t TextOutsc(std::u16string_view text);
  int32_t TextOutWav(std::u16string_view text, std::u16string_view wavPath);
  int32_t File2sc(std::u16string_view path);
  int32_t TextOutMP3(std::u16string_view text, std::u16string_view mp3Path);
  void Break();
  void Pause();
  void Resume();
  // 1 when both queues are idle; also 1 when the wrapper cannot be asked, so
  // a caller that polls for the end of a reading never waits forever.
  int32_t IsStop();
  void ShowLastError(int32_t code);
  void SetEventHandler(int32_t hWnd, int32_t WmUserID);

  HRESULT lastResult() const { return rvtts_.lastResult(); }

 private:
  LateBound rvtts_;
};
