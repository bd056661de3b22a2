/*
 * The drawing kit. Each colour setter translates system colours and creates a pen or brush only
 * the first time that colour appears; CurPen and CurBrush then look the object up by its key.
 * AllocMDC decides where drawing goes. With Runtime on, it goes to an off-screen bitmap that
 * starts as a copy of the target area and that UpdateMDC copies back. With Runtime off, it goes
 * straight to the target DC. Every helper draws on that one drawing DC. The 3D frames and rounded
 * grooves are built from pen lines and single pixels in pairs of light and dark colours.
 */
#include "mainprog/kit/gdi.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/core/window_api.h"
#include "platform/win32/codepage.h"

namespace {

int px(float v) { return static_cast<int>(std::nearbyint(v)); }

// Colours are packed as R + G*256 + B*65536, the byte order of a COLORREF.
constexpr LONG kFace = 212 + 208 * 256 + 200 * 65536;  // RGB 212, 208, 200
constexpr LONG kGrey = 129 + 129 * 256 + 129 * 65536;
constexpr LONG kWhite = 0xFFFFFF;

// DT_VCENTER has an effect only together with DT_SINGLELINE. Word-broken text is always laid out
// from the top.
UINT textFlags(bool centerH, bool centerV, bool singleLine) {
  UINT f = centerH ? DT_CENTER : DT_LEFT;
  if (centerV) f |= DT_VCENTER;
  f |= singleLine ? DT_SINGLELINE : DT_WORDBREAK;
  return f;
}

}  // namespace

// The brush cache starts with the face colour, so Clear and FillBox can fill before any brush
// colour is set.
CGdi::CGdi() { setCurBrushColor(kFace); }

// The cached pens and brushes are deleted first. Then the off-screen DC is released, which puts
// its displaced bitmap back. The font made by setCurFont2 is deleted last.
CGdi::~CGdi() {
  ReleaseResource();
  ReleaseMDC();
  if (ownFont_) DeleteObject(ownFont_);
}

// The key is the decimal colour after "K": colour 255 gives "K255".
std::u16string CGdi::keyOf(LONG color) {
  const std::string digits = std::to_string(color);
  return u"K" + std::u16string(digits.begin(), digits.end());
}

// The key lists are emptied together with the maps, so penCount and brushCount drop to 0. The
// current colours are kept, but CurPen and CurBrush return nullptr until a setter caches the
// colour again.
void CGdi::ReleaseResource() {
  for (auto& [key, pen] : pens_) DeleteObject(pen);
  for (auto& [key, brush] : brushes_) DeleteObject(brush);
  pens_.clear();
  brushes_.clear();
  penKeys_.clear();
  brushKeys_.clear();
}

void CGdi::setCurPenColor(LONG color) {
  penColor_ = static_cast<LONG>(kv::ui::translateColor(color));
  const std::u16string key = keyOf(penColor_);
  // If the colour is already cached, no new pen is made; the existing one becomes current through
  // penColor_.
  if (std::find(penKeys_.begin(), penKeys_.end(), key) != penKeys_.end()) return;
  penKeys_.push_back(key);
  pens_[key] = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(penColor_));
}

// This returns nullptr when the current colour has no cached pen, for example after
// ReleaseResource.
HPEN CGdi::CurPen() const {
  auto it = pens_.find(keyOf(penColor_));
  return it == pens_.end() ? nullptr : it->second;
}

void CGdi::setCurBrushColor(LONG color) {
  brushColor_ = static_cast<LONG>(kv::ui::translateColor(color));
  const std::u16string key = keyOf(brushColor_);
  if (std::find(brushKeys_.begin(), brushKeys_.end(), key) != brushKeys_.end()) return;
  brushKeys_.push_back(key);
  brushes_[key] = CreateSolidBrush(static_cast<COLORREF>(brushColor_));
}

HBRUSH CGdi::CurBrush() const {
  auto it = brushes_.find(keyOf(brushColor_));
  return it == brushes_.end() ? nullptr : it->second;
}

