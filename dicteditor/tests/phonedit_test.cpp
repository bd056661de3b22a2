// The dictionary editor's dialog driven headless: entries checked, added,
// found and deleted; the published file's exact bytes; .dic and .tbl
// imports (bad lines and entries without Zhuyin left out); exports read
// back; Apply that fails keeping the list marked; a missing common
// application-data folder; a second start handing over to the first.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QTimer>
#include <csignal>

#include "dicteditor/phonedit_dlg.h"
#include "dicteditor/phonedit_resources.h"
#include "dicteditor/tests/phonedit_fixture.h"
#include "platform/com/apartment.h"
#include "platform/testing/child_process.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/services/file_dialog.h"
#include "platform/win32/codepage.h"
#include "platform/win32/message_box.h"
#include "platform/win32/window.h"
#include "shared/single_instance.h"

// The test's own environment, passed to the spawned second start.
extern char** environ;

namespace {

using namespace phonedittest;
using Rows = std::vector<CPhoneditDlg::Row>;
using kv::win32::MessageBoxRecorder;

// Each test initializes the UI layer and a single-threaded COM apartment and lays out the program
// folder. It swaps in scripted file dialogs and restores the previous service in TearDown.
class PhoneditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::ui::initialize();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    LayOutProgramFolder();
    // Scripted dialogs answer OnImport and OnExport with the path queued by answer(), or cancel
    // after cancel(). They record each request, so no real file dialog opens.
    files_ = std::make_shared<kv::ui::ScriptedFileDialogs>();
    previousFiles_ = kv::ui::setFileDialogService(files_);
  }
  void TearDown() override {
    kv::ui::setFileDialogService(previousFiles_);
    CoUninitialize();
  }

  // Opens and shows a dialog (modeless) with the command line given.
  std::unique_ptr<CPhoneditDlg> Open(const std::u16string& commandLine = u"") {
    // A dialog made without a parent and shown with Create is modeless. Waiting until it is the
    // active window makes later focus checks and message boxes land on it. After five seconds it
    // is returned anyway.
    auto dialog = std::make_unique<CPhoneditDlg>();
    dialog->commandLine = commandLine;
    EXPECT_TRUE(dialog->Create());
    dialog->ShowWindow(SW_SHOW);
    HWND window = dialog->m_hWnd;
    kv::ui::processUntil([window] { return ::GetActiveWindow() == window; }, std::chrono::seconds(5));
    return dialog;
  }
  static void Type(CPhoneditDlg& d, const std::u16string& word, const std::u16string& zhuyin) {
    d.SetDlgItemText(IDC_WORD, word);
    d.SetDlgItemText(IDC_ZHUYIN, zhuyin);
  }
  static void Add(CPhoneditDlg& d, const std::u16string& word, const std::u16string& zhuyin) {
    Type(d, word, zhuyin);
    d.OnAdd();
  }
  static std::vector<int> Selected(CPhoneditDlg& d) {
    CListCtrl* list = static_cast<CListCtrl*>(d.GetDlgItem(IDC_LIST));
    // Walks the selected rows from -1 onward with GetNextItem, so the indices come back in
    // ascending order.
    std::vector<int> rows;
    for (int i = list->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list->GetNextItem(i, LVNI_SELECTED))
      rows.push_back(i);
    return rows;
  }
  static std::vector<std::u16string> Texts(const MessageBoxRecorder& boxes) {
    std::vector<std::u16string> texts;
    for (const auto& box : boxes.boxes()) texts.push_back(box.text);
    return texts;
  }

  std::shared_ptr<kv::ui::ScriptedFileDialogs> files_;
  std::shared_ptr<kv::ui::FileDialogService> previousFiles_;
};

