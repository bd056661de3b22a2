/*
 * Reads Festival lexicon text into FestivalEntry records using a small Scheme reader. Reader walks
 * a string_view and yields Datum trees of lists, strings and atoms, skipping ';' comments and
 * passing over quotes. ReadFestivalLexicon takes each top-level list as a candidate entry, and
 * ReadFestivalAddenda searches each top-level datum for (lex.add.entry X) forms. entryOf accepts
 * only the shape ("word" pos syllables), where each syllable is ((phones) digit); every other list
 * handed to take() is counted in otherShapes. A syntax error stops reading with a message that
 * carries the line number, and entries already appended to out stay there.
 */
#include "install/builders/english_lexicon/festival_lexicon.h"

#include <cctype>
#include <optional>

namespace {

// A Scheme datum, as far as lexicon entries need: lists, strings, atoms.
struct Datum {
  enum Kind { List, String, Atom } kind = Atom;
  std::string text;
  std::vector<Datum> items;
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Skips blanks and comments; false at the end of the text.
  bool SkipSpace() {
    // On success at_ rests on the first character of the next datum, which Read relies on without
    // checking again.
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == ';') {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++at_;
      } else {
        return true;
      }
    }
    return false;
  }

  // The next datum; a quote before it is passed over.
  bool Read(Datum& out, std::string* error) {
    if (!SkipSpace()) return fail(error, "unexpected end of text");
    char c = text_[at_];
    // 'x reads as x, so '(...) yields the list itself; this is what lets lex.add.entry's quoted
    // argument be matched as an entry.
    if (c == '\'') {
      ++at_;
      return Read(out, error);
    }
    if (c == ')') return fail(error, "unexpected ')'");
    if (c == '(') {
      ++at_;
      out = Datum{Datum::List, {}, {}};
      for (;;) {
        if (!SkipSpace()) return fail(error, "a list does not close");
        if (text_[at_] == ')') {
          ++at_;
          return true;
        }
        Datum item;
        if (!Read(item, error)) return false;
        out.items.push_back(std::move(item));
      }
    }
    if (c == '"') {
      ++at_;
      out = Datum{Datum::String, {}, {}};
      while (at_ < text_.size() && text_[at_] != '"') {
        // A backslash takes the next character literally, so "a\"b" reads as a"b; no escape is
        // translated into another character.
        if (text_[at_] == '\\' && at_ + 1 < text_.size()) ++at_;
        out.text += text_[at_++];
      }
      if (at_ >= text_.size()) return fail(error, "a string does not close");
      ++at_;
      return true;
    }
    // After SkipSpace, any other character starts an atom, which runs up to a blank, a
    // parenthesis, a double quote or a ';', and always holds at least one character.
    out = Datum{Datum::Atom, {}, {}};
    while (at_ < text_.size()) {
      c = text_[at_];
      if (std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == '"' || c == ';') break;
      out.text += c;
      ++at_;
    }
    return true;
  }

  // The line of the current position, for messages.
  std::size_t Line() const {
    // Counts the newlines before the current position; it is computed only when an error message
    // is made.
    std::size_t line = 1;
    for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) line += text_[i] == '\n';
    return line;
  }

 private:
  bool fail(std::string* error, const char* why) const {
    if (error) *error = "line " + std::to_string(Line()) + ": " + why;
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

std::string posText(const Datum& d) {
  // A list-valued pos such as (n) becomes the text "(n)", so only a bare atom n compares equal to
  // "n" in SelectEnglishEntries.
  if (d.kind != Datum::List) return d.text;
  std::string out = "(";
  for (std::size_t i = 0; i < d.items.size(); ++i) out += (i ? " " : "") + posText(d.items[i]);
  return out + ")";
}

// ("word" pos (((phone...) stress) ...)); nothing for any other shape.
std::optional<FestivalEntry> entryOf(const Datum& d) {
  if (d.kind != Datum::List || d.items.size() != 3 || d.items[0].kind != Datum::String ||
      d.items[2].kind != Datum::List)
    return std::nullopt;
  FestivalEntry entry{d.items[0].text, posText(d.items[1]), {}};
  for (const Datum& s : d.items[2].items) {
    // The stress must be one decimal digit given as an atom; any other syllable shape rejects the
    // whole entry.
    if (s.kind != Datum::List || s.items.size() != 2 || s.items[0].kind != Datum::List ||
        s.items[1].kind != Datum::Atom || s.items[1].text.size() != 1 ||
        !std::isdigit(static_cast<unsigned char>(s.items[1].text[0])))
      return std::nullopt;
    FestivalSyllable syllable;
    syllable.stress = s.items[1].text[0] - '0';
    for (const Datum& p : s.items[0].items) {
      if (p.kind != Datum::Atom) return std::nullopt;
      syllable.phones.push_back(p.text);
    }
    entry.syllables.push_back(std::move(syllable));
  }
  return entry;
}

void take(const Datum& d, std::vector<FestivalEntry>& out, FestivalReadFigures* figures) {
  if (std::optional<FestivalEntry> entry = entryOf(d)) {
    out.push_back(std::move(*entry));
    if (figures) ++figures->entries;
  } else if (figures) {
    ++figures->otherShapes;
  }
}

}  // namespace

bool ReadFestivalLexicon(std::string_view text, std::vector<FestivalEntry>& out, FestivalReadFigures* figures,
                         std::string* error) {
  Reader reader(text);
  while (reader.SkipSpace()) {
    Datum d;
    if (!reader.Read(d, error)) return false;
    // Top-level atoms and strings are skipped and not counted in the figures.
    if (d.kind == Datum::List) take(d, out, figures);
  }
  return true;
}

namespace {

// Collects the entries of (lex.add.entry '(...)) calls anywhere inside `d`.
void collectAddenda(const Datum& d, std::vector<FestivalEntry>& out, FestivalReadFigures* figures) {
  if (d.kind != Datum::List) return;
  // The reader has already dropped the quote, so items[1] is the entry list itself. Recursion
  // stops at a match, so calls nested inside a matched call are not searched.
  if (d.items.size() == 2 && d.items[0].kind == Datum::Atom && d.items[0].text == "lex.add.entry") {
    take(d.items[1], out, figures);
    return;
  }
  for (const Datum& item : d.items) collectAddenda(item, out, figures);
}

}  // namespace

bool ReadFestivalAddenda(std::string_view text, std::vector<FestivalEntry>& out, FestivalReadFigures* figures,
                         std::string* error) {
  // The whole script is read as data, so that calls in comments stay out.
  Reader reader(text);
  while (reader.SkipSpace()) {
    Datum d;
    if (!reader.Read(d, error)) return false;
    collectAddenda(d, out, figures);
  }
  return true;
}
