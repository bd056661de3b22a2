/*
 * Forwards each speech request to the wrapped object as a late-bound call by DISPID through
 * rvtts_. Setters ignore the answer; calls that answer a number convert it with AsLong, which
 * gives kNotCalled when there is no object or the call failed. IsStop instead falls back to 1.
 * IsInstalled only tries to create an object of the version-independent ProgID.
 */
#include "mainprog/kit/services/speech_wrapper.h"

bool CSpeechWrapper::IsInstalled() {
  // A local probe, separate from rvtts_; its object is let go when the call returns.
  LateBound probe;
  return probe.CreateByProgId(kVersionIndependentProgId);
}

void CSpeechWrapper::SetWellXML(bool Enabled) { rvtts_.Call(kSetWellXML, {Bool(Enabled)}); }
void CSpeechWrapper::SetUseSAPI(int32_t flag) { rvtts_.Call(kSetUseSAPI, {Num(flag)}); }
void CSpeechWrapper::SetWavLenOfChi(int32_t percent) { rvtts_.Call(kSetWavLenOfChi, {Num(percent)}); }
void CSpeechWrapper::SetWavLenOfEng(int32_t percent) { rvtts_.Call(kSetWavLenOfEng, {Num(percent)}); }
void CSpeechWrapper::SetRoleID(int32_t RoleID) { rvtts_.Call(kSetRoleID, {Num(RoleID)}); }
void CSpeechWrapper::SetNumberSpkChinese(bool Enabled) { rvtts_.Call(kSetNumberSpkChinese, {Bool(Enabled)}); }
void CSpeechWrapper::SetNumberSpkFormat(int32_t Format) { rvtts_.Call(kSetNumberSpkFormat, {Num(Format)}); }
void CSpeechWrapper::SetEnglishSpkFormat(int32_t Format) { rvtts_.Call(kSetEnglishSpkFormat, {Num(Format)}); }
void CSpeechWrapper::SetFreqEx(int32_t pitch, bool Chinese) { rvtts_.Call(kSetFreqEx, {Num(pitch), Bool(Chinese)}); }
void CSpeechWrapper::SetVolumeEx(int32_t level, bool Chinese) {
  rvtts_.Call(kSetVolumeEx, {Num(level), Bool(Chinese)});
}
void CSpeechWrapper::SetOutputFormat(int32_t format) { rvtts_.Call(kSetOutputFormat, {Num(format)}); }

// kNotCalled stands for no answer here, since the object's own value could not be read.
int32_t CSpeechWrapper::GetOutputFormat() { return AsLong(rvtts_.Call(kGetOutputFormat), kNotCalled); }

int32_t CSpeechWrapper::TextOutsc(std::u16string_view text) {
  return AsLong(rvtts_.Call(kTextOutsc, {Text(text)}), kNotCalled);
}

int32_t CSpeechWrapper::TextOutWav(std::u16string_view text, std::u16string_view wavPath) {
  return AsLong(rvtts_.Call(kTextOutWav, {Text(text), Text(wavPath)}), kNotCalled);
}

int32_t CSpeechWrapper::File2sc(std::u16string_view path) {
  return AsLong(rvtts_.Call(kFile2sc, {Text(path)}), kNotCalled);
}

int32_t CSpeechWrapper::TextOutMP3(std::u16string_view text, std::u16string_view mp3Path) {
  return AsLong(rvtts_.Call(kTextOutMP3, {Text(text), Text(mp3Path)}), kNotCalled);
}

void CSpeechWrapper::Break() { rvtts_.Call(kBreak); }
void CSpeechWrapper::Pause() { rvtts_.Call(kPause); }
void CSpeechWrapper::Resume() { rvtts_.Call(kResume); }
// Falls back to 1 rather than kNotCalled, so a caller testing for nonzero treats a missing object
// or failed call as stopped.
int32_t CSpeechWrapper::IsStop() { return AsLong(rvtts_.Call(kIsStop), 1); }
void CSpeechWrapper::ShowLastError(int32_t code) { rvtts_.Call(kShowLastError, {Num(code)}); }
// The window handle travels as a 32-bit VT_I4 number, like the message ID.
void CSpeechWrapper::SetEventHandler(int32_t hWnd, int32_t WmUserID) {
  rvtts_.Call(kSetEventHandler, {Num(hWnd), Num(WmUserID)});
}