TEST_F(PhoneditTest, ApplyPublishesTheWordsWithTabsBetweenTheirSyllables) {
  MessageBoxRecorder boxes;
  auto d = Open();
  EXPECT_EQ(d->Rows(), Rows{});
  EXPECT_EQ(d->DictionaryPath(), kPublished);
  Add(*d, u"貓咪", u"ㄇㄧㄠ ㄇㄧ");
  EXPECT_TRUE(d->IsModified());
  EXPECT_EQ(d->GetWindowText(), u"自定發音 (*)");
  EXPECT_EQ(d->GetDlgItemText(IDC_LIST_TITLE), u"自定發音詞庫表 ( 1 )");
  d->OnApply();
  // "ㄇㄧㄠ ㄇㄧ" is published with a TAB between its syllables and a CRLF at the end, in UTF-16LE
  // after the byte-order mark.
  EXPECT_EQ(ReadBytes(kPublished), Utf16File(u"貓咪\tㄇㄧㄠ\tㄇㄧ\r\n"));
  // Exactly one box appears, the success message, because the file exists after the write.
  EXPECT_EQ(Texts(boxes), std::vector<std::u16string>{u"更新完畢！"});
  EXPECT_EQ(boxes.boxes().at(0).caption, u"自定發音");
  EXPECT_FALSE(d->IsModified());
  EXPECT_EQ(d->GetWindowText(), u"自定發音 (*)");  // the mark stays

  // Blanks around and between syllables make single TABs; the list keeps
  // its rows sorted; a further change marks the list again.
  Add(*d, u"銀行", u" ㄧㄣˊ   ㄏㄤˊ ");
  Add(*d, u"打", u"ㄉㄚˇ");
  EXPECT_TRUE(d->IsModified());
  d->OnApply();
  // Rows are published in the list's sorted order. " ㄧㄣˊ   ㄏㄤˊ " loses its outer blanks, and its
  // inner run of blanks becomes a single TAB.
  EXPECT_EQ(ReadBytes(kPublished), Utf16File(u"打\tㄉㄚˇ\r\n貓咪\tㄇㄧㄠ\tㄇㄧ\r\n銀行\tㄧㄣˊ\tㄏㄤˊ\r\n"));
  d->DestroyWindow();

  // The next start reads the published file back.
  auto again = Open();
  // On reading back, the published TABs come back as single blanks in the Zhuyin column. The first
  // row is selected when the dialog starts.
  EXPECT_EQ(again->Rows(), (Rows{{u"打", u"ㄉㄚˇ"}, {u"貓咪", u"ㄇㄧㄠ ㄇㄧ"}, {u"銀行", u"ㄧㄣˊ ㄏㄤˊ"}}));
  EXPECT_FALSE(again->IsModified());
  EXPECT_EQ(again->GetWindowText(), u"自定發音");
  EXPECT_EQ(Selected(*again), std::vector<int>{0});
}

TEST_F(PhoneditTest, RefusesEntriesThatCannotBePublished) {
  struct Case {
    const char16_t* commandLine;
    std::u16string word, zhuyin;
    std::u16string message;  // empty: added
    int focus;
  };
  // An entry of exactly ten characters with ten syllables passes, while an eleventh character is
  // refused. "/nocheck" lets a Zhuyin with its symbols in the wrong order pass, but not Latin
  // letters. "x/nocheckx" shows that the switch is found even inside surrounding text. A focus of
  // 0 means the entry is added and focus is not checked.
  const Case cases[] = {
      {u"", u"一二三四五六七八九十", u"ㄧ ㄦˋ ㄙㄢ ㄙˋ ㄨˇ ㄌㄧㄡˋ ㄑㄧ ㄅㄚ ㄐㄧㄡˇ ㄕˊ", u"", 0},
      {u"", u"一二三四五六七八九十一", u"ㄧ", u"『詞彙』長度限制為 10 個中文字", IDC_WORD},
      {u"", u"貓a", u"ㄇㄠ", u"『詞彙』不可以中英夾雜！", IDC_WORD},
      {u"", u"貓1", u"ㄇㄠ", u"『詞彙』不可以中英夾雜！", IDC_WORD},
      {u"", u"貓 咪", u"ㄇㄠ", u"『詞彙』不可以中英夾雜！", IDC_WORD},
      {u"", u"", u"", u"『詞彙』不可以為空白", IDC_WORD},
      {u"", u"", u"ㄇㄠ", u"『詞彙』不可以為空白", IDC_WORD},
      {u"", u"貓", u"", u"『注音』不可以為空白", IDC_ZHUYIN},
      {u"", u"貓", u"   ", u"『注音』不可以為空白", IDC_ZHUYIN},
      {u"", u"貓", u"ㄠㄇ", u"不是合法的『注音』格式！", IDC_ZHUYIN},
      {u"", u"貓", u"mao1", u"不是合法的『注音』格式！", IDC_ZHUYIN},
      {u"/nocheck", u"貓", u"ㄠㄇ", u"", 0},
      {u"/nocheck", u"貓", u"mao", u"不是合法的『注音』格式！", IDC_ZHUYIN},
      {u"x/nocheckx", u"貓", u"ㄠㄇ", u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << kv::win32::toUtf8(c.word) << " / " << kv::win32::toUtf8(c.zhuyin));
    MessageBoxRecorder boxes;
    auto d = Open(c.commandLine);
    Add(*d, c.word, c.zhuyin);
    if (c.message.empty()) {
      EXPECT_EQ(boxes.count(), 0u);
      EXPECT_EQ(d->Rows(), (Rows{{c.word, c.zhuyin}}));
    } else {
      EXPECT_EQ(Texts(boxes), std::vector<std::u16string>{c.message});
      EXPECT_EQ(d->Rows(), Rows{});
      // A refused entry leaves the list unmarked and puts the focus in the edit whose text failed.
      EXPECT_FALSE(d->IsModified());
      EXPECT_EQ(::GetFocus(), ::GetDlgItem(d->m_hWnd, c.focus));
    }
    d->DestroyWindow();
  }
}

