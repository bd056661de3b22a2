/*
 * Keeps pictures in a vector whose position sets each 1-based Index; renumber runs after every
 * insert and removal to keep the two in step. Keys are found by a linear case-insensitive scan
 * that skips empty keys, so any number of images may have none. Overlay copies the second image's
 * pixels onto the first, and Draw copies a picture's bitmap to a DC, optionally leaving the mask
 * colour out.
 */
#include "platform/ui/forms/image_list.h"

#include <QPainter>
#include <algorithm>

#include "platform/ui/gdi/gdi_qt.h"
#include "platform/win32/text.h"

namespace kv::ui::forms {

void ImageList::renumber() {
  for (size_t i = 0; i < images_.size(); ++i) images_[i].Index = static_cast<int>(i) + 1;
}

bool ImageList::Add(const Picture& picture, std::u16string key, int index) {
  // An empty key skips the duplicate test.
  if (!key.empty() && Item(key)) return false;
  // Index 0 and Count()+1 both append. With 3 images, index 2 puts the new one second and moves
  // the old second to 3, while 5 fails.
  if (index < 0 || index > Count() + 1) return false;
  const size_t at = index == 0 ? images_.size() : static_cast<size_t>(index - 1);
  images_.insert(images_.begin() + static_cast<std::ptrdiff_t>(at), ListImage{0, std::move(key), picture});
  renumber();
  return true;
}

const ImageList::ListImage* ImageList::Item(int index) const {
  return index >= 1 && index <= Count() ? &images_[static_cast<size_t>(index - 1)] : nullptr;
}

const ImageList::ListImage* ImageList::Item(std::u16string_view key) const {
  for (const auto& image : images_)
    if (!image.Key.empty() && kv::text::equalsNoCase(image.Key, key)) return &image;
  return nullptr;
}

bool ImageList::Remove(int index) {
  if (!Item(index)) return false;
  images_.erase(images_.begin() + (index - 1));
  renumber();
  return true;
}

bool ImageList::Remove(std::u16string_view key) {
  const ListImage* image = Item(key);
  // Removes by the found image's current Index, which renumber keeps equal to its position plus
  // one.
  return image && Remove(image->Index);
}

Picture ImageList::Overlay(std::u16string_view under, std::u16string_view over) const {
  const ListImage* a = Item(under);
  const ListImage* b = Item(over);
  if (!a || !b) return Picture();
  // Both images are converted to RGB32 and compared on 24 bits with alpha masked off. Only the
  // overlap of the two sizes is written; the rest of the under image stays as it was.
  QImage result = a->picture.image().convertToFormat(QImage::Format_RGB32);
  const QImage top = b->picture.image().convertToFormat(QImage::Format_RGB32);
  const QRgb key = kv::ui::toQRgb(kv::ui::translateColor(MaskColor)) & 0xFFFFFF;
  for (int y = 0; y < std::min(result.height(), top.height()); ++y)
    for (int x = 0; x < std::min(result.width(), top.width()); ++x) {
      const QRgb pixel = top.pixel(x, y);
      if (UseMaskColor && (pixel & 0xFFFFFF) == key) continue;
      result.setPixel(x, y, pixel);
    }
  return Picture::fromImage(result);
}

bool ImageList::Draw(std::u16string_view key, HDC dc, int x, int y, int style) const {
  const ListImage* image = Item(key);
  if (!image || !image->picture.bitmap()) return false;
  const QSize size = image->picture.pixelSize();
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, image->picture.bitmap());
  // Transparent only when the style asks for it and UseMaskColor is set; otherwise a plain copy.
  // Icons have no bitmap and were refused above.
  BOOL ok = style == imlTransparent && UseMaskColor
                ? TransparentBlt(dc, x, y, size.width(), size.height(), source, 0, 0, size.width(), size.height(),
                                 kv::ui::translateColor(MaskColor))
                : BitBlt(dc, x, y, size.width(), size.height(), source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  return ok != FALSE;
}

}  // namespace kv::ui::forms
