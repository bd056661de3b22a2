// The identities of KVCtrl_Lite: its type library, the two controls' class
// ids, default interfaces and event interfaces, and the DISPIDs of their
// members and events.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

// Type library KVCTRL_LITELib 1.0.
inline constexpr GUID LIBID_KVCTRL_LITELib = kv::com::guid("{9DCE21CA-A1B2-452E-9549-A56862FCF332}");
inline constexpr char16_t kKVCtrlLiteHelpString[] = u"KVCtrl_Lite 1.0 Type Library";
inline constexpr char16_t kKVCtrlLiteVersion[] = u"1.0";

// clang-format off
inline constexpr CLSID CLSID_KVTextBox = kv::com::guid("{507E7482-CFB7-4028-AA06-E90BA8BB2660}");
inline constexpr IID IID_IKVTextBox    = kv::com::guid("{597D0753-E443-4EBC-A0EE-92A495614F10}");
inline constexpr IID DIID__IKVTextBoxEvents = kv::com::guid("{FAE2DB7D-6888-472F-A04A-7D0D5E02120C}");

inline constexpr CLSID CLSID_KVSlider  = kv::com::guid("{42D4DD55-F6D3-41B3-A5F7-596CD39CE7DF}");
inline constexpr IID IID_IKVSlider     = kv::com::guid("{8FF410E6-DD06-4C3D-8151-97DBEF727294}");
inline constexpr IID DIID__IKVSliderEvents = kv::com::guid("{009B7956-BC30-4ABD-AC18-5644372AA1F6}");
// clang-format on

// Stock DISPIDs of the controls' properties and events.
constexpr DISPID DISPID_BACKCOLOR = -501;
constexpr DISPID DISPID_FONT = -512;
constexpr DISPID DISPID_FORECOLOR = -513;
constexpr DISPID DISPID_TEXT = -517;
constexpr DISPID DISPID_CLICK = -600;
constexpr DISPID DISPID_DBLCLICK = -601;
constexpr DISPID DISPID_KEYDOWN = -602;
constexpr DISPID DISPID_KEYPRESS = -603;
constexpr DISPID DISPID_KEYUP = -604;
constexpr DISPID DISPID_MOUSEDOWN = -605;
constexpr DISPID DISPID_MOUSEMOVE = -606;
constexpr DISPID DISPID_MOUSEUP = -607;

// IKVTextBox.
namespace textbox_dispid {
constexpr DISPID kHWnd = 1;
constexpr DISPID kHDC = 2;
constexpr DISPID kEnabled = 3;
constexpr DISPID kVisible = 4;
constexpr DISPID kLocked = 5;
constexpr DISPID kMultiLine = 6;
constexpr DISPID kBorder = 7;
constexpr DISPID kScrollBars = 8;
constexpr DISPID kSelStart = 9;
constexpr DISPID kSelLength = 10;
// Full-range selection for texts past 32,767 units (our addition; 9 and 10
// stay 16-bit for the callers written against them).
constexpr DISPID kSelStartLong = 11;
constexpr DISPID kSelLengthLong = 12;
constexpr DISPID kGetVersion = 30;
constexpr DISPID kSetLimitText = 31;
// Events of _IKVTextBoxEvents besides the stock ones.
constexpr DISPID kChange = 1;
constexpr DISPID kDropFile = 2;
}  // namespace textbox_dispid

// IKVSlider.
namespace slider_dispid {
constexpr DISPID kEnabled = 3;
constexpr DISPID kVisible = 4;
constexpr DISPID kMin = 5;
constexpr DISPID kMax = 6;
constexpr DISPID kValue = 7;
constexpr DISPID kGetVersion = 30;
constexpr DISPID kScroll = 1;  // event, declared and never fired
}  // namespace slider_dispid

// tagKVTextBoxBorderType and tagKVTextBoxScrollType.
enum tagKVTextBoxBorderType : LONG { BR_None = 0, BR_Flat = 1, BR_3D = 2 };
enum tagKVTextBoxScrollType : LONG { SB_None = 0, SB_Horizontal = 1, SB_Vertical = 2, SB_Both = 3 };
