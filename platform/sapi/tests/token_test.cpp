/*
 * Tests the voice token layer over the registry. It covers matching attribute queries, registering
 * voice tokens under HKLM, enumerating and ranking them, picking the best or default voice, and
 * reading and writing values through ISpObjectToken and ISpDataKey. The fixture registers three
 * voices out of alphabetical order before each test, so results also show the order tokens come
 * back in. Strings the token returns are task-memory allocations, copied and then freed by take.
 * Queries are ';'-separated conditions, each name=value or a bare name.
 */
#include "platform/sapi/token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/task_mem.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/registry.h"

namespace kv::sapi {
namespace {

using kv::com::ComPtr;

// A string from CoTaskMemAlloc, freed here.
std::u16string take(LPWSTR text) {
  // A null result becomes an empty string; CoTaskMemFree accepts null.
  std::u16string copy = text ? std::u16string(text) : std::u16string();
  CoTaskMemFree(text);
  return copy;
}

// Language 0 asks for the default description; the call's result is checked here, so callers only
// compare text.
std::u16string descriptionOf(ISpObjectToken* token, LANGID language = 0) {
  LPWSTR text = nullptr;
  EXPECT_EQ(token->GetDescription(language, &text), S_OK);
  return take(text);
}

std::vector<std::u16string> descriptions(const std::vector<ComPtr<ISpObjectToken>>& tokens) {
  std::vector<std::u16string> out;
  for (const auto& t : tokens) out.push_back(descriptionOf(t.get()));
  return out;
}

// Used only to print queries in failure messages.
std::string narrow(std::u16string_view text) { return kv::win32::toUtf8(text); }

TEST(AttributesMatch, ComparesNamesIgnoringCaseAndValuesExactly) {
  const std::vector<std::pair<std::u16string, std::u16string>> attributes = {
      {u"Name", u"KV Arden"}, {u"Language", u"409;9"}, {u"Gender", u"Female"}};
  struct Case {
    std::u16string query;
    bool matches;
    int met;
  };
  // Names compare without case, but values compare exactly, with blanks counted. A stored value
  // like '409;9' matches either part but not a prefix such as '40'. A bare name only needs the
  // attribute to exist, and empty segments are ignored. met counts the conditions met even when
  // the whole query fails, which is 1 in the last row.
  const Case cases[] = {
      {u"", true, 0},
      {u"Name=KV Arden", true, 1},
      {u"name=KV Arden", true, 1},
      {u"NAME=KV Arden;gender=Female", true, 2},
      {u"Name=kv arden", false, 0},
      {u"Name =KV Arden", false, 0},  // the blank belongs to the name
      {u"Name= KV Arden", false, 0},
      {u"Name=KV Arden ", false, 0},
      {u"Language=409", true, 1},
      {u"Language=9", true, 1},
      {u"Language=40", false, 0},
      {u"Language=409;9", false, 1},  // "9" alone asks for an attribute called "9"
      {u"Age=Adult", false, 0},
      {u"Gender", true, 1},
      {u"Age", false, 0},
      {u";;Name=KV Arden;", true, 1},
      {u"Name=KV Arden;Gender=Male", false, 1},
  };
  for (const Case& c : cases) {
    // Starts at -1, so a function that never wrote met would fail every row.
    int met = -1;
    EXPECT_EQ(attributesMatch(attributes, c.query, &met), c.matches) << narrow(c.query);
    EXPECT_EQ(met, c.met) << narrow(c.query);
  }
}

// Three voices registered out of order; the registry lists them by name.
class VoiceTokens : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered as Cora, Bob, Arden; enumeration returns them sorted by key name.
    for (const VoiceTokenInfo& v : {cora(), bob(), arden()}) ASSERT_EQ(registerVoiceToken(v), S_OK);
  }

