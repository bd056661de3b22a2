/*
 * Wraps the Win32 open and save dialogs behind one helper; the two differ only in the call made
 * and the overwrite prompt. The caller's '|'-separated filter becomes the NUL-separated list the
 * dialog reads, and fixed 501-unit buffers receive the chosen path and title. The result is the
 * path text or "0".
 */
#include "mainprog/kit/app_dlg_x.h"

#include "platform/ui/services/file_dialog.h"

namespace {

constexpr DWORD kFileBuffer = 501;  // 500 characters and a terminator

std::u16string showDialog(bool save, HWND owner, std::u16string_view filter, std::u16string_view title,
                          std::u16string_view initDir, int32_t filterIndex, int32_t flags) {
  // "a|b|c|d" as the sequence of terminated texts a, b, c, d and an empty one.
  std::u16string filters(filter);
  for (char16_t& c : filters)
    if (c == u'|') c = 0;
  // Together with the string's own terminator this ends the list with an empty text: "Text|*.txt"
  // becomes Text, *.txt and then the closing NULs.
  filters.append(2, u'\0');
  // Zero-filled so the dialog starts with no proposed name and everything after the chosen path
  // stays zero.
  std::u16string file(kFileBuffer, u'\0'), fileTitle(kFileBuffer, u'\0');
  const std::u16string titleText(title), folder(initDir);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filters.c_str();
  // A negative index is clamped to 0.
  ofn.nFilterIndex = static_cast<DWORD>(filterIndex < 0 ? 0 : filterIndex);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = kFileBuffer;
  ofn.lpstrFileTitle = fileTitle.data();
  ofn.nMaxFileTitle = kFileBuffer;
  // An empty folder is passed as null, leaving the start folder to the dialog.
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = titleText.c_str();
  ofn.Flags = static_cast<DWORD>(flags) | OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : 0);
  const BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  // Cancel or any dialog error both give "0".
  if (!chosen) return u"0";
  std::u16string path;
  // Collects the non-zero units of the buffer; since it was zero-filled, this is the path the
  // dialog wrote, without its terminator.
  for (char16_t c : file)
    if (c) path += c;
  return path.empty() ? u"0" : path;
}

}  // namespace

namespace AppDlgX {

std::u16string ShowOpenDialog(HWND Owner, std::u16string_view Filter, std::u16string_view Title,
                              std::u16string_view InitDir, int32_t FilterIndex, int32_t Flags) {
  return showDialog(false, Owner, Filter, Title, InitDir, FilterIndex, Flags);
}

std::u16string ShowSaveDialog(HWND Owner, std::u16string_view Filter, std::u16string_view Title,
                              std::u16string_view InitDir, int32_t FilterIndex, int32_t Flags) {
  return showDialog(true, Owner, Filter, Title, InitDir, FilterIndex, Flags);
}

}  // namespace AppDlgX
