// The identities of Talkcore4: its type library, the RVTTS class, its dual
// interface IRVTTS and its event dispinterface _IRVTTSEvents.
#pragma once

#include "platform/com/guid.h"

// clang-format off
inline constexpr GUID LIBID_TALKCORE4Lib     = kv::com::guid("{864344EA-43F6-4CD6-AE4E-1F9D5160AD48}");
inline constexpr CLSID CLSID_RVTTS           = kv::com::guid("{84DDB3F6-62C4-4BC5-B447-237D03BA4F0F}");
inline constexpr IID IID_IRVTTS              = kv::com::guid("{CE2F3EE5-1E0C-4BE6-BADD-220890DF2FB4}");
inline constexpr IID DIID__IRVTTSEvents      = kv::com::guid("{98420F9A-34DE-41B0-A5A7-AF471202E565}");
// clang-format on

inline constexpr char16_t kRVTTSProgId[] = u"Talkcore4.RVTTS_Sonaline.1";
inline constexpr char16_t kRVTTSVersionIndependentKey[] = u"Talkcore4.RVTTS_Sonaline";
// The VersionIndependentProgID value under the class id names another key.
inline constexpr char16_t kRVTTSVersionIndependentValue[] = u"Talkcore4.RVTTS";
inline constexpr char16_t kRVTTSDescription[] = u"RVTTS Sonaline Class";
inline constexpr char16_t kTalkcore4ProjectName[] = u"Talkcore4";
inline constexpr char16_t kTalkcore4TypeLibHelp[] = u"Talkcore4 1.0 Type Library";
inline constexpr char16_t kTalkcore4TypeLibVersion[] = u"1.0";
inline constexpr char16_t kTalkcore4VersionText[] = u"Talkcore 4.1.2m";

// DISPIDs of _IRVTTSEvents.
inline constexpr LONG DISPID_Progress = 0x1;
inline constexpr LONG DISPID_StatusOfTextOutSc = 0x2;
inline constexpr LONG DISPID_StatusOfTextOutWav = 0x3;
inline constexpr LONG DISPID_VoicePhoneme = 0x4;
