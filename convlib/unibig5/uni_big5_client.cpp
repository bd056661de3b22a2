/*
 * Sets up a single-threaded COM apartment, makes the converter component in-process and accepts it
 * only when its version text is "1.6" or "1.81". It then points the component at the Windows
 * system folder. Convert sends a text through put_Text and reads the answer back from get_Result.
 */
#include "convlib/unibig5/uni_big5_client.h"

#include "platform/com/apartment.h"
#include "platform/com/bstr.h"
#include "platform/com/creation.h"
#include "platform/win32/special_folders.h"
#include "platform/win32/thread.h"

namespace {

bool acceptedVersion(std::u16string_view version) { return version == u"1.6" || version == u"1.81"; }

}  // namespace

CUniBig5Client::CUniBig5Client() {
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  comInitialised_ = SUCCEEDED(init);
  comThread_ = GetCurrentThreadId();
  if (FAILED(CoCreateInstance(CLSID_UniBig5ConverterComponent, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IUniBig5ConverterComponent, component_.putVoid())) ||
      !component_) {
    error_ = kNotMade;
    return;
  }
  kv::com::Bstr version;
  // A failed version query leaves the client unconnected with error kNone.
  if (FAILED(component_->get_Version(version.put()))) return;
  if (!acceptedVersion(version.str())) {
    error_ = kVersionRefused;
    return;
  }
  connected_ = true;
  char16_t system[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  // GetSystemDirectoryW returns 0 on failure and the required size when the buffer is too small,
  // so only 0 < n < MAX_PATH is a complete path.
  if (n > 0 && n < MAX_PATH) SetPath(std::u16string_view(system, n));
}

CUniBig5Client::~CUniBig5Client() {
  component_.reset();
  // The component is released before CoUninitialize, and only the thread that initialised COM
  // uninitialises it.
  if (comInitialised_ && GetCurrentThreadId() == comThread_) CoUninitialize();
}

void CUniBig5Client::SetPath(std::u16string_view folder) {
  if (!connected_) return;
  const std::u16string base(folder);
  component_->LoadWordList(kv::com::Bstr(base + u"\\Mylist2.txt").get());
  component_->LoadPhraseList(kv::com::Bstr(base + u"\\Mylist2.phr").get());
}

std::u16string CUniBig5Client::Convert(std::u16string_view text) {
  if (!connected_) return {};
  if (FAILED(component_->put_Text(kv::com::Bstr(text).get()))) return {};
  kv::com::Bstr result;
  if (FAILED(component_->get_Result(result.put()))) return {};
  return result.str();
}
