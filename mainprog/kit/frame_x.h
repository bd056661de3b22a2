// FrameX: the main window's panel, a container that draws a 2-pixel etched
// groove around its edge on its BackColor (default RGB 224, 224, 224).
#pragma once

#include "platform/ui/forms/user_control.h"

class FrameX : public kv::ui::forms::UserControl {
 public:
  FrameX(kv::ui::forms::Container& container, std::u16string name,
         std::optional<kv::ui::forms::PropertyBag> saved = std::nullopt);

  LONG BackColor() const { return UserControl::BackColor(); }
  // A system colour is stored as its current RGB value.
  void setBackColor(LONG color);
  bool Enabled() const { return Control::Enabled(); }
  void setEnabled(bool enabled);
  // Clears to BackColor and draws the groove.
  void paint();

 protected:
  void OnInitProperties() override;
  void OnReadProperties(kv::ui::forms::PropertyBag& bag) override;
  void OnWriteProperties(kv::ui::forms::PropertyBag& bag) override;
  void OnResize() override { paint(); }
};
