// Registry scripts: importing them into the hives and exporting keys as them.
#include "platform/win32/error.h"
#include "platform/win32/file_read.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_hive.h"
#include "platform/win32/registry_text.h"

namespace kv::win32 {
namespace {

using namespace reg;

// The whole script is checked before any hive is touched. Parse errors, operations on HKEY_USERS
// and deletions of a root key all reject it, and each error becomes a "source:line: message" line,
// joined by newlines.
bool importScript(std::string_view utf8, const std::string& source, std::string* error) {
  Script script = parseScript(utf8);
  for (const auto& op : script.ops) {
    if (locateRoot(op.root).hive == HiveId::Users)
      script.errors.push_back({op.line, "HKEY_USERS cannot be written"});
    else if (op.kind == ScriptOp::DeleteKey && op.path.empty())
      script.errors.push_back({op.line, std::string("the root key ") + rootName(op.root) + " cannot be deleted"});
  }
  if (!script.errors.empty()) {
    if (error) {
      error->clear();
      for (const auto& e : script.errors) {
        if (!error->empty()) *error += '\n';
        *error += source + ":" + std::to_string(e.line) + ": " + e.message;
      }
    }
    return false;
  }
  // Each hive takes its operations in one locked step, in script order.
  for (HiveId id : {HiveId::LocalMachine, HiveId::CurrentUser}) {
    bool any = false;
    // A hive that the script never names is skipped, so its write lock is not taken.
    for (const auto& op : script.ops) any = any || locateRoot(op.root).hive == id;
    if (!any) continue;
    LONG rc = hive(id).write([&](Key& root, bool& changed) -> LONG {
      for (const auto& op : script.ops) {
        RootLocation where = locateRoot(op.root);
        if (where.hive != id) continue;
        Path path = where.prefix;
        path.insert(path.end(), op.path.begin(), op.path.end());
        // applyScriptOp is evaluated before `changed`, so every operation runs even after an
        // earlier one changed the tree.
        changed = applyScriptOp(root, path, op) || changed;
      }
      return ERROR_SUCCESS;
    });
    // HKEY_LOCAL_MACHINE is written before HKEY_CURRENT_USER. If the second write fails, the first
    // hive's changes are already stored when false is returned.
    if (rc != ERROR_SUCCESS) {
      if (error)
        *error = source + ": cannot write the " +
                 (id == HiveId::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER") + " hive (error " +
                 std::to_string(rc) + ")";
      return false;
    }
  }
  return true;
}

}  // namespace

bool importRegistryText(std::string_view utf8, std::string* error) {
  return importScript(utf8, "registry script", error);
}

bool importRegistryFile(const std::filesystem::path& path, std::string* error) {
  std::string bytes;
  // The read is capped at kMaxScriptBytes, and a failed ReadError tests true.
  if (ReadError failure = readWholeFile(path, bytes, kMaxScriptBytes)) {
    if (error) *error = path.string() + ": cannot read the file: " + failure.reason;
    return false;
  }
  // regedit's own export is UTF-16LE with a byte-order mark; the parser
  // reads UTF-8 (and skips its mark) itself, so that malformed UTF-8 is
  // reported rather than replaced.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) bytes = toUtf8Text(decodeByMark(bytes, CP_UTF8));
  return importScript(bytes, path.string(), error);
}

// Splits `keyPath` at its first backslash into a root name and a sub-key path, which is converted
// from UTF-8 and split. A path with no backslash exports the whole root key.
std::optional<std::string> exportRegistryKey(std::string_view keyPath, std::string* error) {
  const std::size_t slash = keyPath.find('\\');
  auto root = rootFromName(keyPath.substr(0, slash), true);
  if (!root) {
    if (error) *error = std::string(keyPath) + ": unknown root key";
    return std::nullopt;
  }
  // An empty path stands for the root key itself. A sub-key text that is not valid UTF-8, or that
  // cannot be split, leaves it empty-handed as nullopt.
  std::optional<Path> sub = Path{};
  if (slash != std::string_view::npos) {
    auto wide = fromUtf8Text(keyPath.substr(slash + 1));
    sub = wide ? splitPath(*wide) : std::nullopt;
  }
  if (!sub) {
    if (error) *error = std::string(keyPath) + ": malformed key path";
    return std::nullopt;
  }
  RootLocation where = locateRoot(*root);
  std::string text;
  // The walk and the formatting run inside the read callback, so the tree is only touched under
  // the hive's lock.
  LONG rc = hive(where.hive).read([&](const Key& hiveRoot) -> LONG {
    const Key* key = findKey(hiveRoot, where.prefix);
    // The key's name as stored, whatever case the caller used.
    std::string name = rootName(*root);
    for (const auto& part : *sub) {
      key = key ? key->subKey(part) : nullptr;
      if (!key) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
      name += "\\" + toUtf8Text(key->name());
    }
    // This is reached when the sub-key path is empty and the root's own prefix key is missing from
    // the hive.
    if (!key) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    text = std::string(kScriptHeader) + "\n\n";
    formatKeyTree(text, name, *key);
    return ERROR_SUCCESS;
  });
  // Any failure other than ERROR_FILE_NOT_FOUND is reported as an unreadable hive.
  if (rc != ERROR_SUCCESS) {
    if (error)
      *error = std::string(keyPath) +
               (rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND) ? ": key not found" : ": cannot read the hive");
    return std::nullopt;
  }
  return text;
}

}  // namespace kv::win32
