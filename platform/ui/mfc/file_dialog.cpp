/*
 * Wraps the system open and save dialogs. The constructor turns the filter into a NUL-separated
 * list and points m_ofn at strings the object holds, so the object must stay alive through
 * DoModal. DoModal copies the chosen path into path_, and the Get functions split that path.
 */
#include "platform/ui/mfc/file_dialog.h"

CFileDialog::CFileDialog(BOOL openFileDialog, const char16_t* defaultExtension, const char16_t* fileName, DWORD flags,
                         const char16_t* filter, CWnd* parent)
    : open_(openFileDialog != FALSE) {
  if (filter) {
    for (const auto& [description, patterns] : kv::ui::parseFilter(filter)) {
      filter_ += description;
      filter_ += u'\0';
      filter_ += patterns;
      filter_ += u'\0';
    }
    // A further NUL ends the list; for example, one pair "Text" and "*.txt" gives Text\0*.txt\0\0.
    filter_ += u'\0';
  }
  if (defaultExtension) defExt_ = defaultExtension;
  file_.assign(MAX_PATH + 1, u'\0');
  if (fileName) {
    std::u16string_view name(fileName);
    // Names longer than MAX_PATH are cut, and the extra slot keeps a terminating NUL.
    std::copy_n(name.data(), std::min<size_t>(name.size(), MAX_PATH), file_.data());
  }
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
  m_ofn.lpstrFilter = filter ? filter_.c_str() : nullptr;
  m_ofn.nFilterIndex = 1;
  m_ofn.lpstrFile = file_.data();
  m_ofn.nMaxFile = MAX_PATH + 1;
  m_ofn.Flags = flags | OFN_EXPLORER;
  m_ofn.lpstrDefExt = defaultExtension ? defExt_.c_str() : nullptr;
}

INT_PTR CFileDialog::DoModal() {
  const BOOL ok = open_ ? GetOpenFileNameW(&m_ofn) : GetSaveFileNameW(&m_ofn);
  // Cancel and errors both give IDCANCEL, and path_ keeps its earlier value.
  if (!ok) return IDCANCEL;
  path_ = m_ofn.lpstrFile;
  return IDOK;
}

std::u16string CFileDialog::GetFileName() const {
  const size_t slash = path_.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path_ : path_.substr(slash + 1);
}

std::u16string CFileDialog::GetFileExt() const {
  const std::u16string name = GetFileName();
  // Only the name part is searched, so a dot in a folder does not count; "a.tar.gz" gives the
  // extension "gz" and the title "a.tar".
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
}

std::u16string CFileDialog::GetFileTitle() const {
  const std::u16string name = GetFileName();
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? name : name.substr(0, dot);
}
