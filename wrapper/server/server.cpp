// Talkcore4.so: the speech wrapper's class RVTTS and the four server entry
// points. Registration writes the class's keys (ProgID
// Talkcore4.RVTTS_Sonaline.1, the version-independent key
// Talkcore4.RVTTS_Sonaline with CurVer, apartment threaded, the type
// library's id) and the type library's own key under HKCR\TypeLib.
#include "platform/com/server.h"

#include "platform/com/class_registry.h"
#include "wrapper/server/rvtts.h"
#include "wrapper/server/rvtts_ids.h"

namespace {

// HKCR\TypeLib\{LIBID}\1.0 = help string, with 0\win32, FLAGS and HELPDIR.
HRESULT registerTypeLibrary(const kv::com::ClassEntry&, std::u16string_view modulePath, bool registering) {
  namespace classes = kv::com::classes;
  const std::u16string key = u"TypeLib\\" + kv::com::guidToString(LIBID_TALKCORE4Lib);
  if (!registering) return classes::deleteTree(key) ? S_OK : SELFREG_E_TYPELIB;
  const std::u16string version = key + u"\\" + kTalkcore4TypeLibVersion;
  const std::u16string folder(modulePath.substr(0, modulePath.find_last_of(u"/\\") + 1));
  const bool ok = classes::writeValue(version, u"", kTalkcore4TypeLibHelp) &&
                  classes::writeValue(version + u"\\0\\win32", u"", modulePath) &&
                  classes::writeValue(version + u"\\FLAGS", u"", u"0") &&
                  classes::writeValue(version + u"\\HELPDIR", u"", folder);
  return ok ? S_OK : SELFREG_E_TYPELIB;
}

const kv::com::ClassEntry kClasses[] = {
    {&CLSID_RVTTS, kRVTTSProgId, kRVTTSVersionIndependentKey, kRVTTSDescription, u"Apartment", &RVTTS::create,
     &LIBID_TALKCORE4Lib, kRVTTSVersionIndependentValue, &registerTypeLibrary},
};

}  // namespace

KV_COM_SERVER(kClasses)