// The stock null brush stops shapes such as RoundRect from filling their inside. Nothing happens
// when no drawing DC is attached.
void CGdi::SetNullBrush() {
  if (drawDC_) SelectObject(drawDC_, GetStockObject(NULL_BRUSH));
}

// The font is remembered even when no DC is attached. A null font is stored but not selected.
void CGdi::setCurFont(HFONT font) {
  font_ = font;
  if (drawDC_ && font) SelectObject(drawDC_, font);
}

// The new font is selected before the previously made one is deleted. CGdi owns the new font until
// the next call or until it is destroyed.
void CGdi::setCurFont2(const kv::ui::forms::StdFont& font) {
  HFONT made = font.create();
  setCurFont(made);
  if (ownFont_) DeleteObject(ownFont_);
  ownFont_ = made;
}

void CGdi::setCurTextColor(LONG color) {
  textColor_ = static_cast<LONG>(kv::ui::translateColor(color));
  if (drawDC_) SetTextColor(drawDC_, static_cast<COLORREF>(textColor_));
}

// FillRect leaves out the right and bottom edges, so X2 and Y2 are exclusive. Nothing is filled
// when the current brush colour has no cached brush.
void CGdi::ClearEx(HDC hDC, int X1, int Y1, int X2, int Y2) {
  if (!hDC) return;
  const RECT rc{X1, Y1, X2, Y2};
  if (HBRUSH b = CurBrush()) FillRect(hDC, &rc, b);
}

// This fills from 0,0 over the size last given to AllocMDC, with that size rounded by px.
void CGdi::Clear() { ClearEx(drawDC_, 0, 0, px(wndW_), px(wndH_)); }

// Width and height become exclusive corners: (10, 5, 20, 8) fills x 10..29 and y 5..12.
void CGdi::FillBox(int CurX, int CurY, int WndW, int WndH) { ClearEx(drawDC_, CurX, CurY, CurX + WndW, CurY + WndH); }

void CGdi::ClearWndEx(HWND hWnd, HDC hDC) {
  if (!hDC) return;
  RECT rc{};
  GetClientRect(hWnd, &rc);
  if (HBRUSH b = CurBrush()) FillRect(hDC, &rc, b);
}

void CGdi::ClearWnd(HWND hWnd) { ClearWndEx(hWnd, drawDC_); }

void CGdi::DrawTxtEx(HDC hDC, const std::u16string& SzTxt, int CurX1, int CurY1, int CurX2, int CurY2, bool CenterH,
                     bool CenterV, bool SingleL) {
  RECT rc{CurX1, CurY1, CurX2, CurY2};
  const UINT flags = textFlags(CenterH, CenterV, SingleL);
  // DrawTextW returns 0 when it fails. Empty text returns here as well, so it is never retried.
  if (DrawTextW(hDC, SzTxt.c_str(), -1, &rc, flags) != 0 || SzTxt.empty()) return;
  // The wide call could not be made: once more in the ANSI code page.
  const std::string ansi = kv::win32::toMultiByte(SzTxt, 950);
  // The rectangle is rebuilt from the arguments so the retry starts from the caller's coordinates.
  RECT again{CurX1, CurY1, CurX2, CurY2};
  DrawTextA(hDC, ansi.c_str(), -1, &again, flags);
}

void CGdi::DrawTxt(const std::u16string& SzTxt, int CurX, int CurY, int WndW, int WndH, bool CenterH, bool CenterV,
                   bool SingleL) {
  DrawTxtEx(drawDC_, SzTxt, CurX, CurY, CurX + WndW, CurY + WndH, CenterH, CenterV, SingleL);
}

void CGdi::DrawTxtXy(const std::u16string& SzTxt, int CurX1, int CurY1, int CurX2, int CurY2, bool CenterH,
                     bool CenterV, bool SingleL) {
  DrawTxtEx(drawDC_, SzTxt, CurX1, CurY1, CurX2, CurY2, CenterH, CenterV, SingleL);
}

