// StdFont: a font as the forms runtime describes it (name, size in points,
// style), with the GDI font and the Qt font it stands for.
#pragma once

#include <QFont>
#include <string>

#include "platform/ui/gdi/gdi.h"

namespace kv::ui::forms {

struct StdFont {
  std::u16string Name = u"Arial";
  double Size = 9;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strikethrough = false;
  short Charset = 0;

  bool operator==(const StdFont&) const = default;
  // The pixel height of a LOGFONT at 96 dots per inch (negative).
  int height() const;
  QFont qfont() const;
  // A new GDI font; the caller deletes it.
  HFONT create() const;
};

}  // namespace kv::ui::forms