  static VoiceTokenInfo arden() {
    // Key name, description, CLSID, voice data path, string attributes, then DWORD attributes;
    // only Arden has voice data and a DWORD attribute.
    return {u"KV Arden",
            u"KV Arden",
            u"{11111111-2222-3333-4444-555555555555}",
            u"C:\\Voices\\Arden\\arden.dat",
            {{u"Name", u"KV Arden"}, {u"Language", u"404"}, {u"Gender", u"Female"}, {u"Vendor", u"Korvale"}},
            {{u"Internal", 3}}};
  }
  static VoiceTokenInfo bob() {
    // Bob's key 'KV Bob' differs from its description 'Bob', so tests can tell the id from the
    // description.
    return {u"KV Bob",
            u"Bob",
            u"{11111111-2222-3333-4444-555555555556}",
            u"",
            {{u"Name", u"Bob"}, {u"Language", u"409"}, {u"Gender", u"Male"}},
            {}};
  }
  static VoiceTokenInfo cora() {
    return {u"KV Cora",
            u"KV Cora",
            u"{11111111-2222-3333-4444-555555555557}",
            u"",
            {{u"Name", u"KV Cora"}, {u"Language", u"409;9"}, {u"Gender", u"Female"}},
            {}};
  }

  static ComPtr<ISpObjectToken> token(std::u16string_view name) {
    ComPtr<ISpObjectToken> t;
    // Ids are the tokens root followed by the key name, the same form GetId returns.
    EXPECT_EQ(tokenFromId(std::u16string(kVoiceTokensId) + std::u16string(name), t), S_OK);
    return t;
  }
};

TEST_F(VoiceTokens, EnumeratesInRegistryOrder) {
  std::vector<ComPtr<ISpObjectToken>> all;
  ASSERT_EQ(enumVoiceTokens(all), S_OK);
  EXPECT_EQ(descriptions(all), (std::vector<std::u16string>{u"KV Arden", u"Bob", u"KV Cora"}));
  LPWSTR id = nullptr;
  ASSERT_EQ(all[1]->GetId(&id), S_OK);
  EXPECT_EQ(take(id), u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\KV Bob");
}

TEST_F(VoiceTokens, EnumeratesNothingWithoutTokensKey) {
  // With the Tokens key gone, enumeration succeeds with nothing, but choosing a voice reports
  // SPERR_NOT_FOUND.
  ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, kVoiceTokensKey), ERROR_SUCCESS);
  std::vector<ComPtr<ISpObjectToken>> all;
  EXPECT_EQ(enumVoiceTokens(all), S_OK);
  EXPECT_TRUE(all.empty());
  ComPtr<ISpObjectToken> best;
  EXPECT_EQ(findBestVoiceToken(u"", u"", best), SPERR_NOT_FOUND);
  EXPECT_EQ(defaultVoiceToken(best), SPERR_NOT_FOUND);
}

TEST_F(VoiceTokens, FindsBestTokenByRequiredAndOptionalAttributes) {
  struct Case {
    std::u16string required;
    std::u16string optional;
    std::u16string expected;  // description; empty: none found
  };
  // Ties go to registry order, so Bob comes before Cora for Language=409. Optional attributes rank
  // the remaining tokens by how many conditions they meet: Gender=Female lifts Cora above Bob, and
  // 'Gender=Male;Language=409' gives Bob 2 against Cora's 1.
  const Case cases[] = {
      {u"", u"", u"KV Arden"},
      {u"Name=KV Arden", u"", u"KV Arden"},
      {u"name=KV Cora", u"", u"KV Cora"},
      {u"Name =KV Arden", u"", u""},
      {u"Name=KV Arden ", u"", u""},
      {u"Language=404", u"", u"KV Arden"},
      {u"Language=409", u"", u"Bob"},
      {u"Language=9", u"", u"KV Cora"},
      {u"Language=409", u"Gender=Female", u"KV Cora"},
      {u"", u"Language=9", u"KV Cora"},
      {u"", u"Gender=Male;Language=409", u"Bob"},
      {u"Gender=Female;Language=409", u"", u"KV Cora"},
      {u"Vendor=Korvale", u"", u"KV Arden"},
      {u"Vendor=Other", u"", u""},
      {u"Age=Adult", u"", u""},
      {u"Gender=female", u"", u""},
  };
  for (const Case& c : cases) {
    ComPtr<ISpObjectToken> best;
    HRESULT hr = findBestVoiceToken(c.required, c.optional, best);
    if (c.expected.empty()) {
      EXPECT_EQ(hr, SPERR_NOT_FOUND) << narrow(c.required) << " / " << narrow(c.optional);
      EXPECT_FALSE(best);
    } else {
      ASSERT_EQ(hr, S_OK) << narrow(c.required) << " / " << narrow(c.optional);
      EXPECT_EQ(descriptionOf(best.get()), c.expected) << narrow(c.required) << " / " << narrow(c.optional);
    }
  }
}

