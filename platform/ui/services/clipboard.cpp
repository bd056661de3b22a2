/*
 * Maps the Win32 clipboard calls onto a swappable backend, Qt's clipboard by default. One shared
 * State behind a recursive lock records which thread has the clipboard open, the blocks and drop
 * handles handed out while it is open, the first viewer, the listeners and a sequence number.
 * Every change the backend reports runs onChanged, which bumps the sequence and notifies the
 * viewer and listeners. The backend is made on first use, so calls such as OpenClipboard and
 * GetClipboardSequenceNumber call backend() to start watching before anything changes.
 */
#include "platform/ui/services/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/ui/core/application.h"
#include "platform/ui/core/drop_files.h"
#include "platform/ui/core/global_memory.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/thread.h"

namespace kv::ui {
namespace {

class QtClipboard final : public ClipboardBackend {
 public:
  QtClipboard() {
    if (QClipboard* c = QGuiApplication::clipboard())
      QObject::connect(c, &QClipboard::dataChanged, c, [this] {
        if (changed) changed();
      });
  }
  std::optional<std::u16string> text() override {
    const QMimeData* data = mime();
    if (!data || !data->hasText()) return std::nullopt;
    const QString t = data->text();
    // QString stores UTF-16, so its units copy straight into the u16string.
    return std::u16string(reinterpret_cast<const char16_t*>(t.utf16()), static_cast<size_t>(t.size()));
  }
  std::vector<std::u16string> files() override {
    std::vector<std::u16string> out;
    const QMimeData* data = mime();
    if (!data || !data->hasUrls()) return out;
    for (const QUrl& url : data->urls()) {
      // Only local file URLs become paths; any other URL is skipped.
      if (!url.isLocalFile()) continue;
      const QString path = url.toLocalFile();
      out.emplace_back(reinterpret_cast<const char16_t*>(path.utf16()), static_cast<size_t>(path.size()));
    }
    return out;
  }
  void setText(const std::u16string& text) override {
    if (QClipboard* c = QGuiApplication::clipboard())
      c->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  }
  void clear() override {
    if (QClipboard* c = QGuiApplication::clipboard()) c->clear();
  }

 private:
  static const QMimeData* mime() {
    QClipboard* c = QGuiApplication::clipboard();
    return c ? c->mimeData(QClipboard::Clipboard) : nullptr;
  }
};

struct State {
  std::recursive_mutex lock;
  std::shared_ptr<ClipboardBackend> backend;
  DWORD openThread = 0;
  HWND owner = nullptr;
  HWND firstViewer = nullptr;
  std::vector<HWND> listeners;
  DWORD sequence = 1;
  // What the open clipboard handed out, released when it closes.
  std::vector<HGLOBAL> blocks;
  std::vector<HDROP> drops;
};

State& state() {
  // Allocated and never deleted, so the state stays usable by code that runs during static
  // destruction.
  static State* s = new State;
  return *s;
}

void onChanged() {
  HWND viewer;
  std::vector<HWND> listeners;
  {
    auto& s = state();
    std::lock_guard g(s.lock);
    ++s.sequence;
    viewer = s.firstViewer;
    listeners = s.listeners;
  }
  if (viewer && IsWindow(viewer)) SendMessageW(viewer, WM_DRAWCLIPBOARD, 0, 0);
  for (HWND h : listeners)
    if (IsWindow(h)) PostMessageW(h, WM_CLIPBOARDUPDATE, 0, 0);
}

std::shared_ptr<ClipboardBackend> backend() {
  auto& s = state();
  std::lock_guard g(s.lock);
  // Hooks changed before the backend is returned to anyone, so no change goes unreported.
  if (!s.backend) {
    s.backend = std::make_shared<QtClipboard>();
    s.backend->changed = onChanged;
  }
  return s.backend;
}

bool isOpenHere() {
  auto& s = state();
  std::lock_guard g(s.lock);
  // Open is per thread: true only on the thread whose OpenClipboard succeeded and has not closed
  // since.
  return s.openThread == GetCurrentThreadId();
}

HGLOBAL blockOf(const void* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block) std::memcpy(GlobalLock(block), bytes, size);
  return block;
}

std::u16string readText(HANDLE data, bool wide) {
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(data));
  const size_t size = GlobalSize(data);
  if (!bytes) return {};
  if (wide) {
    std::u16string text;
    // Bytes are read as little-endian pairs up to the first zero unit or the end of the block, and
    // an odd last byte is dropped: 48 00 69 00 00 00 gives "Hi".
    for (size_t i = 0; i + 1 < size; i += 2) {
      char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
      if (!c) break;
      text += c;
    }
    return text;
  }
  // Narrow text ends at the first zero byte, or at the end of the block when there is none, and is
  // read as code page 950.
  const size_t n = std::find(bytes, bytes + size, BYTE{0}) - bytes;
  return kv::win32::toWide(std::string_view(reinterpret_cast<const char*>(bytes), n), 950);
}

}  // namespace

// Swaps the backend and returns the old one; the new one is hooked to onChanged so its changes
// bump the sequence and reach the watchers. Passing null leaves no backend, and the next call to
// backend() makes a Qt one again.
std::shared_ptr<ClipboardBackend> setClipboardBackend(std::shared_ptr<ClipboardBackend> next) {
  auto& s = state();
  std::lock_guard g(s.lock);
  auto previous = s.backend;
  s.backend = std::move(next);
  if (s.backend) s.backend->changed = onChanged;
  return previous;
}

// The scripted clipboard holds either text or files: copying one kind drops the other, and each
// change reports through changed as a copy by another program would.
void ScriptedClipboard::copy(std::u16string text) {
  text_ = std::move(text);
  files_.clear();
  if (changed) changed();
}

