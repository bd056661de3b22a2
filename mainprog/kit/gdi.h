// CGdi: the main program's drawing kit over a window's device context,
// straight on the target or through an off-screen copy presented in one
// step (Runtime), with solid pens and brushes made once per colour and kept
// in caches keyed "K<colour>". Colours are 32-bit RGB; a negative colour is a
// system colour and is turned into its current RGB value by every setter.
// Boolean arguments are true when they hold -1.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui/forms/picture.h"
#include "platform/ui/forms/standard_controls.h"
#include "platform/ui/gdi/gdi.h"

class CGdi {
 public:
  CGdi();
  ~CGdi();
  // Copying is disabled because the destructor deletes the GDI handles this object holds.
  CGdi(const CGdi&) = delete;
  CGdi& operator=(const CGdi&) = delete;

  void ReleaseResource();
  bool Runtime() const { return runtime_; }
  // AllocMDC reads this to choose off-screen or direct drawing. ReleaseMDC, UpdateMDC and
  // UpdateRcMDC do nothing while it is off.
  void setRuntime(bool on) { runtime_ = on; }
  // This packs red highest: ToARGB(1, 2, 3) is 66051 (0x010203). That is the reverse of the R +
  // G*256 + B*65536 order used by the colours passed to the drawing calls.
  static LONG ToARGB(LONG ColorR, LONG ColorG, LONG ColorB) { return ColorR * 65536 + ColorG * 256 + ColorB; }

  LONG CurPenColor() const { return penColor_; }
  void setCurPenColor(LONG color);
  HPEN CurPen() const;
  LONG CurBrushColor() const { return brushColor_; }
  void setCurBrushColor(LONG color);
  HBRUSH CurBrush() const;
  void SetNullBrush();
  HFONT CurFont() const { return font_; }
  void setCurFont(HFONT font);
  void setCurFont2(const kv::ui::forms::StdFont& font);
  LONG CurTextColor() const { return textColor_; }
  void setCurTextColor(LONG color);

