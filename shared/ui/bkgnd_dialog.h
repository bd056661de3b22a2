// CBkgndDialog: the dialog base of the suite's dialog programs. Its client
// area shows a bitmap (tiled, centred or stretched) or a vertical two-colour
// gradient, painted once into an off-screen copy (BuildBackground) that
// every erase then copies; its static texts are drawn transparent over it,
// except those in the exclusion list, which keep the dialog's brush. A
// derived dialog sets the mode, bitmap, colours and gradient flag, fills
// the exclusion list and calls BuildBackground once its window exists.
#pragma once

#include <vector>

#include "platform/ui/mfc/dialog.h"

class CBkgndDialog : public CDialog {
 public:
  // The background modes.
  static constexpr int kNone = 0;
  static constexpr int kTile = 1;
  static constexpr int kCentre = 2;
  static constexpr int kStretch = 3;

  explicit CBkgndDialog(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}
  explicit CBkgndDialog(const kv::ui::DialogTemplate* dialog, CWnd* parent = nullptr) : CDialog(dialog, parent) {}
  ~CBkgndDialog() override;

  void BuildBackground();
  void ReleaseBackground();
  HBRUSH OnCtlColor(HDC dc, HWND window, UINT kind);
  BOOL OnEraseBkgnd(HDC dc);
  void DrawBitmap(HDC dc);
  void DrawGradient(HDC dc);

  // The dialog's settings, in the order the class keeps them.
  int m_bkMode = kNone;
  int m_gradient = 0;            // non-zero: the gradient when the mode is 0
  HBITMAP m_bkBitmap = nullptr;  // owned: deleted with the dialog
  COLORREF m_topColor = 0;
  COLORREF m_bottomColor = 0;
  // Static controls that keep the dialog's normal background.
  std::vector<HWND> m_excluded;

  KV_DECLARE_MESSAGE_MAP()

 private:
  SIZE clientSize() const;
  HDC cacheDc_ = nullptr;
  HBITMAP cacheBitmap_ = nullptr;
  HGDIOBJ cacheOld_ = nullptr;
};
