/*
 * Maps Windows-style paths onto the host file system under the machine root, and maps host paths
 * back. hostPath drops any text after a NUL and a "\\?\" prefix, then converts the text to UTF-8
 * with '/' separators. Drive-letter paths and single-backslash rooted paths go to underDrive,
 * which clamps their components and walks them below root/drive_<letter>; all other paths are
 * normalised and passed to resolveIgnoringCase. walk keeps each component that exists and
 * otherwise takes the case-insensitive match from findIgnoringCase. windowsPath normalises the
 * host path and the machine root alike, then lets driveForm rebuild "X:\...", retrying with
 * symlink-resolved forms.
 */
#include "platform/win32/paths.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/win32/case_fold.h"
#include "platform/win32/codepage.h"
#include "platform/win32/machine_root.h"

namespace fs = std::filesystem;

namespace kv::win32 {
namespace {

// Only ASCII letters can form a drive letter, so a non-ASCII first character followed by ':' is
// not treated as a drive path.
bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool present(const fs::path& p) {
  std::error_code ec;
  // symlink_status makes a dangling link count as present, because the link itself exists; an
  // error reading the status yields a status that exists() reports as absent.
  return fs::exists(fs::symlink_status(p, ec));
}

// The existing entry of `folder` whose name equals `name` ignoring case.
std::optional<std::string> findIgnoringCase(const fs::path& folder, const std::string& name) {
  // The wanted name is folded once; each entry is folded and compared against it.
  const std::u32string wanted = foldCaseUtf8(name);
  std::optional<std::string> best;
  std::error_code ec;
  // An empty folder means the current directory. An iteration error ends the scan with whatever
  // was found so far, so an unreadable folder gives nullopt.
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (foldCaseUtf8(entry) != wanted) continue;
    // Keeping the smallest name makes the result independent of directory order: "Foo" and "foo"
    // both match "FOO", and "Foo" wins because 'F' sorts before 'f'.
    if (!best || entry < *best) best = std::move(entry);
  }
  return best;
}

// Walks `parts` below `base`, matching each missing component ignoring case.
fs::path walk(fs::path current, const std::vector<std::string>& parts) {
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    fs::path next = current.empty() ? fs::path(part) : current / part;
    // "." and ".." are kept without lookup, and an exact spelling that exists skips the directory
    // scan.
    if (part == "." || part == ".." || present(next)) {
      current = std::move(next);
      continue;
    }
    std::optional<std::string> match = findIgnoringCase(current, part);
    if (!match) {
      // Once a component has no match, nothing below it can exist, so the rest keeps the caller's
      // spelling: "Docs/New/a.txt" with only "docs" on disk gives docs/New/a.txt.
      for (size_t j = i; j < parts.size(); ++j) current = current.empty() ? fs::path(parts[j]) : current / parts[j];
      return current;
    }
    current = current.empty() ? fs::path(*match) : current / *match;
  }
  return current;
}