TEST_F(VoiceTokens, RanksByOptionalMatchesKeepingRegistryOrderAmongEquals) {
  std::vector<ComPtr<ISpObjectToken>> ranked;
  // Cora meets both optional conditions, while Arden and Bob meet one each and keep registry
  // order. A required condition drops tokens outright, leaving only the two female voices.
  ASSERT_EQ(enumVoiceTokens(u"", u"Gender=Female;Language=409", ranked), S_OK);
  EXPECT_EQ(descriptions(ranked), (std::vector<std::u16string>{u"KV Cora", u"KV Arden", u"Bob"}));
  ASSERT_EQ(enumVoiceTokens(u"Gender=Female", u"", ranked), S_OK);
  EXPECT_EQ(descriptions(ranked), (std::vector<std::u16string>{u"KV Arden", u"KV Cora"}));
}

TEST_F(VoiceTokens, MatchesAttributesThroughTheToken) {
  auto arden = token(u"KV Arden");
  BOOL matches = FALSE;
  EXPECT_EQ(arden->MatchesAttributes(u"Name=KV Arden;Language=404", &matches), S_OK);
  EXPECT_TRUE(matches);
  EXPECT_EQ(arden->MatchesAttributes(u"Name =KV Arden", &matches), S_OK);
  EXPECT_FALSE(matches);
  // A null query matches everything, while a null result pointer gives E_POINTER.
  EXPECT_EQ(arden->MatchesAttributes(nullptr, &matches), S_OK);
  EXPECT_TRUE(matches);
  EXPECT_EQ(arden->MatchesAttributes(u"", nullptr), E_POINTER);
}

TEST_F(VoiceTokens, DescriptionIsTheDefaultValueUnlessTheLanguageHasOne) {
  auto arden = token(u"KV Arden");
  // A value named by the LANGID in hex, without prefix, holds that language's description.
  // Languages without one, like 0x409, fall back to the default value.
  ASSERT_EQ(arden->SetStringValue(u"404", u"KV 雅登"), S_OK);
  EXPECT_EQ(descriptionOf(arden.get(), 0), u"KV Arden");
  EXPECT_EQ(descriptionOf(arden.get(), 0x404), u"KV 雅登");
  EXPECT_EQ(descriptionOf(arden.get(), 0x409), u"KV Arden");
  LPWSTR text = nullptr;
  EXPECT_EQ(arden->GetDescription(0, nullptr), E_POINTER);
  // A null value name deletes the default value; after that GetDescription fails and sets the out
  // pointer to null.
  ASSERT_EQ(arden->DeleteValue(nullptr), S_OK);
  EXPECT_EQ(arden->GetDescription(0, &text), SPERR_NOT_FOUND);
  EXPECT_EQ(text, nullptr);
}

TEST_F(VoiceTokens, ReadsValuesSubKeysAndDwords) {
  auto arden = token(u"KV Arden");
  LPWSTR text = nullptr;
  ASSERT_EQ(arden->GetStringValue(u"VoiceData", &text), S_OK);
  EXPECT_EQ(take(text), u"C:\\Voices\\Arden\\arden.dat");
  ASSERT_EQ(arden->GetStringValue(u"clsid", &text), S_OK);
  EXPECT_EQ(take(text), u"{11111111-2222-3333-4444-555555555555}");
  EXPECT_EQ(arden->GetStringValue(u"Missing", &text), SPERR_NOT_FOUND);
  EXPECT_EQ(token(u"KV Bob")->GetStringValue(u"VoiceData", &text), SPERR_NOT_FOUND);

  ComPtr<ISpDataKey> attributes;
  ASSERT_EQ(arden->OpenKey(u"Attributes", attributes.put()), S_OK);
  DWORD value = 0;
  ASSERT_EQ(attributes->GetDWORD(u"Internal", &value), S_OK);
  EXPECT_EQ(value, 3u);
  EXPECT_EQ(attributes->GetDWORD(u"Name", &value), SPERR_NOT_FOUND);  // a string, not a DWORD
  EXPECT_EQ(attributes->GetDWORD(u"Missing", &value), SPERR_NOT_FOUND);
  ASSERT_EQ(attributes->GetStringValue(u"Language", &text), S_OK);
  EXPECT_EQ(take(text), u"404");

  ComPtr<ISpDataKey> missing;
  EXPECT_EQ(arden->OpenKey(u"NoSuchKey", missing.put()), SPERR_NOT_FOUND);
  EXPECT_FALSE(missing);
  // An empty subkey name is rejected rather than opening the token's own key.
  EXPECT_EQ(arden->OpenKey(u"", missing.put()), E_INVALIDARG);

  std::vector<std::u16string> names;
  for (ULONG i = 0;; ++i) {
    HRESULT hr = attributes->EnumValues(i, &text);
    if (hr == SPERR_NO_MORE_ITEMS) break;
    ASSERT_EQ(hr, S_OK);
    names.push_back(take(text));
  }
  // Values are expected in the order they were registered, with the DWORD attribute last, and
  // Attributes is the token's only subkey.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Name", u"Language", u"Gender", u"Vendor", u"Internal"}));
  EXPECT_EQ(arden->EnumKeys(0, &text), S_OK);
  EXPECT_EQ(take(text), u"Attributes");
  EXPECT_EQ(arden->EnumKeys(1, &text), SPERR_NO_MORE_ITEMS);
}

