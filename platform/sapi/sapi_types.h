// Data types shared by the speech engine side and the client side of our
// SAPI layer: text fragments and their states, events, stream formats and
// the wave format header. Values are those the suite's engine and clients
// exchange (event ids, action codes, flags, format numbers).
#pragma once

#include "platform/win32/types.h"

// Speak flags of a client's Speak call.
enum SPEAKFLAGS : DWORD {
  SPF_DEFAULT = 0,
  SPF_ASYNC = 1,
  SPF_PURGEBEFORESPEAK = 2,
  SPF_IS_FILENAME = 4,
  SPF_IS_XML = 8,
  SPF_IS_NOT_XML = 16,
  SPF_PERSIST_XML = 32,
  SPF_NLP_SPEAK_PUNC = 64,
};

// What a text fragment asks of the engine.
enum SPVACTIONS : INT {
  SPVA_Speak = 0,
  SPVA_Silence = 1,
  SPVA_Pronounce = 2,
  SPVA_Bookmark = 3,
  SPVA_SpellOut = 4,
  SPVA_Section = 5,
  SPVA_ParseUnknownTag = 6,
};

// Parts of speech a <partofsp> element gives.
enum SPPARTOFSPEECH : INT {
  SPPS_NotOverriden = -1,
  SPPS_Unknown = 0,
  SPPS_Noun = 0x1000,
  SPPS_Verb = 0x2000,
  SPPS_Modifier = 0x3000,
  SPPS_Function = 0x4000,
  SPPS_Interjection = 0x5000,
};

using SPPHONEID = WCHAR;

struct SPVCONTEXT {
  LPCWSTR pCategory = nullptr;
  LPCWSTR pBefore = nullptr;
  LPCWSTR pAfter = nullptr;
};

struct SPVPITCH {
  LONG MiddleAdj = 0;
  LONG RangeAdj = 0;
};

// The markup state in force for a fragment.
struct SPVSTATE {
  SPVACTIONS eAction = SPVA_Speak;
  LANGID LangID = 0;
  WORD wReserved = 0;
  LONG EmphAdj = 0;
  LONG RateAdj = 0;
  ULONG Volume = 100;
  SPVPITCH PitchAdj;
  ULONG SilenceMSecs = 0;
  SPPHONEID* pPhoneIds = nullptr;
  SPPARTOFSPEECH ePartOfSpeech = SPPS_Unknown;
  SPVCONTEXT Context;
};

// One fragment of a speak request: a run of text (or a tag) under one state.
// pTextStart points into one contiguous, terminated copy of the request's
// text; ulTextSrcOffset is the position of the first character in the
// client's original text.
struct SPVTEXTFRAG {
  SPVTEXTFRAG* pNext = nullptr;
  SPVSTATE State;
  LPCWSTR pTextStart = nullptr;
  ULONG ulTextLen = 0;
  ULONG ulTextSrcOffset = 0;
};

// Actions the engine polls for while it speaks (GetActions bits).
enum SPVESACTIONS : DWORD {
  SPVES_CONTINUE = 0,
  SPVES_ABORT = 1,
  SPVES_SKIP = 2,
  SPVES_RATE = 4,
  SPVES_VOLUME = 8,
};

enum SPEVENTENUM : WORD {
  SPEI_UNDEFINED = 0,
  SPEI_START_INPUT_STREAM = 1,
  SPEI_END_INPUT_STREAM = 2,
  SPEI_VOICE_CHANGE = 3,
  SPEI_TTS_BOOKMARK = 4,
  SPEI_WORD_BOUNDARY = 5,
  SPEI_PHONEME = 6,
  SPEI_SENTENCE_BOUNDARY = 7,
  SPEI_VISEME = 8,
  SPEI_TTS_AUDIO_LEVEL = 9,
  SPEI_MIN_TTS = 1,
  SPEI_MAX_TTS = 15,
};

constexpr ULONGLONG SPFEI(unsigned id) { return 1ull << id; }

enum SPEVENTLPARAMTYPE : WORD {
  SPET_LPARAM_IS_UNDEFINED = 0,
  SPET_LPARAM_IS_TOKEN = 1,
  SPET_LPARAM_IS_OBJECT = 2,
  SPET_LPARAM_IS_POINTER = 3,
  SPET_LPARAM_IS_STRING = 4,
};

struct SPEVENT {
  WORD eEventId = SPEI_UNDEFINED;
  WORD elParamType = SPET_LPARAM_IS_UNDEFINED;
  ULONG ulStreamNum = 0;
  ULONGLONG ullAudioStreamOffset = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

constexpr WORD WAVE_FORMAT_PCM = 1;

// The wave format header as it is stored in a WAV file's fmt chunk
// (18 bytes with cbSize); written field by field, never as a struct.
struct WAVEFORMATEX {
  WORD wFormatTag = WAVE_FORMAT_PCM;
  WORD nChannels = 1;
  DWORD nSamplesPerSec = 16000;
  DWORD nAvgBytesPerSec = 32000;
  WORD nBlockAlign = 2;
  WORD wBitsPerSample = 16;
  WORD cbSize = 0;
};

// Stream-format numbers: 4 (8 kHz 8-bit mono) to 39 (48 kHz 16-bit stereo)
// are PCM; 40 to 69 are compressed formats.
enum SPSTREAMFORMAT : INT {
  SPSF_Default = -1,
  SPSF_NoAssignedFormat = 0,
  SPSF_Text = 1,
  SPSF_NonStandardFormat = 2,
  SPSF_ExtendedAudioFormat = 3,
  SPSF_8kHz8BitMono = 4,
  SPSF_8kHz16BitMono = 6,
  SPSF_11kHz8BitMono = 8,
  SPSF_11kHz16BitMono = 10,
  SPSF_12kHz16BitMono = 14,
  SPSF_16kHz8BitMono = 16,
  SPSF_16kHz16BitMono = 18,
  SPSF_22kHz8BitMono = 20,
  SPSF_22kHz16BitMono = 22,
  SPSF_24kHz16BitMono = 26,
  SPSF_32kHz16BitMono = 30,
  SPSF_44kHz16BitMono = 34,
  SPSF_48kHz16BitMono = 38,
  SPSF_48kHz16BitStereo = 39,
  SPSF_NUM_FORMATS = 70,
};

namespace kv::sapi {

// The PCM wave format of a stream-format number 4..39; false for any other.
bool waveFormatOf(INT streamFormat, WAVEFORMATEX& out);

// The stream-format number of a PCM wave format, or SPSF_NonStandardFormat.
INT streamFormatOf(const WAVEFORMATEX& format);

}  // namespace kv::sapi
