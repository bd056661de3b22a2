/*
 * Implements a picture button user control and the stateless helpers behind it. The picture is a
 * vertical strip of frames: the control sizes itself to one frame, uses frame 4 as its window mask
 * and keeps the strip selected in a memory DC. drawLook blits the frame for the normal, hover or
 * pressed look from that DC; without a picture it draws a bordered box. A timer started by mouse
 * movement polls the cursor through BmpBtnModel::poll until it is outside with no button held,
 * which also restores the normal look. clicked plays sound_, the built-in WAV from clickSound or a
 * file's bytes, asynchronously before raising Click.
 */
#include "mainprog/kit/bmp_btn_x.h"

#include <filesystem>

#include "platform/base/byte_io.h"
#include "platform/ui/core/resources.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/forms/form.h"
#include "platform/ui/services/sound.h"
#include "platform/win32/file_read.h"
#include "platform/win32/message_box.h"
#include "platform/win32/paths.h"

namespace kvkit {

// Align 0 to 8 picks horizontal and vertical placement for DrawTextW; the default 5 is DT_LEFT |
// DT_BOTTOM, and other values give left top. Vertical placement takes effect because drawCaption
// adds DT_SINGLELINE.
UINT BmpBtnModel::alignFlags(int align) {
  static constexpr UINT kFlags[9] = {
      DT_CENTER | DT_VCENTER, DT_CENTER | DT_TOP,    DT_CENTER | DT_BOTTOM, DT_LEFT | DT_VCENTER, DT_LEFT | DT_TOP,
      DT_LEFT | DT_BOTTOM,    DT_RIGHT | DT_VCENTER, DT_RIGHT | DT_TOP,     DT_RIGHT | DT_BOTTOM,
  };
  return align >= 0 && align <= 8 ? kFlags[align] : (DT_LEFT | DT_TOP);
}

BmpBtnModel::Tick BmpBtnModel::poll(int x, int y, int width, int height, short heldButton) {
  // The edges are inclusive: x equal to width still counts as inside.
  const bool inside = x >= 0 && x <= width && y >= 0 && y <= height;
  const bool held = heldButton == 1;
  if (inside) return {true, held ? Look::Pressed : Look::Hover};
  // Dragging out with the left button held keeps polling, shown as hover, so coming back inside
  // shows pressed again.
  if (held) return {true, Look::Hover};
  return {false, Look::Normal};
}

// The RIFF size, 70, is the whole block's 78 bytes less the 8 of the RIFF tag and size field: 12
// for the RIFF header, 26 for fmt, 12 for fact and 28 for data.
std::vector<BYTE> BmpBtnModel::clickSound() {
  std::vector<BYTE> out;
  kv::ByteWriter w(out);
  w.bytes("RIFF", 4);
  w.le32(70);
  w.bytes("WAVEfmt ", 8);
  w.le32(18);
  w.le16(1);      // PCM
  w.le16(2);      // channels
  w.le32(8000);   // samples per second
  w.le32(16000);  // bytes per second
  w.le16(2);      // bytes per frame
  w.le16(8);      // bits per sample
  w.le16(0);      // no extra format bytes
  w.bytes("fact", 4);
  w.le32(4);
  // The fact chunk gives 10 frames, matching the sample list below.
  w.le32(10);
  w.bytes("data", 4);
  w.le32(20);
  // Each of the 10 bytes goes to both channels, giving the 20 data bytes.
  for (BYTE sample : {0x83, 0xA9, 0x5A, 0x00, 0x00, 0x51, 0xCE, 0x7D, 0x6E, 0x5A}) {
    w.u8(sample);
    w.u8(sample);
  }
  return out;
}

// An & marks the next character, && is a literal ampersand and is skipped, and a trailing & marks
// nothing: "Save && &Quit" gives Q. Returns 0 when nothing is marked.
char16_t BmpBtnModel::accessKeyOf(const std::u16string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      ++i;
      continue;
    }
    return caption[i + 1];
  }
  return 0;
}

}  // namespace kvkit

using kv::ui::forms::PropertyBag;
using kvkit::Look;

namespace {
constexpr LONG kDefaultBack = 0xE0E0E0;
// 16 << 20 is 16 MiB.
constexpr size_t kMaxSound = 16u << 20;  // a click sound, not a recording

// Only spaces are trimmed; a caption of only spaces becomes empty.
std::u16string trimmed(const std::u16string& s) {
  const size_t a = s.find_first_not_of(u' ');
  if (a == std::u16string::npos) return {};
  return s.substr(a, s.find_last_not_of(u' ') - a + 1);
}
}  // namespace

