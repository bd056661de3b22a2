/*
 * Implements voice tokens as COM objects and the free functions that find, enumerate, choose,
 * register and remove them in the registry. A Token holds only a root key and path (in its
 * data-key base) plus its id, and opens the key again on every call. enumVoiceTokens turns each
 * subkey of the tokens key into a Token through makeToken. The filtering overload ranks those
 * tokens with attributesMatch, and findBestVoiceToken and defaultVoiceToken pick the first of a
 * list. registerVoiceToken writes a whole token key and removes it again if any write fails.
 */
#include "platform/sapi/token.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/base/diagnostics.h"
#include "platform/com/com_object.h"
#include "platform/com/creation.h"
#include "platform/com/task_mem.h"
#include "platform/sapi/data_key.h"
#include "platform/win32/case_fold.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"

namespace kv::sapi {

using detail::KeyLocation;
using detail::RegistryKey;
using kv::com::ComPtr;

namespace {

// where_ belongs to the data-key base, so it is assigned in the constructor body; a base member
// cannot be set in the initializer list.
class Token final : public kv::com::ComObject<Token, detail::DataKeyImpl<ISpObjectToken>> {
 public:
  Token(KeyLocation where, std::u16string id) : id_(std::move(id)) { where_ = std::move(where); }

  // Only ISpDataKey is answered here, by this same object, with the reference a successful
  // QueryInterface must add.
  HRESULT queryOtherInterface(REFIID iid, void** object) {
    if (iid != ISpDataKey::iid) return E_NOINTERFACE;
    *object = static_cast<ISpDataKey*>(this);
    AddRef();
    return S_OK;
  }

  // The caller gets its own CoTaskMemAlloc copy of the id and must free it.
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) override { return copyToTaskMem(id_, id); }

  HRESULT STDMETHODCALLTYPE GetDescription(LANGID language, LPWSTR* description) override {
    if (!description) return E_POINTER;
    *description = nullptr;
    RegistryKey key;
    // The key is opened on each call, so a token whose key was deleted fails here with the
    // registry error turned into an HRESULT.
    if (LONG error = key.open(where_.root, where_.path, KEY_READ)) return detail::resultOf(error);
    std::u16string text;
    // A language picks a value named by its LANGID in uppercase hex: 0x0404 reads the value "404".
    // If that value is missing, the default value is read instead.
    if (language != 0) {
      char hex[8];
      std::snprintf(hex, sizeof(hex), "%X", static_cast<unsigned>(language));
      std::u16string name(hex, hex + std::strlen(hex));
      if (SUCCEEDED(detail::readString(key.get(), name.c_str(), text))) return copyToTaskMem(text, description);
    }
    HRESULT hr = detail::readString(key.get(), nullptr, text);
    if (FAILED(hr)) return hr;
    return copyToTaskMem(text, description);
  }

  // Reads the engine's CLSID from the token key and creates the object. If the object accepts a
  // token, it is given this token before the requested interface is handed out. On any failure the
  // created object is released by its ComPtr.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, DWORD context, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    RegistryKey key;
    if (LONG error = key.open(where_.root, where_.path, KEY_READ)) return detail::resultOf(error);
    std::u16string text;
    HRESULT hr = detail::readString(key.get(), u"CLSID", text);
    if (FAILED(hr)) return hr;
    auto clsid = kv::com::parseGuid(text);
    // A CLSID value that does not parse as a GUID gives CO_E_CLASSSTRING.
    if (!clsid) return CO_E_CLASSSTRING;
    ComPtr<IUnknown> made;
    hr = CoCreateInstance(*clsid, outer, context, IID_IUnknown, made.putVoid());
    if (FAILED(hr)) return hr;
    ComPtr<ISpObjectWithToken> withToken;
    if (SUCCEEDED(made.as(withToken))) {
      hr = withToken->SetObjectToken(this);
      if (FAILED(hr)) return hr;
    }
    return made->QueryInterface(iid, object);
  }

  HRESULT STDMETHODCALLTYPE MatchesAttributes(LPCWSTR attributes, BOOL* matches) override {
    if (!matches) return E_POINTER;
    *matches = FALSE;
    // A null attribute string is treated as empty, and an empty query matches every token.
    std::u16string_view query = attributes ? std::u16string_view(attributes) : std::u16string_view();
    *matches = attributesMatch(attributesOf(), query) ? TRUE : FALSE;
    return S_OK;
  }

