/*
 * Keeps process-wide tables of bitmaps, icons and strings that a program registers by numeric id,
 * and serves them through Win32-style Load functions, along with cursor calls built on Qt. All
 * state lives in one Resources object guarded by one mutex. Most functions hold the lock only
 * while they touch the maps, and LoadBitmapW and SetCursor copy what they need under the lock and
 * do their Qt work after releasing it. Icon handles are counter values that key iconImages, and
 * the icons map marks the handles that are shared per id, which DestroyIcon keeps alive. Cursor
 * handles are the requested id cast to a pointer, and cursorShape turns that value into a Qt
 * shape.
 */
#include "platform/ui/core/resources.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/ui/core/application.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/gdi/gdi_qt.h"
#include "platform/win32/error.h"

namespace kv::ui {
namespace {

// All fields are read and written only while lock is held.
struct Resources {
  std::mutex lock;
  std::map<UINT, QImage> bitmaps;
  std::map<UINT, HICON> icons;  // registered and standard icons, by id
  std::map<UINT, std::u16string> strings;
  std::map<std::uintptr_t, QImage> iconImages;  // every live icon handle
  // Starting at 0x20000 keeps icon handles above 0xFFFF, so they never pass IS_INTRESOURCE and
  // never equal a cursor handle, since those range from 32512 to 32651.
  std::uintptr_t nextIcon = 0x20000;
  // The handle last passed to SetCursor, returned as "previous" by the next call.
  HCURSOR current = nullptr;
};

Resources& resources() {
  // The object is never deleted, so calls made during static destruction still find the table.
  static Resources* r = new Resources;
  return *r;
}

// Recovers the number from a MAKEINTRESOURCEW name, so MAKEINTRESOURCEW(32513) gives 32513.
UINT idOf(LPCWSTR name) { return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)); }

// The caller must hold r.lock. Every call makes a new handle even for the same image: the first is
// 0x20000, the next 0x20001.
HICON addIcon(Resources& r, const QImage& image) {
  std::uintptr_t id = r.nextIcon++;
  r.iconImages[id] = image;
  return reinterpret_cast<HICON>(id);
}

// Maps the IDI ids to QStyle pictures. 32512 (IDI_APPLICATION) and any id not listed fall back to
// SP_DesktopIcon.
QImage standardIcon(UINT id) {
  QStyle::StandardPixmap kind = QStyle::SP_DesktopIcon;
  switch (id) {
    case 32513:
      kind = QStyle::SP_MessageBoxCritical;
      break;
    case 32514:
      kind = QStyle::SP_MessageBoxQuestion;
      break;
    case 32515:
      kind = QStyle::SP_MessageBoxWarning;
      break;
    case 32516:
      kind = QStyle::SP_MessageBoxInformation;
      break;
  }
  // Without a style, a transparent 32x32 image is returned so that the icon is still non-null for
  // iconImage.
  if (QApplication::style()) return QApplication::style()->standardIcon(kind).pixmap(32, 32).toImage();
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  return img;
}

}  // namespace

void registerBitmap(UINT id, const QImage& image) {
  auto& r = resources();
  std::lock_guard g(r.lock);
  r.bitmaps[id] = image;
}

// Registering an id again gives it a fresh handle. The older handle stays in iconImages but is no
// longer shared, so DestroyIcon can then free it.
void registerIcon(UINT id, const QImage& image) {
  auto& r = resources();
  std::lock_guard g(r.lock);
  r.icons[id] = addIcon(r, image);
}

void registerString(UINT id, std::u16string text) {
  auto& r = resources();
  std::lock_guard g(r.lock);
  r.strings[id] = std::move(text);
}

// An unknown id and a registered empty text both give an empty string.
std::u16string loadString(UINT id) {
  auto& r = resources();
  std::lock_guard g(r.lock);
  auto it = r.strings.find(id);
  return it == r.strings.end() ? std::u16string() : it->second;
}

HICON iconFromImage(const QImage& image) {
  auto& r = resources();
  std::lock_guard g(r.lock);
  return addIcon(r, image);
}

// A null QImage means the handle is unknown or has been destroyed; iconOf turns that into an empty
// QIcon.
QImage iconImage(HICON icon) {
  auto& r = resources();
  std::lock_guard g(r.lock);
  auto it = r.iconImages.find(reinterpret_cast<std::uintptr_t>(icon));
  return it == r.iconImages.end() ? QImage() : it->second;
}

