/*
 * Builds the editor's resources in code and hands them to the platform's resource registry: two
 * dialog templates laid out in dialog units, the About menu text, and a program icon painted with
 * Qt. registerPhoneditResources() runs its registration under a once flag, so calling it again
 * registers nothing twice. The dialogs and the system menu find these resources by the ids
 * declared in the header.
 */
#include "dicteditor/phonedit_resources.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <mutex>

#include "platform/ui/core/dialog_template.h"
#include "platform/ui/core/fonts.h"
#include "platform/ui/core/resources.h"
#include "platform/win32/message_box.h"

namespace {

using namespace kv::ui;

// clang-format off
DialogTemplate MainDialog() {
  // The main dialog is 298 by 186 dialog units. The list takes the left column (x 3 to 156). The
  // edits and command buttons sit in a right column from x 160 to 294. The file buttons form a row
  // at y 168, just under the progress bar, which ends at y 167. LVS_SORTASCENDING makes the list
  // control keep its rows sorted as they are inserted, so row order is the control's order, not
  // insertion order.
  DialogTemplate t;
  t.caption = u"設定自定發音";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_CENTER;
  // WS_EX_APPWINDOW gives the dialog its own taskbar button even though it is a popup.
  t.exStyle = WS_EX_APPWINDOW;
  t.fontFace = u"Arial";
  t.fontPoints = 11;
  t.cx = 298;
  t.cy = 186;
  // The word edit is the first tab stop; the list comes last.
  t.items = {
      LText(u"詞彙（例：貓咪）（1～10 字詞）", -1, 160, 10, 135, 9),
      EditText(IDC_WORD, 160, 22, 134, 12, ES_AUTOHSCROLL | WS_TABSTOP),
      LText(u"注音（例：ㄇㄧㄠ ㄇㄧ，字與字中間請保持一個半形空白）", -1, 160, 43, 135, 17),
      EditText(IDC_ZHUYIN, 160, 62, 134, 12, ES_AUTOHSCROLL | WS_TABSTOP),
      PushButton(u"轉注音(&P)", IDC_CONVERT, 160, 75, 65, 12, WS_TABSTOP),
      GroupBox(u"", -1, 160, 92, 134, 67),
      DefPushButton(u"新增(&A)", IDC_ADD, 194, 104, 65, 12, WS_TABSTOP),
      PushButton(u"修改(&M)", IDC_MODIFY, 194, 116, 65, 12, WS_TABSTOP),
      PushButton(u"搜尋(&S)", IDC_SEARCH, 194, 129, 65, 12, WS_TABSTOP),
      PushButton(u"刪除(&D)", IDC_DEL, 194, 142, 65, 12, WS_TABSTOP),
      Control(u"", IDC_PROGRESS, PROGRESS_CLASS, PBS_SMOOTH, 3, 161, 292, 6),
      PushButton(u"匯入(&I)", IDC_IMPORT, 8, 168, 65, 12, WS_TABSTOP),
      PushButton(u"匯出(&E)", IDC_EXPORT, 80, 168, 65, 12, WS_TABSTOP),
      PushButton(u"套用(&U)", IDC_APPLY, 152, 168, 65, 12, WS_TABSTOP),
      PushButton(u"取消(&C)", IDCANCEL, 224, 168, 65, 12, WS_TABSTOP),
      LText(u"自定發音詞庫表", IDC_LIST_TITLE, 3, 0, 153, 9),
      Control(u"", IDC_LIST, WC_LISTVIEW,
              LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SORTASCENDING | WS_BORDER | WS_TABSTOP, 3, 10, 153, 150),
  };
  return t;
}

// A 170 by 52 box with the program icon, a version line and an OK button that closes it.
// SS_NOPREFIX keeps any ampersand in the version text literal instead of making it a mnemonic.
DialogTemplate AboutDialog() {
  DialogTemplate t;
  t.caption = u"關於 Phonedit";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.fontFace = u"Arial";
  t.fontPoints = 11;
  t.cx = 170;
  t.cy = 52;
  t.items = {
      Control(u"", IDC_ABOUT_ICON, u"Static", SS_ICON, 11, 10, 20, 20),
      LText(u"Phonedit Version 1.0", -1, 40, 12, 119, 9, SS_NOPREFIX),
      DefPushButton(u"確定", IDOK, 113, 32, 50, 14, WS_GROUP),
  };
  return t;
}
// clang-format on

// The program icon: a speech bubble in the dialog's teal with the character
// 音 (sound) in white.
QImage ProgramIcon(int size) {
  // Every coordinate is a fraction of `size`, so the same drawing scales to any icon size. The
  // transparent fill leaves everything outside the bubble see-through.
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  QPainterPath bubble;
  // The body covers 0.04 to 0.78 of the height, and the triangular tail overlaps it from 0.70 down
  // to 0.97. Uniting them gives one outline, so the stroke does not cross where they meet.
  bubble.addRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.74), s * 0.18, s * 0.18);
  QPainterPath tail;
  tail.moveTo(s * 0.22, s * 0.70);
  tail.lineTo(s * 0.18, s * 0.97);
  tail.lineTo(s * 0.48, s * 0.72);
  bubble = bubble.united(tail);
  QLinearGradient fill(0, 0, 0, s);
  fill.setColorAt(0, QColor(182, 198, 215));
  fill.setColorAt(1, QColor(80, 128, 125));
  // The pen is s/32 wide, which is one pixel at size 32.
  p.setPen(QPen(QColor(40, 70, 70), s / 32));
  p.setBrush(fill);
  p.drawPath(bubble);
  QFont font(traditionalChineseFamily());
  // The glyph is 56% of the size and is centred in the band from 0.02 to 0.76 rather than in the
  // whole square, so it sits in the body above the tail.
  font.setPixelSize(static_cast<int>(s * 0.56));
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRectF(0, s * 0.02, s, s * 0.74), Qt::AlignCenter, QString::fromUtf16(u"音"));
  return image;
}

}  // namespace

void registerPhoneditResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerDialog(IDD_PHONEDIT_DIALOG, MainDialog());
    registerDialog(IDD_ABOUTBOX, AboutDialog());
    registerString(IDS_ABOUTBOX, u"關於 Phonedit(&A)...");
    // Only a 32-pixel rendering is registered for IDR_MAINFRAME.
    registerIcon(IDR_MAINFRAME, ProgramIcon(32));
  });
}
