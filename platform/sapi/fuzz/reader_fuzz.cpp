// A mutation fuzzer for the readers of outside text of the platform layer:
// registry scripts (the hive format), INI documents and SAPI XML markup.
// Not part of the default build (cmake -DKV_FUZZ=ON); meant to be built
// with -DKV_SANITIZE=ON, where any memory fault ends the run.
//   kv_reader_fuzz [INPUTS_PER_READER [SEED]]
// Besides surviving every input, each reader must give back what it wrote:
// a hive written from a parsed script parses again without error, an INI
// value set is read back, every markup fragment lies inside the request.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/sapi/markup.h"
#include "platform/win32/ini_document.h"
#include "platform/win32/registry_hive.h"
#include "platform/win32/registry_text.h"

namespace {

using Input = std::string;

// Each input starts from a random seed and gets one to eight random edits. The same seed number
// gives the same sequence of inputs, so a run can be repeated from the command line.
class Mutator {
 public:
  Mutator(unsigned seed, std::vector<Input> seeds, std::vector<std::string> tokens)
      : random_(seed), seeds_(std::move(seeds)), tokens_(std::move(tokens)) {}

  Input next() {
    Input s = seeds_[pick(seeds_.size())];
    const int edits = 1 + static_cast<int>(pick(8));
    for (int e = 0; e < edits; ++e) mutate(s);
    // Inputs are capped at 65536 bytes, so repeats and splices cannot grow them without bound.
    if (s.size() > 1 << 16) s.resize(1 << 16);
    return s;
  }

 private:
  // Returns 0..n-1, and 0 when n is 0, so callers on an empty string still get a usable position.
  std::size_t pick(std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(random_) : 0; }

  void mutate(Input& s) {
    // at may equal size(), which inserts at the end.
    const std::size_t at = pick(s.size() + 1);
    switch (pick(7)) {
      case 0:  // flip a byte
        if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1u << pick(8));
        break;
      case 1:  // a random byte
        s.insert(at, 1, static_cast<char>(pick(256)));
        break;
      case 2:  // drop a run
        // erase stops at the end of the string, so a run longer than what remains just shortens
        // the string.
        if (!s.empty()) s.erase(pick(s.size()), 1 + pick(16));
        break;
      case 3:  // a token of the format
        s.insert(at, tokens_[pick(tokens_.size())]);
        break;
      case 4: {  // repeat a run, many times (deep nesting, long names)
        if (s.empty()) break;
        const std::size_t from = pick(s.size());
        const std::string run = s.substr(from, 1 + pick(12));
        std::string many;
        // Half of the repeat counts are short (1..8) and half are long (1..600); the long ones
        // build deep nesting and long names.
        const std::size_t times = 1 + pick(pick(2) ? 600 : 8);
        for (std::size_t i = 0; i < times; ++i) many += run;
        s.insert(at, many);
        break;
      }
      case 5:  // splice another seed
        s.insert(at, seeds_[pick(seeds_.size())]);
        break;
      default:  // cut
        // Cuts the input to a random length from 0 up to its whole size.
        s.resize(pick(s.size() + 1));
        break;
    }
  }

  std::mt19937 random_;
  std::vector<Input> seeds_;
  std::vector<std::string> tokens_;
};

// Counts every failed check across all readers; main's exit status depends on it.
int findings = 0;

void finding(const char* reader, const std::string& why, const Input& input) {
  ++findings;
  std::fprintf(stderr, "%s: %s (input of %zu bytes)\n", reader, why.c_str(), input.size());
}

// Parses the input and applies each operation to two in-memory trees, then writes the trees as a
// script and parses that. Errors in the input itself are not findings; only errors in the written
// text are.
void registryScript(const Input& input) {
  using namespace kv::win32::reg;
  const Script script = parseScript(input);
  Key hklm, hkcu;
  for (const auto& op : script.ops) {
    const RootLocation where = locateRoot(op.root);
    // Operations on the Users root have no tree here and are skipped.
    if (where.hive == HiveId::Users) continue;
    Path path = where.prefix;
    path.insert(path.end(), op.path.begin(), op.path.end());
    applyScriptOp(where.hive == HiveId::LocalMachine ? hklm : hkcu, path, op);
  }
  std::string text(kScriptHeader);
  text += "\n\n";
  formatKeyTree(text, "HKEY_LOCAL_MACHINE", hklm);
  formatKeyTree(text, "HKEY_CURRENT_USER", hkcu);
  const Script again = parseScript(text);
  if (!again.errors.empty()) finding("registry script", "a written hive reads back with errors: " + again.errors[0].message, input);
}

void iniDocument(const Input& input) {
  kv::win32::IniDocument doc = kv::win32::IniDocument::parse(input);
  // Every section and key is looked up once to exercise the reader; the values are not checked.
  for (const auto& section : doc.sectionNames())
    for (const auto& key : doc.keyNames(section)) doc.value(section, key);
  // The value holds a non-ASCII character, so the round trip through serialise also checks the
  // encoding.
  doc.setValue(u"Fuzz", u"Key", u"value 語");
  const kv::win32::IniDocument back = kv::win32::IniDocument::parse(doc.serialise());
  const auto value = back.value(u"Fuzz", u"Key");
  if (!value || *value != u"value 語") finding("INI document", "a value set does not read back", input);
}

