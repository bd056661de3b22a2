// Whole requests through Speak: long texts without punctuation, emoji and
// control characters are spoken once and in order; runs longer than a
// chunk's byte-sized counts come in several chunks; a dump request writes
// the units instead of audio.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/sapi/fragment_state.h"
#include "engine/sapi/phonetic_dump.h"
#include "engine/testing/engine_support.h"
#include "engine/sapi/tts_engine.h"
#include "platform/win32/paths.h"

namespace {

using kv::sapi::ScriptedSite;

using SpeakTextsTest = enginetest::SpeakingEngineTest;

// Speaks three long inputs as plain text and checks that the sentences, and the chunks within each
// sentence, follow each other without gap or overlap, in text order, with the audio matching the
// chunk log.
TEST_F(SpeakTextsTest, LongAndStrangeTextsAreSpokenOnceInOrder) {
  std::u16string hanzi;
  const std::u16string cycle = u"銀行人好的中國華民一二三四五";
  // Repeats the 14-character cycle by index modulo its size. Character 14 is 銀 again, so the 1000
  // characters hold no sentence punctuation.
  for (int i = 0; i < 1000; ++i) hanzi += cycle[static_cast<std::size_t>(i) % cycle.size()];
  std::u16string strange;
  // Each of the 100 pieces mixes hanzi, emoji written as surrogate pairs, control characters,
  // U+FFFF, a lone high surrogate and blanks. A single 。 follows the last piece.
  for (int i = 0; i < 100; ++i) strange += u"銀😀好\x01\x07\x1b a😀b\uFFFF\xD800 ";
  strange += u"。";
  // Gives 1000 letters with no blank or punctuation, so only the engine's own limits can break
  // them into sentences.
  const std::u16string letters(1000, u'q');

  for (const std::u16string* text : std::vector<const std::u16string*>{&hanzi, &strange, &letters}) {
    // The log keeps what every Speak call added. Clearing it makes the comparisons below see only
    // this text's sentences and chunks.
    loaded.log->sentences.clear();
    loaded.log->chunks.clear();
    ScriptedSite site;
    // SPF_IS_NOT_XML makes the text be read literally. Without it, the control characters and '<'
    // would not reach the engine as plain characters.
    ASSERT_EQ(kv::sapi::speakWithSite(loaded.engine.get(), *text, SPF_IS_NOT_XML, site), S_OK);

    const auto boundaries = site.eventsOf(SPEI_SENTENCE_BOUNDARY);
    ASSERT_EQ(boundaries.size(), loaded.log->sentences.size());
    // More than one sentence is required even for the inputs without punctuation, so the split has
    // to come from the engine.
    ASSERT_GT(boundaries.size(), 1u);
    // Starting at -1 lets the first sentence, at position 0, pass the strictly-greater check.
    std::int32_t lastPosition = -1;
    for (std::size_t s = 0; s < boundaries.size(); ++s) {
      // Each sentence starts where the audio of the ones before it ends,
      // after every unit of the ones before it.
      ULONGLONG before = 0;
      for (const auto& chunk : loaded.log->chunks)
        if (chunk.sentence < s) before += static_cast<ULONGLONG>(chunk.bytes);
      EXPECT_EQ(boundaries[s].audioOffset, before) << s;
      EXPECT_GT(static_cast<std::int32_t>(boundaries[s].lParam), lastPosition) << s;
      for (const TextUnit& u : loaded.log->sentences[s]) {
        // Units may share a text position, so only a non-decreasing order is required.
        EXPECT_GE(u.textPosition, lastPosition) << s;
        EXPECT_LT(u.textPosition, static_cast<std::int32_t>(text->size())) << s;
        lastPosition = std::max(lastPosition, u.textPosition);
      }
    }
    // Every unit of every sentence is spoken once: the chunks of a sentence
    // cover its units in order, and their audio is what was written.
    ULONGLONG audio = 0;
    std::size_t sentence = 0;
    // The index of the first unit that the next chunk of the current sentence must start at.
    int next = 0;
    for (const auto& chunk : loaded.log->chunks) {
      // When the chunks move to a new sentence, every unit of the previous one must have been
      // taken.
      if (chunk.sentence != sentence) {
        EXPECT_EQ(next, static_cast<int>(loaded.log->sentences[sentence].size())) << sentence;
        sentence = chunk.sentence;
        next = 0;
      }
      EXPECT_EQ(chunk.index, next) << sentence;
      // A chunk that reports zero units used still moves on by one. For example, index 5 with used
      // 0 expects the next chunk at index 6.
      next = chunk.index + std::max(chunk.used, 1);
      audio += static_cast<ULONGLONG>(chunk.bytes);
    }
    // Every written byte belongs to a logged chunk, and every logged chunk's bytes were written.
    EXPECT_EQ(site.bytesWritten(), audio);
    EXPECT_GT(enginetest::Rms(site.audio()), 1.0);
  }
}

TEST_F(SpeakTextsTest, LongRunsComeInChunksOfAtMost255Units) {
  // A part of speech reads the whole fragment as one sentence.
  std::u16string markup = u"<partofsp part=\"noun\">";
  for (int i = 0; i < 600; ++i) markup += u"銀";
  markup += u"</partofsp>";
  ScriptedSite site;
  ASSERT_EQ(Speak(markup, site), S_OK);
  ASSERT_EQ(loaded.log->sentences.size(), 1u);
  ASSERT_EQ(loaded.log->sentences[0].size(), 600u);
  std::vector<int> used;
  for (const auto& chunk : loaded.log->chunks) used.push_back(chunk.used);
  // A chunk counts its units in a byte, so 600 units split as 255 + 255 + 90.
  EXPECT_EQ(used, (std::vector<int>{255, 255, 90}));
  ASSERT_EQ(site.writes().size(), 3u);
  // One phoneme and one word per syllable, in order, each chunk's first at
  // the start of its audio.
  const auto phonemes = site.eventsOf(SPEI_PHONEME);
  ASSERT_EQ(phonemes.size(), 600u);
  const auto words = site.eventsOf(SPEI_WORD_BOUNDARY);
  ASSERT_EQ(words.size(), 600u);
  // The first phoneme of each later chunk sits at the total size of the writes before it.
  EXPECT_EQ(phonemes[255].audioOffset, site.writes()[0].size());
  EXPECT_EQ(phonemes[510].audioOffset, site.writes()[0].size() + site.writes()[1].size());
  for (std::size_t i = 0; i < phonemes.size(); ++i) {
    if (i > 0) {
      EXPECT_GT(phonemes[i].audioOffset, phonemes[i - 1].audioOffset) << i;
    }
    EXPECT_LT(phonemes[i].audioOffset, site.bytesWritten()) << i;
    // The opening tag <partofsp part="noun"> is 22 characters long, so the i-th 銀 stands at text
    // position 22 + i.
    EXPECT_EQ(words[i].lParam, static_cast<LPARAM>(22 + i)) << i;
    const WPARAM next = i + 1 < phonemes.size() ? phonemes[i].lParam : 0;
    // Every syllable is the same 銀, so the next-phoneme code in the low word equals this phoneme's
    // own code. The last one names 0.
    EXPECT_EQ(phonemes[i].wParam & 0xFFFF, next) << i;
  }
}

TEST_F(SpeakTextsTest, DumpRequestWritesUnitsInsteadOfAudio) {
  const std::string folder = CTTSEngObj::UserFolder();
  std::filesystem::create_directories(kv::win32::hostPathA(folder));
  // The request file in the user folder holds the mode and the dump file's name.
  std::ofstream(kv::win32::hostPathA(folder + "\\" + kDumpRequestName), std::ios::binary) << "1 dump.dat";

  ScriptedSite site;
  ASSERT_EQ(Speak(u"<pron sym=\"a1 a2\">xy</pron>。<pron sym=\"a3\">z</pron>", site), S_OK);
  // A dump request sends no audio at all, only the sentence events. 。 splits the text into two
  // sentences.
  EXPECT_EQ(site.bytesWritten(), 0u);
  for (const auto& e : site.events()) EXPECT_EQ(e.id, SPEI_SENTENCE_BOUNDARY);
  EXPECT_EQ(site.eventsOf(SPEI_SENTENCE_BOUNDARY).size(), 2u);

  std::ifstream in(kv::win32::hostPathA(folder + "\\dump.dat"), std::ios::binary);
  const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The dump is a 4-byte header followed by 8 bytes per unit. The three units are the syllables
  // a1, a2 and a3.
  ASSERT_EQ(dump.size(), 4u + 3 * 8);
  // Reads a little-endian 16-bit value from two bytes of the dump.
  auto le16 = [&](std::size_t at) { return static_cast<int>(static_cast<unsigned char>(dump[at]) | static_cast<unsigned char>(dump[at + 1]) << 8); };
  EXPECT_EQ(le16(0), 3);
  // Byte 6 of each record holds tone × 1000 plus the syllable's code. Here a1, a2 and a3 give
  // 1015, 2015 and 3015.
  EXPECT_EQ(le16(4 + 6), 1015);
  EXPECT_EQ(le16(4 + 8 + 6), 2015);
  EXPECT_EQ(le16(4 + 16 + 6), 3015);
}

}  // namespace

