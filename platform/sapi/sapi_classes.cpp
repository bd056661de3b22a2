/*
 * Lists the speech classes the server library exposes, each with its class id, names, threading
 * model and factory. It reports whether any object of this module is still alive. It registers the
 * server by loading sapi.so from a given directory and calling its DllRegisterServer.
 */
#include "platform/sapi/sapi_classes.h"

#include "platform/sapi/file_stream.h"
#include "platform/sapi/voice.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/library.h"

namespace kv::sapi {
namespace {

constexpr kv::com::ClassEntry kClasses[] = {
    {&CLSID_SpVoice, u"SAPI.SpVoice.1", u"SAPI.SpVoice", u"SpVoice Class", u"Both", &SpVoice::create},
    {&CLSID_SpFileStream, u"SAPI.SpFileStream.1", u"SAPI.SpFileStream", u"SpFileStream Class", u"Both",
     &SpStream::create},
    {&CLSID_SpStream, nullptr, nullptr, u"SpStream Class", u"Both", &SpStream::create},
};

}  // namespace

std::span<const kv::com::ClassEntry> speechClasses() { return kClasses; }

bool speechObjectsAlive() { return !kv::com::thisModule.canUnload(); }

HRESULT registerSpeechServer(const std::string& binDir) {
  const std::u16string path = kv::win32::fromUtf8(binDir + "/sapi.so");
  // The library is loaded only for this call and freed afterwards, whatever the result; a missing
  // export gives E_FAIL.
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return HRESULT_FROM_WIN32(GetLastError());
  auto entry = reinterpret_cast<DllRegisterServerFunction>(GetProcAddress(module, "DllRegisterServer"));
  HRESULT hr = entry ? entry() : E_FAIL;
  FreeLibrary(module);
  return hr;
}

}  // namespace kv::sapi
