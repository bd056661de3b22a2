// The result codes of the speech wrapper's methods (0 is success) and their
// texts. The voice codes -1..-10 come from a SAPI voice (CSapiVoice) and
// their texts name the voice's last failing HRESULT and its attribute
// string; the engine codes have fixed texts. Codes without a text (-47,
// -48, the helper classes' file codes, HRESULTs) give an empty text.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace ttscode {

inline constexpr LONG kOk = 0;
inline constexpr LONG kComInitFailed = -1;        // COM could not be initialised on the thread
inline constexpr LONG kCreateVoiceFailed = -2;    // the SAPI voice object could not be made
inline constexpr LONG kVoiceNotFound = -3;        // no installed voice meets the attributes
inline constexpr LONG kSpeakFailed = -4;          // speaking (or choosing the voice) failed
inline constexpr LONG kBindFileFailed = -5;       // the WAV file could not be bound
inline constexpr LONG kOutputFailed = -6;         // the output could not be set
inline constexpr LONG kOutputInvalidArg = -7;     // setting the output: invalid argument
inline constexpr LONG kOutputUninitialized = -8;  // setting the output: voice not initialised
inline constexpr LONG kOutputOutOfMemory = -9;    // setting the output: out of memory
inline constexpr LONG kNoOutputFormat = -10;      // WAV output asked with output format 0
inline constexpr LONG kFileNotFound = -41;        // a source text file could not be read
inline constexpr LONG kCreateFileFailed = -42;    // an output file could not be replaced or written
inline constexpr LONG kConverterNotLoaded = -47;  // the WAV/VOX converter library could not be loaded
inline constexpr LONG kMp3EncoderFailed = -48;    // the MP3 encoder reported a failure
inline constexpr LONG kVoxNeeds8kHz8Bit = -51;    // VOX asked while the output format is not 4
inline constexpr LONG kMemAllocFailed = -100;
inline constexpr LONG kMemReallocFailed = -101;

}  // namespace ttscode

// The fixed text of an engine code (-41, -42, -51, -100, -101): true with
// `text` set; false for any other code.
bool EngineErrorText(LONG code, std::u16string& text);

// The text of a voice code -1..-10 for a voice whose last failure was `hr`
// and whose attribute string is `attributes`; `lastError` is the system
// error whose message the -4, -5 and -6 texts add. Empty for other codes.
std::u16string VoiceErrorText(LONG code, HRESULT hr, std::u16string_view attributes, DWORD lastError);

// The first line of the -4 text: what the HRESULT of Speak means.
std::u16string SpeakFailureText(HRESULT hr);
