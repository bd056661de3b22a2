// The font object of the controls' stock Font property (the dispatch part of
// a standard font): Name, Size in points, Bold, Italic, Underline,
// Strikethrough, Weight and Charset, by their standard DISPIDs. A host may
// hand the controls any object with these members; the controls read a
// LOGFONT from it by dispatch.
#pragma once

#include <string>

#include "platform/com/dispatch_table.h"
#include "platform/ui/gdi/gdi.h"

inline constexpr IID IID_IFontDisp = kv::com::guid("{BEF6E003-A874-101A-8BBA-00AA00300CAB}");

class IFontDisp : public IDispatch {
 public:
  static constexpr IID iid = IID_IFontDisp;

 protected:
  ~IFontDisp() = default;
};

namespace kvctrl {

struct FontDescription {
  std::u16string name = u"Arial";
  double size = 10;  // points
  SHORT weight = 0;
  SHORT charset = 0;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
};

class KV_COM_HIDDEN FontObject final
    : public kv::com::ComObject<FontObject, kv::com::DispatchImpl<FontObject, IFontDisp>> {
 public:
  explicit FontObject(FontDescription description = {}) : font_(std::move(description)) {}
  static std::span<const kv::com::DispMember> dispatchMembers();
  // A new font object with one reference, or null.
  static IDispatch* make(const FontDescription& description);

  HRESULT getName(BSTR* value);
  HRESULT putName(BSTR value);
  HRESULT getSize(DOUBLE* value);
  HRESULT putSize(DOUBLE value);
  HRESULT getBold(VARIANT_BOOL* value);
  HRESULT putBold(VARIANT_BOOL value);
  HRESULT getItalic(VARIANT_BOOL* value);
  HRESULT putItalic(VARIANT_BOOL value);
  HRESULT getUnderline(VARIANT_BOOL* value);
  HRESULT putUnderline(VARIANT_BOOL value);
  HRESULT getStrikethrough(VARIANT_BOOL* value);
  HRESULT putStrikethrough(VARIANT_BOOL value);
  HRESULT getWeight(SHORT* value);
  HRESULT putWeight(SHORT value);
  HRESULT getCharset(SHORT* value);
  HRESULT putCharset(SHORT value);

 private:
  FontDescription font_;
};

// The description of any font object, read by dispatch; false when the
// object lacks Name or Size.
bool describeFont(IDispatch* font, FontDescription& out);
// A copy of any font object as a new FontObject (null when it cannot be read).
IDispatch* cloneFont(IDispatch* font);
// The LOGFONT of a description on a 96-dpi screen; weight 0 means normal
// unless Bold.
LOGFONTW logFontOf(const FontDescription& font);

}  // namespace kvctrl