BmpBtnX::BmpBtnX(kv::ui::forms::Container& container, std::u16string name, std::optional<PropertyBag> saved)
    : UserControl(container, std::move(name), std::move(saved)) {
  setScaleMode(kv::ui::forms::ScaleMode::Pixels);
  setAutoRedraw(true);
  // On each tick the cursor's screen position is converted to client coordinates and passed to
  // pollAt.
  timer_.Tick.bind([this] {
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(hWnd(), &pt);
    pollAt(pt);
  });
}

BmpBtnX::~BmpBtnX() { freeMemoryCopy(); }

void BmpBtnX::OnInitProperties() {
  UserControl::setBackColor(0xC0C0C0);
  // A value with the high bit set, which translateColor treats as a system colour when drawing.
  UserControl::setForeColor(static_cast<LONG>(0x80000012));
}

void BmpBtnX::OnReadProperties(PropertyBag& bag) {
  // These defaults must match the ones OnWriteProperties passes for the same names.
  align_ = bag.readInt(u"Align", 5);
  caption_ = bag.readString(u"Caption", u"Command");
  transColor_ = bag.readInt(u"TransColor", 0xFFFFFF);
  UserControl::setFont(bag.readFont(u"Font", Font()));
  // Picture is read before BackColor, so the saved back colour is applied after setPicture has set
  // BackStyle and drawn.
  setPicture(bag.readPicture(u"Picture"));
  setMouseIcon(bag.readPicture(u"MouseIcon"));
  UserControl::setBackColor(bag.readInt(u"BackColor", kDefaultBack));
  UserControl::setForeColor(bag.readInt(u"ForeColor", 0));
  Control::setEnabled(bag.readBool(u"Enabled", true));
  setMousePointer(bag.readInt(u"MousePointer", 0));
  setAccessKeys(bag.readString(u"AccessKey", u""));
  useSound_ = bag.readInt(u"UseSound", 1);
  soundFileName_ = bag.readString(u"SoundFileName", u"");
  // Mode 1 uses the built-in click and mode 2 a file; mode 2 with a blank file name falls back to
  // 0.
  if (useSound_ == 1) {
    sound_ = kvkit::BmpBtnModel::clickSound();
  } else if (useSound_ == 2) {
    if (trimmed(soundFileName_).empty()) {
      useSound_ = 0;
    } else {
      std::string bytes;
      if (!kv::win32::readWholeFile(kv::win32::hostPath(soundFileName_), bytes, kMaxSound))
        sound_.assign(bytes.begin(), bytes.end());
    }
  }
  // Selects the current picture into the memory DC again; setPicture already did so when a picture
  // was read.
  makeMemoryCopy();
  if (!hasPicture_) drawNormal();
  if (Control::Enabled() && !trimmed(caption_).empty()) {
    drawCaption(RECT{0, 0, static_cast<int>(ScaleWidth()), static_cast<int>(ScaleHeight())});
    // The caption's marked letter replaces the AccessKey read above.
    if (const char16_t key = kvkit::BmpBtnModel::accessKeyOf(caption_)) setAccessKeys(std::u16string(1, key));
  }
}

void BmpBtnX::OnWriteProperties(PropertyBag& bag) {
  // Each third argument is the default OnReadProperties uses for the same name.
  bag.WriteProperty(u"Caption", caption_, std::u16string(u"Command"));
  bag.WriteProperty(u"UseSound", int32_t{useSound_}, int32_t{1});
  bag.WriteProperty(u"SoundFileName", soundFileName_, std::u16string());
  bag.WriteProperty(u"AccessKey", AccessKeys(), std::u16string());
  bag.WriteProperty(u"Align", int32_t{align_}, int32_t{5});
  bag.WriteProperty(u"Enabled", Control::Enabled(), true);
  // Picture and MouseIcon are written only when present.
  if (picture_) bag.WriteProperty(u"Picture", picture_);
  bag.WriteProperty(u"Font", Font());
  bag.WriteProperty(u"TransColor", int32_t{transColor_}, int32_t{0xFFFFFF});
  bag.WriteProperty(u"BackColor", int32_t{BackColor()}, int32_t{kDefaultBack});
  bag.WriteProperty(u"ForeColor", int32_t{ForeColor()}, int32_t{0});
  if (MouseIcon()) bag.WriteProperty(u"MouseIcon", MouseIcon());
  bag.WriteProperty(u"MousePointer", int32_t{MousePointer()}, int32_t{0});
}

void BmpBtnX::setCaption(std::u16string caption) {
  caption_ = std::move(caption);
  PropertyChanged(u"Caption");
  redrawCurrent();
}

void BmpBtnX::setAlign(int align) {
  align_ = align;
  redrawCurrent();
  PropertyChanged(u"Align");
}

void BmpBtnX::setUseSound(int mode) {
  // Only the mode changes; sound_ keeps whatever bytes it already holds.
  useSound_ = mode;
  PropertyChanged(u"UseSound");
}

