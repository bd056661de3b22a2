/*
 * Turns result codes into the texts shown to the user. EngineErrorText gives fixed texts through a
 * bool, and VoiceErrorText builds the voice-code texts from the voice's last HRESULT, its
 * attribute string and a system message. SpeakFailureText chooses the first line of the -4 text by
 * HRESULT. Codes outside a switch give false or an empty string.
 */
#include "wrapper/core/result_codes.h"

#include <cstdio>

#include "platform/com/hresult.h"
#include "platform/sapi/sapi_interfaces.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"

namespace {

std::u16string hex(HRESULT hr) {
  char buf[16];
  // Cast to unsigned so that a failure prints as plain lower-case hex without a prefix, e.g.
  // E_FAIL as 80004005.
  std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(hr));
  return kv::win32::fromUtf8(buf);
}

// The system's message for an error code, as FormatMessageW gives it.
std::u16string systemMessage(DWORD error) {
  WCHAR buffer[512] = {};
  // FormatMessageW returns the number of characters written, and 0 when the system has no message
  // for the code, which gives an empty string.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0, buffer, 512, nullptr);
  return std::u16string(buffer, n);
}

// "Error Code =%x \n\n %s \n\n %s".
std::u16string detailedText(HRESULT hr, std::u16string_view what, DWORD lastError) {
  // For E_FAIL, what "X" and error 5, the text is "Error Code =80004005", a blank line, " X ", a
  // blank line, then the system's message for 5.
  std::u16string text = u"Error Code =" + hex(hr) + u" \n\n ";
  text += what;
  text += u" \n\n ";
  text += systemMessage(lastError);
  return text;
}

}  // namespace

bool EngineErrorText(LONG code, std::u16string& text) {
  switch (code) {
    case ttscode::kFileNotFound:
      text = u"File Not Found !";
      return true;
    case ttscode::kCreateFileFailed:
      text = u"Create File Failure !";
      return true;
    case ttscode::kVoxNeeds8kHz8Bit:
      text = u"VOX support [ SPSF_8kHz8BitMono ] only.";
      return true;
    case ttscode::kMemAllocFailed:
      text = u"Memory Allocate Error !";
      return true;
    case ttscode::kMemReallocFailed:
      text = u"Memory Re-Allocate Error !";
      return true;
    default:
      return false;
  }
}

std::u16string SpeakFailureText(HRESULT hr) {
  // Compared as DWORD so the labels can be unsigned hex; an unlisted HRESULT gets the generic
  // text.
  switch (static_cast<DWORD>(hr)) {
    case 0x80004001:
      return u"Audio error, not supported";
    case 0x80040154:
      return u"TTS engine COM not found";
    case 0x80045003:
      return u"The caller has specified an unsupported format";
    case 0x80045012:
      return u"An exception was raised during a call to the current TTS driver";
    case 0x80045042:
      return u"SPERR_XML_BAD_SYNTAX";
    default:
      return u"Speak(..) failure";
  }
}

std::u16string VoiceErrorText(LONG code, HRESULT hr, std::u16string_view attributes, DWORD lastError) {
  switch (code) {
    case ttscode::kComInitFailed:
      return u"Initialize failure !";
    case ttscode::kCreateVoiceFailed:
      return u"ErrCode =" + hex(hr) + u", CreateInstance failure !";
    case ttscode::kVoiceNotFound:
      // Only this text names the attribute string, and it shows no HRESULT.
      return u"TTS Engine ( " + std::u16string(attributes) + u" ) not found\n";
    case ttscode::kSpeakFailed:
      return detailedText(hr, SpeakFailureText(hr), lastError);
    case ttscode::kBindFileFailed:
      return detailedText(hr, u"BindToFile(..) Failure", lastError);
    case ttscode::kOutputFailed:
      return detailedText(hr, u"Output stream failure", lastError);
    case ttscode::kOutputInvalidArg:
      return u"ErrCode =" + hex(hr) + u", Invalid parameter";
    case ttscode::kOutputUninitialized:
      return u"ErrCode =" + hex(hr) + u", UnInitialize !";
    case ttscode::kOutputOutOfMemory:
      return u"ErrCode =" + hex(hr) + u", Out of memory !";
    case ttscode::kNoOutputFormat:
      return u"Assigned SPSF format = none!";
    default:
      return {};
  }
}