  // The token's attributes; none when it has no "Attributes" key.
  std::vector<std::pair<std::u16string, std::u16string>> attributesOf() const {
    RegistryKey key;
    // open returns nonzero on failure. A token without an Attributes key then has no attributes:
    // it fails any required item but still matches an empty query.
    if (key.open(where_.root, detail::joinPath(where_.path, u"Attributes"), KEY_READ)) return {};
    return detail::readValuesAsText(key.get());
  }

 private:
  std::u16string id_;
};

// out adopts the new object through attach. On failure out is left untouched.
HRESULT makeToken(HKEY root, std::u16string path, std::u16string id, ComPtr<ISpObjectToken>& out) {
  Token* made = nullptr;
  HRESULT hr = Token::createObject(&made, KeyLocation{root, std::move(path)}, std::move(id));
  if (FAILED(hr)) return hr;
  out = ComPtr<ISpObjectToken>::attach(made);
  return S_OK;
}

// Whether `text` starts with `prefix`, ignoring case.
bool startsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  // The size is checked first, so a text shorter than the prefix never reaches the comparison.
  return text.size() >= prefix.size() && kv::win32::equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// The buffer always holds size + 1 chars, so empty text yields a buffer with only the terminator.
HRESULT copyToTaskMem(std::u16string_view text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
  if (!*out) return E_OUTOFMEMORY;
  std::copy(text.begin(), text.end(), *out);
  (*out)[text.size()] = u'\0';
  return S_OK;
}

