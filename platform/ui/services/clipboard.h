// The clipboard: opening, reading and writing it in its Windows formats
// (CF_UNICODETEXT, CF_TEXT in code page 950, CF_HDROP), and watching it
// through the viewer chain (SetClipboardViewer: WM_DRAWCLIPBOARD to the
// first viewer, which passes it on; a new viewer gets one notice at once)
// or as a listener (WM_CLIPBOARDUPDATE). The data is the display's
// clipboard through Qt, so copies made by other programs are seen; a
// clipboard backend of our own stands in for it in tests.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/ui_messages.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The data in the format: an HGLOBAL of text (terminated), or an HDROP for
// CF_HDROP. It belongs to the clipboard and is valid until CloseClipboard.
HANDLE GetClipboardData(UINT format);
// Takes ownership of the block (text formats; CF_HDROP is not written).
HANDLE SetClipboardData(UINT format, HANDLE data);
BOOL IsClipboardFormatAvailable(UINT format);
DWORD GetClipboardSequenceNumber();
HWND SetClipboardViewer(HWND viewer);
BOOL ChangeClipboardChain(HWND remove, HWND next);
BOOL AddClipboardFormatListener(HWND hwnd);
BOOL RemoveClipboardFormatListener(HWND hwnd);

namespace kv::ui {

// What the clipboard holds and how it changes.
class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;
  virtual std::optional<std::u16string> text() = 0;
  virtual std::vector<std::u16string> files() = 0;
  virtual void setText(const std::u16string& text) = 0;
  virtual void clear() = 0;
  // Set by the layer: to be called on the UI thread after every change.
  std::function<void()> changed;
};
// The standard backend is Qt's clipboard.
std::shared_ptr<ClipboardBackend> setClipboardBackend(std::shared_ptr<ClipboardBackend> backend);

// Test double: a clipboard in memory; copy() is another program copying.
class ScriptedClipboard : public ClipboardBackend {
 public:
  void copy(std::u16string text);
  void copyFiles(std::vector<std::u16string> files);
  std::optional<std::u16string> text() override { return text_; }
  std::vector<std::u16string> files() override { return files_; }
  void setText(const std::u16string& text) override { copy(text); }
  void clear() override;

 private:
  std::optional<std::u16string> text_;
  std::vector<std::u16string> files_;
};

}  // namespace kv::ui