namespace {

// Speaks `markup` with the engine's own front end after writing `request`
// as the dump request; returns the dump file's bytes ("" when none).
class SpeakDumpTest : public SpeakTextsTest {
 protected:
  std::string SpeakWithRequest(const std::string& request, std::u16string_view markup, ScriptedSite& site) {
    const std::string folder = CTTSEngObj::UserFolder();
    std::filesystem::create_directories(kv::win32::hostPathA(folder));
    // Removing an earlier dump first means an empty result can only mean that this request wrote
    // none.
    std::filesystem::remove(kv::win32::hostPathA(folder + "\\dump.dat"));
    std::ofstream(kv::win32::hostPathA(folder + "\\" + kDumpRequestName), std::ios::binary) << request;
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void.
    EXPECT_EQ(Speak(markup, site), S_OK);
    std::ifstream in(kv::win32::hostPathA(folder + "\\dump.dat"), std::ios::binary);
    // A missing file leaves the stream failed, so the returned string is empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static int Le16(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
  }
};

TEST_F(SpeakDumpTest, ModeOneDumpsTheSyllablesOfChineseText) {
  ScriptedSite site;
  const std::string dump = SpeakWithRequest("1 dump.dat", u"銀行，", site);
  EXPECT_EQ(site.bytesWritten(), 0u);
  ASSERT_GE(dump.size(), 4u + 2 * 8);
  // The header counts the two syllables 銀 and 行; the comma adds none.
  ASSERT_EQ(Le16(dump, 0), 2);
  for (int i = 0; i < 2; ++i) {
    const int code = Le16(dump, 4 + 8 * i + 6);
    EXPECT_GE(code, 1015) << i;
    EXPECT_LE(code, 5431) << i;
  }
}

TEST_F(SpeakDumpTest, ModeOneDumpsNumbers) {
  ScriptedSite site;
  const std::string dump = SpeakWithRequest("1 dump.dat", u"65537", site);
  EXPECT_EQ(site.bytesWritten(), 0u);
  ASSERT_GE(dump.size(), 4u);
  // The number's reading is only required to yield at least one unit, and no audio.
  EXPECT_GT(Le16(dump, 0), 0);
}

TEST_F(SpeakDumpTest, UnsafeDumpNamesAreRefusedAndTheTextSpoken) {
  // A parent-folder step, a subfolder and a drive-relative name are all refused. No dump is
  // written, and the text is spoken instead.
  for (const char* request : {"1 ../dump.dat", "1 sub\\dump.dat", "1 C:dump.dat"}) {
    ScriptedSite site;
    EXPECT_TRUE(SpeakWithRequest(request, u"銀行", site).empty()) << request;
    EXPECT_GT(site.bytesWritten(), 0u) << request;
  }
}

TEST_F(SpeakDumpTest, AMissingUserFolderSpeaksNormally) {
  std::error_code ec;
  // The error_code overload keeps the removal from throwing if the folder is already missing.
  std::filesystem::remove_all(kv::win32::hostPathA(CTTSEngObj::UserFolder()), ec);
  ScriptedSite site;
  EXPECT_EQ(Speak(u"銀行", site), S_OK);
  EXPECT_GT(site.bytesWritten(), 0u);
}

}  // namespace