TEST_F(PhoneditTest, AddsSearchesModifiesAndDeletesRows) {
  MessageBoxRecorder boxes;
  auto d = Open();
  // ＡＢ is written with full-width letters, so the next Add, which uses lower-case full-width
  // letters, tests the case-blind duplicate check.
  for (const char16_t* w : {u"甲", u"乙", u"丙", u"丁", u"ＡＢ"}) Add(*d, w, u"ㄅㄚ");
  const Rows five = d->Rows();
  ASSERT_EQ(five.size(), 5u);
  // A word that differs only in letter case is there already.
  Add(*d, u"ａｂ", u"ㄅㄚ");
  EXPECT_EQ(Texts(boxes), std::vector<std::u16string>{u"已存在這筆記錄，請重設"});
  EXPECT_EQ(d->Rows(), five);

  // A Zhuyin alone passes the search check but finds no row. When both edits are empty, the word
  // message is shown instead.
  Type(*d, u"", u"ㄅㄚ");
  d->OnSearch();
  EXPECT_EQ(Texts(boxes).back(), u"沒有找到此筆記錄");
  Type(*d, u"", u"");
  d->OnSearch();
  EXPECT_EQ(Texts(boxes).back(), u"『詞彙』不可以為空白");
  Type(*d, u"丙", u"");
  d->OnSearch();
  // The expected index comes from the rows as listed, since the list control chose their order.
  const int bing =
      static_cast<int>(std::find(five.begin(), five.end(), CPhoneditDlg::Row{u"丙", u"ㄅㄚ"}) - five.begin());
  EXPECT_EQ(Selected(*d), std::vector<int>{bing});
  // A successful search shows no box, so the count stays at the three boxes raised so far.
  EXPECT_EQ(boxes.count(), 3u);

  // Modify replaces the row of the selection mark, without a duplicate test.
  Type(*d, u"丙", u"ㄅㄧㄥˇ");
  d->OnModify();
  EXPECT_EQ(d->Rows().size(), 5u);
  EXPECT_NE(std::find(d->Rows().begin(), d->Rows().end(), CPhoneditDlg::Row{u"丙", u"ㄅㄧㄥˇ"}), d->Rows().end());

  // Deleting rows in the middle selects the row that moved into the first
  // deleted row's place; deleting the last rows selects nothing.
  CListCtrl* list = static_cast<CListCtrl*>(d->GetDlgItem(IDC_LIST));
  // Rows 1 and 2 are both selected, so one OnDelete removes two rows in the middle.
  d->SelectItem(1);
  list->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  const Rows before = d->Rows();
  d->OnDelete();
  EXPECT_EQ(d->Rows(), (Rows{before[0], before[3], before[4]}));
  EXPECT_EQ(Selected(*d), std::vector<int>{1});
  d->SelectItem(2);
  d->OnDelete();
  EXPECT_EQ(d->Rows(), (Rows{before[0], before[3]}));
  EXPECT_EQ(Selected(*d), std::vector<int>{});

  // A click on a row fills the edits; on no row empties them.
  NMITEMACTIVATE click{};
  // The handlers read only iItem of the NMITEMACTIVATE, and the result pointer may be null.
  click.iItem = 1;
  d->OnClickList(&click.hdr, nullptr);
  EXPECT_EQ(d->GetDlgItemText(IDC_WORD), before[3].first);
  EXPECT_EQ(d->GetDlgItemText(IDC_ZHUYIN), before[3].second);
  click.iItem = -1;
  d->OnDblclkList(&click.hdr, nullptr);
  EXPECT_EQ(d->GetDlgItemText(IDC_WORD), u"");
  d->DestroyWindow();
}

