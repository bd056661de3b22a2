/*
 * Pictures share one reference-counted Data block, so a copy shares its image, and the GDI bitmap
 * is deleted once, when the last copy goes. fromImage keeps an RGB32 copy of the image and makes a
 * bitmap from it. fromIcon keeps the icon handle and its image but makes no bitmap. LoadPicture
 * opens a file, accepts only bitmap and JPEG headers within a size limit, and reports failures
 * through an error number; sizes come out in HiMetric at 96 dots per inch.
 */
#include "platform/ui/forms/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <cmath>

#include "platform/ui/core/resources.h"
#include "platform/ui/gdi/gdi_qt.h"
#include "platform/win32/paths.h"

namespace kv::ui::forms {
namespace {

// The largest picture side the loader takes; a header that claims more is
// damaged or hostile.
constexpr int kMaxSide = 8192;

}  // namespace

struct Picture::Data {
  ~Data() {
    // Only the bitmap is deleted here; the icon handle is left as it is.
    if (bitmap) DeleteObject(bitmap);
  }
  short type = vbPicTypeBitmap;
  HBITMAP bitmap = nullptr;
  HICON icon = nullptr;
  QImage image;
};

Picture Picture::fromImage(const QImage& image) {
  Picture p;
  // A null image gives an empty picture of type none.
  if (image.isNull()) return p;
  p.data_ = std::make_shared<Data>();
  p.data_->image = image.convertToFormat(QImage::Format_RGB32);
  p.data_->bitmap = kv::ui::bitmapFromImage(p.data_->image);
  return p;
}

Picture Picture::fromIcon(HICON icon) {
  Picture p;
  QImage image = kv::ui::iconImage(icon);
  if (image.isNull()) return p;
  p.data_ = std::make_shared<Data>();
  p.data_->type = vbPicTypeIcon;
  p.data_->icon = icon;
  p.data_->image = image;
  return p;
}

short Picture::Type() const { return data_ ? data_->type : vbPicTypeNone; }
HANDLE Picture::Handle() const {
  if (!data_) return nullptr;
  return data_->type == vbPicTypeIcon ? static_cast<HANDLE>(data_->icon) : static_cast<HANDLE>(data_->bitmap);
}
// Null for icons, so code that needs a bitmap, such as ImageList::Draw, skips them.
HBITMAP Picture::bitmap() const { return data_ && data_->type == vbPicTypeBitmap ? data_->bitmap : nullptr; }
long Picture::Width() const { return data_ ? pixelsToHiMetric(data_->image.width()) : 0; }
long Picture::Height() const { return data_ ? pixelsToHiMetric(data_->image.height()) : 0; }
QSize Picture::pixelSize() const { return data_ ? data_->image.size() : QSize(); }
QImage Picture::image() const { return data_ ? data_->image : QImage(); }

// HiMetric is hundredths of a millimetre, so 96 pixels, one inch, is 2540. Example: 100 pixels
// gives 2645.83, rounded to 2646.
long pixelsToHiMetric(int pixels) { return std::lround(pixels * 2540.0 / 96.0); }
int hiMetricToPixels(long hiMetric) { return static_cast<int>(std::lround(hiMetric * 96.0 / 2540.0)); }

Picture LoadPicture(std::u16string_view path, int* errorNumber) {
  auto fail = [&](int number) {
    if (errorNumber) *errorNumber = number;
    return Picture();
  };
  // The error number is cleared first; an empty path returns an empty picture with no error.
  if (errorNumber) *errorNumber = 0;
  if (path.empty()) return Picture();
  QFile file(QString::fromStdString(kv::win32::hostPath(path).string()));
  // 53 when the file cannot be opened; 481 below for a refused format or size or a failed decode.
  if (!file.open(QIODevice::ReadOnly)) return fail(53);
  // Only what the loader is meant to read: a bitmap ("BM") or a JPEG image
  // (FF D8 FF); anything else is refused before a decoder sees it.
  const QByteArray head = file.peek(3);
  const char* format = nullptr;
  if (head.startsWith("BM"))
    format = "bmp";
  else if (head.size() == 3 && static_cast<unsigned char>(head[0]) == 0xFF &&
           static_cast<unsigned char>(head[1]) == 0xD8 && static_cast<unsigned char>(head[2]) == 0xFF)
    format = "jpeg";
  if (!format) return fail(481);
  QImageReader reader(&file, format);
  // Orientation data in the file is ignored, so the image keeps its stored layout.
  reader.setAutoTransform(false);
  // The size comes from the header before decoding, so an oversized image is refused before its
  // pixels are read.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide) return fail(481);
  QImage image = reader.read();
  if (image.isNull()) return fail(481);
  return Picture::fromImage(image);
}

}  // namespace kv::ui::forms
