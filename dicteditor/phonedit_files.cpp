// The editor's files: the published dictionary read at start and replaced
// by Apply, .dic and .tbl imports, and .dic exports.
#include <algorithm>

#include "dicteditor/phonedit_dlg.h"
#include "dicteditor/phonedit_resources.h"
#include "platform/ui/core/resources.h"
#include "platform/ui/mfc/file_dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/special_folders.h"
#include "platform/win32/text.h"
#include "shared/path_helpers.h"
#include "shared/text_file.h"
#include "shared/win_folders.h"

namespace {

constexpr char16_t kDictionaryName[] = u"UserDefWordDic.txt";

// The published form of a Zhuyin text: its syllables joined by TABs (runs
// of blanks count as one separator, blanks at the ends as none).
std::u16string SyllablesByTabs(std::u16string_view zhuyin) {
  std::u16string out;
  bool gap = false;
  for (char16_t c : zhuyin) {
    if (c == u' ' || c == u'\t') {
      gap = !out.empty();
      continue;
    }
    if (gap) out += u'\t';
    gap = false;
    out += c;
  }
  return out;
}

}  // namespace

void CPhoneditDlg::ReadDictionary() {
  try {
    SpecialWinFolders folders;
    const std::u16string folder = folders.GetSpecialFolder(CSIDL_COMMON_APPDATA) + u"\\Korvale";
    CreateDirectoryW(folder.c_str(), nullptr);  // an existing folder is no failure worth a word
    dictionaryPath_ = folder + u"\\" + kDictionaryName;
  } catch (const SpecialWinFoldersError& error) {
    // Without the folder there is no dictionary to show or publish; the
    // editor still imports and exports.
    dictionaryPath_.clear();
    Say(u"無法取得共用應用程式資料夾，無法讀取或更新自定發音詞庫：\n" + error.message, MB_ICONWARNING);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_APPLY), FALSE);
  }
  wordList_.Table().FreeStore();
  if (!dictionaryPath_.empty()) wordList_.ReadDicText(dictionaryPath_.c_str());
  FillListFromTable(wordList_);
}

void CPhoneditDlg::FillListFromTable(CUserTable& table) {
  list_.DeleteAllItems();
  for (LONG r = 0; r < table.GetCount(); ++r) InsertRow(table.GetField(r, 0), table.GetField(r, 1));
  table.Table().FreeStore();
  MarkModified();
}

void CPhoneditDlg::OnImport() {
  const std::u16string folder = TxtFolder();
  CFileDialog dialog(TRUE, u"dic", u"*.dic", OFN_HIDEREADONLY,
                     u"User dic (Pure text)|*.dic|Soravo 3.5 custom table|*.tbl|all files|*.*||", this);
  dialog.m_ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK) return;
  const std::u16string path = dialog.GetPathName();

  wordList_.Table().FreeStore();
  for (const Row& row : Rows()) wordList_.AddRecord(row.first, row.second);
  if (kv::text::equalsNoCase(GetFileExtension(path), u"tbl")) {
    ImportTable(path);
  } else {
    wordList_.ReadDicText(path.c_str());
    FillListFromTable(wordList_);
  }
}

void CPhoneditDlg::ImportTable(const std::u16string& path) {
  userTable_.FreeStore();
  dictTable_.FreeStore();
  userTable_.headerCheck = 0;
  CDictTable* table = nullptr;
  if (userTable_.Load(path.c_str())) {
    if (!userTable_.headerCheck) return;
    table = &userTable_;
  } else if (dictTable_.Load(path.c_str())) {
    table = &dictTable_;
  } else {
    return;
  }

  const LONG count = table->GetCount();
  progress_.SetRange32(0, count);
  ShowProgress(SW_SHOW);
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // Entries without a word or a Zhuyin (a pinyin the conversion does not
  // know, or no conversion object) are left out: published, they would be
  // lines without syllables.
  auto take = [&](LONG record, int wordField, int pinyinField) {
    const std::u16string word(table->GetField(record, wordField));
    const std::u16string zhuyin = PinyinToZhuyin(std::u16string(table->GetField(record, pinyinField)));
    if (!word.empty() && !SyllablesByTabs(zhuyin).empty()) wordList_.AddRecord(word, zhuyin);
  };
  const bool firstPair = !secondPair_ || allPairs_;
  const bool secondPair = secondPair_ || allPairs_;
  for (LONG k = 0; k < count; ++k) {
    if (firstPair) take(k, 0, 1);
    if (secondPair) take(k, 3, 4);
    progress_.SetPos(k);
  }
  if (wordList_.GetCount() > 0) wordList_.Table().SortAndUnique();
  progress_.SetPos(0);
  ShowProgress(SW_HIDE);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  FillListFromTable(wordList_);
}

void CPhoneditDlg::OnExport() {
  const std::u16string folder = TxtFolder();
  CFileDialog dialog(FALSE, u"dic", u"*.dic", OFN_HIDEREADONLY, u"User dic (pure text)|*.dic|all files|*.*||", this);
  dialog.m_ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK) return;
  wordList_.Table().FreeStore();
  for (const Row& row : Rows()) wordList_.AddRecord(row.first, row.second);
  const std::u16string path = dialog.GetPathName();
  const LONG code = wordList_.WriteDicText(path.c_str());
  wordList_.Table().FreeStore();
  // Said, so that nobody takes a missing file for an exported one.
  if (code != 0) Say(u"無法匯出到 " + path, MB_ICONWARNING);
}

void CPhoneditDlg::OnApply() { ApplyDictionary(); }

BOOL CPhoneditDlg::ApplyDictionary() {
  // The file is written beside the published one and replaces it whole
  // when complete, so the engine, which reads it at every sentence, never
  // sees half of it; a failed write leaves the old one.
  LONG code = dictionaryPath_.empty() ? KV_ERR_CANT_CREATE : 0;
  if (code == 0) {
    CUnicodeTextFile file;
    code = file.Create(dictionaryPath_.c_str());
    for (const Row& row : Rows()) {
      if (code != 0) break;
      const std::u16string syllables = SyllablesByTabs(row.second);
      if (row.first.empty() || syllables.empty()) continue;  // a line without syllables is no entry
      code = file.Write(row.first + u"\t" + syllables + u"\r\n");
    }
    const LONG closed = file.Close();
    if (code == 0) code = closed;
  }
  if (code != 0) {
    // The list stays marked as changed: it has not been published.
    Say(u"無法更新自定發音詞庫，修改尚未生效！\n" + dictionaryPath_, MB_ICONWARNING);
    return FALSE;
  }
  if (FileExists(dictionaryPath_)) Say(u"更新完畢！");
  modified_ = FALSE;
  return TRUE;
}
