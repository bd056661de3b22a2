// One full-context label with the prosody factors of its text unit: the unit
// that label builders hand to generation. Records lie in one contiguous array.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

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
