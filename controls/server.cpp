// KVCtrl_Lite.so: the text box and slider controls and the four server entry
// points. Registration writes each class's keys (ProgIDs
// KVCtrl_Lite.<class>.1 and KVCtrl_Lite.<class>, apartment threaded, the
// type library's id), the control keys (Control, Insertable,
// ToolboxBitmap32, MiscStatus, Version) and the type library's own key.
#include "platform/com/server.h"

#include "controls/slider/kv_slider.h"
#include "controls/textbox/kv_text_box.h"
#include "platform/com/class_registry.h"

namespace {

// "131473": recompose on resize, can't link inside, inside-out, activate
// when visible, set client site first.
constexpr char16_t kMiscStatus[] = u"131473";

HRESULT registerControl(const kv::com::ClassEntry& entry, std::u16string_view modulePath, bool registering,
                        std::u16string_view bitmap, std::u16string_view miscAspect) {
  namespace classes = kv::com::classes;
  const std::u16string key = classes::clsidKey(*entry.clsid);
  if (!registering) return S_OK;  // the class key goes whole with the standard keys
  const std::u16string module(modulePath);
  const bool ok = classes::createKey(key + u"\\Control") && classes::createKey(key + u"\\Insertable") &&
                  classes::writeValue(key + u"\\ToolboxBitmap32", u"", module + u", " + std::u16string(bitmap)) &&
                  classes::writeValue(key + u"\\MiscStatus", u"", u"0") &&
                  classes::writeValue(key + u"\\MiscStatus\\" + std::u16string(miscAspect), u"", kMiscStatus) &&
                  classes::writeValue(key + u"\\Version", u"", kKVCtrlLiteVersion);
  return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT registerTypeLibrary(std::u16string_view modulePath, bool registering) {
  namespace classes = kv::com::classes;
  const std::u16string key = u"TypeLib\\" + kv::com::guidToString(LIBID_KVCTRL_LITELib);
  if (!registering) return classes::deleteTree(key) ? S_OK : SELFREG_E_TYPELIB;
  const std::u16string version = key + u"\\" + kKVCtrlLiteVersion;
  std::u16string folder(modulePath.substr(0, modulePath.find_last_of(u"/\\") + 1));
  const bool ok = classes::writeValue(version, u"", kKVCtrlLiteHelpString) &&
                  classes::writeValue(version + u"\\0\\win32", u"", modulePath) &&
                  classes::writeValue(version + u"\\FLAGS", u"", u"0") &&
                  classes::writeValue(version + u"\\HELPDIR", u"", folder);
  return ok ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT registerTextBox(const kv::com::ClassEntry& entry, std::u16string_view modulePath, bool registering) {
  HRESULT hr = registerControl(entry, modulePath, registering, u"102", u"1");
  return SUCCEEDED(hr) ? registerTypeLibrary(modulePath, registering) : hr;
}

HRESULT registerSlider(const kv::com::ClassEntry& entry, std::u16string_view modulePath, bool registering) {
  return registerControl(entry, modulePath, registering, u"105", u"1");
}

const kv::com::ClassEntry kClasses[] = {
    {&CLSID_KVTextBox, u"KVCtrl_Lite.KVTextBox.1", u"KVCtrl_Lite.KVTextBox", u"KVTextBox Class", u"Apartment",
     &KVTextBox::create, &LIBID_KVCTRL_LITELib, nullptr, &registerTextBox},
    {&CLSID_KVSlider, u"KVCtrl_Lite.KVSlider.1", u"KVCtrl_Lite.KVSlider", u"KVSlider Class", u"Apartment",
     &KVSlider::create, &LIBID_KVCTRL_LITELib, nullptr, &registerSlider},
};

}  // namespace

KV_COM_SERVER(kClasses)
