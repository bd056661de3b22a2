/*
 * A COM automation component that rewrites UTF-16 text into characters the Big5 code page can
 * hold. Setting Text runs the conversion at once, and Result and UnmappedCount then report its
 * outcome. So the default character and both lists must be set before Text. Each position tries
 * the phrase list first, then the word list, then a shared table of Big5-held units or their
 * traditional forms, and otherwise emits the default character. kMembers gives each property and
 * method its dispatch id, and kClasses offers the component to the COM server.
 */
#include "platform/unibig5/unibig5_component.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/base/diagnostics.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/server.h"
#include "platform/win32/chinese_mapping.h"
#include "platform/win32/codepage.h"
#include "platform/win32/file_read.h"
#include "platform/win32/paths.h"

namespace {

// A list file is a few thousand lines; far larger is not one.
constexpr std::size_t kMaxListChars = 4u << 20;

using UnitMap = std::array<char16_t, 65536>;

// For each BMP unit: itself when 950 holds it, its traditional form when 950
// holds that, else 0.
const UnitMap& repertoireMap() {
  // call_once builds the table a single time for every component and thread, and later calls only
  // read it.
  static std::once_flag once;
  static UnitMap map;
  std::call_once(once, [] {
    std::array<bool, 65536> held{};
    for (std::size_t u = 0; u < held.size(); ++u) {
      // Lone surrogate units cannot be encoded on their own, so they stay not held and map to 0.
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      const char16_t unit = static_cast<char16_t>(u);
      char bytes[2];
      BOOL usedDefault = FALSE;
      // With WC_NO_BEST_FIT_CHARS and usedDefault checked, a unit counts as held only when it
      // encodes exactly, not through an approximation or the default byte.
      const int n = WideCharToMultiByte(CP_BIG5, WC_NO_BEST_FIT_CHARS, &unit, 1, bytes, 2, nullptr, &usedDefault);
      held[u] = n > 0 && !usedDefault;
    }
    for (std::size_t u = 0; u < map.size(); ++u) {
      const char16_t unit = static_cast<char16_t>(u);
      if (held[u]) {
        map[u] = unit;
        continue;
      }
      // A unit outside Big5 whose traditional form is inside it maps to that form; when neither is
      // held it maps to 0, which convert treats as unmapped.
      const char16_t traditional = kv::win32::traditionalOf(unit);
      map[u] = held[traditional] ? traditional : 0;
    }
  });
  return map;
}

struct ListLine {
  std::u16string_view from, to;
};

// The pairs of a list file's text.
std::vector<ListLine> parseList(std::u16string_view text) {
  std::vector<ListLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    // With CRLF endings the empty piece between CR and LF is skipped below, so mixed line endings
    // parse alike.
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line.front() == u'#') continue;
    const std::size_t sep = line.find_first_of(u",\t");
    // Both sides must be non-empty: ",x" has sep 0 and "a," has sep+1 = 2 = size, so both are
    // dropped; "a,b,c" splits at the first separator into "a" and "b,c".
    if (sep == std::u16string_view::npos || sep == 0 || sep + 1 >= line.size()) continue;
    // The views point into text, so the caller must copy them before text goes away, as both Load
    // methods do.
    lines.push_back({line.substr(0, sep), line.substr(sep + 1)});
  }
  return lines;
}

// Reads a list file: S_OK with its text, S_FALSE when it does not exist,
// E_FAIL when it cannot be read.
HRESULT readList(BSTR path, std::u16string& text) {
  std::u16string_view name = kv::com::bstrView(path);
  // An empty path is treated like a missing file.
  if (name.empty()) return S_FALSE;
  // The file is decoded as Big5, with a cap of kMaxListChars (4 << 20 = 4,194,304 characters).
  const kv::win32::ReadError error = kv::win32::readTextFile(kv::win32::hostPath(name), CP_BIG5, text, kMaxListChars);
  if (!error) return S_OK;
  // On S_FALSE the callers return early, so a missing file leaves the loaded list as it was.
  if (error.code == ERROR_FILE_NOT_FOUND || error.code == ERROR_PATH_NOT_FOUND) return S_FALSE;
  kv::diagnostic("unibig5", "a list file cannot be read: " + error.reason);
  return E_FAIL;
}

