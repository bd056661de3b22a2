// A mutation fuzzer for the readers of the engine's data files: S2P.dat,
// the English lexicon and alphabet, the user dictionary, mp.bin, the pdf
// and tree files, mDic.dat and mPOS_PROB.dat. Each reader gets seeds made
// by the project's own writers and random mutations of them (bytes flipped,
// ranges cut, copied or zeroed, counts set to edge values, the file cut or
// grown); a reader that reads outside its buffer is caught by the address
// sanitizer. Built only with KV_FUZZ:
//   cmake -S . -B build-san -G Ninja -DKV_SANITIZE=ON -DKV_FUZZ=ON
//   cmake --build build-san --target engine_data_readers_fuzz
//   build-san/bin/engine_data_readers_fuzz [reader|all] [inputs] [seed]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/synth/chinese_labels.h"
#include "engine/synth/decision_tree.h"
#include "engine/synth/hsmm_model.h"
#include "engine/synth/model_writer.h"
#include "engine/synth/synthesis_parameters.h"
#include "engine/testing/small_model.h"
#include "engine/text/chinese_codes.h"
#include "engine/text/dictionary_view.h"
#include "engine/text/dictionary_writer.h"
#include "engine/text/english_lexicon.h"
#include "engine/text/lexicon_writer.h"
#include "engine/text/pos_model.h"
#include "engine/text/syllable_table.h"
#include "engine/text/text_unit_store.h"
#include "engine/text/user_dictionary.h"
#include "platform/base/byte_io.h"
#include "platform/base/diagnostics.h"

namespace {

using Bytes = std::string;

// Turns seed files into damaged inputs; each reader builds its own Mutator from the same seed
// number, so a reader's inputs repeat in the same build whether it runs alone or under "all".
class Mutator {
 public:
  explicit Mutator(unsigned seed) : random_(seed) {}

  // Needs at least one seed. It starts from a copy of one seed picked at random and applies 1 to 8
  // random steps, each acting on the result of the one before.
  Bytes Mutate(const std::vector<Bytes>& seeds) {
    Bytes b = seeds[Below(seeds.size())];
    const int steps = 1 + static_cast<int>(Below(8));
    for (int i = 0; i < steps; ++i) Step(b, seeds);
    return b;
  }

