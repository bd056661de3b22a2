/*
 * Draws the program icon with QPainter and builds the shared About dialog. DrawProgramIcon paints
 * a rounded, shaded square with white mark text. AboutTemplate lays out the About dialog, whose
 * icon control CAboutDlg::OnInitDialog fills from the IDR_MAINFRAME icon resource.
 * AddAboutToSystemMenu adds the menu entry whose command a dialog's system-command handler
 * answers.
 */
#include "utilities/common/program_icon.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/core/menu.h"
#include "platform/ui/core/resources.h"

QImage DrawProgramIcon(QColor colour, const std::u16string& mark, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // The inset and the outline width are 1/16 of the size: 2 px at 32.
  const qreal edge = size / 16.0;
  // The corner radius is a fifth of the size: 6.4 px at 32.
  shape.addRoundedRect(QRectF(edge, edge, size - 2 * edge, size - 2 * edge), size / 5.0, size / 5.0);
  QLinearGradient fill(0, 0, 0, size);
  fill.setColorAt(0, colour.lighter(140));
  fill.setColorAt(1, colour.darker(130));
  p.fillPath(shape, fill);
  p.setPen(QPen(colour.darker(170), edge));
  p.drawPath(shape);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setBold(true);
  // Marks of two or more characters get 2/5 of the size (12 px at 32), and a single character gets
  // 3/5 (19 px, by integer division).
  font.setPixelSize(mark.size() > 1 ? size * 2 / 5 : size * 3 / 5);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::fromStdU16String(mark));
  return image;
}

kv::ui::DialogTemplate AboutTemplate(std::u16string title, std::u16string text) {
  kv::ui::DialogTemplate t;
  t.caption = std::move(title);
  t.fontFace = u"新細明體";
  t.fontPoints = 9;
  t.cx = 235;
  t.cy = 55;
  t.style |= DS_CENTER;
  // The icon control's id is kIconId, so OnInitDialog can find it; the text controls use id -1.
  t.items = {kv::ui::Control(u"", CAboutDlg::kIconId, u"Static", SS_ICON, 11, 17, 20, 20),
             kv::ui::LText(std::move(text), -1, 40, 10, 119, 8),
             kv::ui::LText(u"Copyright (C) Korvale", -1, 40, 25, 119, 8),
             kv::ui::DefPushButton(u"確定", IDOK, 178, 7, 50, 14)};
  return t;
}

void AddAboutToSystemMenu(HWND dialog) {
  HMENU menu = GetSystemMenu(dialog, FALSE);
  if (!menu) return;
  const std::u16string text = kv::ui::loadString(IDS_ABOUTBOX);
  // With no string resource, not even the separator is added, and the menu stays unchanged.
  if (text.empty()) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, text.c_str());
}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
  // The icon from the IDR_MAINFRAME resource is placed into the template's icon control.
  SendDlgItemMessage(kIconId, STM_SETICON, reinterpret_cast<WPARAM>(icon));
  return TRUE;
}
