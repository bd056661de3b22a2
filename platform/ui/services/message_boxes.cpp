/*
 * Replaces the platform layer's message-box handler with one that shows modal Qt boxes, keeping
 * the replaced handler in previousHandler for the calls it cannot show. qtBox maps the icon bits
 * of the box type to a Qt icon and adds one button per answer with fixed labels. It marks the
 * default and Escape buttons, then turns the clicked button back into its answer ID.
 */
#include "platform/ui/services/message_boxes.h"

#include <QMessageBox>
#include <QPushButton>
#include <map>

#include "platform/ui/core/application.h"
#include "platform/ui/core/window_registry.h"
#include "platform/win32/message_box.h"

namespace kv::ui {
namespace {

kv::win32::MessageBoxHandler& previousHandler() {
  static kv::win32::MessageBoxHandler h;
  return h;
}

int qtBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) {
  // Boxes off the UI thread, or with no display to show them, go to the handler that was replaced.
  if (!isUiThread() || headless()) return previousHandler()(owner, text, caption, type);
  QMessageBox box(widgetOf(owner));
  box.setWindowTitle(QString::fromUtf16(caption.data(), static_cast<qsizetype>(caption.size())));
  box.setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      box.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case MB_ICONEXCLAMATION:
      box.setIcon(QMessageBox::Warning);
      break;
    case MB_ICONASTERISK:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  // An & before a letter marks that button's mnemonic key.
  static const std::map<int, const char16_t*> labels = {
      {IDOK, u"確定"},           {IDCANCEL, u"取消"},      {IDABORT, u"中止(&A)"}, {IDRETRY, u"重試(&R)"},
      {IDIGNORE, u"略過(&I)"},   {IDYES, u"是(&Y)"},       {IDNO, u"否(&N)"},      {IDHELP, u"說明"},
      {IDTRYAGAIN, u"重試(&T)"}, {IDCONTINUE, u"繼續(&C)"}};
  std::map<QAbstractButton*, int> answers;
  const int defaultAnswer = kv::win32::defaultMessageBoxAnswer(type);
  for (int id : kv::win32::messageBoxButtons(type)) {
    QPushButton* button = box.addButton(QString::fromUtf16(labels.at(id)), QMessageBox::ActionRole);
    answers[button] = id;
    if (id == defaultAnswer) box.setDefaultButton(button);
    // Escape means Cancel, or OK when OK is the only button, so a plain notice closes with its one
    // answer.
    if (id == IDCANCEL || (id == IDOK && kv::win32::messageBoxButtons(type).size() == 1)) box.setEscapeButton(button);
  }
  box.exec();
  auto it = answers.find(box.clickedButton());
  // If no button was clicked, the box answers IDOK when OK was the default, and IDCANCEL
  // otherwise.
  return it == answers.end() ? (defaultAnswer == IDOK ? IDOK : IDCANCEL) : it->second;
}

}  // namespace

void installMessageBoxes() {
  if (headless()) return;
  previousHandler() = kv::win32::setMessageBoxHandler(qtBox);
  // For the threads that cannot show a box.
  if (!previousHandler()) previousHandler() = kv::win32::headlessMessageBox;
}

}  // namespace kv::ui
