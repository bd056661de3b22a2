// The Unicode-to-Big5 converter component (UniBig5Conv.so): a stand-in of ours for the outside
// in-process component that the conversion library's KVUniBig5 (and the
// desktop reader) create by class id. It takes a text and gives it back in
// the Big5 repertoire, still as UTF-16:
//   1. phrases of its phrase list ("Mylist2.phr") are replaced, longest first;
//   2. each other character: its own word-list entry ("Mylist2.txt") if it
//      has one; else itself when code page 950 (ICU's windows-950-2000) holds
//      it; else its traditional form (ICU's Hans-Hant) when 950 holds that;
//      else the default character ("?" unless set).
// List files: one pair a line, "from,to" or "from<TAB>to"; a line starting
// with # and a line without a separator or with an empty side are skipped;
// the word list takes the first character of each side. Encodings by mark
// (UTF-16LE, UTF-8), else code page 950.
//
// The library calls it by position in the interface's function table, so the
// slots below are fixed: 10 put_Text, 11 get_Result, 13 get_Version, 16
// LoadWordList, 18 LoadPhraseList (counted with QueryInterface at 0).
#pragma once

#include <string>
#include <string_view>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

inline constexpr CLSID CLSID_UniBig5ConverterComponent = kv::com::guid("{E2F6858E-370A-4AFC-BC5B-A2BB58E0A98F}");
inline constexpr IID IID_IUniBig5ConverterComponent = kv::com::guid("{F535C25B-B569-4122-BC09-07A538762AFA}");

class IUniBig5ConverterComponent : public IDispatch {
 public:
  static constexpr IID iid = IID_IUniBig5ConverterComponent;
  // Slot 7: the character put for one that has no Big5 form (its first unit).
  virtual HRESULT STDMETHODCALLTYPE put_DefaultChar(BSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DefaultChar(BSTR* text) = 0;
  // Characters of the last text that became the default character.
  virtual HRESULT STDMETHODCALLTYPE get_UnmappedCount(LONG* count) = 0;
  // Slot 10: takes a text and converts it.
  virtual HRESULT STDMETHODCALLTYPE put_Text(BSTR text) = 0;
  // Slot 11: the conversion of the text given last.
  virtual HRESULT STDMETHODCALLTYPE get_Result(BSTR* result) = 0;
  // Forgets the last text and result.
  virtual HRESULT STDMETHODCALLTYPE Clear() = 0;
  // Slot 13: "1.81".
  virtual HRESULT STDMETHODCALLTYPE get_Version(BSTR* version) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WordCount(LONG* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PhraseCount(LONG* count) = 0;
  // Slot 16: replaces the word list with the file's; S_FALSE (list kept)
  // for a file that does not exist, E_FAIL for one that cannot be read.
  virtual HRESULT STDMETHODCALLTYPE LoadWordList(BSTR path) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearLists() = 0;
  // Slot 18: likewise for the phrase list.
  virtual HRESULT STDMETHODCALLTYPE LoadPhraseList(BSTR path) = 0;

 protected:
  ~IUniBig5ConverterComponent() = default;
};

namespace kv::unibig5 {

// The version text the component answers.
inline constexpr std::u16string_view kVersion = u"1.81";

}  // namespace kv::unibig5