TEST_F(VoiceTokens, WritesValuesKeysAndData) {
  auto cora = token(u"KV Cora");
  ComPtr<ISpDataKey> key;
  // CreateKey makes the intermediate 'Settings' key as well.
  ASSERT_EQ(cora->CreateKey(u"Settings\\Deep", key.put()), S_OK);
  ASSERT_EQ(key->SetStringValue(u"Text", u"ABC"), S_OK);
  ASSERT_EQ(key->SetDWORD(u"Number", 0xDEADBEEF), S_OK);
  const BYTE blob[] = {1, 2, 3, 0, 255};
  ASSERT_EQ(key->SetData(u"Blob", sizeof(blob), blob), S_OK);

  ComPtr<ISpDataKey> again;
  ASSERT_EQ(cora->OpenKey(u"Settings\\Deep", again.put()), S_OK);
  LPWSTR text = nullptr;
  // Value names match without case: 'TEXT' reads 'Text'.
  ASSERT_EQ(again->GetStringValue(u"TEXT", &text), S_OK);
  EXPECT_EQ(take(text), u"ABC");
  DWORD number = 0;
  ASSERT_EQ(again->GetDWORD(u"Number", &number), S_OK);
  EXPECT_EQ(number, 0xDEADBEEFu);
  BYTE read[8] = {};
  // size goes in as the buffer's capacity, 8, and comes back as the stored length, 5.
  ULONG size = sizeof(read);
  ASSERT_EQ(again->GetData(u"Blob", &size, read), S_OK);
  ASSERT_EQ(size, sizeof(blob));
  EXPECT_EQ(std::vector<BYTE>(read, read + size), std::vector<BYTE>(blob, blob + sizeof(blob)));

  ASSERT_EQ(again->DeleteValue(u"Text"), S_OK);
  EXPECT_EQ(again->GetStringValue(u"Text", &text), SPERR_NOT_FOUND);
  EXPECT_EQ(again->DeleteValue(u"Text"), SPERR_NOT_FOUND);
  // Deleting 'Settings' also removes its subkey 'Deep'.
  ASSERT_EQ(cora->DeleteKey(u"Settings"), S_OK);
  EXPECT_EQ(cora->OpenKey(u"Settings", again.put()), SPERR_NOT_FOUND);
  // A key handed out before its deletion reports the loss, not stale data.
  EXPECT_EQ(key->GetDWORD(u"Number", &number), SPERR_NOT_FOUND);
}

TEST_F(VoiceTokens, TokenAnswersAsDataKey) {
  auto bob = token(u"KV Bob");
  ComPtr<ISpDataKey> key;
  // The token also answers as an ISpDataKey, and querying back gives the same object. A null value
  // name reads the default value, which is the description.
  ASSERT_EQ(bob.as(key), S_OK);
  LPWSTR text = nullptr;
  ASSERT_EQ(key->GetStringValue(nullptr, &text), S_OK);
  EXPECT_EQ(take(text), u"Bob");
  ComPtr<ISpObjectToken> back;
  ASSERT_EQ(key.as(back), S_OK);
  EXPECT_EQ(back.get(), bob.get());
}

