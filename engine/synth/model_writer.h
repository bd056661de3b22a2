// Writers of a voice model folder's formats (tree files, pdf files, mp.bin),
// the counterparts of the readers: the tests and the voice builders make
// their models with them. Files are replaced atomically.
#pragma once

#include <filesystem>
#include <string>

#include "engine/synth/chinese_labels.h"
#include "engine/synth/decision_tree.h"
#include "engine/synth/hsmm_model.h"
#include "engine/synth/synthesis_parameters.h"

// The text of a tree file: question lines, then each tree as a header
// "{*}[state]" and its body. Node k is written as number -k (the root 0);
// a leaf as "<dur|lf0|mgc>_s<state>_<pdf>".
std::string TreeFileText(const TreeFile& file, TreeKind kind);

// dp.bin, sp.bin and pp.bin of `model`: big-endian 32-bit counts and floats.
// The flat arrays are written in order; their sizes must agree with the
// counts (the offsets are not used). Empty strings when they do not.
std::string DurationPdfBytes(const ModelSet& model);
std::string McepPdfBytes(const ModelSet& model);
std::string LogF0PdfBytes(const ModelSet& model);

// S2P.dat: per syllable a little-endian 16-bit count and that many 4-byte
// phone names.
std::string SyllablePhoneBytes(const SyllablePhoneTable& table);

// mp.bin: 12 little-endian doubles, or 24 with a second set.
std::string ModelParameterBytes(const SynthesisParameters& working, const SynthesisParameters* second);

// Writes the six model files into `folder` (created when missing). False
// with a diagnostic when a file cannot be written or the
// model's arrays disagree with its counts.
bool WriteModelFolder(const std::filesystem::path& folder, const TreeSet& trees, const ModelSet& model);
bool WriteModelParameters(const std::filesystem::path& path, const SynthesisParameters& working,
                          const SynthesisParameters* second);
