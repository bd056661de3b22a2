/*
 * Turns OPENFILENAMEW calls into FileDialogRequests and runs them through one shared, swappable
 * FileDialogService, Qt's by default and made on first use. runFileDialog adds the default
 * extension to the service's answer; run then writes the path, filter index, name and extension
 * offsets and file title back into the caller's structure. parseFilter reads the bar-separated
 * filter form into the same pairs.
 */
#include "platform/ui/services/file_dialog.h"

#include <QFileDialog>
#include <algorithm>
#include <mutex>

#include "platform/base/diagnostics.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/window_registry.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/paths.h"
#include "platform/win32/text.h"

namespace kv::ui {
namespace {

QString qs(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

class QtFileDialogs final : public FileDialogService {
 public:
  std::optional<FileDialogAnswer> run(const FileDialogRequest& r) override {
    // When headless() holds, the request is cancelled at once rather than blocking on a dialog
    // nobody can close.
    if (headless()) {
      kv::diagnostic("ui", "file dialog \"" + kv::win32::toUtf8(r.title) + "\" cancelled: no user to answer");
      return std::nullopt;
    }
    QFileDialog dialog(widgetOf(r.owner), qs(r.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Save dialogs confirm an overwrite only when OFN_OVERWRITEPROMPT is set.
    if (r.save && !(r.flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters;
    for (const auto& [description, patterns] : r.filters) {
      QString p = qs(patterns);
      // Qt separates patterns with spaces, so ("Text", "*.txt;*.dic") becomes "Text (*.txt
      // *.dic)".
      p.replace(';', ' ');
      filters << qs(description) + " (" + p + ")";
    }
    if (!filters.isEmpty()) {
      dialog.setNameFilters(filters);
      // The 1-based index is clamped into range first: with two filters, 0 selects the first and 5
      // the second.
      dialog.selectNameFilter(filters.value(std::clamp(r.filterIndex, 1, static_cast<int>(filters.size())) - 1));
    }
    if (!r.initialFolder.empty())
      dialog.setDirectory(QString::fromStdString(kv::win32::hostPath(r.initialFolder).string()));
    // A name holding '*' is a pattern rather than a file, so it is not preselected.
    if (!r.fileName.empty() && r.fileName.find(u'*') == std::u16string::npos) dialog.selectFile(qs(r.fileName));
    if (!r.defaultExtension.empty()) dialog.setDefaultSuffix(qs(r.defaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    FileDialogAnswer answer;
    answer.path = kv::win32::windowsPath(dialog.selectedFiles().front().toStdString());
    // indexOf gives -1 for a filter it doesn't know, which becomes 0 here and is then raised to 1.
    answer.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.filterIndex <= 0) answer.filterIndex = 1;
    return answer;
  }
};

struct Slot {
  std::mutex lock;
  std::shared_ptr<FileDialogService> service;
};

Slot& slot() {
  static Slot* s = new Slot;
  return *s;
}

std::shared_ptr<FileDialogService> service() {
  auto& s = slot();
  std::lock_guard g(s.lock);
  if (!s.service) s.service = std::make_shared<QtFileDialogs>();
  return s.service;
}

// The pairs of a NUL-separated filter (ending in an empty text).
std::vector<std::pair<std::u16string, std::u16string>> pairsOf(LPCWSTR filter) {
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  if (!filter) return pairs;
  for (;;) {
    // Each text is copied up to its NUL and the pointer steps past it: "Text\0*.txt\0\0" gives one
    // pair, then the empty description stops the walk.
    std::u16string description = filter;
    if (description.empty()) break;
    filter += description.size() + 1;
    std::u16string patterns = filter;
    filter += patterns.size() + 1;
    const bool last = patterns.empty();  // a description without patterns ends the list
    pairs.emplace_back(std::move(description), std::move(patterns));
    if (last) break;
  }
  return pairs;
}

BOOL run(OPENFILENAMEW* ofn, bool save) {
  // A missing or zero-length file buffer fails before any dialog is shown.
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FileDialogRequest r;
  r.save = save;
  r.owner = ofn->hwndOwner;
  if (ofn->lpstrTitle) r.title = ofn->lpstrTitle;
  r.filters = pairsOf(ofn->lpstrFilter);
  // 0 in nFilterIndex is taken as the first filter.
  r.filterIndex = ofn->nFilterIndex ? static_cast<int>(ofn->nFilterIndex) : 1;
  if (ofn->lpstrInitialDir) r.initialFolder = ofn->lpstrInitialDir;
  r.fileName = kv::text::view(ofn->lpstrFile).substr(0, ofn->nMaxFile);
  if (ofn->lpstrDefExt) r.defaultExtension = ofn->lpstrDefExt;
  r.flags = ofn->Flags;
  auto answer = runFileDialog(r);
  // The path plus its terminator must fit: with nMaxFile 260 a 260-character path fails, and
  // lpstrFile is left as it was.
  if (!answer || answer->path.size() + 1 > ofn->nMaxFile) return FALSE;
  std::copy(answer->path.begin(), answer->path.end(), ofn->lpstrFile);
  ofn->lpstrFile[answer->path.size()] = 0;
  ofn->nFilterIndex = static_cast<DWORD>(answer->filterIndex);
  const size_t slash = answer->path.find_last_of(u"\\/");
  // For "C:\a\b.txt" the last backslash is at 4, so nFileOffset is 5; the dot is at 6, so
  // nFileExtension is 7. With no dot in the name part, nFileExtension points at the terminator.
  ofn->nFileOffset = static_cast<WORD>(slash == std::u16string::npos ? 0 : slash + 1);
  const size_t dot = answer->path.rfind(u'.');
  ofn->nFileExtension =
      static_cast<WORD>(dot == std::u16string::npos || dot < ofn->nFileOffset ? answer->path.size() : dot + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
    std::u16string title = answer->path.substr(ofn->nFileOffset);
    // The title is cut to nMaxFileTitle - 1 characters to leave room for the NUL.
    size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
    std::copy_n(title.data(), n, ofn->lpstrFileTitle);
    ofn->lpstrFileTitle[n] = 0;
  }
  return TRUE;
}

}  // namespace

std::shared_ptr<FileDialogService> setFileDialogService(std::shared_ptr<FileDialogService> next) {
  auto& s = slot();
  std::lock_guard g(s.lock);
  auto previous = s.service;
  s.service = std::move(next);
  return previous;
}

std::optional<FileDialogAnswer> runFileDialog(const FileDialogRequest& request) {
  auto answer = service()->run(request);
  if (!answer) return answer;
  const size_t slash = answer->path.find_last_of(u"\\/");
  const size_t dot = answer->path.rfind(u'.');
  // A dot before the last separator belongs to a folder: "C:\v1.2\notes" with "txt" becomes
  // "C:\v1.2\notes.txt", while a name with a dot and no separator gets nothing.
  if (!request.defaultExtension.empty() &&
      (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)))
    answer->path += u"." + request.defaultExtension;
  return answer;
}

std::vector<std::pair<std::u16string, std::u16string>> parseFilter(std::u16string_view text) {
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  std::vector<std::u16string> parts;
  size_t start = 0;
  // i runs up to text.size() inclusive so the last part is kept; "Text|*.txt|All|*.*||" splits
  // into six parts, the last two empty.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u'|') {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // Parts are taken in twos and an empty description ends the list, so that example yields two
  // pairs; an odd trailing part has no partner and is dropped.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;
    pairs.emplace_back(parts[i], parts[i + 1]);
  }
  return pairs;
}

std::optional<FileDialogAnswer> ScriptedFileDialogs::run(const FileDialogRequest& request) {
  // Every request is recorded, even one cancelled because the queue is empty; queued cancels are
  // nullopt entries taken in order.
  requests.push_back(request);
  if (answers_.empty()) return std::nullopt;
  auto answer = answers_.front();
  answers_.erase(answers_.begin());
  return answer;
}

}  // namespace kv::ui

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) { return kv::ui::run(ofn, false); }
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn) { return kv::ui::run(ofn, true); }