// x has no reading and adds nothing. 行 takes its first listed reading, ㄒㄧㄥˊ, not ㄏㄤˊ. 貓 has tone
// 1, so it carries no tone mark.
TEST_F(PhoneditTest, ConvertsAWordWithTheFirstReadingOfEachCharacter) {
  auto d = Open();
  Type(*d, u"銀行x貓", u"");
  d->OnConvert();
  EXPECT_EQ(d->GetDlgItemText(IDC_ZHUYIN), u"ㄧㄣˊ ㄒㄧㄥˊ ㄇㄠ");
  d->DestroyWindow();
}

TEST_F(PhoneditTest, ClosingAsksWhileChangesAreUnpublished) {
  MessageBoxRecorder boxes;
  auto d = Open();
  d->OnCancel();  // nothing changed: closes at once
  EXPECT_EQ(boxes.count(), 0u);

  d = Open();
  Add(*d, u"貓咪", u"ㄇㄧㄠ ㄇㄧ");
  // Cancel in the Yes/No/Cancel prompt keeps the dialog open with the changes unpublished.
  boxes.answer(IDCANCEL);
  d->OnCancel();
  EXPECT_EQ(Texts(boxes), std::vector<std::u16string>{u"修改異動，是否立即進行更新？(Y/N)"});
  EXPECT_EQ(boxes.boxes()[0].type, UINT{MB_YESNOCANCEL | MB_ICONQUESTION});
  EXPECT_TRUE(::IsWindow(d->m_hWnd));  // still open
  // Yes runs Apply before closing, so the file and the success message appear.
  boxes.answer(IDYES);
  d->OnCancel();
  EXPECT_EQ(ReadBytes(kPublished), Utf16File(u"貓咪\tㄇㄧㄠ\tㄇㄧ\r\n"));
  EXPECT_EQ(Texts(boxes).back(), u"更新完畢！");
}

TEST_F(PhoneditTest, ApplyThatCannotWriteKeepsTheListMarkedAndTheDialogOpen) {
  MessageBoxRecorder boxes;
  auto d = Open();
  Add(*d, u"貓咪", u"ㄇㄧㄠ ㄇㄧ");
  // A folder stands where the dictionary goes: it cannot be replaced.
  std::filesystem::create_directories(Host(kPublished));
  d->OnApply();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find(u"無法更新自定發音詞庫"), std::u16string::npos);
  // The failure box carries only the warning icon.
  EXPECT_EQ(boxes.boxes()[0].type, UINT{MB_ICONWARNING});
  EXPECT_TRUE(d->IsModified());
  // The folder standing in the file's place is left as it was.
  EXPECT_TRUE(std::filesystem::is_directory(Host(kPublished)));

  boxes.answer(IDYES);
  d->OnCancel();  // Yes, but Apply fails again: the dialog stays
  EXPECT_TRUE(::IsWindow(d->m_hWnd));
  EXPECT_TRUE(d->IsModified());

  // Once the folder is gone, the same list publishes and the mark is cleared.
  std::filesystem::remove(Host(kPublished));
  d->OnApply();
  EXPECT_FALSE(d->IsModified());
  EXPECT_EQ(ReadBytes(kPublished), Utf16File(u"貓咪\tㄇㄧㄠ\tㄇㄧ\r\n"));
  d->DestroyWindow();
}

