// The common open and save dialogs. A request (filter pairs, chosen filter,
// first folder, file name, default extension, flags) goes to the file
// dialog service: Qt's file dialog when a user can answer; headless, the
// dialog is cancelled at once (and says so on standard error), so nothing
// blocks; tests answer requests with ScriptedFileDialogs. Paths are Windows
// paths both ways.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/core/ui_types.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// The fields the programs fill; the filter is NUL-separated pairs ending
// in an empty text, nFilterIndex counts pairs from 1.
struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
};

// FALSE when cancelled or when the chosen path does not fit lpstrFile.
BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn);

namespace kv::ui {

struct FileDialogRequest {
  bool save = false;
  HWND owner = nullptr;
  std::u16string title;
  std::vector<std::pair<std::u16string, std::u16string>> filters;  // description, patterns ("*.txt;*.dic")
  int filterIndex = 1;                                             // from 1
  std::u16string initialFolder;
  std::u16string fileName;
  std::u16string defaultExtension;
  DWORD flags = 0;
};

struct FileDialogAnswer {
  std::u16string path;  // a Windows path
  int filterIndex = 1;
};

class FileDialogService {
 public:
  virtual ~FileDialogService() = default;
  // nullopt: cancelled.
  virtual std::optional<FileDialogAnswer> run(const FileDialogRequest& request) = 0;
};
std::shared_ptr<FileDialogService> setFileDialogService(std::shared_ptr<FileDialogService> service);

// Runs a request through the installed service; the default extension is
// added to a chosen name without one.
std::optional<FileDialogAnswer> runFileDialog(const FileDialogRequest& request);

// "Text|*.txt|All|*.*||" (the class library's form) as pairs.
std::vector<std::pair<std::u16string, std::u16string>> parseFilter(std::u16string_view barSeparated);

// Test double: answers requests from a queue (cancel once it is empty) and
// keeps them.
class ScriptedFileDialogs : public FileDialogService {
 public:
  void answer(std::u16string path, int filterIndex = 1) {
    answers_.push_back(FileDialogAnswer{std::move(path), filterIndex});
  }
  void cancel() { answers_.push_back(std::nullopt); }
  std::optional<FileDialogAnswer> run(const FileDialogRequest& request) override;
  std::vector<FileDialogRequest> requests;

 private:
  std::vector<std::optional<FileDialogAnswer>> answers_;
};

}  // namespace kv::ui
