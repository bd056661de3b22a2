// The GBK-to-Big5 table: for every double-byte GBK code from lead 0xA0 on,
// the Big5 pair of its traditional form (00 00 when Big5 has none). Pairs
// stand at byte offset (lead × 255 + trail) × 2 − 81602, rows 255 pairs apart.
// The table is built once per process from ICU's simplified-to-traditional
// mapping, character for character.
#include <array>
#include <memory>
#include <mutex>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include "engine/text/big5.h"
#include "platform/win32/codepage.h"
#include "platform/base/diagnostics.h"

namespace {

// Lead 0xFE with trail 0xFE gives (254 × 255 + 254) × 2 − 81602 = 48446, so the last pair fills
// bytes 48446 and 48447, the end of the table.
constexpr int kTableBytes = 48448;
constexpr int kOffsetBase = 81602;

// For example, lead 0xA0 with trail 0x40 gives (160 × 255 + 64) × 2 − 81602 = 126, and lead 0xA0
// with trail 0x00 gives −2.
int PairOffset(std::uint8_t lead, std::uint8_t trail) { return (lead * 255 + trail) * 2 - kOffsetBase; }

using Table = std::array<std::uint8_t, kTableBytes>;

void Build(Table& table) {
  // The table is zeroed first, so every code left unmapped reads as 00 00, and so does the whole
  // table if the transliterator cannot be created.
  table.fill(0);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> toTraditional(
      icu::Transliterator::createInstance("Hans-Hant", UTRANS_FORWARD, status));
  if (U_FAILURE(status) || !toTraditional) {
    kv::diagnosticf("engine", "no simplified-to-traditional mapping (%s); GBK text stays unread",
                 u_errorName(status));
    return;
  }
  for (int lead = 0xA0; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const char gbk[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string simplified = kv::win32::toWide(std::string_view(gbk, 2), 936);
      // Skips codes that the code page decodes to anything other than exactly one UTF-16 unit, or
      // to U+FFFD.
      if (simplified.size() != 1 || simplified[0] == 0xFFFD) continue;
      icu::UnicodeString text(simplified[0]);
      toTraditional->transliterate(text);
      // Only one-to-one conversions are kept; a traditional form of several UTF-16 units leaves
      // the pair at 00 00.
      if (text.length() != 1) continue;
      const char16_t traditional = text.charAt(0);
      bool usedDefault = false;
      const std::string big5 = kv::win32::toMultiByte(std::u16string_view(&traditional, 1), 950, &usedDefault);
      // A character replaced by the default, or a Big5 result that is not exactly two bytes,
      // leaves the pair at 00 00.
      if (usedDefault || big5.size() != 2) continue;
      const int offset = PairOffset(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
      table[offset] = static_cast<std::uint8_t>(big5[0]);
      table[offset + 1] = static_cast<std::uint8_t>(big5[1]);
    }
  }
}

const Table& GbkTable() {
  static std::once_flag once;
  static Table table;
  // call_once runs Build on the first call only, even when several threads call at once; every
  // later call returns the same finished table.
  std::call_once(once, [] { Build(table); });
  return table;
}

}  // namespace

void GbkToBig5(std::string_view gbk, std::string& out) {
  if (gbk.empty()) return;
  const auto lead = static_cast<std::uint8_t>(gbk[0]);
  // Bytes up to 0x80, and a lead byte with no trail after it, are copied as a single byte. Leads
  // 0x81..0x9F go on to the range check below.
  if (lead <= 0x80 || gbk.size() < 2) {
    out.push_back(gbk[0]);
    return;
  }
  const int offset = PairOffset(lead, static_cast<std::uint8_t>(gbk[1]));
  // Codes before the table (any lead below 0xA0, or lead 0xA0 with trail 0x00) give 00 00 without
  // ever building the table.
  if (offset < 0 || offset + 1 >= kTableBytes) {
    out.append(2, '\0');
    return;
  }
  const Table& table = GbkTable();
  out.push_back(static_cast<char>(table[offset]));
  out.push_back(static_cast<char>(table[offset + 1]));
}