// Unlike DrawTxtEx, this has no retry when the wide call fails.
void CGdi::DrawTxtExW(HDC hDC, const std::u16string& SzTxt, int CurX1, int CurY1, int CurX2, int CurY2, bool CenterH,
                      bool CenterV, bool SingleL) {
  RECT rc{CurX1, CurY1, CurX2, CurY2};
  DrawTextW(hDC, SzTxt.c_str(), -1, &rc, textFlags(CenterH, CenterV, SingleL));
}

void CGdi::DrawTxtW(const std::u16string& SzTxt, int CurX, int CurY, int WndW, int WndH, bool CenterH, bool CenterV,
                    bool SingleL) {
  DrawTxtExW(drawDC_, SzTxt, CurX, CurY, CurX + WndW, CurY + WndH, CenterH, CenterV, SingleL);
}

void CGdi::DrawTxtXyW(const std::u16string& SzTxt, int CurX1, int CurY1, int CurX2, int CurY2, bool CenterH,
                      bool CenterV, bool SingleL) {
  DrawTxtExW(drawDC_, SzTxt, CurX1, CurY1, CurX2, CurY2, CenterH, CenterV, SingleL);
}

// BmpW and BmpH are left unchanged when the picture is not a bitmap or GetObjectW fails. Large
// sizes are cut to short.
void CGdi::GetBmpSz(const kv::ui::forms::Picture& PicX, short& BmpW, short& BmpH) {
  BITMAP bm{};
  if (PicX.Type() == kv::ui::forms::vbPicTypeBitmap && GetObjectW(PicX.bitmap(), sizeof bm, &bm)) {
    BmpW = static_cast<short>(bm.bmWidth);
    BmpH = static_cast<short>(bm.bmHeight);
  }
}

void CGdi::ReleaseMDC() {
  // Only an off-screen DC is torn down. Nothing happens in direct mode, where drawDC_ equals
  // target_, or when Runtime is off.
  if (!drawDC_ || !runtime_ || drawDC_ == target_) return;
  // The displaced bitmap is put back first, so the off-screen bitmap is not selected while it is
  // deleted.
  SelectObject(drawDC_, displaced_);
  DeleteObject(offscreen_);
  DeleteDC(drawDC_);
  offscreen_ = nullptr;
  displaced_ = nullptr;
  drawDC_ = nullptr;
}

HDC CGdi::AllocMDC(HDC hDC, float WndX, float WndY, float WndW, float WndH) {
  // Any previous off-screen DC is released before the new target and area are recorded.
  if (drawDC_) ReleaseMDC();
  target_ = hDC;
  wndX_ = WndX;
  wndY_ = WndY;
  wndW_ = WndW;
  wndH_ = WndH;
  if (runtime_) {
    drawDC_ = CreateCompatibleDC(hDC);
    // The bitmap is at least 1 pixel each way: a WndW of 0.4 rounds to 0 and becomes 1.
    offscreen_ = CreateCompatibleBitmap(hDC, std::max(1, px(WndW)), std::max(1, px(WndH)));
    displaced_ = SelectObject(drawDC_, offscreen_);
    // Copying the target area in first means drawing starts over what is already shown. UpdateMDC
    // can then write back the whole rectangle.
    BitBlt(drawDC_, 0, 0, px(WndW), px(WndH), hDC, px(WndX), px(WndY), SRCCOPY);
  } else {
    drawDC_ = hDC;
  }
  // Transparent background mode keeps DrawText from painting a box behind its glyphs.
  SetBkMode(drawDC_, TRANSPARENT);
  return drawDC_;
}

HDC CGdi::AttachCtrl(kv::ui::forms::PictureBox& CtrlX) {
  HWND hwnd = CtrlX.hWnd();
  // The control's hDC is asked for only when it has a window.
  HDC dc = hwnd ? CtrlX.hDC() : nullptr;
  if (!hwnd || !dc) return nullptr;
  return AttachCtrlEx(hwnd, dc);
}

