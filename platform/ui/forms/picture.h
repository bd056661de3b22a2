// Pictures of the forms runtime (StdPicture): an object held by reference,
// a bitmap (or an icon) with its size in HiMetric units (0.01 mm), and the
// picture loader for BMP and JPEG files. The bitmap belongs to the picture
// and ends with its last reference.
#pragma once

#include <QImage>
#include <memory>
#include <string>

#include "platform/ui/gdi/gdi.h"

namespace kv::ui::forms {

constexpr short vbPicTypeNone = 0;
constexpr short vbPicTypeBitmap = 1;
constexpr short vbPicTypeIcon = 3;

class Picture {
 public:
  Picture() = default;  // Nothing
  static Picture fromImage(const QImage& image);
  // Takes the icon's image; the handle stays the caller's.
  static Picture fromIcon(HICON icon);

  bool isNothing() const { return !data_; }
  explicit operator bool() const { return !isNothing(); }
  short Type() const;
  // The bitmap (or icon) handle; null for Nothing.
  HANDLE Handle() const;
  HBITMAP bitmap() const;
  long Width() const;   // HiMetric
  long Height() const;  // HiMetric
  QSize pixelSize() const;
  QImage image() const;
  // The same object (pictures compare by reference, as object references do).
  bool operator==(const Picture& other) const { return data_ == other.data_; }

 private:
  struct Data;
  std::shared_ptr<Data> data_;
};

// HiMetric and pixels at 96 dots per inch, rounded.
long pixelsToHiMetric(int pixels);
int hiMetricToPixels(long hiMetric);

// Reads a BMP or JPEG file (a Windows path). An empty name gives Nothing;
// a missing file, another format or a damaged image gives Nothing and says
// why in `error` (the runtime's error 53 "File not found" or 481 "Invalid
// picture").
Picture LoadPicture(std::u16string_view path = {}, int* errorNumber = nullptr);

}  // namespace kv::ui::forms
