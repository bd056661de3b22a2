// The picture loader and image lists.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <fstream>

#include "platform/testing/child_process.h"
#include "platform/ui/forms/image_list.h"
#include "platform/ui/forms/picture.h"
#include "platform/ui/gdi/gdi_qt.h"
#include "platform/ui/tests/ui_test_support.h"
#include "platform/win32/paths.h"

namespace {

using namespace kv::ui::forms;

class PicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::ui::startApp();
    // create_directories does nothing if the folder already exists, so every test can call it.
    folder = std::filesystem::path(kvtest::machineRoot()) / "pictures";
    std::filesystem::create_directories(folder);
  }
  // save writes the image in the given format and returns the Windows-style path that LoadPicture
  // expects.
  std::u16string save(const char* name, const char* format, QImage image) {
    const auto path = folder / name;
    image.save(QString::fromStdString(path.string()), format);
    return kv::win32::windowsPath(path);
  }
  std::u16string write(const char* name, const std::string& bytes) {
    const auto path = folder / name;
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return kv::win32::windowsPath(path);
  }
  std::filesystem::path folder;
};

// At 96 pixels per inch, 48 x 96 pixels is 0.5 x 1 inch. At 2540 HiMetric units per inch, that is
// 1270 x 2540, and hiMetricToPixels turns 1270 back into 48.
TEST_F(PicturesTest, LoadsBitmapsAndJpegsWithTheirHiMetricSize) {
  QImage image(48, 96, QImage::Format_RGB32);
  image.fill(qRgb(255, 0, 255));
  image.setPixel(0, 0, qRgb(0, 0, 0));
  for (const char* format : {"BMP", "JPG"}) {
    int error = -1;
    // The format name picks the file extension.
    Picture p = LoadPicture(save(format == std::string("BMP") ? "a.bmp" : "a.jpg", format, image), &error);
    ASSERT_FALSE(p.isNothing()) << format;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(p.Type(), vbPicTypeBitmap);
    EXPECT_EQ(p.Width(), 1270);  // 48 pixels at 96 per inch
    EXPECT_EQ(p.Height(), 2540);
    EXPECT_EQ(hiMetricToPixels(p.Width()), 48);
    EXPECT_NE(p.bitmap(), nullptr);
  }
  // The bitmap holds the pixels exactly.
  Picture bmp = LoadPicture(save("b.bmp", "BMP", image));
  // Only the BMP is checked pixel by pixel, because JPEG is lossy. The mask 0xFFFFFF drops the
  // alpha byte so that only the colour is compared.
  EXPECT_EQ(kv::ui::imageOfBitmap(bmp.bitmap()).pixel(0, 0) & 0xFFFFFF, 0u);
}

TEST_F(PicturesTest, RefusesWhatIsNoBitmapOrJpeg) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  struct Case {
    std::u16string path;
    int error;
  };
  // The BMP bytes are built in memory so the case list can cut them to a third of their length.
  const std::string bmp = [&] {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes.toStdString();
  }();
  const Case cases[] = {
      {save("c.png", "PNG", image), 481},                    // another format
      {write("d.bmp", "BM" + std::string(10, '\0')), 481},   // a header and nothing else
      {write("e.bmp", bmp.substr(0, bmp.size() / 3)), 481},  // cut short
      {write("f.txt", "hello"), 481},
      {u"C:\\nowhere\\missing.bmp", 53},
  };
  for (const auto& c : cases) {
    int error = 0;
    EXPECT_TRUE(LoadPicture(c.path, &error).isNothing());
    EXPECT_EQ(error, c.error);
  }
  // An empty path gives nothing. This call passes no error pointer.
  EXPECT_TRUE(LoadPicture(u"").isNothing());
}

// Keys compare without case, so "m2" collides with "M2". Indexes start at 1, and removing "Full"
// moves "M2" down to index 1. Overlay puts the second picture over the first and lets the face
// show through wherever the mouth has the mask colour. An unknown key gives nothing.
TEST_F(PicturesTest, ImageListKeysAreUniqueAndOverlayLeavesTheMaskColourOut) {
  QImage face(4, 1, QImage::Format_RGB32), mouth(4, 1, QImage::Format_RGB32);
  face.fill(qRgb(1, 2, 3));
  mouth.fill(qRgb(255, 0, 255));
  mouth.setPixel(2, 0, qRgb(200, 0, 0));
  ImageList list;
  list.MaskColor = RGB(255, 0, 255);
  EXPECT_TRUE(list.Add(Picture::fromImage(face), u"Full"));
  EXPECT_TRUE(list.Add(Picture::fromImage(mouth), u"M2"));
  EXPECT_FALSE(list.Add(Picture::fromImage(mouth), u"m2"));  // keys ignore case
  EXPECT_EQ(list.Item(u"M2")->Index, 2);
  EXPECT_EQ(list.Item(1)->Key, u"Full");
  QImage over = list.Overlay(u"Full", u"M2").image();
  EXPECT_EQ(over.pixel(1, 0) & 0xFFFFFF, qRgb(1, 2, 3) & 0xFFFFFFu);
  EXPECT_EQ(over.pixel(2, 0) & 0xFFFFFF, qRgb(200, 0, 0) & 0xFFFFFFu);
  EXPECT_TRUE(list.Overlay(u"Full", u"Closed").isNothing());
  EXPECT_TRUE(list.Remove(u"full"));
  EXPECT_EQ(list.Item(u"M2")->Index, 1);
}

// Copies share one bitmap. Two Picture values raise the count by only 1, and the count drops back
// once the last copy leaves the block.
TEST_F(PicturesTest, PicturesLetTheirBitmapGoWithTheLastReference) {
  const long before = kv::ui::gdiObjectCount();
  {
    QImage image(2, 2, QImage::Format_RGB32);
    Picture a = Picture::fromImage(image);
    Picture b = a;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(kv::ui::gdiObjectCount(), before + 1);
  }
  EXPECT_EQ(kv::ui::gdiObjectCount(), before);
}

}  // namespace
