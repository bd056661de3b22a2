// CKVTextBoxEdit: the subclass of the text box's edit window. It passes each
// input message to the edit first and then tells the owning control, which
// fires the events to its sinks. The Change event follows every character
// message, and also every change of the text that came from the user some
// other way (the Delete key, cut, paste, undo, text dragged in, the context
// menu); a text set by the program fires nothing.
#pragma once

#include <string>

#include "platform/com/dispatch.h"
#include "platform/ui/gdi/gdi.h"

namespace kvctrl {

// What the subclass fires, through its owner.
class TextBoxEvents {
 public:
  virtual void fireKeyDown(SHORT keyCode, SHORT shift) = 0;
  virtual void fireKeyPress(SHORT keyAscii) = 0;
  virtual void fireChange() = 0;
  virtual void fireMouse(DISPID event, SHORT button, LONG x, LONG y) = 0;
  virtual void fireDblClick() = 0;
  virtual void fireDropFile(const std::u16string& path) = 0;

 protected:
  ~TextBoxEvents() = default;
};

class CKVTextBoxEdit {
 public:
  CKVTextBoxEdit() = default;
  ~CKVTextBoxEdit();
  CKVTextBoxEdit(const CKVTextBoxEdit&) = delete;
  CKVTextBoxEdit& operator=(const CKVTextBoxEdit&) = delete;

  void setOwner(TextBoxEvents* owner) { owner_ = owner; }
  void SubclassWindow(HWND edit);
  void UnsubclassWindow();
  HWND hwnd() const { return hwnd_; }

  // The edit told its parent that its text changed (EN_CHANGE).
  void textChanged();
  // Sets the edit's text for the program: no Change.
  void setTextQuietly(const std::u16string& text);

  COLORREF backColor() const { return backColor_; }
  COLORREF textColor() const { return textColor_; }
  HBRUSH brush() const { return brush_; }
  void setBackColor(COLORREF color);
  void setTextColor(COLORREF color) { textColor_ = color; }
  LONG border = 2;
  LONG scrollBars = 0;

 private:
  friend LRESULT textBoxEditProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT callEdit(UINT msg, WPARAM wParam, LPARAM lParam);

  TextBoxEvents* owner_ = nullptr;
  HWND hwnd_ = nullptr;
  WNDPROC previous_ = nullptr;
  COLORREF backColor_ = 0xFFFFFF;
  COLORREF textColor_ = 0;
  HBRUSH brush_ = nullptr;
  int quiet_ = 0;  // inside a change made by the program
  int input_ = 0;  // inside a key or drop handler
  bool pendingChange_ = false;
};

}  // namespace kvctrl
