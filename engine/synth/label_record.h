// One full-context label with the prosody factors of its text unit: the unit
// that label builders hand to generation. Records lie in one contiguous array.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

// The centre phone of a full-context label: the text between the first "-"
// and the following "+" (empty when either is missing).
inline std::string_view CentrePhone(std::string_view label) {
  const std::size_t minus = label.find('-');
  if (minus == std::string_view::npos) return {};
  const std::size_t plus = label.find('+', minus + 1);
  if (plus == std::string_view::npos) return {};
  return label.substr(minus + 1, plus - minus - 1);
}

struct LabelRecord {
  float volumeFactor = 1.0f;
  float pitchFactor = 1.0f;
  float speedFactor = 1.0f;
  char text[180] = {};  // zero-terminated

  // The text up to its terminator, never beyond the field.
  std::string_view Text() const { return {text, strnlen(text, sizeof text)}; }
  // Stores `label`, cut to the 179 bytes the field holds with its terminator.
  void SetText(std::string_view label) {
    const std::size_t n = std::min(label.size(), sizeof text - 1);
    std::memcpy(text, label.data(), n);
    std::memset(text + n, 0, sizeof text - n);
  }
};