void ScriptedClipboard::copyFiles(std::vector<std::u16string> files) {
  files_ = std::move(files);
  text_.reset();
  if (changed) changed();
}

void ScriptedClipboard::clear() {
  text_.reset();
  files_.clear();
  if (changed) changed();
}

}  // namespace kv::ui

using namespace kv::ui;

BOOL OpenClipboard(HWND owner) {
  backend();  // the watch starts with the first use
  auto& s = state();
  std::lock_guard g(s.lock);
  // Reopening on the thread that already holds it succeeds; another thread gets
  // ERROR_ACCESS_DENIED until the holder closes.
  if (s.openThread && s.openThread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  s.openThread = GetCurrentThreadId();
  s.owner = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  auto& s = state();
  std::lock_guard g(s.lock);
  if (s.openThread != GetCurrentThreadId()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  // Every block and drop handed out by GetClipboardData while open is released here, so those
  // handles are dead after closing.
  for (HGLOBAL block : s.blocks) GlobalFree(block);
  for (HDROP drop : s.drops) releaseDrop(drop);
  s.blocks.clear();
  s.drops.clear();
  s.openThread = 0;
  s.owner = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!isOpenHere()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  backend()->clear();
  return TRUE;
}

HANDLE GetClipboardData(UINT format) {
  if (!isOpenHere()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  auto b = backend();
  auto& s = state();
  switch (format) {
    // Text goes out as a fresh block of little-endian UTF-16 with a two-byte terminator, so "Hi"
    // becomes 6 bytes. The backend is asked outside the lock, and only the bookkeeping takes it.
    case CF_UNICODETEXT: {
      auto text = b->text();
      if (!text) return nullptr;
      std::vector<BYTE> bytes;
      for (char16_t c : *text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
      }
      bytes.push_back(0);
      bytes.push_back(0);
      HGLOBAL block = blockOf(bytes.data(), bytes.size());
      std::lock_guard g(s.lock);
      s.blocks.push_back(block);
      return block;
    }
    case CF_TEXT:
    case CF_OEMTEXT: {
      auto text = b->text();
      if (!text) return nullptr;
      // The terminator is counted in the size, so "ab" gives a 3-byte block.
      std::string bytes = kv::win32::toMultiByte(*text, 950);
      HGLOBAL block = blockOf(bytes.c_str(), bytes.size() + 1);
      std::lock_guard g(s.lock);
      s.blocks.push_back(block);
      return block;
    }
    case CF_HDROP: {
      auto files = b->files();
      // No files on the clipboard means no handle; a made drop is kept in drops so CloseClipboard
      // releases it.
      if (files.empty()) return nullptr;
      HDROP drop = makeDrop(std::move(files), POINT{0, 0});
      std::lock_guard g(s.lock);
      s.drops.push_back(drop);
      return reinterpret_cast<HANDLE>(drop);
    }
  }
  // Any other format yields nullptr without setting an error.
  return nullptr;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  if (!isOpenHere()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  // Only the text formats can be written; CF_HDROP and anything else fail with
  // ERROR_NOT_SUPPORTED.
  if (format != CF_UNICODETEXT && format != CF_TEXT && format != CF_OEMTEXT) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  backend()->setText(readText(data, format == CF_UNICODETEXT));
  // The clipboard owns the block now; nothing keeps it here.
  GlobalFree(data);
  return data;
}

// Unlike reading and writing, this needs no open clipboard; all three text formats report the same
// backend text.
BOOL IsClipboardFormatAvailable(UINT format) {
  auto b = backend();
  switch (format) {
    case CF_UNICODETEXT:
    case CF_TEXT:
    case CF_OEMTEXT:
      return b->text() ? TRUE : FALSE;
    case CF_HDROP:
      return b->files().empty() ? FALSE : TRUE;
  }
  return FALSE;
}

DWORD GetClipboardSequenceNumber() {
  backend();
  auto& s = state();
  std::lock_guard g(s.lock);
  // The number starts at 1 and rises by one on each change the backend reports.
  return s.sequence;
}

HWND SetClipboardViewer(HWND viewer) {
  if (!IsWindow(viewer)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  backend();
  HWND next;
  {
    auto& s = state();
    std::lock_guard g(s.lock);
    // The previous first viewer is returned so the new one can pass notices on to it.
    next = s.firstViewer;
    s.firstViewer = viewer;
  }
  // The new viewer hears of the clipboard at once, as on Windows.
  SendMessageW(viewer, WM_DRAWCLIPBOARD, 0, 0);
  return next;
}

BOOL ChangeClipboardChain(HWND remove, HWND next) {
  HWND first;
  {
    auto& s = state();
    std::lock_guard g(s.lock);
    first = s.firstViewer;
    // Removing the first viewer just moves the head to next; otherwise the request goes down the
    // chain as WM_CHANGECBCHAIN to the first viewer, which forwards it. TRUE is returned either
    // way.
    if (first == remove) {
      s.firstViewer = next;
      return TRUE;
    }
  }
  if (first && IsWindow(first))
    SendMessageW(first, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(remove), reinterpret_cast<LPARAM>(next));
  return TRUE;
}

BOOL AddClipboardFormatListener(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  backend();
  auto& s = state();
  std::lock_guard g(s.lock);
  // A window added twice is kept once, so one RemoveClipboardFormatListener removes it.
  if (std::find(s.listeners.begin(), s.listeners.end(), hwnd) == s.listeners.end()) s.listeners.push_back(hwnd);
  return TRUE;
}

BOOL RemoveClipboardFormatListener(HWND hwnd) {
  auto& s = state();
  std::lock_guard g(s.lock);
  // FALSE when the window was not listening.
  return std::erase(s.listeners, hwnd) ? TRUE : FALSE;
}