void markup(const Input& input) {
  std::u16string text;
  // Byte pairs are read as little-endian UTF-16 units, and an odd last byte is dropped. Example:
  // bytes 41 00 give 'A'.
  for (std::size_t i = 0; i + 1 < input.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(input[i]) | (static_cast<unsigned char>(input[i + 1]) << 8));
  // Each input is parsed as forced XML and then with flags 0, where parse decides by the first
  // non-blank unit.
  for (DWORD flags : {DWORD{SPF_IS_XML}, DWORD{0}}) {
    auto list = kv::sapi::FragmentList::parse(text, flags);
    const std::u16string& copy = list->text();
    // Every fragment must lie inside the list's own copy of the text, and its source offset plus
    // length must stay inside the request.
    for (const auto& segment : list->segments())
      for (const SPVTEXTFRAG* f = segment.head; f; f = f->pNext)
        if (f->pTextStart < copy.c_str() || f->pTextStart + f->ulTextLen > copy.c_str() + copy.size() ||
            f->ulTextSrcOffset + f->ulTextLen > text.size())
          finding("markup", "a fragment outside the request", input);
  }
}

// Writes each UTF-16 unit as two bytes, low byte first, which is the reverse of the decoding in
// markup. This lets seeds and tokens be written as u"" literals.
std::string utf16(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// A reader under test, with its seed inputs and the tokens the mutator inserts.
struct Reader {
  const char* name;
  void (*run)(const Input&);
  std::vector<Input> seeds;
  std::vector<std::string> tokens;
};

}  // namespace

int main(int argc, char** argv) {
  // atol gives 0 for text that is not a number, so a bad count runs only the seeds.
  const long count = argc > 1 ? std::atol(argv[1]) : 10000;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 1;
  const std::vector<Reader> readers = {
      {"registry script", registryScript,
       {"Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvale]\n@=\"text\"\n"
        "\"Count\"=dword:0000001a\n\"Blob\"=hex:00,ff,\\\n  1a\n\"Multi\"=hex(7):61,00,00,00\n\"Old\"=-\n"
        "[-HKEY_CURRENT_USER\\Software\\Old]\n[HKEY_CLASSES_ROOT\\CLSID\\{1}\\InprocServer32]\n\"Esc\"=\"a\\\\b\\\"\\n\\u00e9\"\n",
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\Software\\A\\B\\C]\r\n\"x\"=\"y\"\r\n"},
       {"\\", "[", "]", "[-", "\"", "=", "@", "dword:", "hex:", "hex(2):", ",\\\n", "\\u", "\\k", "HKEY_CURRENT_USER",
        "HKEY_CLASSES_ROOT\\", "\n", "\r\n", "\xF0\x9F\x98\x80", "\xED\xA0\x80", ";"}},
      {"INI document", iniDocument,
       {"; comment\r\n[General]\r\nName = Korvale\r\nQuoted=\"x\"\r\n\r\n[Other]\r\nkey=v\r\n",
        "\xEF\xBB\xBF[S]\nk=\xE8\xAA\x9E\n", utf16(u"\uFEFF[S]\r\nk=v\r\n"), "[S]\r\nk=\xA7\x41\r\n"},
       {"[", "]", "=", ";", "\r\n", "\n", "\r", "\xFF\xFE", "\xEF\xBB\xBF", "\xA7", "\"", "'"}},
      {"markup", markup,
       {utf16(u"<speak><voice required='Gender=Female'><pron sym=\"ni3 hao3\">你好</pron><bookmark mark='b&amp;1'/>"
              u"<silence msec=\"300\"/><rate speed='-2'>x &#x1F600; &#65;</rate><!-- c --></voice></speak>"),
        utf16(u"<emph><spell>AB</spell></emph><partofsp part='noun'>n</partofsp><context id='date_mdy'>1/2/3</context>"
              u"<lang langid='404'>中</lang><P><S>s</S></P><eNum Roman>XIV</eNum>")},
       {utf16(u"<"), utf16(u">"), utf16(u"/>"), utf16(u"</"), utf16(u"&#x"), utf16(u"&#"), utf16(u";"), utf16(u"&amp;"),
        utf16(u"=\""), utf16(u"\""), utf16(u"'"), utf16(u"<!--"), utf16(u"-->"), utf16(u"<?"), utf16(u"<voice>"),
        utf16(u"</voice>"), utf16(u"<pron sym='"), utf16(u"&#x10FFFF;"), utf16(u"&#xFFFF;"), std::string("\x00\xD8", 2)}},
  };
  for (const auto& reader : readers) {
    // Each reader gets a fresh mutator with the same seed, so its inputs do not depend on how many
    // inputs the other readers used.
    Mutator mutator(seed, reader.seeds, reader.tokens);
    const auto start = std::chrono::steady_clock::now();
    const int before = findings;
    // The seeds run first without edits, so a seed that fails a check is reported as well.
    for (const auto& s : reader.seeds) reader.run(s);
    for (long i = 0; i < count; ++i) reader.run(mutator.next());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %ld inputs in %.1f s, %d findings\n", reader.name, count + static_cast<long>(reader.seeds.size()),
                seconds, findings - before);
  }
  // The exit status is 1 when any reader reported a finding.
  return findings == 0 ? 0 : 1;
}
