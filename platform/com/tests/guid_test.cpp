/*
 * Checks the GUID helpers from both sides. One side is the compile-time literal and the kv::com
 * text formatting and parsing. The other is the Windows-named functions StringFromGUID2,
 * StringFromCLSID, IIDFromString and CLSIDFromString. kSample is the single value used throughout,
 * compared against fixed field values and fixed text. The tests also confirm that standard
 * interface IDs format to their usual text and that std::hash separates GUIDs differing in one
 * byte.
 */
#include <gtest/gtest.h>

#include "platform/com/guid.h"
#include "platform/com/task_mem.h"

namespace {

constexpr GUID kSample = kv::com::guid("{3C2059B8-94E6-43B2-8E9F-3DF8A08AA4BB}");

// The first group fills Data1 as a number and the next two fill Data2 and Data3. The last sixteen
// hex digits become the eight Data4 bytes in text order, so "8E9F" gives Data4[0]=0x8E and
// Data4[1]=0x9F.
TEST(Guid, LiteralKeepsWindowsFieldLayout) {
  EXPECT_EQ(kSample.Data1, 0x3C2059B8u);
  EXPECT_EQ(kSample.Data2, 0x94E6);
  EXPECT_EQ(kSample.Data3, 0x43B2);
  const BYTE tail[8] = {0x8E, 0x9F, 0x3D, 0xF8, 0xA0, 0x8A, 0xA4, 0xBB};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(kSample.Data4[i], tail[i]) << i;
}

TEST(Guid, StandardInterfacesHaveTheirPublicIdentities) {
  struct Case {
    const IID& iid;
    const char* text;
  } cases[] = {
      {IID_IUnknown, "{00000000-0000-0000-C000-000000000046}"},
      {IID_IDispatch, "{00020400-0000-0000-C000-000000000046}"},
      {IID_IClassFactory, "{00000001-0000-0000-C000-000000000046}"},
      {IID_IConnectionPointContainer, "{B196B284-BAB4-101A-B69C-00AA00341D07}"},
      {IID_IConnectionPoint, "{B196B286-BAB4-101A-B69C-00AA00341D07}"},
      {IID_IEnumConnections, "{B196B287-BAB4-101A-B69C-00AA00341D07}"},
      {IID_IGlobalInterfaceTable, "{00000146-0000-0000-C000-000000000046}"},
  };
  // guidToUtf8 yields the braced upper-case form, so each known IID must match its text exactly.
  for (const Case& c : cases) EXPECT_EQ(kv::com::guidToUtf8(c.iid), c.text);
}

TEST(Guid, ParsesTextInEitherCaseWithOrWithoutBraces) {
  const char16_t* forms[] = {u"{3C2059B8-94E6-43B2-8E9F-3DF8A08AA4BB}", u"{3c2059b8-94e6-43b2-8e9f-3df8a08aa4bb}",
                             u"3C2059B8-94E6-43B2-8E9F-3DF8A08AA4BB"};
  for (const char16_t* form : forms) {
    // Upper case, lower case and the unbraced form must all parse back to the same kSample.
    auto parsed = kv::com::parseGuid(form);
    ASSERT_TRUE(parsed) << kv::com::guidToUtf8(kSample);
    EXPECT_EQ(*parsed, kSample);
  }
}

TEST(Guid, RefusesMalformedText) {
  // Each entry breaks the layout in one way: length, brace pairing, a separator or its position,
  // or a non-hex digit. Parentheses are refused in place of braces, and empty text is refused too.
  const char16_t* bad[] = {
      u"",
      u"{3C2059B8-94E6-43B2-8E9F-3DF8A08AA4BB",    // no closing brace
      u"{3C2059B8-94E6-43B2-8E9F-3DF8A08AA4B}",    // one digit short
      u"{3C2059B8-94E6-43B2-8E9F-3DF8A08AA4BBB}",  // one digit more
      u"{3C2059B8-94E6-43B2+8E9F-3DF8A08AA4BB}",   // wrong separator
      u"{3C2059B8-94E6-43B2-8E9F-3DF8A08AA4BG}",   // not hex
      u"(3C2059B8-94E6-43B2-8E9F-3DF8A08AA4BB)",
      u"{3C2059B894E6-43B2-8E9F-3DF8A08AA4BB-}",
  };
  for (const char16_t* text : bad) EXPECT_FALSE(kv::com::parseGuid(text)) << kv::com::guidToUtf8(kSample);
}

TEST(Guid, FormatsUpperCaseBracedText) {
  EXPECT_EQ(kv::com::guidToString(kSample), u"{3C2059B8-94E6-43B2-8E9F-3DF8A08AA4BB}");
  auto back = kv::com::parseGuid(kv::com::guidToString(kSample));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, kSample);
}

TEST(Guid, StringFromGUID2NeedsRoomForTheTerminator) {
  OLECHAR buffer[39];
  // The 38 characters plus the terminator need 39 slots. With only 38 the call returns 0; on
  // success it returns 39, a count that includes the terminator.
  EXPECT_EQ(StringFromGUID2(kSample, buffer, 38), 0);
  ASSERT_EQ(StringFromGUID2(kSample, buffer, 39), 39);
  EXPECT_EQ(std::u16string_view(buffer), u"{3C2059B8-94E6-43B2-8E9F-3DF8A08AA4BB}");
}

TEST(Guid, StringFromCLSIDAllocatesWithTheTaskAllocator) {
  LPOLESTR text = nullptr;
  // The text comes from the task allocator and must be freed with CoTaskMemFree.
  ASSERT_EQ(StringFromCLSID(kSample, &text), S_OK);
  EXPECT_EQ(std::u16string_view(text), u"{3C2059B8-94E6-43B2-8E9F-3DF8A08AA4BB}");
  CoTaskMemFree(text);
}

TEST(Guid, IIDFromStringAcceptsOnlyTheBracedForm) {
  IID iid{};
  EXPECT_EQ(IIDFromString(u"{3C2059B8-94E6-43B2-8E9F-3DF8A08AA4BB}", &iid), S_OK);
  EXPECT_TRUE(IsEqualIID(iid, kSample));
  // Unlike parseGuid, IIDFromString takes only the braced form; unbraced text and a ProgID both
  // give E_INVALIDARG.
  EXPECT_EQ(IIDFromString(u"3C2059B8-94E6-43B2-8E9F-3DF8A08AA4BB", &iid), E_INVALIDARG);
  EXPECT_EQ(IIDFromString(u"KVTest.Calc", &iid), E_INVALIDARG);
}

TEST(Guid, CLSIDFromStringRefusesABadGuidAndAnUnknownProgID) {
  CLSID clsid = kSample;
  // A malformed GUID and an unknown ProgID both give CO_E_CLASSSTRING. A null string gives S_OK
  // and writes CLSID_NULL, which is why clsid starts as kSample.
  EXPECT_EQ(CLSIDFromString(u"{3C2059B8-94E6-43B2-8E9F-3DF8A08AA4B}", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromString(u"No.Such.Class", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromString(nullptr, &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_NULL);
}

TEST(Guid, HashSeparatesGuidsThatDifferInOneByte) {
  GUID other = kSample;
  // Flipping the low bit of the last byte is the smallest possible change, and both the hash and
  // IsEqualGUID must notice it.
  other.Data4[7] ^= 1;
  EXPECT_NE(std::hash<GUID>{}(kSample), std::hash<GUID>{}(other));
  EXPECT_FALSE(IsEqualGUID(kSample, other));
}

}  // namespace