TEST_F(VoiceTokens, TokenFromIdAcceptsKnownRootsOnly) {
  struct Case {
    std::u16string id;
    HRESULT expected;
  };
  // Root names compare without case, and HKLM is accepted. An HKCU path has a known root but no
  // such token there. HKEY_USERS, a bare name, a root with nothing after it and an empty id are
  // rejected.
  const Case cases[] = {
      {u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\KV Arden", S_OK},
      {u"hkey_local_machine\\software\\microsoft\\speech\\voices\\tokens\\kv arden", S_OK},
      {u"HKLM\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\KV Arden", S_OK},
      {u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\KV Nobody", SPERR_NOT_FOUND},
      {u"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\KV Arden", SPERR_NOT_FOUND},
      {u"HKEY_USERS\\x", E_INVALIDARG},
      {u"KV Arden", E_INVALIDARG},
      {u"HKEY_LOCAL_MACHINE\\", E_INVALIDARG},
      {u"", E_INVALIDARG},
  };
  for (const Case& c : cases) {
    ComPtr<ISpObjectToken> t;
    EXPECT_EQ(tokenFromId(c.id, t), c.expected) << narrow(c.id);
    // The out pointer is set only on S_OK.
    EXPECT_EQ(static_cast<bool>(t), c.expected == S_OK);
  }
}

TEST_F(VoiceTokens, DefaultVoiceIsTheUsersChoiceWhenItExists) {
  ComPtr<ISpObjectToken> chosen;
  // With no user choice stored, the first token in registry order is the default.
  ASSERT_EQ(defaultVoiceToken(chosen), S_OK);
  EXPECT_EQ(descriptionOf(chosen.get()), u"KV Arden");

  HKEY voices = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kVoicesKey, &voices), ERROR_SUCCESS);
  auto setChoice = [&](std::u16string id) {
    // The size counts the terminating zero, at two bytes per UTF-16 unit.
    ASSERT_EQ(RegSetValueExW(voices, kDefaultTokenIdValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(id.c_str()),
                             static_cast<DWORD>((id.size() + 1) * 2)),
              ERROR_SUCCESS);
  };
  setChoice(std::u16string(kVoiceTokensId) + u"KV Cora");
  ASSERT_EQ(defaultVoiceToken(chosen), S_OK);
  EXPECT_EQ(descriptionOf(chosen.get()), u"KV Cora");
  // A choice that names a missing token falls back to the first token rather than failing.
  setChoice(std::u16string(kVoiceTokensId) + u"KV Gone");
  ASSERT_EQ(defaultVoiceToken(chosen), S_OK);
  EXPECT_EQ(descriptionOf(chosen.get()), u"KV Arden");
  RegCloseKey(voices);
}

TEST_F(VoiceTokens, RegisteringReplacesTheWholeTokenAndUnregisteringRemovesIt) {
  VoiceTokenInfo changed = bob();
  changed.attributes = {{u"Name", u"Bob"}};
  // Registering again replaces the whole token: Bob's Gender attribute is not in the new set, so
  // it is gone.
  ASSERT_EQ(registerVoiceToken(changed), S_OK);
  BOOL matches = TRUE;
  ASSERT_EQ(token(u"KV Bob")->MatchesAttributes(u"Gender=Male", &matches), S_OK);
  EXPECT_FALSE(matches);

  EXPECT_EQ(unregisterVoiceToken(u"KV Bob"), S_OK);
  // Unregistering a second time reports SPERR_NOT_FOUND.
  EXPECT_EQ(unregisterVoiceToken(u"KV Bob"), SPERR_NOT_FOUND);
  std::vector<ComPtr<ISpObjectToken>> all;
  ASSERT_EQ(enumVoiceTokens(all), S_OK);
  EXPECT_EQ(descriptions(all), (std::vector<std::u16string>{u"KV Arden", u"KV Cora"}));

  VoiceTokenInfo bad = arden();
  // A backslash would make the name a key path; an empty name is rejected as well.
  bad.name = u"A\\B";
  EXPECT_EQ(registerVoiceToken(bad), E_INVALIDARG);
  bad.name.clear();
  EXPECT_EQ(registerVoiceToken(bad), E_INVALIDARG);
}

}  // namespace
}  // namespace kv::sapi