  void ClearEx(HDC hDC, int X1, int Y1, int X2, int Y2);
  void Clear();
  void FillBox(int CurX, int CurY, int WndW, int WndH);
  void ClearWndEx(HWND hWnd, HDC hDC);
  void ClearWnd(HWND hWnd);
  void DrawTxtEx(HDC hDC, const std::u16string& SzTxt, int CurX1, int CurY1, int CurX2, int CurY2, bool CenterH,
                 bool CenterV, bool SingleL);
  void DrawTxt(const std::u16string& SzTxt, int CurX, int CurY, int WndW, int WndH, bool CenterH, bool CenterV,
               bool SingleL);
  void DrawTxtXy(const std::u16string& SzTxt, int CurX1, int CurY1, int CurX2, int CurY2, bool CenterH, bool CenterV,
                 bool SingleL);
  void DrawTxtExW(HDC hDC, const std::u16string& SzTxt, int CurX1, int CurY1, int CurX2, int CurY2, bool CenterH,
                  bool CenterV, bool SingleL);
  void DrawTxtW(const std::u16string& SzTxt, int CurX, int CurY, int WndW, int WndH, bool CenterH, bool CenterV,
                bool SingleL);
  void DrawTxtXyW(const std::u16string& SzTxt, int CurX1, int CurY1, int CurX2, int CurY2, bool CenterH, bool CenterV,
                  bool SingleL);
  static void GetBmpSz(const kv::ui::forms::Picture& PicX, short& BmpW, short& BmpH);
  // The DC every helper draws on: the off-screen DC, the target or an attached DC, or nullptr when
  // none is attached.
  HDC GetMemDC() const { return drawDC_; }
  void ReleaseMDC();
  HDC AllocMDC(HDC hDC, float WndX, float WndY, float WndW, float WndH);
  HDC AttachCtrl(kv::ui::forms::PictureBox& CtrlX);
  HDC AttachCtrlEx(HWND hWnd, HDC hDC);
  bool AttachDC(HDC hDC);
  // This only forgets the handle. Nothing is deleted or restored.
  void DetachDC() { drawDC_ = nullptr; }
  void UpdateMDC();
  void UpdateRcMDC(HDC hSrcDC, int WndX, int WndY, int WndW, int WndH);
  void CopyMDC(HDC hSrcDC, int OrgX, int OrgY, int DstX, int DstY, int DstW, int DstH);
  void PaintPicture(HBITMAP Handle, int WndX, int WndY, int WndW, int WndH, int DstW, int DstH);
  void CopyPicture(HBITMAP Handle, int WndX, int WndY, int WndW, int WndH);
  void DrawLineEx(HDC hDC, int CurX1, int CurY1, int CurX2, int CurY2, int Width);
  void DrawLine(int CurX1, int CurY1, int CurX2, int CurY2, int Width);
  void DrawBoxEx(HDC hDC, int CurX, int CurY, int WndW, int WndH, int Width);
  void DrawBox(int CurX, int CurY, int WndW, int WndH, int Width);
  void DrawRoundBox(int X1, int Y1, int X2, int Y2, int RoundN);
  void Draw3DFrame(int X1, int Y1, int X2, int Y2, int Width, bool OnPressed, LONG ColorFace, LONG ColorLT,
                   LONG ColorRB, bool ClearBg);
  void Draw3DButton(int X1, int Y1, int X2, int Y2, int Width, LONG Color, LONG ColorLT, LONG ColorRB, bool ClearBg);
  void Draw3DButtonDown(int X1, int Y1, int X2, int Y2, int Width, LONG ColorFace, LONG ColorLT, LONG ColorRB,
                        bool ClearBg);
  void Draw3DGroud(int X1, int Y1, int X2, int Y2, bool ClearBg);
  void DrawFocusFrame(int X1, int Y1, int X2, int Y2, short Width, bool SetRound);
  void DrawRound3DGroud(int X1, int Y1, int X2, int Y2, LONG ColorLT1, LONG ColorRB1, LONG ColorLT2, LONG ColorRB2,
                        bool ClearBg);
  void DrawRound3DGroudDown(int X1, int Y1, int X2, int Y2, LONG ColorPressed, bool ClearBg);

  // For tests: how many pens and brushes the caches hold.
  size_t penCount() const { return penKeys_.size(); }
  size_t brushCount() const { return brushKeys_.size(); }

 private:
  static std::u16string keyOf(LONG color);
  void roundFrame(int X1, int Y1, int X2, int Y2, LONG first, LONG second, LONG corner);
  void selectPen(HDC dc, LONG color);
  void line(HDC dc, int x1, int y1, int x2, int y2) const;

  bool runtime_ = false;
  // The DC given to AllocMDC. UpdateMDC copies back to it, and ReleaseMDC compares drawDC_ against
  // it.
  HDC target_ = nullptr;
  HDC drawDC_ = nullptr;
  HBITMAP offscreen_ = nullptr;
  // The object the off-screen bitmap displaced in the memory DC, put back by ReleaseMDC.
  HGDIOBJ displaced_ = nullptr;
  // The area given to AllocMDC, rounded by px wherever it is used.
  float wndX_ = 0, wndY_ = 0, wndW_ = 0, wndH_ = 0;
  // The keys in creation order, searched linearly by the setters. They are kept in step with the
  // maps, which hold the handles.
  std::vector<std::u16string> penKeys_, brushKeys_;
  std::map<std::u16string, HPEN> pens_;
  std::map<std::u16string, HBRUSH> brushes_;
  // Colours after translation. The constructor sets the brush colour to the face colour.
  LONG penColor_ = 0, brushColor_ = 0, textColor_ = 0;
  HFONT font_ = nullptr;
  // font_ is owned only when it is the same handle as this one.
  HFONT ownFont_ = nullptr;  // made by setCurFont2
};