TEST_F(PhoneditTest, WithoutTheCommonDataFolderTheEditorSaysSoAndCannotApply) {
  // A file where C:\ProgramData should be: the folder cannot be had.
  std::filesystem::remove_all(Host(u"C:\\ProgramData"));
  WriteBytes(u"C:\\ProgramData", "not a folder");
  MessageBoxRecorder boxes;
  auto d = Open();
  // The folder warning is the only box shown at start.
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find(u"無法取得共用應用程式資料夾"), std::u16string::npos);
  EXPECT_TRUE(d->DictionaryPath().empty());
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d->m_hWnd, IDC_APPLY)));
  Add(*d, u"貓咪", u"ㄇㄧㄠ ㄇㄧ");
  // With no dictionary path, ApplyDictionary fails without writing anything, so the list stays
  // marked.
  EXPECT_FALSE(d->ApplyDictionary());
  EXPECT_TRUE(d->IsModified());
  d->DestroyWindow();
}

TEST_F(PhoneditTest, ImportsADicFileLeavingItsBadLinesOut) {
  // Two entries are published first, so the import merges into them.
  WriteBytes(kPublished, Utf16File(u"貓咪\tㄇㄧㄠ\tㄇㄧ\r\n打\tㄉㄚˇ\r\n"));
  WriteBytes(u"C:\\Txt\\in.dic", Utf16File(u"銀行 ㄧㄣˊ ㄏㄤˊ\r\n"
                                           u"字\t\r\n"              // no Zhuyin
                                           u"單\r\n"                // a word alone
                                           u"   \r\n"               // blanks
                                           u"貓咪 ㄇㄠ ㄇㄧ\r\n"    // already listed
                                           u"\t好\t\tㄏㄠˇ\r\n"));  // TABs around
  MessageBoxRecorder boxes;
  auto d = Open();
  files_->answer(u"C:\\Txt\\in.dic");
  d->OnImport();
  ASSERT_EQ(files_->requests.size(), 1u);
  const kv::ui::FileDialogRequest& request = files_->requests[0];
  EXPECT_FALSE(request.save);
  // The dialog starts in the Txt folder under the program folder.
  EXPECT_EQ(request.initialFolder, u"C:\\Program Files\\Korvale\\Txt");
  EXPECT_EQ(request.defaultExtension, u"dic");
  // There are three filters: .dic, .tbl and all files.
  EXPECT_EQ(request.filters.size(), 3u);
  const Rows rows = d->Rows();
  // 打 and 貓咪 come from the published file, and 銀行 and 好 come from the import. The line without
  // Zhuyin, the lone word and the blank line are dropped. The second 貓咪 leaves one row.
  ASSERT_EQ(rows.size(), 4u);
  for (const char16_t* word : {u"打", u"好", u"貓咪", u"銀行"})
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == word; }), 1)
        << kv::win32::toUtf8(word);
  EXPECT_TRUE(d->IsModified());
  // Dropped lines raise no message.
  EXPECT_EQ(boxes.count(), 0u);

  d->OnApply();
  const std::string published = ReadBytes(kPublished);
  // substr(2) drops the byte-order mark, so the search looks for the text's bytes anywhere in the
  // file.
  EXPECT_EQ(published.find(Utf16File(u"字").substr(2)), std::string::npos);
  EXPECT_NE(published.find(Utf16File(u"好\tㄏㄠˇ\r\n").substr(2)), std::string::npos);
  d->DestroyWindow();
}

