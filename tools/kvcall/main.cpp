// kvcall PROGID CALL [';' CALL ...]
// Creates one object by its ProgID and makes each call through IDispatch by
// method name (GetIDsOfNames), in order. A CALL is a method name followed by
// its arguments; an argument that is a decimal integer in the 32-bit range
// goes as a 32-bit integer, any other as a text (UTF-8 here, a BSTR to the
// object). Each call prints one line: its [out, retval] value (texts in
// UTF-8, truth values -1/0, numbers in decimal, an empty line when the method
// has none), or "error 0x<HRESULT>" when it fails.
// Exit status: 0 all calls succeeded, 1 a call or the creation failed,
// 2 usage.
//   kvcall KVConvLib.KVFile.1 AllocHdl 1 ';' OpenFile 0 notes.txt ';' ReadBuf 0
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/com/dispatch_client.h"
#include "platform/com/variant.h"
#include "platform/win32/codepage.h"

namespace {

using kv::com::ComPtr;
using kv::com::Variant;

int usage() {
  std::fprintf(stderr,
               "usage: kvcall PROGID METHOD [ARG...] [';' METHOD [ARG...]...]\n"
               "  Creates the object and calls each method through IDispatch; a decimal\n"
               "  argument passes as a 32-bit integer, any other as a text. Prints each\n"
               "  call's result on a line of its own, or \"error 0x...\" when it fails.\n");
  return 2;
}

void printError(HRESULT hr) { std::printf("error 0x%08X\n", static_cast<unsigned>(hr)); }

// A decimal integer of 32 bits (an optional minus sign, then digits only).
bool asInteger(const std::string& text, LONG& value) {
  if (text.empty() || text.size() > 11) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  errno = 0;
  const long long n = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0 || n < -2147483648LL || n > 2147483647LL) return false;
  value = static_cast<LONG>(n);
  return true;
}

std::string resultText(VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY:
      return {};
    case VT_BSTR:
      return kv::win32::toUtf8(kv::com::bstrView(value.bstrVal));
    case VT_BOOL:
      return std::to_string(value.boolVal);
    case VT_I2:
      return std::to_string(value.iVal);
    case VT_I4:
      return std::to_string(value.lVal);
    case VT_INT:
      return std::to_string(value.intVal);
    case VT_UI4:
      return std::to_string(value.ulVal);
    case VT_UI1:
      return std::to_string(value.bVal);
    default: {
      Variant text;
      if (SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR)))
        return kv::win32::toUtf8(kv::com::bstrView(text.bstrVal));
      return "<value of type " + std::to_string(value.vt) + ">";
    }
  }
}

// One call; false when it failed (the error line is printed).
bool call(IDispatch* object, const std::vector<std::string>& words) {
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = kv::com::getDispId(object, kv::win32::fromUtf8(words[0]), &id);
  if (FAILED(hr)) {
    printError(hr);
    return false;
  }
  std::vector<Variant> args;
  for (size_t i = 1; i < words.size(); ++i) {
    LONG number = 0;
    if (asInteger(words[i], number))
      args.emplace_back(number);
    else
      args.emplace_back(std::u16string_view(kv::win32::fromUtf8(words[i])));
  }
  Variant result;
  EXCEPINFO info{};
  hr = kv::com::invoke(object, id, DISPATCH_METHOD, args.data(), static_cast<UINT>(args.size()), &result, &info);
  if (hr == DISP_E_EXCEPTION) {
    hr = info.scode;
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
  }
  if (FAILED(hr)) {
    printError(hr);
    return false;
  }
  std::printf("%s\n", resultText(result).c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::vector<std::vector<std::string>> calls(1);
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == ";") {
      calls.emplace_back();
    } else {
      calls.back().push_back(word);
    }
  }
  for (const auto& c : calls)
    if (c.empty()) return usage();

  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::fprintf(stderr, "kvcall: COM cannot be initialised\n");
    return 1;
  }
  int status = 0;
  {
    CLSID clsid;
    ComPtr<IDispatch> object;
    const std::u16string progId = kv::win32::fromUtf8(argv[1]);
    HRESULT hr = CLSIDFromProgID(progId.c_str(), &clsid);
    if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.putVoid());
    if (FAILED(hr)) {
      std::fprintf(stderr, "kvcall: cannot create %s\n", argv[1]);
      printError(hr);
      status = 1;
    } else {
      for (const auto& c : calls)
        if (!call(object.get(), c)) status = 1;
    }
  }
  std::fflush(stdout);
  CoUninitialize();
  return status;
}