class UniBig5Component final
    : public kv::com::ComObject<UniBig5Component, kv::com::DispatchImpl<UniBig5Component, IUniBig5ConverterComponent>> {
 public:
  static std::span<const kv::com::DispMember> dispatchMembers();

  // Only the first UTF-16 unit is kept, so "ab" makes the default 'a'.
  HRESULT STDMETHODCALLTYPE put_DefaultChar(BSTR text) override {
    const std::u16string_view view = kv::com::bstrView(text);
    if (view.empty()) return E_INVALIDARG;
    default_ = view.front();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_DefaultChar(BSTR* text) override {
    return put(text, std::u16string_view(&default_, 1));
  }
  HRESULT STDMETHODCALLTYPE get_UnmappedCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(unmapped_);
    return S_OK;
  }
  // When allocation fails, result_ keeps its earlier value.
  HRESULT STDMETHODCALLTYPE put_Text(BSTR text) override {
    try {
      result_ = convert(kv::com::bstrView(text));
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  HRESULT STDMETHODCALLTYPE get_Result(BSTR* result) override { return put(result, result_); }
  // The default character and both lists are kept.
  HRESULT STDMETHODCALLTYPE Clear() override {
    result_.clear();
    unmapped_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Version(BSTR* version) override { return put(version, kv::unibig5::kVersion); }
  HRESULT STDMETHODCALLTYPE get_WordCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(words_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_PhraseCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(phrases_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE LoadWordList(BSTR path) override {
    std::u16string text;
    const HRESULT hr = readList(path, text);
    if (hr != S_OK) return hr;
    words_.clear();
    // Only the first unit of each side is used, so "ab,xy" maps 'a' to 'x'; when a key repeats,
    // the later line wins.
    for (const ListLine& line : parseList(text)) words_[line.from.front()] = line.to.front();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ClearLists() override {
    words_.clear();
    phrases_.clear();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE LoadPhraseList(BSTR path) override {
    std::u16string text;
    const HRESULT hr = readList(path, text);
    if (hr != S_OK) return hr;
    phrases_.clear();
    for (const ListLine& line : parseList(text))
      phrases_.push_back({std::u16string(line.from), std::u16string(line.to)});
    // Longest first, so that a longer phrase wins over one it contains.
    std::stable_sort(phrases_.begin(), phrases_.end(),
                     [](const Phrase& a, const Phrase& b) { return a.from.size() > b.from.size(); });
    // The sort is stable, so among phrases of the same length the earlier line in the file is the
    // one phraseAt finds first.
    return S_OK;
  }

 private:
  struct Phrase {
    std::u16string from, to;
  };

  static HRESULT put(BSTR* out, std::u16string_view text) {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  // A phrase's output is appended as it is and a word's replacement is pushed as it is: neither is
  // checked against the Big5 table.
  std::u16string convert(std::u16string_view text) {
    const UnitMap& map = repertoireMap();
    std::u16string out;
    out.reserve(text.size());
    unmapped_ = 0;
    for (std::size_t i = 0; i < text.size();) {
      // A phrase "ab" mapped to "X" turns "abc" into "X" followed by the conversion of 'c', with i
      // advancing by 2.
      if (const Phrase* p = phraseAt(text, i)) {
        out.append(p->to);
        i += p->from.size();
        continue;
      }
      const char16_t unit = text[i++];
      if (!words_.empty()) {
        if (auto w = words_.find(unit); w != words_.end()) {
          out.push_back(w->second);
          continue;
        }
      }
      const char16_t mapped = map[unit];
      if (mapped) {
        out.push_back(mapped);
      } else {
        // A surrogate pair is one character: one default character.
        if (unit >= 0xD800 && unit <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) ++i;
        out.push_back(default_);
        ++unmapped_;
      }
    }
    return out;
  }

  const Phrase* phraseAt(std::u16string_view text, std::size_t i) const {
    // Each position scans the whole phrase list, so the cost grows with text length times phrase
    // count.
    for (const Phrase& p : phrases_)
      if (text.substr(i).starts_with(p.from)) return &p;
    return nullptr;
  }

  char16_t default_ = u'?';
  long unmapped_ = 0;
  std::u16string result_;
  std::unordered_map<char16_t, char16_t> words_;
  std::vector<Phrase> phrases_;
};

using M = kv::com::DispatchMembers<UniBig5Component>;
// The put and get of DefaultChar share dispatch id 1.
constexpr kv::com::DispMember kMembers[] = {
    M::put<&UniBig5Component::put_DefaultChar>(1, u"DefaultChar"),
    M::get<&UniBig5Component::get_DefaultChar>(1, u"DefaultChar"),
    M::get<&UniBig5Component::get_UnmappedCount>(2, u"UnmappedCount"),
    M::put<&UniBig5Component::put_Text>(3, u"Text"),
    M::get<&UniBig5Component::get_Result>(4, u"Result"),
    M::method<&UniBig5Component::Clear>(5, u"Clear"),
    M::get<&UniBig5Component::get_Version>(6, u"Version"),
    M::get<&UniBig5Component::get_WordCount>(7, u"WordCount"),
    M::get<&UniBig5Component::get_PhraseCount>(8, u"PhraseCount"),
    M::method<&UniBig5Component::LoadWordList>(9, u"LoadWordList"),
    M::method<&UniBig5Component::ClearLists>(10, u"ClearLists"),
    M::method<&UniBig5Component::LoadPhraseList>(11, u"LoadPhraseList"),
};

}  // namespace

std::span<const kv::com::DispMember> UniBig5Component::dispatchMembers() { return kMembers; }

namespace {

// The class has a versioned ProgID and a version-independent one, and registers the "Both"
// threading model.
constexpr kv::com::ClassEntry kClasses[] = {
    {&CLSID_UniBig5ConverterComponent, u"UniBig5Conv.UniBig5ConverterComponent.1",
     u"UniBig5Conv.UniBig5ConverterComponent", u"UniBig5ConverterComponent Class", u"Both", &UniBig5Component::create},
};

}  // namespace

KV_COM_SERVER(kClasses)