TEST_F(PhoneditTest, ExportWritesTheListAsDicTextThatImportsBack) {
  std::filesystem::create_directories(Host(u"C:\\Txt"));
  MessageBoxRecorder boxes;
  auto d = Open();
  Add(*d, u"貓咪", u"ㄇㄧㄠ ㄇㄧ");
  Add(*d, u"打", u"ㄉㄚˇ");
  Add(*d, u"一二三", u"ㄧ ㄦˋ ㄙㄢ");
  files_->answer(u"C:\\Txt\\out.dic");
  d->OnExport();
  ASSERT_EQ(files_->requests.size(), 1u);
  EXPECT_TRUE(files_->requests[0].save);
  // Longer words first.
  EXPECT_EQ(ReadBytes(u"C:\\Txt\\out.dic"), Utf16File(u"一二三 ㄧ ㄦˋ ㄙㄢ\r\n貓咪 ㄇㄧㄠ ㄇㄧ\r\n打 ㄉㄚˇ\r\n"));

  // A deleted row is gone from the next export.
  d->SelectItem(0);  // 一二三
  d->OnDelete();
  files_->answer(u"C:\\Txt\\out.dic");
  d->OnExport();
  EXPECT_EQ(ReadBytes(u"C:\\Txt\\out.dic"), Utf16File(u"貓咪 ㄇㄧㄠ ㄇㄧ\r\n打 ㄉㄚˇ\r\n"));
  const Rows exported = d->Rows();
  EXPECT_EQ(boxes.count(), 0u);
  // A file that cannot be written is said to be so.
  files_->answer(u"C:\\No such folder\\out.dic");
  d->OnExport();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, u"無法匯出到 C:\\No such folder\\out.dic");
  d->DestroyWindow();

  // A fresh dialog, with nothing published, imports the exported file back to the same rows.
  auto other = Open();
  files_->answer(u"C:\\Txt\\out.dic");
  other->OnImport();
  EXPECT_EQ(other->Rows(), exported);
  // A cancelled save dialog leaves the earlier export untouched.
  files_->cancel();
  other->OnExport();  // cancelled: nothing written
  EXPECT_EQ(ReadBytes(u"C:\\Txt\\out.dic"), Utf16File(u"貓咪 ㄇㄧㄠ ㄇㄧ\r\n打 ㄉㄚˇ\r\n"));
  other->DestroyWindow();
}

// A ten-field table: field 0 a word, 1 its pinyin, 3 a second form, 4 its
// pinyin.
template <class Table>
void WriteTable(const std::u16string& path, std::initializer_list<std::array<const char16_t*, 4>> records) {
  // Fields 2 and 5 to 9 stay empty. r[2] and r[3] go to fields 3 and 4, the second pair.
  Table table;
  for (const auto& r : records) ASSERT_TRUE(table.Append({r[0], r[1], u"", r[2], r[3], u"", u"", u"", u"", u""}));
  std::filesystem::create_directories(Host(path).parent_path());
  ASSERT_TRUE(table.Save(path.c_str(), FALSE));
}

TEST_F(PhoneditTest, ImportsTablesByTheirFieldPairs) {
  WriteTable<CUserTBL13>(u"C:\\Txt\\user.tbl", {{u"貓咪", u"mao1 mi1", u"猫咪", u"miao1 mi1"},
                                                {u"銀行", u"yin2 hang2", u"银行", u"xx"},
                                                {u"空", u"", u"", u""}});
  WriteTable<CDictTable>(u"C:\\Txt\\dict.TBL", {{u"打", u"da3", u"打打", u"da3 da3"}});
  WriteBytes(u"C:\\Txt\\junk.tbl", "not a table at all");
  struct Case {
    const char16_t* commandLine;
    const char16_t* file;
    Rows rows;
  };
  // By default only the first pair is taken, and 空, with no pinyin, is dropped. "/gb" takes the
  // second pair only, where the unknown pinyin "xx" drops 银行. "/gb /all" takes both pairs. The
  // upper-case .TBL extension still counts as a table. A file that loads as neither kind of table
  // imports nothing and raises no box.
  const Case cases[] = {
      {u"", u"C:\\Txt\\user.tbl", {{u"貓咪", u"ㄇㄠ ㄇㄧ"}, {u"銀行", u"ㄧㄣˊ ㄏㄤˊ"}}},
      {u"/gb", u"C:\\Txt\\user.tbl", {{u"猫咪", u"ㄇㄧㄠ ㄇㄧ"}}},
      {u"/gb /all",
       u"C:\\Txt\\user.tbl",
       {{u"猫咪", u"ㄇㄧㄠ ㄇㄧ"}, {u"貓咪", u"ㄇㄠ ㄇㄧ"}, {u"銀行", u"ㄧㄣˊ ㄏㄤˊ"}}},
      {u"", u"C:\\Txt\\dict.TBL", {{u"打", u"ㄉㄚˇ"}}},
      {u"", u"C:\\Txt\\junk.tbl", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kv::win32::toUtf8(c.file) + " " + kv::win32::toUtf8(c.commandLine));
    MessageBoxRecorder boxes;
    auto d = Open(c.commandLine);
    files_->answer(c.file);
    d->OnImport();
    Rows sorted = d->Rows(), expected = c.rows;
    // Both sides are sorted, because the import order and the list order are not what is compared
    // here.
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(boxes.count(), 0u);
    // The progress bar is hidden again after every import.
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(d->m_hWnd, IDC_PROGRESS)));
    d->DestroyWindow();
  }

  // A second table in the same run brings its own entries in.
  auto d = Open();
  files_->answer(u"C:\\Txt\\user.tbl");
  d->OnImport();
  files_->answer(u"C:\\Txt\\dict.TBL");
  d->OnImport();
  EXPECT_EQ(d->Rows().size(), 3u);
  d->DestroyWindow();
}