// The short and long root forms open the same HKEY, and the id is rebuilt with the long form:
// "hkcu\Software\X" gives the id "HKEY_CURRENT_USER\Software\X". The path keeps the caller's case.
HRESULT tokenFromId(std::u16string_view id, ComPtr<ISpObjectToken>& out) {
  out = nullptr;
  struct Root {
    std::u16string_view name;
    HKEY key;
    std::u16string_view fullName;
  };
  const Root roots[] = {
      {u"HKEY_LOCAL_MACHINE\\", HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE\\"},
      {u"HKLM\\", HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE\\"},
      {u"HKEY_CURRENT_USER\\", HKEY_CURRENT_USER, u"HKEY_CURRENT_USER\\"},
      {u"HKCU\\", HKEY_CURRENT_USER, u"HKEY_CURRENT_USER\\"},
  };
  for (const Root& root : roots) {
    if (!startsWithIgnoringCase(id, root.name)) continue;
    std::u16string path(id.substr(root.name.size()));
    // A bare root such as "HKLM\" names no key of its own.
    if (path.empty()) return E_INVALIDARG;
    RegistryKey key;
    // The key is opened here only to check that it exists; the token opens it again on each call.
    if (LONG error = key.open(root.key, path, KEY_READ)) return detail::resultOf(error);
    return makeToken(root.key, path, std::u16string(root.fullName) + path, out);
  }
  return E_INVALIDARG;
}

// An absent tokens key means no voice is installed, so the result is S_OK with an empty list.
HRESULT enumVoiceTokens(std::vector<ComPtr<ISpObjectToken>>& out) {
  out.clear();
  RegistryKey tokens;
  if (LONG error = tokens.open(HKEY_LOCAL_MACHINE, kVoiceTokensKey, KEY_READ))
    return error == ERROR_FILE_NOT_FOUND ? S_OK : detail::resultOf(error);
  // A registry key name holds at most 255 chars plus its terminator. size is reset on each pass
  // because RegEnumKeyExW overwrites it with the length it wrote.
  char16_t name[256];
  for (DWORD index = 0;; ++index) {
    DWORD size = 256;
    LONG error = RegEnumKeyExW(tokens.get(), index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (error == ERROR_NO_MORE_ITEMS) break;
    if (error != ERROR_SUCCESS) return detail::resultOf(error);
    // size now counts the chars written, without the terminator.
    std::u16string keyName(name, size);
    ComPtr<ISpObjectToken> token;
    HRESULT hr =
        makeToken(HKEY_LOCAL_MACHINE, detail::joinPath(kVoiceTokensKey, keyName), kVoiceTokensId + keyName, token);
    if (FAILED(hr)) return hr;
    out.push_back(std::move(token));
  }
  return S_OK;
}

HRESULT enumVoiceTokens(std::u16string_view required, std::u16string_view optional,
                        std::vector<ComPtr<ISpObjectToken>>& out) {
  std::vector<ComPtr<ISpObjectToken>> all;
  HRESULT hr = enumVoiceTokens(all);
  out.clear();
  if (FAILED(hr)) return hr;
  struct Ranked {
    ComPtr<ISpObjectToken> token;
    int optionalMet;
  };
  std::vector<Ranked> ranked;
  for (auto& token : all) {
    // Every token in all comes from makeToken, so each is a Token and its attributes can be read
    // directly.
    auto attributes = static_cast<Token*>(token.get())->attributesOf();
    if (!attributesMatch(attributes, required)) continue;
    int met = 0;
    // Only the count matters here; whether all optional items were met is ignored.
    attributesMatch(attributes, optional, &met);
    ranked.push_back({token, met});
  }
  // The sort is stable and descending by count: met counts A=1, B=2, C=1 give the order B, A, C.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Ranked& a, const Ranked& b) { return a.optionalMet > b.optionalMet; });
  for (auto& r : ranked) out.push_back(std::move(r.token));
  return S_OK;
}

HRESULT findBestVoiceToken(std::u16string_view required, std::u16string_view optional, ComPtr<ISpObjectToken>& out) {
  out = nullptr;
  std::vector<ComPtr<ISpObjectToken>> matches;
  HRESULT hr = enumVoiceTokens(required, optional, matches);
  if (FAILED(hr)) return hr;
  // An empty match list is S_OK for enumVoiceTokens but SPERR_NOT_FOUND here.
  if (matches.empty()) return SPERR_NOT_FOUND;
  out = matches.front();
  return S_OK;
}

HRESULT defaultVoiceToken(ComPtr<ISpObjectToken>& out) {
  out = nullptr;
  RegistryKey voices;
  std::u16string chosen;
  // open returns 0 on success. Any failure in this chain falls through to the first installed
  // voice: no key, no value, an empty value, or an id tokenFromId rejects.
  if (!voices.open(HKEY_CURRENT_USER, kVoicesKey, KEY_READ) &&
      SUCCEEDED(detail::readString(voices.get(), kDefaultTokenIdValue, chosen)) && !chosen.empty() &&
      SUCCEEDED(tokenFromId(chosen, out)))
    return S_OK;
  std::vector<ComPtr<ISpObjectToken>> all;
  HRESULT hr = enumVoiceTokens(all);
  if (FAILED(hr)) return hr;
  if (all.empty()) return SPERR_NOT_FOUND;
  out = all.front();
  return S_OK;
}

HRESULT registerVoiceToken(const VoiceTokenInfo& voice) {
  // The name must be one key name; a backslash would reach into a deeper path.
  if (voice.name.empty() || voice.name.find(u'\\') != std::u16string::npos) return E_INVALIDARG;
  const std::u16string path = detail::joinPath(kVoiceTokensKey, voice.name);
  // Clears any earlier token of that name so no stale value survives. Its result is ignored
  // because the key may not exist yet.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
  const KeyLocation where{HKEY_LOCAL_MACHINE, path};
  HRESULT hr = detail::dataKeySetString(where, nullptr, voice.description.c_str());
  if (SUCCEEDED(hr)) hr = detail::dataKeySetString(where, u"CLSID", voice.clsid.c_str());
  if (SUCCEEDED(hr) && !voice.voiceData.empty())
    hr = detail::dataKeySetString(where, u"VoiceData", voice.voiceData.c_str());
  const KeyLocation attributes{HKEY_LOCAL_MACHINE, detail::joinPath(path, u"Attributes")};
  RegistryKey created;
  // Each step runs only while hr still succeeds, so the first failure skips the rest. The
  // Attributes key is created even when both attribute lists are empty.
  if (SUCCEEDED(hr)) hr = detail::resultOf(created.create(attributes.root, attributes.path));
  for (const auto& [name, value] : voice.attributes)
    if (SUCCEEDED(hr)) hr = detail::dataKeySetString(attributes, name.c_str(), value.c_str());
  for (const auto& [name, value] : voice.dwordAttributes)
    if (SUCCEEDED(hr)) hr = detail::dataKeySetDword(attributes, name.c_str(), value);
  if (FAILED(hr)) {
    kv::diagnosticf("sapi", "cannot write the voice token %s (0x%08X)", kv::win32::toUtf8(voice.name).c_str(),
                    static_cast<unsigned>(hr));
    // Removes the half-written token so enumeration never finds it.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
  }
  return hr;
}

HRESULT unregisterVoiceToken(std::u16string_view name) {
  if (name.empty() || name.find(u'\\') != std::u16string_view::npos) return E_INVALIDARG;
  const std::u16string path = detail::joinPath(kVoiceTokensKey, name);
  // A name that was never registered yields the translated registry error.
  return detail::resultOf(RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str()));
}

}  // namespace kv::sapi