QIcon iconOf(HICON icon) {
  QImage image = iconImage(icon);
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// 32512 (IDC_ARROW), null and any id without a case show the arrow.
Qt::CursorShape cursorShape(HCURSOR cursor) {
  switch (reinterpret_cast<std::uintptr_t>(cursor)) {
    case 32513:
      return Qt::IBeamCursor;
    case 32514:
      return Qt::WaitCursor;
    case 32515:
      return Qt::CrossCursor;
    case 32646:
      return Qt::SizeAllCursor;
    case 32648:
      return Qt::ForbiddenCursor;
    case 32649:
      return Qt::PointingHandCursor;
    case 32650:
      return Qt::BusyCursor;
    default:
      return Qt::ArrowCursor;
  }
}

}  // namespace kv::ui

using namespace kv::ui;

// A fixed non-null value. Because LoadIconW rejects standard ids when the instance is non-null,
// passing this handle limits a lookup to registered icons.
HINSTANCE GetModuleHandleW(LPCWSTR) { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000)); }

HBITMAP LoadBitmapW(HINSTANCE, LPCWSTR name) {
  QImage image;
  {
    auto& r = resources();
    std::lock_guard g(r.lock);
    auto it = r.bitmaps.find(idOf(name));
    if (it != r.bitmaps.end()) image = it->second;
  }
  // An empty registered image also fails here, just like a missing id.
  if (image.isNull()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return bitmapFromImage(image);
}

// A registered or already cached id is found first, whatever the instance. Standard ids 32512 to
// 32516 are built only with a null instance and then cached, so the same id always returns the
// same handle.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  auto& r = resources();
  const UINT id = idOf(name);
  std::lock_guard g(r.lock);
  auto it = r.icons.find(id);
  if (it != r.icons.end()) return it->second;
  if (instance || id < 32512 || id > 32516) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  HICON icon = addIcon(r, standardIcon(id));
  r.icons[id] = icon;
  return icon;
}

// Handles stored in icons answer TRUE but stay alive. Any other handle is erased, and FALSE means
// it was unknown or already destroyed.
BOOL DestroyIcon(HICON icon) {
  auto& r = resources();
  std::lock_guard g(r.lock);
  for (auto& [id, h] : r.icons)
    if (h == icon) return TRUE;  // shared resources stay
  return r.iconImages.erase(reinterpret_cast<std::uintptr_t>(icon)) ? TRUE : FALSE;
}

// With "Hello" and size 4, n becomes min(5, 3) = 3, so "Hel" is copied, buffer[3] is set to 0 and
// 3 is returned. With a null buffer or a size of 0 or less, the full length 5 is returned.
int LoadStringW(HINSTANCE, UINT id, LPWSTR buffer, int size) {
  std::u16string text = loadString(id);
  if (text.empty()) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  if (!buffer || size <= 0) return static_cast<int>(text.size());
  size_t n = std::min<size_t>(text.size(), static_cast<size_t>(size - 1));
  std::copy_n(text.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

// There is no table: any id from 32512 to 32651 is accepted, and ids that cursorShape does not
// list show the arrow.
HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  const UINT id = idOf(name);
  if (id < 32512 || id > 32651) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(id));
}

HCURSOR SetCursor(HCURSOR cursor) {
  auto& r = resources();
  HCURSOR previous;
  {
    std::lock_guard g(r.lock);
    previous = std::exchange(r.current, cursor);
  }
  // Off the UI thread only the recorded handle changes.
  if (!isUiThread()) return previous;
  // The cursor is set on the widget under the pointer, or else on the active window. A null cursor
  // hides the pointer there.
  QWidget* w = QApplication::widgetAt(QCursor::pos());
  if (!w) w = QApplication::activeWindow();
  if (w) {
    if (cursor)
      w->setCursor(cursorShape(cursor));
    else
      w->setCursor(Qt::BlankCursor);
  }
  return previous;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  QPoint p = QCursor::pos();
  *point = POINT{p.x(), p.y()};
  return TRUE;
}

// Always reports success.
BOOL SetCursorPos(int x, int y) {
  QCursor::setPos(x, y);
  return TRUE;
}
