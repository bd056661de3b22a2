/*
 * Builds a Qt font and a GDI font from the same StdFont fields, both sized by the pixel height the
 * point size converts to.
 */
#include "platform/ui/forms/std_font.h"

#include "platform/ui/core/fonts.h"

namespace kv::ui::forms {

int StdFont::height() const { return kv::ui::pointsToHeight(Size); }

QFont StdFont::qfont() const {
  return kv::ui::makeFont(Name, height(), Bold ? FW_BOLD : FW_NORMAL, Italic, Underline, Strikethrough);
}

HFONT StdFont::create() const {
  return CreateFontW(height(), 0, 0, 0, Bold ? FW_BOLD : FW_NORMAL, Italic, Underline, Strikethrough,
                     static_cast<DWORD>(Charset), 0, 0, 0, 0, Name.c_str());
}

}  // namespace kv::ui::forms