 private:
  // Answers a uniform value in [0, n-1], or 0 for n == 0, so callers can pass b.size() + 1 for an
  // empty b and get 0 rather than an empty range.
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  void Step(Bytes& b, const std::vector<Bytes>& seeds) {
    // Values that sit at the edges of byte, 16-bit and 32-bit counts and of the sign bit; written
    // as 16 bits they are cut to the low half, so 0x10000 lands as 0 and 0x7FFFFFFF as 0xFFFF.
    static constexpr std::uint32_t kEdges[] = {0, 1, 2, 4, 5, 0x7F, 0x80, 0xFF, 0x100, 0xFFFF, 0x10000,
                                               0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    // Ten kinds of step, each with the same odds; the default branch takes the tenth.
    switch (Below(10)) {
      case 0:  // flip bits
        // XOR with one bit from 1u << 0..7 changes exactly one bit of one byte.
        if (!b.empty()) b[Below(b.size())] ^= static_cast<char>(1u << Below(8));
        break;
      case 1:  // a random byte
        if (!b.empty()) b[Below(b.size())] = static_cast<char>(Below(256));
        break;
      case 2:  // cut the file
        // The new size is in [0, size], so the file may also keep its whole length.
        b.resize(Below(b.size() + 1));
        break;
      case 3: {  // remove a range
        if (b.empty()) break;
        const std::size_t at = Below(b.size());
        // The length runs from 0 up to the bytes left after `at`: for size 10 and at 7, 0 to 3
        // bytes go.
        b.erase(at, Below(b.size() - at + 1));
        break;
      }
      case 4: {  // copy a range elsewhere
        if (b.empty()) break;
        const std::size_t from = Below(b.size());
        // substr stops at the end, so the copied part is 1 to 64 bytes, fewer near the end; it
        // then goes in at any position, the end included.
        const Bytes part = b.substr(from, Below(64) + 1);
        b.insert(Below(b.size() + 1), part);
        break;
      }
      case 5: {  // zero a range
        if (b.empty()) break;
        const std::size_t at = Below(b.size());
        // At most 256 bytes, and never past the end: at 100 of 120 clears at most 20.
        const std::size_t n = std::min(b.size() - at, Below(256) + 1);
        std::memset(b.data() + at, 0, n);
        break;
      }
      case 6: {  // an edge value in a 16- or 32-bit field
        const std::uint32_t v = kEdges[Below(std::size(kEdges))];
        const bool wide = Below(2) == 1;
        const std::size_t width = wide ? 4 : 2;
        if (b.size() < width) break;
        // The offset leaves room for the whole field: size 5 and width 4 allow offsets 0 and 1.
        auto* p = reinterpret_cast<std::uint8_t*>(b.data()) + Below(b.size() - width + 1);
        if (wide) {
          // The field goes in little-endian, the order the engine's files use through kv's byte
          // helpers.
          kv::storeLe32(p, v);
        } else {
          kv::storeLe16(p, static_cast<std::uint16_t>(v));
        }
        break;
      }
      case 7:  // grow with zeros or noise
        if (Below(2) == 0) {
          // Up to 511 zero bytes on the end.
          b.append(Below(512), '\0');
        } else {
          for (std::size_t n = Below(64); n > 0; --n) b.push_back(static_cast<char>(Below(256)));
        }
        break;
      case 8: {  // splice another seed
        const Bytes& other = seeds[Below(seeds.size())];
        // A prefix of this input joined to a suffix of another seed; either part may be empty, so
        // the result can be a whole seed or nothing.
        b = b.substr(0, Below(b.size() + 1)) + other.substr(Below(other.size() + 1));
        break;
      }
      default:  // all zeros or all noise of some length
        // 0 to 4095 copies of one byte, zero or random, so an empty input is also tried.
        b.assign(Below(4096), Below(2) == 0 ? '\0' : static_cast<char>(Below(256)));
        break;
    }
  }

  std::mt19937 random_;
};

// ---- Seeds, from the project's writers

std::vector<Bytes> S2PSeeds() {
  // Each syllable gets 1 to 4 phones, named P1 to P42; "P42" and its terminator fill the 4 bytes
  // snprintf is given. The second seed is the same count of WORDs, all zero.
  SyllablePhoneTable table{};
  for (int k = 0; k < kSyllableCount; ++k) {
    table[k].count = static_cast<WORD>(1 + k % 4);
    for (WORD p = 0; p < table[k].count; ++p) std::snprintf(table[k].names[p].data(), 4, "P%d", (k + p) % 42 + 1);
  }
  return {SyllablePhoneBytes(table), Bytes(2 * kSyllableCount, '\0')};
}

std::vector<Bytes> LexiconSeeds() {
  std::vector<EnglishEntry> words;
  // Words with an apostrophe and a hyphen are included; each character's code modulo
  // kEnglishPhoneCount serves as a phone, so every phone is in range.
  for (const char* w : {"a", "bank", "don't", "hello", "world", "x-ray", "zebra"}) {
    EnglishEntry e{w, {}};
    for (const char* c = w; *c; ++c) e.phones.push_back(static_cast<std::uint8_t>(*c % kEnglishPhoneCount));
    words.push_back(e);
  }
  Bytes image, error;
  BuildEnglishDictionary(words, image, &error);
  // The builder's error text is not looked at; the second seed is four zero bytes.
  return {image, Bytes(4, '\0')};
}

// A little-endian UTF-16 file: the FF FE mark, then each code unit in two bytes.
Bytes Utf16File(std::u16string_view text) {
  Bytes b = "\xFF\xFE";
  kv::ByteWriter out(b);
  for (char16_t ch : text) out.le16(ch);
  return b;
}

// Lines end in CRLF; the second file has no line end at all, and the third opens with an empty
// line and does not end in one.
std::vector<Bytes> UserDictionarySeeds() {
  return {Utf16File(u"銀行\tㄧㄣˊ\tㄏㄤˊ\r\n行\tㄒㄧㄥˊ\r\n媽媽\tㄇㄚ\tㄇㄚ˙\r\n"),
          Utf16File(u"打斗\tㄉㄚˇ\tㄉㄡˋ"), Utf16File(u"\r\n好\tㄏㄠˇ\r\n\xCDCD")};
}

// 0 to 2 are the three pdf files, 3 the tree files as text, and any other value the parameter
// file, built once with the parameters as the second argument and once with null.
std::vector<Bytes> ModelSeeds(int which) {
  const synthtest::SmallModel m = synthtest::MakeSmallModel(24, 3);
  switch (which) {
    case 0: return {DurationPdfBytes(m.model)};
    case 1: return {McepPdfBytes(m.model)};
    case 2: return {LogF0PdfBytes(m.model)};
    case 3: return {TreeFileText(m.trees[kDurationTree], kDurationTree), TreeFileText(m.trees[kMcepTree], kMcepTree)};
    default: return {ModelParameterBytes(m.parameters, &m.parameters), ModelParameterBytes(m.parameters, nullptr)};
  }
}

// 200 characters with one reading each, character 3 with two readings and two tags, and one word
// per length from 2 to kMaxWordLength; the length-5 word carries six tags. The dictionary image
// and a POS model image both come back as seeds.
std::vector<Bytes> DictionarySeeds() {
  DictionaryContents contents;
  contents.characters.resize(200);
  for (int c = 0; c < 200; ++c) {
    contents.characters[c].readings = {MakeReading(1 + c % 5, 1 + c % kSyllableCount)};
    contents.characters[c].frequency = static_cast<BYTE>(c);
  }
  contents.characters[3].readings.push_back(MakeReading(2, 7));
  contents.characters[3].tags = {{PosTag::Noun, MakeReading(1, 4), 0.5f}, {PosTag::Verb, MakeReading(2, 7), -1.0f}};
  for (int length = 2; length <= kMaxWordLength; ++length) {
    DicWord w;
    for (int i = 0; i < length; ++i) {
      w.codes.push_back(CodeOfCharIndex(i + length));
      w.readings.push_back(contents.characters[i + length].readings[0]);
    }
    w.frequency = 9;
    w.tags = length == 5 ? std::vector<PosTag>(6, PosTag::Numeral) : std::vector<PosTag>{PosTag::Noun};
    contents.words.push_back(w);
  }
  Bytes image, error;
  BuildDictionary(contents, image, nullptr, &error);
  Bytes pos;
  BuildPosModel(std::vector<double>(kPosTagCount, 0.5), std::vector<double>(kPosTagCount * kPosTagCount, -1.0), pos,
                nullptr);
  return {image, pos};
}

// ---- Readers: each takes the bytes in a buffer of exactly their size.

std::vector<BYTE> Exact(const Bytes& b) { return std::vector<BYTE>(b.begin(), b.end()); }

// The outcome is not checked: a run passes when parsing stays inside the bytes.
void ReadS2P(const Bytes& b) {
  SyllablePhoneTable table{};
  std::string problem;
  const Bytes copy = b;  // a std::string's bytes end at size()
  ParseSyllablePhones(std::string_view(copy.data(), copy.size()), table, &problem);
}

// After a successful Open every stored word is looked up, then a few fixed words, the empty one
// among them.
void ReadLexicon(const Bytes& b) {
  const std::vector<BYTE> bytes = Exact(b);
  EnglishDictionary dictionary;
  std::string problem, pronunciation;
  if (!dictionary.Open(bytes, &problem)) return;
  for (int i = 0; i < dictionary.Count(); ++i) dictionary.LookUp(dictionary.Word(i), pronunciation);
  for (const char* w : {"a", "zebra", "hello", "", "zz"}) dictionary.LookUp(w, pronunciation);
}

// The store holds the characters the seed entries name, so parsed entries have units they can
// apply to.
void ReadUserDictionary(const Bytes& b) {
  const std::vector<UserEntry> entries = ParseUserDictionary(b);
  CTextUnitStore store;
  UnitAttributes attributes{};
  for (char16_t ch : std::u16string_view(u"銀行行媽媽媽打斗好")) {
    TextUnit unit = MakeTextUnit(attributes, store.Count());
    unit.code = Big5CodeOf(ch);
    unit.doubleByte = 1;
    store.Append(unit);
  }
  ApplyUserEntries(store, entries);
}

// Only file `which` is mutated; the other two stay the writer's good output, built once on the
// first call.
void ReadPdfs(int which, const Bytes& b) {
  static const std::vector<Bytes> good = {ModelSeeds(0)[0], ModelSeeds(1)[0], ModelSeeds(2)[0]};
  Bytes files[3] = {good[0], good[1], good[2]};
  files[which] = b;
  ModelSet model;
  LoadModelFiles(files[0], files[1], files[2], model);
}

// Every input is read as the mcep tree file, the duration seed too; each tree loaded is then
// searched with one label.
void ReadTrees(const Bytes& b) {
  TreeFile file;
  if (!LoadTreesFile(b, kMcepTree, file)) return;
  for (const DecisionTree& tree : file.trees) FindLeafPdf("x-a+sil", file, tree);
}

void ReadParameters(const Bytes& b) {
  SynthesisParameters working, second;
  ParseModelParameters(b, working, second);
}

// The same bytes go to both the dictionary view and the POS model, so each seed also tests the
// reader it was not written for.
void ReadDictionary(const Bytes& b) {
  const std::vector<BYTE> bytes = Exact(b);
  DictionaryView view;
  std::string problem;
  if (view.Open(bytes, &problem)) {
    for (int c = 0; c < 40; ++c) {
      WORD codes[kMaxWordLength];
      for (int i = 0; i < kMaxWordLength; ++i) codes[i] = CodeOfCharIndex(c + i);
      CandidateRecord record;
      // Looks up words from 40 start positions with kMaxWordLength - 1 codes, then checks a
      // three-code word.
      view.LookupWords(codes, kMaxWordLength - 1, record);
      view.IsDictionaryWord(codes, 3);
    }
  }
  PosModel pos;
  pos.Read(bytes, &problem);
}

// One fuzz target: the name given on the command line, its seed maker and its reader.
struct Reader {
  const char* name;
  std::function<std::vector<Bytes>()> seeds;
  std::function<void(const Bytes&)> read;
};

}  // namespace

// Arguments: the reader name or "all", the count of mutated inputs per reader (10000 by default)
// and the seed (1 by default); a count that is not a number makes std::stol throw.
int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "all";
  const long inputs = argc > 2 ? std::stol(argv[2]) : 10000;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::stoul(argv[3])) : 1;
  // The readers say why they refuse; a fuzz run refuses almost everything.
  kv::setDiagnosticSink([](std::string_view, std::string_view) {});

  const Reader readers[] = {
      {"s2p", S2PSeeds, ReadS2P},
      {"lexicon", LexiconSeeds, ReadLexicon},
      {"userdict", UserDictionarySeeds, ReadUserDictionary},
      {"mp", [] { return ModelSeeds(4); }, ReadParameters},
      {"dp", [] { return ModelSeeds(0); }, [](const Bytes& b) { ReadPdfs(0, b); }},
      {"sp", [] { return ModelSeeds(1); }, [](const Bytes& b) { ReadPdfs(1, b); }},
      {"pp", [] { return ModelSeeds(2); }, [](const Bytes& b) { ReadPdfs(2, b); }},
      {"trees", [] { return ModelSeeds(3); }, ReadTrees},
      {"dic", DictionarySeeds, ReadDictionary},
  };
  bool any = false;
  for (const Reader& r : readers) {
    if (only != "all" && only != r.name) continue;
    any = true;
    const std::vector<Bytes> seeds = r.seeds();
    Mutator mutator(seed);
    const auto start = std::chrono::steady_clock::now();
    // The unmutated seeds are read first, so a fault in the reader on good input shows before any
    // mutation.
    for (const Bytes& s : seeds) r.read(s);
    for (long i = 0; i < inputs; ++i) r.read(mutator.Mutate(seeds));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Reached only when every input has been read, since a sanitizer report ends the process; the
    // count includes the seeds.
    std::printf("%-9s %ld inputs in %.1f s, no fault\n", r.name, inputs + static_cast<long>(seeds.size()), seconds);
  }
  // A reader name that matched nothing prints the usage and exits with 2.
  if (!any) {
    std::fprintf(stderr, "usage: %s [s2p|lexicon|userdict|mp|dp|sp|pp|trees|dic|all] [inputs] [seed]\n", argv[0]);
    return 2;
  }
  return 0;
}