HDC CGdi::AttachCtrlEx(HWND hWnd, HDC hDC) {
  RECT rc{};
  GetClientRect(hWnd, &rc);
  // A client rectangle always starts at 0,0, so right and bottom are the width and height.
  return AllocMDC(hDC, 0, 0, static_cast<float>(rc.right), static_cast<float>(rc.bottom));
}

// The DC is used as it is. No target or size is recorded, so Clear and UpdateMDC keep using the
// values from the last AllocMDC.
bool CGdi::AttachDC(HDC hDC) {
  drawDC_ = hDC;
  SetBkMode(hDC, TRANSPARENT);
  return true;
}

void CGdi::UpdateMDC() {
  if (!drawDC_ || !runtime_) return;
  // This copies the whole off-screen image back to the area recorded by AllocMDC. With Runtime
  // off, drawing already went to the target, so nothing is copied.
  BitBlt(target_, px(wndX_), px(wndY_), px(wndW_), px(wndH_), drawDC_, 0, 0, SRCCOPY);
}

void CGdi::UpdateRcMDC(HDC hSrcDC, int WndX, int WndY, int WndW, int WndH) {
  if (!drawDC_ || !runtime_) return;
  // The destination comes from the caller. The source always starts at 0,0 of the off-screen
  // image.
  BitBlt(hSrcDC, WndX, WndY, WndW, WndH, drawDC_, 0, 0, SRCCOPY);
}

void CGdi::CopyMDC(HDC hSrcDC, int OrgX, int OrgY, int DstX, int DstY, int DstW, int DstH) {
  if (drawDC_) BitBlt(drawDC_, DstX, DstY, DstW, DstH, hSrcDC, OrgX, OrgY, SRCCOPY);
}

// If DstW or DstH is -1, a WndW by WndH block is copied unscaled. Otherwise that source block is
// stretched to DstW by DstH at WndX, WndY: 16 by 16 with Dst 32 by 32 doubles it.
void CGdi::PaintPicture(HBITMAP Handle, int WndX, int WndY, int WndW, int WndH, int DstW, int DstH) {
  if (!drawDC_) return;
  HDC temp = CreateCompatibleDC(drawDC_);
  // The bitmap is selected out again before the temporary DC is deleted, so the caller's Handle
  // stays usable.
  HGDIOBJ old = SelectObject(temp, Handle);
  if (DstW == -1 || DstH == -1)
    BitBlt(drawDC_, WndX, WndY, WndW, WndH, temp, 0, 0, SRCCOPY);
  else
    StretchBlt(drawDC_, WndX, WndY, DstW, DstH, temp, 0, 0, WndW, WndH, SRCCOPY);
  SelectObject(temp, old);
  DeleteDC(temp);
}

void CGdi::CopyPicture(HBITMAP Handle, int WndX, int WndY, int WndW, int WndH) {
  if (!drawDC_) return;
  HDC temp = CreateCompatibleDC(drawDC_);
  HGDIOBJ old = SelectObject(temp, Handle);
  // This is the reverse direction: the drawing DC, from 0,0, is copied into the bitmap at WndX,
  // WndY.
  BitBlt(temp, WndX, WndY, WndW, WndH, drawDC_, 0, 0, SRCCOPY);
  SelectObject(temp, old);
  DeleteDC(temp);
}