TEST_F(PhoneditTest, SystemMenuOpensTheAboutBox) {
  auto d = Open();
  HMENU menu = ::GetSystemMenu(d->m_hWnd, FALSE);
  const int count = ::GetMenuItemCount(menu);
  ASSERT_GE(count, 2);
  // The About item is appended as the last entry of the system menu.
  EXPECT_EQ(::GetMenuItemID(menu, count - 1), IDM_ABOUTBOX);
  WCHAR text[64] = {};
  ::GetMenuStringW(menu, IDM_ABOUTBOX, text, 64, MF_BYCOMMAND);
  EXPECT_EQ(std::u16string(text), u"關於 Phonedit(&A)...");

  // The About box runs modally until its OK button is pressed.
  std::u16string caption;
  // The timer fires inside the About box's modal loop, which SendMessage enters. It reads the
  // caption of the active window and posts IDOK to close it.
  QTimer::singleShot(200, [&] {
    HWND about = ::GetActiveWindow();
    caption = kv::ui::windowText(about);
    ::PostMessageW(about, WM_COMMAND, IDOK, 0);
  });
  d->SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX);
  EXPECT_EQ(caption, u"關於 Phonedit");
  HWND window = d->m_hWnd;
  EXPECT_TRUE(kv::ui::processUntil([window] { return ::GetActiveWindow() == window; }, std::chrono::seconds(5)));
  d->DestroyWindow();
}

// A second start of the editor, while one runs, brings the running one
// forward and ends without a window of its own.
TEST_F(PhoneditTest, SecondStartHandsOverToTheRunningEditor) {
  // No editor instance may be registered under this name before the test starts, or the handover
  // would go elsewhere.
  ASSERT_FALSE(IsAlreadyRunning(u"KV_UserDefine"));
  auto d = Open();
  ::ShowWindow(d->m_hWnd, SW_SHOW);
  ::ShowWindow(d->m_hWnd, SW_MINIMIZE);
  ASSERT_TRUE(::IsIconic(d->m_hWnd));

  const std::string program = kvtest::binDir() + "/KV_UserDefine";
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  pid_t ended = 0;
  // This thread serves the second start's requests while it waits.
  if (!kv::ui::processUntil([&] { return (ended = waitpid(child, &status, WNOHANG)) != 0; },
                            std::chrono::seconds(30))) {
    // If the second start has not ended within 30 seconds, it is killed and reaped before the test
    // fails.
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the second start did not end";
  }
  // Lets the restore and activation messages that the second start caused arrive before the window
  // is checked.
  kv::ui::processFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The handover restored the minimized window and brought it to the foreground.
  EXPECT_FALSE(::IsIconic(d->m_hWnd));
  EXPECT_EQ(::GetForegroundWindow(), d->m_hWnd);
  d->DestroyWindow();
}

}  // namespace
