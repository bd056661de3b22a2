/*
 * Implements the font object behind the stock Font property, plus helpers that read any font
 * object by dispatch. Each get/put pair edits one FontDescription field, and kFontMembers binds
 * the pairs to DISPIDs and names. describeFont reads a host's font by member name, cloneFont
 * rebuilds it as a new FontObject, and logFontOf turns a description into a LOGFONTW.
 */
#include "controls/frame/font_object.h"

#include <algorithm>
#include <cmath>

#include "platform/com/dispatch_client.h"

namespace kvctrl {

IDispatch* FontObject::make(const FontDescription& description) {
  FontObject* made = nullptr;
  if (FAILED(createObject(&made, description))) return nullptr;
  return made;  // the reference createObject took
}

HRESULT FontObject::getName(BSTR* value) {
  *value = SysAllocStringLen(font_.name.data(), static_cast<UINT>(font_.name.size()));
  return S_OK;
}
HRESULT FontObject::putName(BSTR value) {
  font_.name = std::u16string(kv::com::bstrView(value));
  return S_OK;
}
HRESULT FontObject::getSize(DOUBLE* value) {
  *value = font_.size;
  return S_OK;
}
HRESULT FontObject::putSize(DOUBLE value) {
  // The negated test also rejects NaN, which fails every comparison; a rejected size such as 0 or
  // 2500 leaves the stored size unchanged.
  if (!(value > 0) || value > 2000) return E_INVALIDARG;
  font_.size = value;
  return S_OK;
}
HRESULT FontObject::getBold(VARIANT_BOOL* value) {
  *value = font_.weight >= FW_BOLD ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
HRESULT FontObject::putBold(VARIANT_BOOL value) {
  // Clearing Bold resets any weight to FW_NORMAL, so a font at weight 900 drops to 400, not back
  // to its earlier value.
  font_.weight = value ? static_cast<SHORT>(FW_BOLD) : static_cast<SHORT>(FW_NORMAL);
  return S_OK;
}
HRESULT FontObject::getItalic(VARIANT_BOOL* value) {
  *value = font_.italic ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
HRESULT FontObject::putItalic(VARIANT_BOOL value) {
  font_.italic = value != VARIANT_FALSE;
  return S_OK;
}
HRESULT FontObject::getUnderline(VARIANT_BOOL* value) {
  *value = font_.underline ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
HRESULT FontObject::putUnderline(VARIANT_BOOL value) {
  font_.underline = value != VARIANT_FALSE;
  return S_OK;
}
HRESULT FontObject::getStrikethrough(VARIANT_BOOL* value) {
  *value = font_.strikethrough ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
HRESULT FontObject::putStrikethrough(VARIANT_BOOL value) {
  font_.strikethrough = value != VARIANT_FALSE;
  return S_OK;
}
HRESULT FontObject::getWeight(SHORT* value) {
  *value = font_.weight;
  return S_OK;
}
HRESULT FontObject::putWeight(SHORT value) {
  // Out-of-range weights are clamped rather than refused: 1200 is stored as 1000 and -5 as 0.
  font_.weight = std::clamp<SHORT>(value, 0, 1000);
  return S_OK;
}
HRESULT FontObject::getCharset(SHORT* value) {
  *value = font_.charset;
  return S_OK;
}
HRESULT FontObject::putCharset(SHORT value) {
  font_.charset = value;
  return S_OK;
}

using M = kv::com::DispatchMembers<FontObject>;
// Each property's get and put share one DISPID and name; the Boolean members also pass VT_BOOL as
// their value type.
constexpr kv::com::DispMember kFontMembers[] = {
    M::get<&FontObject::getName>(0, u"Name"),
    M::put<&FontObject::putName>(0, u"Name"),
    M::get<&FontObject::getSize>(2, u"Size"),
    M::put<&FontObject::putSize>(2, u"Size"),
    M::get<&FontObject::getBold>(3, u"Bold", {VT_BOOL}),
    M::put<&FontObject::putBold>(3, u"Bold", {VT_BOOL}),
    M::get<&FontObject::getItalic>(4, u"Italic", {VT_BOOL}),
    M::put<&FontObject::putItalic>(4, u"Italic", {VT_BOOL}),
    M::get<&FontObject::getUnderline>(5, u"Underline", {VT_BOOL}),
    M::put<&FontObject::putUnderline>(5, u"Underline", {VT_BOOL}),
    M::get<&FontObject::getStrikethrough>(6, u"Strikethrough", {VT_BOOL}),
    M::put<&FontObject::putStrikethrough>(6, u"Strikethrough", {VT_BOOL}),
    M::get<&FontObject::getWeight>(7, u"Weight"),
    M::put<&FontObject::putWeight>(7, u"Weight"),
    M::get<&FontObject::getCharset>(8, u"Charset"),
    M::put<&FontObject::putCharset>(8, u"Charset"),
};

std::span<const kv::com::DispMember> FontObject::dispatchMembers() { return kFontMembers; }

namespace {

// Reads by name rather than DISPID so any object with these member names works, then coerces the
// result to `type`; false if the call or the coercion fails.
bool readMember(IDispatch* font, std::u16string_view name, VARTYPE type, kv::com::Variant& out) {
  kv::com::Variant raw;
  if (FAILED(kv::com::invokeByName(font, name, DISPATCH_PROPERTYGET, {}, &raw))) return false;
  return SUCCEEDED(VariantChangeType(&out, &raw, 0, type));
}

}  // namespace

bool describeFont(IDispatch* font, FontDescription& out) {
  if (!font) return false;
  kv::com::Variant v;
  FontDescription d;
  // Only Name and Size are required; each later member that is absent or cannot be converted keeps
  // its FontDescription default.
  if (!readMember(font, u"Name", VT_BSTR, v)) return false;
  d.name = std::u16string(kv::com::bstrView(v.bstrVal));
  if (!readMember(font, u"Size", VT_R8, v)) return false;
  d.size = v.dblVal;
  // Weight is read before Bold so Bold can only raise it: Weight 400 with Bold true gives 700,
  // while Weight 800 with Bold true stays 800.
  if (readMember(font, u"Weight", VT_I2, v)) d.weight = v.iVal;
  if (readMember(font, u"Bold", VT_BOOL, v) && v.boolVal && d.weight < FW_BOLD) d.weight = FW_BOLD;
  if (readMember(font, u"Charset", VT_I2, v)) d.charset = v.iVal;
  if (readMember(font, u"Italic", VT_BOOL, v)) d.italic = v.boolVal != VARIANT_FALSE;
  if (readMember(font, u"Underline", VT_BOOL, v)) d.underline = v.boolVal != VARIANT_FALSE;
  if (readMember(font, u"Strikethrough", VT_BOOL, v)) d.strikethrough = v.boolVal != VARIANT_FALSE;
  out = std::move(d);
  return true;
}

IDispatch* cloneFont(IDispatch* font) {
  FontDescription d;
  return describeFont(font, d) ? FontObject::make(d) : nullptr;
}

LOGFONTW logFontOf(const FontDescription& font) {
  LOGFONTW lf{};
  // A negative height asks GDI for the character height rather than the cell height; 10 points
  // give 10 * 96 / 72 = 13.33, rounded to 13, stored as -13.
  lf.lfHeight = -static_cast<LONG>(std::lround(font.size * 96.0 / 72.0));
  lf.lfWeight = font.weight;
  lf.lfItalic = font.italic;
  lf.lfUnderline = font.underline;
  lf.lfStrikeOut = font.strikethrough;
  lf.lfCharSet = static_cast<BYTE>(font.charset);
  // The zero-initialised LOGFONTW supplies the terminator after at most LF_FACESIZE - 1 copied
  // characters.
  const size_t n = std::min<size_t>(font.name.size(), LF_FACESIZE - 1);
  std::copy_n(font.name.data(), n, lf.lfFaceName);
  return lf;
}

}  // namespace kvctrl
