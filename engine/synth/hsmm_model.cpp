/*
 * Parses the three big-endian pdf files into one ModelSet. dp.bin comes first because its state
 * count sets how many per-state counts sp.bin and pp.bin hold. Each reader checks that the fields
 * its counts announce are present before resizing any array. A short file therefore fails with a
 * diagnostic instead of causing a huge allocation or a read past its end.
 */
#include "engine/synth/hsmm_model.h"

#include <cstdint>
#include <new>

#include "engine/synth/hsmm_error.h"
#include "platform/base/byte_io.h"

namespace {

// The pdf files are big-endian 32-bit fields: counts and floats. Every read
// is preceded by a check that the fields are there.
bool HasFields(const kv::ByteReader& in, std::size_t fields) { return fields <= in.remaining() / 4; }
std::size_t FieldsLeft(const kv::ByteReader& in) { return in.remaining() / 4; }
std::int32_t Int(kv::ByteReader& in) { return static_cast<std::int32_t>(in.be32()); }
double Real(kv::ByteReader& in) { return static_cast<double>(in.beFloat()); }

// Reads `count` positive 32-bit counts (one per state); false with the
// message for state k (counted from 0) at the first count not above 0.
bool ReadStateCounts(kv::ByteReader& in, int count, const char* file, const char* message, std::vector<int>& out) {
  // The check comes before the resize, so a huge state count cannot allocate; the message gets k
  // counted from 0.
  if (!HasFields(in, static_cast<std::size_t>(count))) {
    HsmmError(1, "LoadModelFiles: %s is shorter than its counts.\n", file);
    return false;
  }
  out.resize(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    // The unsigned field is reinterpreted as signed, so a high bit shows as a negative count and
    // fails.
    out[k] = Int(in);
    if (out[k] <= 0) {
      HsmmError(1, message, k);
      return false;
    }
  }
  return true;
}

// The offsets of each state's first pdf, in units of `recordSize`
// doubles/records per pdf; false when the file cannot hold them all.
bool StateOffsets(const std::vector<int>& counts, std::size_t recordFields, const kv::ByteReader& in, const char* file,
                  std::vector<std::size_t>& offsets, std::size_t& total) {
  offsets.clear();
  total = 0;
  std::size_t fields = 0;
  const std::size_t available = FieldsLeft(in);
  for (int count : counts) {
    // Offsets count pdfs. With 100 fields left, 10 per record and counts {3, 5}: 3 fits in 10,
    // then 5 fits in the 7 left, giving offsets {0, 3} and a total of 8.
    offsets.push_back(total);
    // Checked before multiplying, so a huge count cannot wrap around.
    if (static_cast<std::size_t>(count) > (available - fields) / recordFields) {
      HsmmError(1, "LoadModelFiles: %s is shorter than its counts.\n", file);
      return false;
    }
    fields += static_cast<std::size_t>(count) * recordFields;
    total += static_cast<std::size_t>(count);
  }
  return true;
}

bool LoadDurations(std::string_view bytes, ModelSet& out) {
  kv::ByteReader in(bytes);
  if (!HasFields(in, 2)) {
    HsmmError(1, "LoadModelFiles: dp.bin is shorter than its counts.\n");
    return false;
  }
  // Both counts must be positive; the state count fixes how many per-state counts the other two
  // files hold.
  out.stateCount = Int(in);
  if (out.stateCount <= 0) {
    HsmmError(1, "LoadModelFiles: #HMM states must be positive value.\n");
    return false;
  }
  out.durationPdfCount = Int(in);
  if (out.durationPdfCount <= 0) {
    HsmmError(1, "LoadModelFiles: #duration pdf must be positive value.\n");
    return false;
  }
  // Each duration pdf holds S means and S variances; D is checked against the fields left before
  // the resize.
  const std::size_t perPdf = 2 * static_cast<std::size_t>(out.stateCount);
  if (static_cast<std::size_t>(out.durationPdfCount) > FieldsLeft(in) / perPdf) {
    HsmmError(1, "LoadModelFiles: dp.bin is shorter than its counts.\n");
    return false;
  }
  out.durationPdfs.resize(perPdf * static_cast<std::size_t>(out.durationPdfCount));
  // Floats are widened to doubles as they are read.
  for (double& v : out.durationPdfs) v = Real(in);
  return true;
}

bool LoadMcep(std::string_view bytes, ModelSet& out) {
  kv::ByteReader in(bytes);
  if (!HasFields(in, 1)) {
    HsmmError(1, "LoadModelFiles: sp.bin is shorter than its counts.\n");
    return false;
  }
  out.mcepVectorSize = Int(in);
  if (out.mcepVectorSize <= 0) {
    HsmmError(1, "LoadModelFiles: vector size of mel-cepstrum part must be positive.\n");
    return false;
  }
  if (!ReadStateCounts(in, out.stateCount, "sp.bin", "LoadModelFiles: #mcep pdf at state %d must be positive value.\n",
                       out.mcepPdfCount)) {
    return false;
  }
  const std::size_t perPdf = 2 * static_cast<std::size_t>(out.mcepVectorSize);
  std::size_t pdfs = 0;
  if (!StateOffsets(out.mcepPdfCount, perPdf, in, "sp.bin", out.mcepOffset, pdfs)) return false;
  // The offsets become indices into mcepPdfs: with V 3 and counts {2, 4}, {0, 2} turns into {0,
  // 12}.
  for (std::size_t& offset : out.mcepOffset) offset *= perPdf;
  out.mcepPdfs.resize(pdfs * perPdf);
  for (double& v : out.mcepPdfs) v = Real(in);
  return true;
}

bool LoadLogF0(std::string_view bytes, ModelSet& out) {
  kv::ByteReader in(bytes);
  if (!HasFields(in, 1)) {
    HsmmError(1, "LoadModelFiles: pp.bin is shorter than its counts.\n");
    return false;
  }
  out.logF0StreamCount = Int(in);
  if (out.logF0StreamCount <= 0) {
    HsmmError(1, "LoadModelFiles: #stream for log f0 part must be positive value.\n");
    return false;
  }
  if (!ReadStateCounts(in, out.stateCount, "pp.bin", "LoadModelFiles: #lf0 pdf at state %d must be positive.\n",
                       out.logF0PdfCount)) {
    return false;
  }
  const std::size_t streams = static_cast<std::size_t>(out.logF0StreamCount);
  std::size_t pdfs = 0;
  // Each stream takes four fields in the file but one LogF0Stream in memory, so the offsets are
  // scaled by L alone: L 3 and counts {2, 1} give {0, 6} and 9 records.
  if (!StateOffsets(out.logF0PdfCount, 4 * streams, in, "pp.bin", out.logF0Offset, pdfs)) return false;
  for (std::size_t& offset : out.logF0Offset) offset *= streams;
  out.logF0Pdfs.resize(pdfs * streams);
  for (LogF0Stream& stream : out.logF0Pdfs) {
    stream.mean = Real(in);
    stream.variance = Real(in);
    stream.voicedWeight = Real(in);
    stream.unvoicedWeight = Real(in);
    const double sum = stream.voicedWeight + stream.unvoicedWeight;
    // Written so that a NaN weight fails too.
    if (!(stream.voicedWeight >= 0 && stream.unvoicedWeight >= 0 && sum >= 0.99 && sum <= 1.01)) {
      HsmmError(1, "LoadModelFiles: voiced/unvoiced weights must be within 0.99 to 1.01.\n");
      return false;
    }
  }
  return true;
}

}  // namespace

bool LoadModelFiles(std::string_view dp, std::string_view sp, std::string_view pp, ModelSet& out) {
  // Cleared first so no value of an earlier model survives into this one.
  out = ModelSet{};
  try {
    // The order is required: sp.bin and pp.bin read stateCount from dp.bin.
    if (LoadDurations(dp, out) && LoadMcep(sp, out) && LoadLogF0(pp, out)) return true;
  } catch (const std::bad_alloc&) {
    HsmmError(1, "HsmmCalloc: Cannot allocate memory.\n");
  }
  // Any refusal or allocation failure leaves out empty.
  out = ModelSet{};
  return false;
}
