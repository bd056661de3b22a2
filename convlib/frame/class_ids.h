// The identities of KVConvLib: its type library, and for each of the eleven
// classes the class id, the default (dual) interface, the source
// dispinterface and the version text that GetVersion answers.
#pragma once

#include "platform/com/guid.h"

// Type library KVCONVLib 1.0.
inline constexpr GUID LIBID_KVCONVLib = kv::com::guid("{75BE12CF-4A87-4A7B-B5E9-F82B92165C9E}");
// Help string of the type library.
inline constexpr char16_t kKVConvLibHelpString[] = u"KV-R KVConvLib 1.1 Type Library";
// The type library's version as text.
inline constexpr char16_t kKVConvLibVersion[] = u"1.0";

// clang-format off
inline constexpr CLSID CLSID_KVBig5GB   = kv::com::guid("{3C2059B8-94E6-43B2-8E9F-3DF8A08AA4BB}");
// IKVBig5GB takes this as its iid, so it is the id of KVBig5GB's default interface.
inline constexpr IID IID_IKVBig5GB      = kv::com::guid("{EE7367CA-91D4-4631-AE0C-037C6D6AD8B3}");
// KVBig5GB builds its events_ connection point on this id.
inline constexpr IID DIID__IKVBig5GBEvents = kv::com::guid("{D7DB7D75-66F5-4EC2-9FF0-BFF4B51AAF20}");

// Each block gives a class id, its interface id and its event dispinterface id, in that order.
// These are compile-time constants parsed by kv::com::guid from their text form. Changing one
// breaks clients and registrations made against the old value.
inline constexpr CLSID CLSID_KVHPinFake = kv::com::guid("{254BB6B2-3C22-47D4-ACDD-9296BBECF0D0}");
inline constexpr IID IID_IKVHPinFake    = kv::com::guid("{EF506E72-8062-4252-A2BE-B66D7B4DBA6E}");
inline constexpr IID DIID__IKVHPinFakeEvents = kv::com::guid("{87305E02-14F8-4B99-9B6B-6FD8C272033B}");

inline constexpr CLSID CLSID_KVHPinZYin = kv::com::guid("{98B9E14C-2BD2-4064-97E2-8715C4AF0F71}");
inline constexpr IID IID_IKVHPinZYin    = kv::com::guid("{C83F0BFD-039C-40E6-90FD-A00BE8196CF3}");
inline constexpr IID DIID__IKVHPinZYinEvents = kv::com::guid("{AC2B45AC-3D8C-41C1-B44A-C4E453C7A185}");

inline constexpr CLSID CLSID_KVCodePg   = kv::com::guid("{FD81C1D2-66AE-46C2-9B9C-B56950078452}");
// IKVCodePg takes this as its iid.
inline constexpr IID IID_IKVCodePg      = kv::com::guid("{B1E8559A-A372-4432-A106-DD009959833C}");
// KVCodePg builds its events_ connection point on this id.
inline constexpr IID DIID__IKVCodePgEvents = kv::com::guid("{41582BB9-757D-45BA-9C6E-48ECB4526BDC}");

inline constexpr CLSID CLSID_KVUniBig5  = kv::com::guid("{40B46EA6-342B-4D23-A2E9-72C2F968A436}");
inline constexpr IID IID_IKVUniBig5     = kv::com::guid("{1054DA23-CCDE-487B-B902-DD1D68E1DBE8}");
inline constexpr IID DIID__IKVUniBig5Events = kv::com::guid("{85960BC7-F103-4ED1-9B3D-F302C77BA8BD}");

inline constexpr CLSID CLSID_KVKeyTable = kv::com::guid("{C96E8149-7399-45E0-8BE2-EC38EFC2A8AB}");
inline constexpr IID IID_IKVKeyTable    = kv::com::guid("{89840A43-AE48-4C4E-802A-DDF753786777}");
inline constexpr IID DIID__IKVKeyTableEvents = kv::com::guid("{A43E316C-88D4-4914-AD47-E239ED68EF9E}");

inline constexpr CLSID CLSID_KVWordZYin = kv::com::guid("{92B1BD16-A1B4-483D-921A-1EA60AE85BB5}");
inline constexpr IID IID_IKVWordZYin    = kv::com::guid("{30FFFE36-C5BA-4BC8-83C1-1F1EE823E862}");
inline constexpr IID DIID__IKVWordZYinEvents = kv::com::guid("{EE44082F-3476-40EB-8174-0BACEAB79D2A}");

inline constexpr CLSID CLSID_KVHPinTPin = kv::com::guid("{58AD435E-E1A2-4476-AB74-AD145D197EE0}");
inline constexpr IID IID_IKVHPinTPin    = kv::com::guid("{CFDD588D-ABAE-45F7-95E2-3A900648AFF5}");
inline constexpr IID DIID__IKVHPinTPinEvents = kv::com::guid("{B154E00A-DC7A-4FBD-973A-B0954C7B8A46}");

inline constexpr CLSID CLSID_KVZYinWord = kv::com::guid("{881D0288-A0BF-46D7-8536-3305DFEE9E80}");
inline constexpr IID IID_IKVZYinWord    = kv::com::guid("{430664EE-FFD7-4C70-8718-A002E4C58AF2}");
inline constexpr IID DIID__IKVZYinWordEvents = kv::com::guid("{6A1FDF08-FEB0-458E-A63A-336B0C4121E0}");

inline constexpr CLSID CLSID_KVFile     = kv::com::guid("{4F51E6F1-3111-4E56-AFE5-A00722E92403}");
// IKVFile takes this as its iid.
inline constexpr IID IID_IKVFile        = kv::com::guid("{9FDD4CDE-A776-42CD-A6FE-1AB04A683E1F}");
// KVFile builds its events_ connection point on this id.
inline constexpr IID DIID__IKVFileEvents = kv::com::guid("{82829C5C-068D-48E6-86C8-D42EBC49A6AC}");

inline constexpr CLSID CLSID_KVHPinData = kv::com::guid("{ED147509-03BA-4C7F-BBA4-255E9DF822C7}");
inline constexpr IID IID_IKVHPinData    = kv::com::guid("{DF32DA76-5B05-488F-8C5E-F65BA148D9C3}");
inline constexpr IID DIID__IKVHPinDataEvents = kv::com::guid("{A998CAF8-2497-4817-8BDC-5C769DBBE91A}");
// clang-format on
