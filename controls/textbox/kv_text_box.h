// KVTextBox (ProgID KVCtrl_Lite.KVTextBox.1): the multi-line text box that
// the reading application places on its main window and search dialog. Its
// window is a child dialog holding one multi-line edit, subclassed so that
// keys, mouse and dropped files reach the host as events of
// _IKVTextBoxEvents. Properties set while the control has no window are
// stored and applied when the window is made.
//
// SelStart and SelLength (DISPIDs 9, 10) are 16-bit; texts of the reading
// application reach 1,048,500 units, so SelStartLong and SelLengthLong
// (11, 12) give the same selection over the whole range.
#pragma once

#include <string>

#include "controls/control_ids.h"
#include "controls/frame/control_base.h"
#include "controls/textbox/text_box_edit.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"

// The text box's dialog template (104) and its edit's id.
constexpr int IDD_KVTEXTBOX = 104;
constexpr int IDC_KVTEXTBOX_EDIT = 201;

// The order of these declarations fixes the vtable slots that clients of IID_IKVTextBox call, so
// no method may be moved or removed, and new ones go after put_SelLengthLong.
class IKVTextBox : public IDispatch {
 public:
  static constexpr IID iid = IID_IKVTextBox;
  virtual HRESULT STDMETHODCALLTYPE put_ForeColor(LONG color) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ForeColor(LONG* color) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_BackColor(LONG color) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BackColor(LONG* color) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Text(BSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Text(BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE putref_Font(IDispatch* font) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Font(IDispatch* font) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Font(IDispatch** font) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_hWnd(LONG* hwnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_hDC(LONG* hdc) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Locked(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Locked(VARIANT_BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MultiLine(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MultiLine(VARIANT_BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Border(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Border(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ScrollBars(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ScrollBars(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SelStart(SHORT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SelStart(SHORT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SelLength(SHORT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SelLength(SHORT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVersion(BSTR* BstrOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetLimitText(LONG MaxWord) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SelStartLong(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SelStartLong(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SelLengthLong(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SelLengthLong(LONG value) = 0;

 protected:
  // Protected, so code holding an IKVTextBox pointer cannot delete the object and has to go
  // through Release.
  ~IKVTextBox() = default;
};

// DispatchImpl serves IKVTextBox to late-bound callers, ConnectionPointContainerImpl with events_
// carries the outgoing events, and ControlBase supplies the dialog window that the protected
// overrides describe. TextBoxEvents is inherited privately, which keeps the fire methods off the
// public surface while the edit subclass still reaches them through a TextBoxEvents pointer.
class KV_COM_HIDDEN KVTextBox final
    : public kv::com::ComObject<KVTextBox, kv::com::DispatchImpl<KVTextBox, IKVTextBox>,
                                kv::com::ConnectionPointContainerImpl, kvctrl::ControlBase>,
      private kvctrl::TextBoxEvents {
 public:
  static constexpr std::u16string_view kVersionText = u"1.03";

  KVTextBox();
  ~KVTextBox() override;
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE put_ForeColor(LONG color) override;
  HRESULT STDMETHODCALLTYPE get_ForeColor(LONG* color) override;
  HRESULT STDMETHODCALLTYPE put_BackColor(LONG color) override;
  HRESULT STDMETHODCALLTYPE get_BackColor(LONG* color) override;
  HRESULT STDMETHODCALLTYPE put_Text(BSTR text) override;
  HRESULT STDMETHODCALLTYPE get_Text(BSTR* text) override;
  HRESULT STDMETHODCALLTYPE putref_Font(IDispatch* font) override;
  HRESULT STDMETHODCALLTYPE put_Font(IDispatch* font) override;
  HRESULT STDMETHODCALLTYPE get_Font(IDispatch** font) override;
  HRESULT STDMETHODCALLTYPE get_hWnd(LONG* hwnd) override;
  HRESULT STDMETHODCALLTYPE get_hDC(LONG* hdc) override;
  HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Locked(VARIANT_BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Locked(VARIANT_BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_MultiLine(VARIANT_BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_MultiLine(VARIANT_BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Border(LONG* value) override;
  HRESULT STDMETHODCALLTYPE put_Border(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_ScrollBars(LONG* value) override;
  HRESULT STDMETHODCALLTYPE put_ScrollBars(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_SelStart(SHORT* value) override;
  HRESULT STDMETHODCALLTYPE put_SelStart(SHORT value) override;
  HRESULT STDMETHODCALLTYPE get_SelLength(SHORT* value) override;
  HRESULT STDMETHODCALLTYPE put_SelLength(SHORT value) override;
  HRESULT STDMETHODCALLTYPE GetVersion(BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE SetLimitText(LONG MaxWord) override;
  HRESULT STDMETHODCALLTYPE get_SelStartLong(LONG* value) override;
  HRESULT STDMETHODCALLTYPE put_SelStartLong(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_SelLengthLong(LONG* value) override;
  HRESULT STDMETHODCALLTYPE put_SelLengthLong(LONG value) override;

 protected:
  // The cast goes through IKVTextBox, so the IDispatch returned is the one whose vtable carries
  // the text box's methods.
  IDispatch* self() override { return static_cast<IKVTextBox*>(this); }
  const kv::ui::DialogTemplate& dialogTemplate() const override;
  int childId() const override { return IDC_KVTEXTBOX_EDIT; }
  std::span<const DISPID> persistedProperties() const override;
  void onInitDialog() override;
  LRESULT onDialogMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void beforeWindowEnds() override;

 private:
  // Called by CKVTextBoxEdit after the edit has processed the key, so text and selection already
  // reflect it; shift is only ever 1 or 0, and Ctrl chords never arrive here.
  void fireKeyDown(SHORT keyCode, SHORT shift) override;
  // Comes after the edit has taken the character, and fireChange follows at once even when the
  // character left the text as it was.
  void fireKeyPress(SHORT keyAscii) override;
  // Reached from textChanged when the user changed the text some other way; inside a key-down or
  // drop it comes once, after that message's own event, and it also follows every character.
  void fireChange() override;
  // event is DISPID_MOUSEMOVE, DISPID_MOUSEDOWN or DISPID_MOUSEUP; button is 1 for the right
  // button and 0 otherwise, moves included; x and y keep their sign.
  void fireMouse(DISPID event, SHORT button, LONG x, LONG y) override;
  void fireDblClick() override;
  // Gets only the first dropped file's path, or an empty string when that name cannot be read.
  void fireDropFile(const std::u16string& path) override;
  HWND edit() const { return child(); }
  void select();

  kv::com::ConnectionPoint events_{identity(), DIID__IKVTextBoxEvents};
  std::u16string text_;
  COLORREF foreColor_ = 0;
  // COLORREF is 0x00BBGGRR, so this is white and foreColor_ 0 is black, the same defaults as the
  // edit's backColor_ and textColor_.
  COLORREF backColor_ = 0xFFFFFF;
  VARIANT_BOOL locked_ = VARIANT_FALSE;
  VARIANT_BOOL enabled_ = VARIANT_TRUE;
  VARIANT_BOOL visible_ = VARIANT_TRUE;
  VARIANT_BOOL multiLine_ = VARIANT_TRUE;
  LONG border_ = BR_3D;
  LONG scrollBars_ = SB_None;
  // LONG although SelStart is SHORT: a position such as 100,000 in a 1,048,500-unit text fits here
  // but not in the 32,767 a SHORT holds; both start at -1, which no character position takes.
  LONG selStart_ = -1;
  LONG selLength_ = -1;
  // Declared last, so it is destroyed first: its destructor restores the edit's window procedure
  // and drops its map entry while events_ and the stored values still exist.
  kvctrl::CKVTextBoxEdit edit_;
};
