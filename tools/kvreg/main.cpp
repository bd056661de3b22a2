// kvreg: the registry of the machine root ($KV_WINROOT, else the user's
// default) from the command line. Key paths name their root in full or as
// HKLM, HKCU, HKCR; command lines and output are UTF-8.
//   kvreg import FILE              applies a registry script (see
//                                  platform/win32/registry_text.h)
//   kvreg export KEYPATH           prints a key and all below it as a script
//   kvreg query KEYPATH            lists the key's values and sub-keys
//   kvreg query KEYPATH VALUE      prints one value's data ("" for the
//                                  default value): text as it is, one line per
//                                  string of a list, numbers in decimal,
//                                  other data as hex bytes
// Exit status: 0 done, 1 failed (with the reason on standard error), 2 usage.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/registry.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: kvreg import FILE | kvreg export KEYPATH | kvreg query KEYPATH [VALUE]\n"
               "  import  apply a registry script to the machine root's registry\n"
               "  export  print a key and everything below it as a registry script\n"
               "  query   list a key's values and sub-keys, or print one value's data\n"
               "          (VALUE \"\" is the default value)\n");
  return 2;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "kvreg: %s\n", message.c_str());
  return 1;
}

std::string systemError(LONG rc) { return kv::win32::toUtf8(kv::win32::errorText(static_cast<DWORD>(rc))); }

const char* typeName(DWORD type) {
  switch (type) {
    case REG_NONE:
      return "REG_NONE";
    case REG_SZ:
      return "REG_SZ";
    case REG_EXPAND_SZ:
      return "REG_EXPAND_SZ";
    case REG_BINARY:
      return "REG_BINARY";
    case REG_DWORD:
      return "REG_DWORD";
    case REG_DWORD_BIG_ENDIAN:
      return "REG_DWORD_BIG_ENDIAN";
    case REG_LINK:
      return "REG_LINK";
    case REG_MULTI_SZ:
      return "REG_MULTI_SZ";
    case REG_QWORD:
      return "REG_QWORD";
    default:
      return "REG_UNKNOWN";
  }
}

// The data as text; `lineBreak` separates the strings of a list.
std::string dataText(DWORD type, const std::vector<BYTE>& data, const char* lineBreak) {
  if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    while (!text.empty() && text.back() == 0) text.pop_back();
    std::string out;
    std::size_t start = 0;
    for (;;) {
      std::size_t end = text.find(u'\0', start);
      out += kv::win32::toUtf8(std::u16string_view(text).substr(start, end - start));
      if (end == std::u16string::npos) break;
      out += lineBreak;
      start = end + 1;
    }
    return out;
  }
  if ((type == REG_DWORD && data.size() == 4) || (type == REG_QWORD && data.size() == 8)) {
    unsigned long long v = 0;
    for (std::size_t i = data.size(); i-- > 0;) v = (v << 8) | data[i];
    return std::to_string(v);
  }
  std::string out;
  char buf[4];
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", data[i]);
    out += buf;
  }
  return out;
}

// Opens a key path such as "HKCU\Software\Korvale" for reading.
LONG openKeyPath(const std::string& path, HKEY* key) {
  const std::size_t slash = path.find('\\');
  std::string root = path.substr(0, slash);
  for (auto& c : root) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
  HKEY rootKey = nullptr;
  if (root == "HKEY_LOCAL_MACHINE" || root == "HKLM")
    rootKey = HKEY_LOCAL_MACHINE;
  else if (root == "HKEY_CURRENT_USER" || root == "HKCU")
    rootKey = HKEY_CURRENT_USER;
  else if (root == "HKEY_CLASSES_ROOT" || root == "HKCR")
    rootKey = HKEY_CLASSES_ROOT;
  else if (root == "HKEY_USERS" || root == "HKU")
    rootKey = HKEY_USERS;
  else
    return static_cast<LONG>(ERROR_BAD_PATHNAME);
  const std::u16string sub = slash == std::string::npos ? u"" : kv::win32::fromUtf8(path.substr(slash + 1));
  return RegOpenKeyExW(rootKey, sub.c_str(), 0, KEY_READ, key);
}

LONG readValue(HKEY key, const std::u16string& name, DWORD* type, std::vector<BYTE>* data) {
  for (;;) {
    DWORD size = 0;
    if (LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, type, nullptr, &size); rc != ERROR_SUCCESS) return rc;
    data->resize(size);
    LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, type, data->data(), &size);
    if (rc == static_cast<LONG>(ERROR_MORE_DATA)) continue;  // grew meanwhile
    data->resize(size);
    return rc;
  }
}

int query(const std::string& path, const std::string* valueName) {
  HKEY key = nullptr;
  if (LONG rc = openKeyPath(path, &key); rc != ERROR_SUCCESS) return fail(path + ": " + systemError(rc));
  int status = 0;
  DWORD type = 0;
  std::vector<BYTE> data;
  if (valueName) {
    if (LONG rc = readValue(key, kv::win32::fromUtf8(*valueName), &type, &data); rc == ERROR_SUCCESS)
      std::printf("%s\n", dataText(type, data, "\n").c_str());
    else
      status = fail(path + " \"" + *valueName + "\": " + systemError(rc));
  } else {
    std::printf("%s\n", path.c_str());
    char16_t name[16384];
    for (DWORD i = 0;; ++i) {
      DWORD nameSize = 16384;
      if (RegEnumValueW(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      const std::u16string valueName(name, nameSize);
      if (readValue(key, valueName, &type, &data) != ERROR_SUCCESS) continue;
      std::printf("    %s    %s    %s\n", valueName.empty() ? "(Default)" : kv::win32::toUtf8(valueName).c_str(),
                  typeName(type), dataText(type, data, "\\0").c_str());
    }
    for (DWORD i = 0;; ++i) {
      char16_t sub[256];
      if (RegEnumKeyW(key, i, sub, 256) != ERROR_SUCCESS) break;
      std::printf("%s\\%s\n", path.c_str(), kv::win32::toUtf8(sub).c_str());
    }
  }
  RegCloseKey(key);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  std::string error;
  if (command == "import" && argc == 3) {
    return kv::win32::importRegistryFile(argv[2], &error) ? 0 : fail(error);
  }
  if (command == "export" && argc == 3) {
    auto text = kv::win32::exportRegistryKey(argv[2], &error);
    if (!text) return fail(error);
    std::fwrite(text->data(), 1, text->size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : fail("cannot write the output");
  }
  if (command == "query" && (argc == 3 || argc == 4)) {
    const std::string value = argc == 4 ? argv[3] : "";
    return query(argv[2], argc == 4 ? &value : nullptr);
  }
  return usage();
}
