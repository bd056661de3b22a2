// KVConvLib.so: the eleven classes of the conversion library and the four
// server entry points. Registration writes each class's keys (ProgIDs
// KVConvLib.<class>.1 and KVConvLib.<class>, apartment threaded, the type
// library's id) and the type library's own key under HKCR\TypeLib.
#include "platform/com/server.h"

#include "convlib/big5gb/kv_big5_gb.h"
#include "convlib/file/kv_file.h"
#include "convlib/frame/class_ids.h"
#include "convlib/hpindata/kv_hpin_data.h"
#include "convlib/hpinfake/kv_hpin_fake.h"
#include "convlib/hpintpin/kv_hpin_tpin.h"
#include "convlib/hpinzyin/kv_hpin_zyin.h"
#include "convlib/keytable/kv_key_table.h"
#include "convlib/unibig5/kv_uni_big5.h"
#include "convlib/wordzyin/kv_word_zyin.h"
#include "platform/com/class_registry.h"

namespace {

// HKCR\TypeLib\{LIBID}\1.0 = help string, with the 0\win32 and HELPDIR keys
// naming the library, registered and removed with the first class.
HRESULT registerTypeLibrary(const kv::com::ClassEntry&, std::u16string_view modulePath, bool registering) {
  namespace classes = kv::com::classes;
  const std::u16string key = u"TypeLib\\" + kv::com::guidToString(LIBID_KVCONVLib);
  if (!registering) return classes::deleteTree(key) ? S_OK : SELFREG_E_TYPELIB;
  const std::u16string version = key + u"\\" + kKVConvLibVersion;
  std::u16string folder(modulePath.substr(0, modulePath.find_last_of(u"/\\") + 1));
  const bool ok = classes::writeValue(version, u"", kKVConvLibHelpString) &&
                  classes::writeValue(version + u"\\0\\win32", u"", modulePath) &&
                  classes::writeValue(version + u"\\FLAGS", u"", u"0") &&
                  classes::writeValue(version + u"\\HELPDIR", u"", folder);
  return ok ? S_OK : SELFREG_E_TYPELIB;
}

#define KV_CONVLIB_CLASS(name, ...)                                                                                \
  kv::com::ClassEntry {                                                                                            \
    &CLSID_##name, u"KVConvLib." #name ".1", u"KVConvLib." #name, u"" #name " Class", u"Apartment", &name::create, \
        &LIBID_KVCONVLib, nullptr, __VA_ARGS__                                                                     \
  }

const kv::com::ClassEntry kClasses[] = {
    KV_CONVLIB_CLASS(KVBig5GB, &registerTypeLibrary),
    KV_CONVLIB_CLASS(KVHPinFake, nullptr),
    KV_CONVLIB_CLASS(KVHPinZYin, nullptr),
    KV_CONVLIB_CLASS(KVCodePg, nullptr),
    KV_CONVLIB_CLASS(KVUniBig5, nullptr),
    KV_CONVLIB_CLASS(KVKeyTable, nullptr),
    KV_CONVLIB_CLASS(KVWordZYin, nullptr),
    KV_CONVLIB_CLASS(KVHPinTPin, nullptr),
    KV_CONVLIB_CLASS(KVZYinWord, nullptr),
    KV_CONVLIB_CLASS(KVFile, nullptr),
    KV_CONVLIB_CLASS(KVHPinData, nullptr),
};

#undef KV_CONVLIB_CLASS

}  // namespace

KV_COM_SERVER(kClasses)
