// Fonts. The faces the programs name are mapped to installed families
// (Arial and the dialog faces to Liberation Sans, Courier New to Liberation
// Mono, the Traditional Chinese faces to AR PL UMing TW); every font then
// lists an explicit Traditional Chinese family after its own, so Chinese
// text is drawn in a TC font rather than whatever fallback the system picks.
#pragma once

#include <QFont>
#include <QStringList>
#include <string_view>

namespace kv::ui {

// "AR PL UMing TW" when installed, else "Noto Sans CJK TC" (empty when
// neither is).
QString traditionalChineseFamily();
// The families that stand for a face name, the TC family last.
QStringList familiesFor(std::u16string_view face);
// A font as a LOGFONT describes it: `height` < 0 is the character height in
// pixels, > 0 the cell height, 0 a default size.
QFont makeFont(std::u16string_view face, int height, int weight = 400, bool italic = false, bool underline = false,
               bool strikeOut = false);
// Points to the pixel height of a LOGFONT at 96 dots per inch (negative).
int pointsToHeight(double points);
// The font of dialogs without a font of their own ("MS Shell Dlg" 8 pt).
QFont dialogFont();

}  // namespace kv::ui