void BmpBtnX::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  redrawCurrent();
  PropertyChanged(u"Enabled");
}

void BmpBtnX::setSoundFileName(const std::u16string& name) {
  std::error_code ec;
  // An empty name, or a path that does not exist, shows a message, turns sound off and clears the
  // stored name.
  const bool found = !name.empty() && std::filesystem::exists(kv::win32::hostPath(name), ec);
  if (!found) {
    kv::ui::forms::MsgBox(u"File not found", MB_ICONSTOP);
    useSound_ = 0;
    soundFileName_.clear();
    PropertyChanged(u"SoundFileName");
    return;
  }
  if (trimmed(name).empty()) {
    useSound_ = 0;
    soundFileName_.clear();
  } else {
    soundFileName_ = name;
    std::string bytes;
    if (!kv::win32::readWholeFile(kv::win32::hostPath(name), bytes, kMaxSound))
      sound_.assign(bytes.begin(), bytes.end());
  }
  PropertyChanged(u"SoundFileName");
}

void BmpBtnX::setPicture(const kv::ui::forms::Picture& picture) {
  picture_ = picture;
  PropertyChanged(u"Picture");
  // BackStyle is 1 while there is no picture; with a picture it drops to 0 once the mask is set.
  setBackStyle(1);
  if (!picture || !picture.Handle()) {
    hasPicture_ = false;
    return;
  }
  strip_ = picture.pixelSize();
  const QSize frame = kvkit::BmpBtnModel::frameSize(strip_);
  // sizing_ keeps OnResize from acting on the resize that Size causes; Size takes twips, so the
  // frame's pixels are multiplied by kTwipsPerPixel.
  sizing_ = true;
  Size(frame.width() * kv::ui::forms::kTwipsPerPixel, frame.height() * kv::ui::forms::kTwipsPerPixel);
  sizing_ = false;
  // Frame 4 shapes the window: TransColor there neither shows nor takes the mouse.
  const QImage mask =
      picture.image().copy(0, kvkit::BmpBtnModel::frameTop(4, strip_.height()), frame.width(), frame.height());
  setMaskPicture(kv::ui::forms::Picture::fromImage(mask));
  setMaskColor(transColor_);
  setBackStyle(0);
  makeMemoryCopy();  // the hover and pressed looks follow a new picture too
  hasPicture_ = true;
  drawNormal();
}

void BmpBtnX::makeMemoryCopy() {
  // The DC keeps the picture's bitmap selected until the next call or destruction; the old object
  // is saved so freeMemoryCopy can put it back.
  freeMemoryCopy();
  if (!picture_ || !picture_.bitmap()) return;
  memDC_ = CreateCompatibleDC(nullptr);
  memOld_ = SelectObject(memDC_, picture_.bitmap());
}

void BmpBtnX::freeMemoryCopy() {
  if (!memDC_) return;
  // The original object goes back first, so the picture's bitmap is no longer selected when the DC
  // is deleted.
  SelectObject(memDC_, memOld_);
  DeleteDC(memDC_);
  memDC_ = nullptr;
  memOld_ = nullptr;
}

void BmpBtnX::OnResize() {
  if (sizing_) return;
  // With a picture the control is held at one frame's size, and any other size is undone; without
  // one it is cleared and redrawn at the new size.
  if (hasPicture_) {
    const QSize frame = kvkit::BmpBtnModel::frameSize(strip_);
    if (static_cast<int>(ScaleWidth()) != frame.width() || static_cast<int>(ScaleHeight()) != frame.height()) {
      sizing_ = true;
      Size(frame.width() * kv::ui::forms::kTwipsPerPixel, frame.height() * kv::ui::forms::kTwipsPerPixel);
      sizing_ = false;
    }
    return;
  }
  Cls();
  drawNormal();
}

void BmpBtnX::drawCaption(const RECT& rect) {
  if (trimmed(caption_).empty() || !hWnd()) return;
  HDC dc = hDC();
  SetBkMode(dc, TRANSPARENT);
  // A disabled button uses the system colour 0x80000011; the text colour goes back to ForeColor
  // afterwards.
  const LONG color = Control::Enabled() ? ForeColor() : static_cast<LONG>(0x80000011);
  SetTextColor(dc, kv::ui::translateColor(color));
  RECT rc = rect;
  DrawTextW(dc, caption_.c_str(), -1, &rc, DT_SINGLELINE | DT_NOCLIP | kvkit::BmpBtnModel::alignFlags(align_));
  SetTextColor(dc, kv::ui::translateColor(ForeColor()));
}

