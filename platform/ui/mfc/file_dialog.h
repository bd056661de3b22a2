// CFileDialog: the class library's open or save dialog over GetOpenFileNameW
// and GetSaveFileNameW. The filter is given in the class library's form
// ("Text (*.txt)|*.txt|All files|*.*||"); m_ofn may be adjusted (first
// folder, chosen filter, flags) before DoModal and read after it.
#pragma once

#include <string>

#include "platform/ui/mfc/cwnd.h"
#include "platform/ui/services/file_dialog.h"

class CFileDialog {
 public:
  CFileDialog(BOOL openFileDialog, const char16_t* defaultExtension = nullptr, const char16_t* fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char16_t* filter = nullptr,
              CWnd* parent = nullptr);
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  // IDOK or IDCANCEL.
  INT_PTR DoModal();
  std::u16string GetPathName() const { return path_; }
  std::u16string GetFileName() const;
  std::u16string GetFileExt() const;
  std::u16string GetFileTitle() const;

  OPENFILENAMEW m_ofn{};

 private:
  bool open_;
  std::u16string filter_;  // NUL-separated
  std::u16string defExt_;
  std::u16string file_;  // the file buffer
  std::u16string path_;
};