void CGdi::line(HDC dc, int x1, int y1, int x2, int y2) const {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// The pen comes from the cache, so repeated colours create no new GDI objects.
void CGdi::selectPen(HDC dc, LONG color) {
  setCurPenColor(color);
  SelectObject(dc, CurPen());
}

void CGdi::DrawLineEx(HDC hDC, int CurX1, int CurY1, int CurX2, int CurY2, int Width) {
  if (!hDC) return;
  SelectObject(hDC, CurPen());
  // Each extra pass moves the start by +i and the end by -i on both axes. From (0,0) to (10,0)
  // with Width 2, this draws (0,0)-(10,0) and then (1,1)-(9,-1). A Width of 0 or less draws
  // nothing.
  for (int i = 0; i < Width; ++i) line(hDC, CurX1 + i, CurY1 + i, CurX2 - i, CurY2 - i);
}

void CGdi::DrawLine(int CurX1, int CurY1, int CurX2, int CurY2, int Width) {
  DrawLineEx(drawDC_, CurX1, CurY1, CurX2, CurY2, Width);
}

void CGdi::DrawBoxEx(HDC hDC, int CurX, int CurY, int WndW, int WndH, int Width) {
  if (!hDC) return;
  SelectObject(hDC, CurPen());
  for (int i = 0; i < Width; ++i) {
    // The ring is closed by repeating its first point. The right and bottom edges therefore land
    // on CurX + WndW and CurY + WndH: x 0..10 for CurX 0 and WndW 10.
    const POINT pts[] = {{CurX + i, CurY + i},
                         {CurX + WndW - i, CurY + i},
                         {CurX + WndW - i, CurY + WndH - i},
                         {CurX + i, CurY + WndH - i},
                         {CurX + i, CurY + i}};
    Polyline(hDC, pts, 5);
  }
}

void CGdi::DrawBox(int CurX, int CurY, int WndW, int WndH, int Width) {
  // Each pass moves the origin in by i and cuts the size by i, so the far edges stay put. At (0,0)
  // with size 10 and Width 2, this draws x 0..10 and then x 1..10.
  for (int i = 0; i < Width; ++i) DrawBoxEx(drawDC_, CurX + i, CurY + i, WndW - i, WndH - i, 1);
}

void CGdi::DrawRoundBox(int X1, int Y1, int X2, int Y2, int RoundN) {
  if (!drawDC_) return;
  SelectObject(drawDC_, CurPen());
  // RoundRect fills with whatever brush is selected. Calling SetNullBrush first leaves the inside
  // untouched.
  RoundRect(drawDC_, X1, Y1, X2, Y2, RoundN, RoundN);
}

// Each ring i draws its left and top edges in ColorLT and its right and bottom edges in ColorRB.
// Pressed draws the top line one pixel longer and gives ring 0 no right or bottom edge.
void CGdi::Draw3DFrame(int X1, int Y1, int X2, int Y2, int Width, bool OnPressed, LONG ColorFace, LONG ColorLT,
                       LONG ColorRB, bool ClearBg) {
  if (!drawDC_) return;
  if (ClearBg) {
    setCurBrushColor(ColorFace);
    // The height is Y2 - Y1 + 1 so that row Y2 is filled; column X2 is not.
    FillBox(X1, Y1, X2 - X1, Y2 - Y1 + 1);
  }
  for (int i = 0; i < Width; ++i) {
    selectPen(drawDC_, ColorLT);
    // The ring starts at its bottom-left, goes up, then goes across. Each LineTo continues from
    // where the last one ended.
    MoveToEx(drawDC_, X1 + i, Y2 - i, nullptr);
    LineTo(drawDC_, X1 + i, Y1 + i);
    if (!OnPressed) {
      LineTo(drawDC_, X2 - i, Y1 + i);
      selectPen(drawDC_, ColorRB);
      LineTo(drawDC_, X2 - i, Y2 - i);
      LineTo(drawDC_, X1 + i, Y2 - i);
    } else {
      // Because LineTo leaves out its end point, ending at X2 + 1 - i makes the top line reach X2
      // - i.
      LineTo(drawDC_, X2 + 1 - i, Y1 + i);
      if (i > 0) {
        selectPen(drawDC_, ColorRB);
        LineTo(drawDC_, X2 + 1 - i, Y2 - i);
        LineTo(drawDC_, X1 + i, Y2 - i);
      }
    }
  }
}

void CGdi::Draw3DButton(int X1, int Y1, int X2, int Y2, int Width, LONG Color, LONG ColorLT, LONG ColorRB,
                        bool ClearBg) {
  if (!drawDC_) return;
  // Pen colour 0 draws a one-pixel black box. The raised frame then sits 1 pixel inside it.
  selectPen(drawDC_, 0);
  DrawBox(X1, Y1, X2 - X1, Y2 - Y1, 1);
  Draw3DFrame(X1 + 1, Y1 + 1, X2 - 1, Y2 - 1, Width, false, Color, ColorLT, ColorRB, ClearBg);
}

void CGdi::Draw3DButtonDown(int X1, int Y1, int X2, int Y2, int Width, LONG ColorFace, LONG ColorLT, LONG ColorRB,
                            bool ClearBg) {
  if (!drawDC_) return;
  selectPen(drawDC_, 0);
  DrawBox(X1, Y1, X2 - X1, Y2 - Y1, 1);
  // A grey line runs along the inner top and left of the black box. The pressed frame sits 2
  // pixels in.
  selectPen(drawDC_, kGrey);
  MoveToEx(drawDC_, X1 + 1, Y2, nullptr);
  LineTo(drawDC_, X1 + 1, Y1 + 1);
  LineTo(drawDC_, X2, Y1 + 1);
  Draw3DFrame(X1 + 2, Y1 + 2, X2 - 2, Y2 - 2, Width, true, ColorFace, ColorLT, ColorRB, ClearBg);
}

void CGdi::Draw3DGroud(int X1, int Y1, int X2, int Y2, bool ClearBg) {
  if (!drawDC_) return;
  if (ClearBg) {
    setCurBrushColor(kFace);
    FillBox(X1, Y1, X2 - X1, Y2 - Y1 + 1);
  }
  // This draws the same two-ring groove as FrameX: outer ring grey at the top and left and white
  // at the bottom and right, inner ring the reverse.
  selectPen(drawDC_, kGrey);
  MoveToEx(drawDC_, X1, Y2 - 1, nullptr);
  LineTo(drawDC_, X1, Y1);
  LineTo(drawDC_, X2, Y1);
  selectPen(drawDC_, kWhite);
  MoveToEx(drawDC_, X2, Y1, nullptr);
  LineTo(drawDC_, X2, Y2);
  LineTo(drawDC_, X1, Y2);
  MoveToEx(drawDC_, X1 + 1, Y2 - 2, nullptr);
  LineTo(drawDC_, X1 + 1, Y1 + 1);
  LineTo(drawDC_, X2, Y1 + 1);
  selectPen(drawDC_, kGrey);
  MoveToEx(drawDC_, X2 - 1, Y1 + 1, nullptr);
  LineTo(drawDC_, X2 - 1, Y2 - 1);
  LineTo(drawDC_, X1, Y2 - 1);
}

void CGdi::DrawFocusFrame(int X1, int Y1, int X2, int Y2, short Width, bool SetRound) {
  if (!drawDC_) return;
  // R2_NOT inverts the pixels under the pen whatever its colour, so drawing the same frame a
  // second time restores them. The null brush leaves the inside alone.
  const int oldMode = SetROP2(drawDC_, R2_NOT);
  HGDIOBJ oldBrush = SelectObject(drawDC_, GetStockObject(NULL_BRUSH));
  if (SetRound) {
    // The rounded variant uses one Width-wide pen with a fixed corner size of 16.
    HPEN pen = CreatePen(PS_SOLID, Width, 0);
    HGDIOBJ oldPen = SelectObject(drawDC_, pen);
    RoundRect(drawDC_, X1, Y1, X2, Y2, 16, 16);
    SelectObject(drawDC_, oldPen);
    DeleteObject(pen);
  } else {
    // The square variant draws Width one-pixel rectangles, each 1 pixel further out.
    for (int i = 0; i < Width; ++i) Rectangle(drawDC_, X1 - i, Y1 - i, X2 + i, Y2 + i);
  }
  SelectObject(drawDC_, oldBrush);
  SetROP2(drawDC_, oldMode);
}

// Draws a rounded outline. The straight top and left edges use second, and the right and bottom
// edges use first. Corner row k is stepped in by kInset[k] with kRun[k] pixels. Row 0 sets X1+6
// and X1+7 to second and X2-7 and X2-8 to first.
void CGdi::roundFrame(int X1, int Y1, int X2, int Y2, LONG first, LONG second, LONG corner) {
  static constexpr int kInset[7] = {6, 4, 3, 2, 1, 1, 0};
  static constexpr int kRun[7] = {2, 2, 1, 1, 1, 1, 1};
  HDC dc = drawDC_;
  // SetPixelV takes RGB directly, so the colours are translated here. selectPen translates inside
  // setCurPenColor instead.
  const COLORREF firstRgb = kv::ui::translateColor(first), secondRgb = kv::ui::translateColor(second);
  selectPen(dc, second);
  line(dc, X1 + 6, Y1, X2 - 6, Y1);
  line(dc, X1, Y1 + 6, X1, Y2 - 5);
  selectPen(dc, first);
  line(dc, X2 - 1, Y1 + 6, X2 - 1, Y2 - 5);
  auto runs = [&](int y, int k, bool lower) {
    for (int j = 0; j < kRun[k]; ++j) {
      SetPixelV(dc, X1 + kInset[k] + j, y, secondRgb);
      SetPixelV(dc, X2 - kInset[k] - 1 - j, y, firstRgb);
    }
    // A corner of -1 means no corner pixels. Otherwise rows 0 to 3 and row 5 get one pixel on each
    // side.
    const bool withCorner = corner != -1 && (k <= 3 || k == 5);
    if (!withCorner) return;
    SetPixelV(dc, X1 + kInset[k] - 1, y, kv::ui::translateColor(corner));
    // For row 0, the left corner pixel is X1+5, just outside its run, and the right one is X2-9,
    // just inside its run. On lower rows the right corner pixel is 0.
    SetPixelV(dc, X2 - kInset[k] - kRun[k] - 1, y, lower ? 0 : kv::ui::translateColor(corner));
  };
  for (int k = 0; k <= 6; ++k) runs(Y1 + k, k, false);
  // Here k runs from 5 down to 0, giving rows Y2-5 to Y2. The side lines end before Y2-5 and meet
  // them.
  for (int k = 5; k >= 0; --k) runs(Y2 - k, k, true);
  selectPen(dc, first);
  // This bottom line ends before X2-7, one pixel short of where the top line ends.
  line(dc, X1 + 6, Y2, X2 - 7, Y2);
}

void CGdi::DrawRound3DGroud(int X1, int Y1, int X2, int Y2, LONG ColorLT1, LONG ColorRB1, LONG ColorLT2, LONG ColorRB2,
                            bool ClearBg) {
  if (!drawDC_) return;
  if (ClearBg) {
    setCurBrushColor(kFace);
    FillBox(X1, Y1, X2 - X1, Y2 - Y1 + 1);
  }
  // Two nested rounded frames one pixel apart, both with no corner pixels.
  roundFrame(X1, Y1, X2, Y2, ColorLT1, ColorRB1, -1);
  roundFrame(X1 + 1, Y1 + 1, X2 - 1, Y2 - 1, ColorLT2, ColorRB2, -1);
}

void CGdi::DrawRound3DGroudDown(int X1, int Y1, int X2, int Y2, LONG ColorPressed, bool ClearBg) {
  if (!drawDC_) return;
  if (ClearBg) {
    setCurBrushColor(kFace);
    FillBox(X1, Y1, X2 - X1, Y2 - Y1 + 1);
  }
  // The pressed look is a single frame whose bottom sits one row higher. It uses the fixed greys
  // 40,40,40 and 100,100,100 with ColorPressed corner pixels.
  roundFrame(X1, Y1, X2, Y2 - 1, 40 + 40 * 256 + 40 * 65536, 100 + 100 * 256 + 100 * 65536, ColorPressed);
}
