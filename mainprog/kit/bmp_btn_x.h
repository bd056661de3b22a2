// BmpBtnX: the main program's picture button. One picture, a vertical strip
// of four equal frames, gives the normal, hover and pressed looks and the
// outline (frame 4: every pixel of TransColor is see-through and takes no
// clicks). A caption may stand over the picture (an ampersand marks its
// access key), and a click can play a short sound from memory.
//
// BmpBtnModel holds the strip arithmetic, the caption placement, the hover
// poll's states and the built-in click sound, so they test without a window.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/forms/standard_controls.h"
#include "platform/ui/forms/user_control.h"

namespace kvkit {

enum class Look { Normal = 0, Hover = 1, Pressed = 2 };

class BmpBtnModel {
 public:
  // The control's size for a strip: its width by a quarter of its height.
  static QSize frameSize(QSize strip) { return {strip.width(), strip.height() / 4}; }
  // Source rows of frame n (1..4) of a strip of height h.
  static int frameTop(int frame, int stripHeight) { return (frame - 1) * stripHeight / 4; }
  // DrawText alignment flags of an Align code (any other code: left, top).
  static UINT alignFlags(int align);
  // The hover poll, every 10 ms: the look to show, or nothing when the poll
  // stops (cursor outside, no button held) and the normal look returns.
  // Inside is 0 <= x <= width and 0 <= y <= height, both bounds included.
  struct Tick {
    bool keepPolling;
    Look look;
  };
  static Tick poll(int x, int y, int width, int height, short heldButton);
  // The built-in click: a complete 78-byte WAVE image of ten 8-bit stereo
  // frames at 8 kHz.
  static std::vector<BYTE> clickSound();
  // The access key a caption names: the character after its first single
  // "&" (a doubled one shows an ampersand); 0 when none.
  static char16_t accessKeyOf(const std::u16string& caption);
};

}  // namespace kvkit

class BmpBtnX : public kv::ui::forms::UserControl {
 public:
  BmpBtnX(kv::ui::forms::Container& container, std::u16string name,
          std::optional<kv::ui::forms::PropertyBag> saved = std::nullopt);
  ~BmpBtnX() override;

  kv::ui::forms::Event<> Click{*this};
  kv::ui::forms::Event<> DblClick{*this};
  kv::ui::forms::Event<short, short> KeyDown{*this};
  kv::ui::forms::Event<short> KeyPress{*this};
  kv::ui::forms::Event<short, short> KeyUp{*this};
  kv::ui::forms::Event<short, short, float, float> MouseDown{*this};
  kv::ui::forms::Event<short, short, float, float> MouseMove{*this};
  kv::ui::forms::Event<short, short, float, float> MouseUp{*this};

  const std::u16string& Caption() const { return caption_; }
  void setCaption(std::u16string caption);
  int Align() const { return align_; }
  void setAlign(int align);
  LONG TransColor() const { return transColor_; }
  void setTransColor(LONG color) { transColor_ = color; }
  int UseSound() const { return useSound_; }
  void setUseSound(int mode);
  const std::u16string& SoundFileName() const { return soundFileName_; }
  void setSoundFileName(const std::u16string& name);
  const kv::ui::forms::Picture& Picture() const { return picture_; }
  void setPicture(const kv::ui::forms::Picture& picture);
  bool Enabled() const { return Control::Enabled(); }
  void setEnabled(bool enabled);
  void Reflesh() { drawHover(); }

  kvkit::Look drawnLook() const { return look_; }
  const std::vector<BYTE>& soundImage() const { return sound_; }
  bool polling() const { return timer_.Enabled(); }
  // One tick of the hover poll with the cursor at a client point.
  void pollAt(POINT client);

 protected:
  void OnInitProperties() override;
  void OnReadProperties(kv::ui::forms::PropertyBag& bag) override;
  void OnWriteProperties(kv::ui::forms::PropertyBag& bag) override;
  void OnResize() override;
  void OnClick() override { clicked(); }
  void OnDblClick() override { DblClick(); }
  void OnKeyDown(short& keyCode, short shift) override { KeyDown(keyCode, shift); }
  void OnKeyPress(short& keyAscii) override { KeyPress(keyAscii); }
  void OnKeyUp(short& keyCode, short shift) override { KeyUp(keyCode, shift); }
  void OnMouseDown(short button, short shift, float x, float y) override;
  void OnMouseMove(short button, short shift, float x, float y) override;
  void OnMouseUp(short button, short shift, float x, float y) override;
  void OnAccessKeyPress(short) override { clicked(); }

 private:
  void clicked();
  void drawNormal();
  void drawHover();
  void drawPressed();
  void drawLook(kvkit::Look look);
  void drawCaption(const RECT& rect);
  void makeMemoryCopy();
  void freeMemoryCopy();
  void redrawCurrent();

  std::u16string caption_;
  int align_ = 0;
  LONG transColor_ = 0;
  int useSound_ = 0;
  std::u16string soundFileName_;
  std::vector<BYTE> sound_;
  kv::ui::forms::Picture picture_;
  bool hasPicture_ = false;
  QSize strip_;
  kvkit::Look look_ = kvkit::Look::Normal;
  short held_ = 0;
  HDC memDC_ = nullptr;
  HGDIOBJ memOld_ = nullptr;
  bool sizing_ = false;
  kv::ui::forms::Timer timer_{*this, u"Timer1", 10, false};
};
