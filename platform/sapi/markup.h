// SAPI XML markup of a speak request, parsed into the fragment list that an
// engine's Speak walks.
//
// The fragments point into one contiguous, terminated copy of the request's
// text and keep their source offsets. Known elements (volume, rate, pitch,
// emph, spell, silence, bookmark, pron, partofsp, context, voice, lang, P, S,
// sapi) change the state of the fragments inside them; an empty element
// (<rate absspeed="5"/>) changes the state until its enclosing element ends.
// Every other element, start or end tag, becomes an SPVA_ParseUnknownTag
// fragment carrying its raw text ("<ePron sym=\"x\">"), so that engines can
// read markup of their own.
//
// Malformed markup never fails the request; it is read leniently:
//  - a "<" that does not open a tag (no name, or no closing ">") is text;
//  - an end tag of a known element that is not open is dropped; an end tag
//    closes every element opened inside the one it names;
//  - elements still open at the end are closed there;
//  - comments, processing instructions and declarations are skipped
//    (an unterminated one runs to the end of the text);
//  - a bad attribute value (a number that does not parse, a pron string that
//    is not a phone string) leaves the state unchanged;
//  - entities &lt; &gt; &amp; &quot; &apos; &#N; &#xN; are decoded; an
//    unknown entity stays as text. A decoded entity is a fragment of its own
//    so that every fragment keeps exact source offsets. A character above
//    U+FFFF becomes its surrogate pair, as if typed; a reference to a
//    noncharacter (U+FFFE, U+FFFF, ...) is dropped.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sapi/sapi_types.h"

namespace kv::sapi {

// A run of fragments spoken by one voice. A <voice> element starts a new
// segment with its required and optional attributes; its end returns to the
// enclosing voice.
struct VoiceSegment {
  std::u16string required;
  std::u16string optional;
  SPVTEXTFRAG* head = nullptr;
};

class FragmentList {
 public:
  FragmentList(const FragmentList&) = delete;
  FragmentList& operator=(const FragmentList&) = delete;

  // Parses a request. Flags: SPF_IS_XML parses markup, SPF_IS_NOT_XML takes
  // the text as it is, neither looks at the first non-blank character ("<"
  // means markup). `base` is the state of text outside any element.
  static std::unique_ptr<FragmentList> parse(std::u16string_view text, DWORD speakFlags,
                                             const SPVSTATE& base = SPVSTATE{});

  // The first fragment of the first segment (nullptr for an empty request).
  SPVTEXTFRAG* head() const { return segments_.empty() ? nullptr : segments_.front().head; }
  const std::vector<VoiceSegment>& segments() const { return segments_; }
  // The contiguous copy that fragments point into (terminated).
  const std::u16string& text() const { return text_; }
  size_t size() const { return fragments_.size(); }

 private:
  FragmentList() = default;
  friend class MarkupParser;

  std::u16string text_;
  std::deque<SPVTEXTFRAG> fragments_;
  std::deque<std::vector<SPPHONEID>> phoneIds_;
  std::deque<std::u16string> strings_;
  std::vector<VoiceSegment> segments_;
};

}  // namespace kv::sapi