void BmpBtnX::drawLook(Look look) {
  if (!hWnd()) return;
  HDC dc = hDC();
  const int w = static_cast<int>(ScaleWidth()), h = static_cast<int>(ScaleHeight());
  if (hasPicture_ && memDC_) {
    // The frame number is the look's value plus one, so value 0 blits frame 1; the source y is
    // that frame's top in the strip.
    const int frame = static_cast<int>(look) + 1;
    BitBlt(dc, 0, 0, w, h, memDC_, 0, kvkit::BmpBtnModel::frameTop(frame, strip_.height()), SRCCOPY);
  } else {
    Cls();
    // Draws the points in pairs as separate segments with a pen of its own, deleted afterwards.
    auto lineIn = [&](COLORREF color, std::initializer_list<POINT> points) {
      HPEN pen = CreatePen(PS_SOLID, 1, color);
      HGDIOBJ old = SelectObject(dc, pen);
      const POINT* p = points.begin();
      for (size_t i = 0; i + 1 < points.size(); i += 2) {
        MoveToEx(dc, p[i].x, p[i].y, nullptr);
        LineTo(dc, p[i + 1].x, p[i + 1].y);
      }
      SelectObject(dc, old);
      DeleteObject(pen);
    };
    const COLORREF light = GetSysColor(COLOR_3DHIGHLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
    // The normal look is a flat outline of one colour around the edge.
    if (look == Look::Normal) {
      lineIn(0xCFCFCF,
             {{0, 0}, {w - 1, 0}, {w - 1, 0}, {w - 1, h - 1}, {w - 1, h - 1}, {0, h - 1}, {0, h - 1}, {0, 0}});
    } else {
      // Hover is raised, with light top and left and dark bottom and right; pressed is sunken,
      // with the colours swapped.
      const COLORREF topLeft = look == Look::Hover ? light : dark, bottomRight = look == Look::Hover ? dark : light;
      lineIn(topLeft, {{0, 0}, {w - 1, 0}, {0, 0}, {0, h - 1}});
      lineIn(bottomRight, {{0, h - 1}, {w, h - 1}, {w - 1, 0}, {w - 1, h - 1}});
    }
  }
  // The pressed caption is drawn one pixel down and right.
  const RECT rect = look == Look::Pressed ? RECT{1, 1, w + 1, h + 1} : RECT{0, 0, w, h};
  drawCaption(rect);
  InvalidateRect(hWnd(), nullptr, FALSE);
  // look_ is set last; drawHover and drawPressed compare against it to skip redrawing the same
  // look, and redrawCurrent repeats it.
  look_ = look;
}

void BmpBtnX::drawNormal() { drawLook(Look::Normal); }

void BmpBtnX::drawHover() {
  if (look_ != Look::Hover) drawLook(Look::Hover);
}

void BmpBtnX::drawPressed() {
  if (look_ != Look::Pressed) drawLook(Look::Pressed);
}

// Clears to BackColor, then the look last drawn, whatever it is.
void BmpBtnX::redrawCurrent() {
  if (!hWnd()) return;
  Cls();
  drawLook(look_);
}

void BmpBtnX::pollAt(POINT client) {
  const auto tick = kvkit::BmpBtnModel::poll(client.x, client.y, static_cast<int>(ScaleWidth()),
                                             static_cast<int>(ScaleHeight()), held_);
  // Outside with no button held ends polling and restores the normal look; otherwise the look
  // follows the tick.
  if (!tick.keepPolling) {
    timer_.setEnabled(false);
    drawNormal();
  } else if (tick.look == Look::Pressed) {
    drawPressed();
  } else {
    drawHover();
  }
}

void BmpBtnX::clicked() {
  // Sound plays only with a non-zero mode and bytes loaded. SND_MEMORY plays sound_ in place while
  // it plays asynchronously, and SND_NOWAIT skips it when the device is busy. Click is raised
  // either way.
  if (useSound_ > 0 && !sound_.empty())
    PlaySoundW(reinterpret_cast<LPCWSTR>(sound_.data()), nullptr, SND_MEMORY | SND_ASYNC | SND_NOWAIT);
  Click();
}

void BmpBtnX::OnMouseDown(short button, short shift, float x, float y) {
  // held_ records the button for poll, where only button 1 counts as held.
  held_ = button;
  MouseDown(button, shift, x, y);
}

void BmpBtnX::OnMouseMove(short button, short shift, float x, float y) {
  // The first move starts the timer; pollAt stops it when the cursor is outside with no button
  // held.
  if (!timer_.Enabled()) timer_.setEnabled(true);
  MouseMove(button, shift, x, y);
}

void BmpBtnX::OnMouseUp(short button, short shift, float x, float y) {
  // Releasing the left button shows hover again, and the next tick decides whether the cursor is
  // still inside.
  if (held_ == 1) drawHover();
  held_ = 0;
  MouseUp(button, shift, x, y);
}
