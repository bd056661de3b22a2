// ImageList: pictures kept under 1-based indexes and unique keys (keys
// compare without case), drawn with their mask colour left out; Overlay
// makes a picture of one image with another drawn over it.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/forms/picture.h"

namespace kv::ui::forms {

constexpr int imlNormal = 0;
constexpr int imlTransparent = 1;

class ImageList {
 public:
  struct ListImage {
    int Index;
    std::u16string Key;
    Picture picture;
  };

  // Adds at a 1-based index (0: at the end). False for a key already used
  // or an index beyond the end.
  bool Add(const Picture& picture, std::u16string key = {}, int index = 0);
  int Count() const { return static_cast<int>(images_.size()); }
  const ListImage* Item(int index) const;
  const ListImage* Item(std::u16string_view key) const;
  bool Remove(int index);
  bool Remove(std::u16string_view key);
  void Clear() { images_.clear(); }

  LONG MaskColor = 0xC0C0C0;
  bool UseMaskColor = true;
  LONG BackColor = static_cast<LONG>(0x8000000F);
  int ImageWidth() const { return images_.empty() ? 0 : images_.front().picture.pixelSize().width(); }
  int ImageHeight() const { return images_.empty() ? 0 : images_.front().picture.pixelSize().height(); }

  // The first image with the second drawn over it, the second's mask
  // colour left out. Nothing when either key is unknown.
  Picture Overlay(std::u16string_view under, std::u16string_view over) const;
  // Draws an image at (x, y) of a DC; imlTransparent leaves its mask colour
  // out. False for an unknown image.
  bool Draw(std::u16string_view key, HDC dc, int x, int y, int style = imlNormal) const;

 private:
  void renumber();
  std::vector<ListImage> images_;
};

}  // namespace kv::ui::forms
