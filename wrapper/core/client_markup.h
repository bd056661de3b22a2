// The SAPI XML that a client puts into its text, read so that every segment
// made of the text is well formed:
//  - a start tag with its end tag (same name, nesting counted) is one element
//    piece, kept whole; its content is made well formed the same way;
//  - a start tag without an end tag becomes an empty element ("<x a=\"1\"/>"),
//    an end tag without a start tag is dropped, and so are comments and
//    processing instructions (they say nothing);
//  - a '<' that opens no tag (a lone '<', "a < b") is text;
//  - entity references (&lt; &gt; &amp; &quot; &apos; &#N; &#xN;) in text are
//    decoded; a '&' that starts none is text.
// Text pieces hold plain characters, so that they can be split into language
// runs; EscapeXmlText turns them back into XML text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct MarkupPiece {
  enum class Kind { Text, Element };
  Kind kind = Kind::Text;
  // Text: the characters, entities decoded. Element: its well-formed XML.
  std::u16string text;
  bool operator==(const MarkupPiece&) const = default;
};

// The text as text and element pieces, in order; adjacent text is one piece.
std::vector<MarkupPiece> SplitClientMarkup(std::u16string_view text);

// '&', '<' and '>' as entity references.
std::u16string EscapeXmlText(std::u16string_view text);

// The whole text as well-formed XML content: elements as SplitClientMarkup
// makes them, text escaped.
std::u16string WellFormedXml(std::u16string_view text);
