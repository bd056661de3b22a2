// Internal to the controls: what every control's widget and behaviour share.
#pragma once

#include <QBrush>
#include <QColor>
#include <QString>
#include <string>

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/core/window_registry.h"

namespace kv::ui {

// The colours a control's parent gives it through WM_CTLCOLOR*.
struct ControlColors {
  QColor text;
  QBrush back;  // Qt::NoBrush: the parent shows through
};
ControlColors askColors(HWND control, UINT msg);

inline QString qstr(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
inline std::u16string ustr(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}
// Copies text into a caller's buffer of `size` units (terminated); returns
// the units copied.
LRESULT copyOut(const std::u16string& text, LPWSTR buffer, size_t size);
inline DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// Registers one control class (done once by registerControlClasses).
void registerStaticClass();
void registerButtonClass();
void registerEditClass();
void registerComboBoxClass();
void registerListBoxClass();
void registerListViewClass();
void registerTrackbarClass();
void registerProgressClass();
void registerStatusBarClass();
void registerTooltipClass();

}  // namespace kv::ui
