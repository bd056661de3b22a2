// CPhoneditDlg: the dictionary editor's main dialog. A sorted two-column
// list (word, Zhuyin) of the user pronunciation dictionary that the speech
// engine reads, with add, modify, delete, search and convert, import from
// .dic and .tbl files, export as .dic, and Apply, which publishes the list
// as "UserDefWordDic.txt" in the Korvale folder of the common
// application-data folder. The list control holds the dictionary while the
// dialog runs; the tables only carry data in and out.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/ui/mfc/controls.h"
#include "shared/dict_table.h"
#include "shared/ui/bkgnd_dialog.h"
#include "shared/user_table.h"

class CPhoneditDlg : public CBkgndDialog {
 public:
  using Row = std::pair<std::u16string, std::u16string>;  // word, Zhuyin

  explicit CPhoneditDlg(CWnd* parent = nullptr);
  ~CPhoneditDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override {}  // Enter presses the default button (Add)
  void OnCancel() override;

  // Commands of the buttons and the list.
  void OnAdd();
  void OnModify();
  void OnDelete();
  void OnSearch();
  void OnConvert();
  void OnImport();
  void OnExport();
  void OnApply();
  void OnClickList(NMHDR* header, LRESULT* result);
  void OnDblclkList(NMHDR* header, LRESULT* result);
  void OnSysCommand(UINT id, LPARAM lParam);

  // Publishes the list; TRUE when the published dictionary was replaced.
  BOOL ApplyDictionary();
  // Merges a .tbl file (user table 1.3 or dictionary table 1.2/1.1) into
  // the list.
  void ImportTable(const std::u16string& path);
  // Replaces the list's rows by the table's records and empties the table.
  void FillListFromTable(CUserTable& table);

  void MarkModified();
  void UpdateListTitle();
  void SelectItem(int row);
  void ShowProgress(int show);

  // The rows of the list, top to bottom.
  std::vector<Row> Rows() const;
  BOOL IsModified() const { return modified_; }
  // The published dictionary's full path; empty when the common
  // application-data folder could not be had.
  const std::u16string& DictionaryPath() const { return dictionaryPath_; }

  // The switches examined at start (the program's command line unless a
  // test sets it before the dialog is made).
  std::u16string commandLine;

  KV_DECLARE_MESSAGE_MAP()

 private:
  void InitEditor();
  void ExamineCommandLine();
  void ReadDictionary();
  // FALSE after showing the message of the first check that fails; `full`
  // FALSE: a search, which passes when either text is given.
  BOOL ValidateEntry(BOOL full);
  BOOL IsValidZhuyin(const std::u16string& zhuyin);
  // The row whose word equals `word` (letter case aside), or -1.
  int FindWord(const std::u16string& word) const;
  int InsertRow(const std::u16string& word, const std::u16string& zhuyin);
  int Say(const std::u16string& text, UINT type = MB_OK);
  std::u16string TxtFolder() const;
  void ReleaseObjects();

  // Late-bound calls of the conversion objects, handle 0.
  std::u16string PinyinToZhuyin(const std::u16string& pinyin);

  std::u16string word_;
  std::u16string zhuyin_;
  BOOL modified_ = FALSE;
  BOOL allPairs_ = FALSE;    // "/all": both field pairs of an imported table
  BOOL secondPair_ = FALSE;  // "/gb": the second field pair
  BOOL check_ = TRUE;        // FALSE after "/nocheck"
  std::u16string workingFolder_;
  std::u16string dictionaryPath_;
  kv::com::ComPtr<IDispatch> hpinZyin_;
  kv::com::ComPtr<IDispatch> wordZyin_;
  CUserTable wordList_;
  CDictTable dictTable_;
  CUserTBL13 userTable_;
  CListCtrl list_;
  CProgressCtrl progress_;
  HICON icon_ = nullptr;
};
