// Voice tokens: the installed voices under
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Speech\Voices\Tokens, each a key whose
// default value is its description, with "CLSID" (the engine's class),
// "VoiceData" (read by the engine) and an "Attributes" sub-key (Name,
// Language, Gender, Age, Vendor, ...). Token objects read and write the
// registry on every call, so they never go stale.
//
// Attribute strings are "Name=KV Arden;Language=404": items separated by
// ";", each an attribute name (compared ignoring case) and a value that must
// equal one of the token's ";"-separated values exactly. Nothing is trimmed,
// so "Name =KV Arden" asks for an attribute called "Name " that no token has.
// An item without "=" asks only that the attribute exist.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/sapi/sapi_interfaces.h"

namespace kv::sapi {

inline constexpr char16_t kVoicesKey[] = u"SOFTWARE\\Microsoft\\Speech\\Voices";
inline constexpr char16_t kVoiceTokensKey[] = u"SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens";
// The id prefix of a voice token: the full path of the tokens key.
inline constexpr char16_t kVoiceTokensId[] = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\";
// The current user's choice of voice (a token id), under HKCU\ + kVoicesKey.
inline constexpr char16_t kDefaultTokenIdValue[] = u"DefaultTokenId";

// The token of a registry path "HKEY_LOCAL_MACHINE\..." or
// "HKEY_CURRENT_USER\..." (also HKLM\, HKCU\); SPERR_NOT_FOUND when the key
// does not exist, E_INVALIDARG for another root.
HRESULT tokenFromId(std::u16string_view id, kv::com::ComPtr<ISpObjectToken>& out);

// Every voice token, in registry order.
HRESULT enumVoiceTokens(std::vector<kv::com::ComPtr<ISpObjectToken>>& out);

// The tokens that meet every required attribute, those meeting more of the
// optional attributes first (registry order among equals). Empty strings
// ask nothing. An empty result is S_OK.
HRESULT enumVoiceTokens(std::u16string_view required, std::u16string_view optional,
                        std::vector<kv::com::ComPtr<ISpObjectToken>>& out);

// The first token of that order; SPERR_NOT_FOUND when none meets the
// required attributes.
HRESULT findBestVoiceToken(std::u16string_view required, std::u16string_view optional,
                           kv::com::ComPtr<ISpObjectToken>& out);

// The voice the current user chose (HKCU\...\Voices "DefaultTokenId") when
// that token exists, else the first voice token; SPERR_NOT_FOUND when no
// voice is installed.
HRESULT defaultVoiceToken(kv::com::ComPtr<ISpObjectToken>& out);

// Whether a token's attributes (name/value pairs of its "Attributes" key)
// meet an attribute string; how many of its items they meet in `met`.
bool attributesMatch(const std::vector<std::pair<std::u16string, std::u16string>>& attributes,
                     std::u16string_view query, int* met = nullptr);

// A voice to install: writes the token key (replacing one of the same name
// whole), for the installer and the tests.
struct VoiceTokenInfo {
  std::u16string name;         // key name under Tokens
  std::u16string description;  // default value
  std::u16string clsid;        // "{...}" of the engine
  std::u16string voiceData;    // empty: no VoiceData value
  // Attributes as strings (Name, Language, Gender, Age, Vendor, ...).
  std::vector<std::pair<std::u16string, std::u16string>> attributes;
  // DWORD attributes ("Internal", ...).
  std::vector<std::pair<std::u16string, DWORD>> dwordAttributes;
};
HRESULT registerVoiceToken(const VoiceTokenInfo& voice);
HRESULT unregisterVoiceToken(std::u16string_view name);

// A terminated copy in memory from CoTaskMemAlloc (E_POINTER, E_OUTOFMEMORY).
HRESULT copyToTaskMem(std::u16string_view text, LPWSTR* out);

}  // namespace kv::sapi
