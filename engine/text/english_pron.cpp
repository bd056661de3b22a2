/*
 * Turns a run-together pronunciation into phones with their stress and groups the phones into
 * syllables. Parse cuts the string on blanks and lets CPhoneSplitter put a blank after each phone
 * it recognises. It then lower-cases the result, re-splits it with CTokenSplitter into tokens and
 * strips each token's trailing stress digit into an EnglishPhone. Syllabify then walks the phones
 * and closes a syllable wherever BoundaryAfter says so. Each Parse call clears and refills all
 * three lists.
 */
#include "engine/text/english_pron.h"

namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Phones are lower-cased before this is used, so only a lower-case first letter counts.
bool isVowel(const std::string& phone) {
  return !phone.empty() && std::string_view("aeiou").find(phone[0]) != std::string_view::npos;
}

// Sonority class by the phone's first letter. The lists overlap (l, m, n, r,
// w and y also stand in the weakest class); the first class that holds the
// letter wins.
int sonority(const std::string& phone) {
  // Vowels and the pause rank highest, 5.
  if (isVowel(phone) || phone == "pau") return 5;
  const char c = phone.empty() ? '\0' : phone[0];
  auto in = [c](std::string_view set) { return c != '\0' && set.find(c) != std::string_view::npos; };
  if (in("wylr")) return 4;
  if (in("nm")) return 3;
  if (in("bdgjlmnnnrvwyz")) return 2;
  return 1;
}

}  // namespace

// ---- CTokenSplitter ----------------------------------------------------------

void CTokenSplitter::Split(std::string_view text, std::vector<std::string>& out, std::string_view delimiters) const {
  std::size_t at = 0;
  while (at < text.size()) {
    // Runs of delimiters are skipped as one, so no empty string is ever appended.
    const std::size_t start = text.find_first_not_of(delimiters, at);
    if (start == std::string_view::npos) break;
    std::size_t end = text.find_first_of(delimiters, start);
    if (end == std::string_view::npos) end = text.size();
    out.emplace_back(text.substr(start, end - start));
    at = end;
  }
}

std::string CTokenSplitter::Trim(std::string_view text, std::string_view characters) const {
  const std::size_t start = text.find_first_not_of(characters);
  // A text made only of `characters` trims to empty.
  if (start == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(characters);
  return std::string(text.substr(start, end - start + 1));
}

std::string CTokenSplitter::ToLower(std::string_view text) const {
  std::string out(text);
  for (char& c : out)
    if (isUpper(c)) c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// ---- CPhoneSplitter ----------------------------------------------------------

std::string CPhoneSplitter::SeparatePhones(std::string_view text) const {
  constexpr std::string_view kOneLetterPhones = "bdfghjkpstvwyzmnrl";
  std::string out;
  out.reserve(text.size() * 2);
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    std::size_t take = 0;
    // Listed lower-case letters are one phone each; two capitals, with the digit after them when
    // there is one, make one phone: "hEH1lOW0" gives "h EH1 l OW0 ".
    if (kOneLetterPhones.find(c) != std::string_view::npos) {
      take = 1;
    } else if (isUpper(c) && i + 1 < text.size() && isUpper(text[i + 1])) {
      take = i + 2 < text.size() && isDigit(text[i + 2]) ? 3 : 2;
    }
    if (take == 0) {
      out += c;  // not a phone start: left in place, no blank
      ++i;
      continue;
    }
    out.append(text.substr(i, take));
    out += ' ';
    i += take;
  }
  return out;
}

// ---- CSyllabifier ------------------------------------------------------------

void CSyllabifier::Parse(std::string_view pronunciation) {
  tokens_.clear();
  phones_.clear();
  syllables_.clear();

  CPhoneSplitter phoneSplitter;
  std::vector<std::string> pieces;
  splitter_.Split(pronunciation, pieces, " ");
  std::string joined;
  // A piece whose last character is a phone ends in a blank, which keeps it apart from the next
  // piece for the second split.
  for (const std::string& piece : pieces) joined += splitter_.ToLower(phoneSplitter.SeparatePhones(piece));

  splitter_.Split(joined, tokens_, " ");
  for (const std::string& token : tokens_) {
    EnglishPhone phone;
    // Split yields only non-empty tokens, so each has a last character; a trailing digit is the
    // stress.
    if (isDigit(token.back())) {
      phone.name = token.substr(0, token.size() - 1);
      phone.stress = token.back() - '0';
    } else {
      phone.name = token;
    }
    phones_.push_back(std::move(phone));
  }
  Syllabify();
}

void CSyllabifier::Syllabify() {
  std::string text;
  int count = 0;
  int stress = 0;
  bool hasVowel = false;
  std::string vowel;  // carried over into a syllable without a stressed phone
  for (std::size_t i = 0; i < phones_.size(); ++i) {
    EnglishPhone& phone = phones_[i];
    text += phone.name;
    text += ' ';
    ++count;
    // Any phone with a stress digit, 0 included, sets the syllable's stress and vowel; the last
    // such phone in the syllable wins.
    if (phone.stress >= 0) {
      stress = phone.stress;
      vowel = phone.name;
    }
    hasVowel = hasVowel || isVowel(phone.name);
    // The phone belongs to the syllable still open, whose index is the number of syllables closed
    // so far.
    phone.syllable = static_cast<int>(syllables_.size());
    if (BoundaryAfter(i, hasVowel)) {
      syllables_.push_back(EnglishSyllable{splitter_.Trim(text, " "), count, stress, vowel});
      text.clear();
      count = 0;
      // Stress resets for each syllable but `vowel` does not, which is how a syllable without a
      // stressed phone keeps the previous syllable's vowel.
      stress = 0;
      hasVowel = false;
    }
  }
}

bool CSyllabifier::BoundaryAfter(std::size_t i, bool openHasVowel) const {
  const std::size_t n = phones_.size();
  // The last phone always closes a syllable, and a pause after phone i starts a new one.
  if (i + 1 >= n) return true;
  if (phones_[i + 1].name == "pau") return true;
  bool vowelAhead = false;
  for (std::size_t k = i + 1; k < n && !vowelAhead; ++k) vowelAhead = isVowel(phones_[k].name);
  // Consonants with no vowel after them stay in the current syllable, and no syllable closes
  // before it holds a vowel.
  if (!vowelAhead || !openHasVowel) return false;
  if (isVowel(phones_[i + 1].name)) return true;
  if (i + 2 >= n) return false;
  const int here = sonority(phones_[i].name);
  const int next = sonority(phones_[i + 1].name);
  // Closes after phone i when sonority does not fall across i, i+1 and i+2. For h eh l ow: at eh,
  // 5 is above l's 4, so l stays; at l the next phone is a vowel, so the syllables are "h eh l"
  // and "ow".
  return here <= next && next <= sonority(phones_[i + 2].name);
}