// The components of a path below a drive root: "." dropped, ".." resolved and
// clamped at the root, as Windows normalises "C:\..\x" to "C:\x".
std::vector<std::string> driveComponents(std::string_view rest) {
  std::vector<std::string> parts;
  size_t pos = 0;
  // The `<=` processes the text after the last slash. Trace for "/../x/./y": "" is skipped, ".."
  // pops nothing, then "x" is kept, "." is skipped and "y" is kept, giving [x, y].
  while (pos <= rest.size()) {
    size_t slash = rest.find('/', pos);
    if (slash == std::string_view::npos) slash = rest.size();
    std::string part(rest.substr(pos, slash - pos));
    pos = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

fs::path underDrive(char16_t letter, std::string_view rest) {
  // OR-ing 0x20 lower-cases an ASCII letter; the callers pass only letters checked by
  // isAsciiLetter, or u'C'.
  const char lower = static_cast<char>(letter | 0x20);
  if (lower == 'c') ensureMachineLayout();
  fs::path base = machineRoot() / (std::string("drive_") + lower);
  return walk(base, driveComponents(rest));
}

// Absolute, normalised, without a trailing separator.
fs::path normalFolder(const fs::path& path) {
  std::error_code ec;
  fs::path out = fs::absolute(path, ec);
  // If absolute() fails, the given path is normalised as it stands.
  if (ec) out = path;
  out = out.lexically_normal();
  // Normalising "/a/b/" leaves an empty filename, and parent_path strips it to "/a/b"; "/" has no
  // relative path and is kept.
  if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
  return out;
}

// "X:\..." when `path` lies in the folder drive_x of `root`.
std::optional<std::u16string> driveForm(const fs::path& root, const fs::path& path) {
  fs::path rel = path.lexically_relative(root);
  // A path on another root has no relative form; a path outside root starts with "..", and the
  // root itself gives "."; both of these fail the drive check below.
  if (rel.empty()) return std::nullopt;
  auto it = rel.begin();
  const std::string drive = it->string();
  // Exactly "drive_" plus one lower-case letter, seven characters, as underDrive builds it.
  if (drive.size() != 7 || !drive.starts_with("drive_") || drive[6] < 'a' || drive[6] > 'z') return std::nullopt;
  std::u16string out;
  out += static_cast<char16_t>(drive[6] - 'a' + 'A');
  out += u":\\";
  bool first = true;
  for (++it; it != rel.end(); ++it) {
    // Empty and "." elements are skipped, so root/drive_c itself gives "C:\".
    if (it->empty() || *it == ".") continue;
    if (!first) out += u'\\';
    out += fromUtf8(it->string());
    first = false;
  }
  return out;
}

}  // namespace

fs::path resolveIgnoringCase(const fs::path& path) {
  // An empty path or one that exists as spelt is returned untouched, without any directory scan.
  if (path.empty() || present(path)) return path;
  std::vector<std::string> parts;
  // Only the components below the root are matched; the root part becomes walk's starting folder.
  for (const auto& element : path.relative_path()) {
    if (!element.empty()) parts.push_back(element.string());
  }
  return walk(path.root_path(), parts);
}

fs::path hostPath(std::u16string_view windowsPath) {
  if (size_t nul = windowsPath.find(u'\0'); nul != std::u16string_view::npos) windowsPath = windowsPath.substr(0, nul);
  // With the prefix removed, "\\?\C:\x" takes the drive branch like "C:\x".
  if (windowsPath.starts_with(u"\\\\?\\")) windowsPath.remove_prefix(4);
  if (windowsPath.empty()) return {};

  std::string text = toUtf8(windowsPath);
  // Replacing bytes in UTF-8 is sound because the byte '\\' never occurs inside a multibyte
  // sequence.
  std::replace(text.begin(), text.end(), '\\', '/');

  // substr(2) is valid on the UTF-8 text because the letter and the colon are ASCII, one byte
  // each.
  if (windowsPath.size() >= 2 && isAsciiLetter(windowsPath[0]) && windowsPath[1] == u':')
    return underDrive(windowsPath[0], std::string_view(text).substr(2));
  // "\Windows" is rooted on the current drive, which is always C here;
  // "\\server" (UNC) is left alone.
  if (windowsPath[0] == u'\\' && (windowsPath.size() == 1 || windowsPath[1] != u'\\')) return underDrive(u'C', text);
  // Relative and '/'-rooted host paths have ".." resolved lexically before the case lookup.
  return resolveIgnoringCase(fs::path(text).lexically_normal());
}

fs::path hostPathA(std::string_view ansiPath) {
  if (size_t nul = ansiPath.find('\0'); nul != std::string_view::npos) ansiPath = ansiPath.substr(0, nul);
  return hostPath(toWide(ansiPath, CP_ACP));
}

std::u16string windowsPath(const fs::path& hostPath) {
  if (hostPath.empty()) return {};
  fs::path path = normalFolder(hostPath);
  // The root is normalised the same way as the path, so lexically_relative compares like with
  // like.
  fs::path root = normalFolder(machineRoot());
  if (auto form = driveForm(root, path)) return *form;
  // The program's own path comes with symbolic links resolved: compare the
  // resolved forms too before calling the path foreign.
  std::error_code ec1, ec2;
  // weakly_canonical resolves links in the existing prefix of each path.
  fs::path canonicalRoot = fs::weakly_canonical(root, ec1);
  fs::path canonicalPath = fs::weakly_canonical(path, ec2);
  if (!ec1 && !ec2) {
    if (auto form = driveForm(canonicalRoot, canonicalPath)) return *form;
  }
  // A path outside every drive folder comes back as its normalised absolute host form.
  return fromUtf8(path.string());
}

std::string windowsPathA(const fs::path& hostPath) { return toMultiByte(windowsPath(hostPath), CP_ACP); }

}  // namespace kv::win32
