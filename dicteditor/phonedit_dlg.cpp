/*
 * The editor's main dialog, which edits a list of word and Zhuyin pairs. At start InitEditor
 * creates two conversion objects by ProgID, allocates a handle on each and calls them late-bound
 * by DISPID with handle 0; it then reads the options and the dictionary and builds the layout.
 * Add, Modify, Delete and Search work on the list control through ValidateEntry and FindWord;
 * Convert asks KVWordZYin for the word's Zhuyin. Every change goes through MarkModified, and
 * OnCancel uses modified_ to offer publishing before closing.
 */
#include "dicteditor/phonedit_dlg.h"

#include <algorithm>

#include "dicteditor/about_dlg.h"
#include "dicteditor/phonedit_resources.h"
#include "platform/com/creation.h"
#include "platform/com/dispatch_client.h"
#include "platform/com/variant.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/resources.h"
#include "platform/ui/mfc/win_app.h"
#include "platform/win32/codepage.h"
#include "platform/win32/special_folders.h"
#include "shared/cmd_line_args.h"
#include "shared/path_helpers.h"
#include "shared/single_instance.h"

namespace {

// Used as the caption of every message box, the window title and the application name.
constexpr char16_t kAppTitle[] = u"自定發音";
// The same text CPhoneditApp checks with IsAlreadyRunning; the two must match for a second start
// to find this window.
constexpr char16_t kExeName[] = u"KV_UserDefine";
// Counted in UTF-16 code units, the same as word_.size().
constexpr size_t kMaxWordLength = 10;

// DISPIDs of the conversion library's two classes.
constexpr DISPID kAllocHdl = 5;
// Called on the KVHPinZYin object; kIsValidZYinSymb also goes to that object.
constexpr DISPID kHPinToZhuYin = 20;
constexpr DISPID kIsValidZYinSymb = 52;
// 10 and 25 match LoadTBL and ToZhuYin in KVWordZYin's dispatch table.
constexpr DISPID kLoadTBL = 10;
constexpr DISPID kWordToZhuYin = 25;

// The gradient behind the dialog.
constexpr COLORREF kTopColor = RGB(182, 198, 215);
// Both colors are set in InitEditor, before BuildBackground.
constexpr COLORREF kBottomColor = RGB(80, 128, 125);

// The characters Zhuyin is checked against without the conversion object:
// ㄅ..ㄩ, then ˙, the blank, ˊ, ˇ, ˋ.
bool IsZhuyinSymbol(char16_t c) {
  // The blank is accepted so that a Zhuyin of several syllables passes; an empty text passes as
  // well, so callers test for blanks first.
  return (c >= 0x3105 && c <= 0x3129) || c == 0x02D9 || c == u' ' || c == 0x02CA || c == 0x02C7 || c == 0x02CB;
}

// An empty text counts as blank.
bool IsBlank(const std::u16string& text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' ' || c == u'\t'; });
}

// Returns null when the ProgID is not registered or the creation fails; a failed creation always
// resets the pointer.
kv::com::ComPtr<IDispatch> CreateByProgId(const char16_t* progId) {
  kv::com::ComPtr<IDispatch> object;
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(progId, &clsid))) return object;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.putVoid()))) object.reset();
  return object;
}

// One late-bound call; the result, empty when the call failed.
kv::com::Variant Call(IDispatch* object, DISPID id, std::initializer_list<VARIANT> args) {
  // A null object or a failed invoke gives a cleared Variant, so callers only need to test vt.
  kv::com::Variant result;
  if (!object ||
      FAILED(kv::com::invoke(object, id, DISPATCH_METHOD, args.begin(), static_cast<UINT>(args.size()), &result)))
    result.clear();
  return result;
}

// Any non-BSTR result, including a failed call's, gives empty text.
std::u16string TextOf(const kv::com::Variant& v) {
  return v.vt == VT_BSTR ? std::u16string(kv::com::bstrView(v.bstrVal)) : std::u16string();
}

}  // namespace

KV_BEGIN_MESSAGE_MAP(CPhoneditDlg, CBkgndDialog)
KV_ON_WM_SYSCOMMAND()
KV_ON_BN_CLICKED(IDC_ADD, &CPhoneditDlg::OnAdd)
KV_ON_BN_CLICKED(IDC_MODIFY, &CPhoneditDlg::OnModify)
KV_ON_BN_CLICKED(IDC_DEL, &CPhoneditDlg::OnDelete)
KV_ON_BN_CLICKED(IDC_SEARCH, &CPhoneditDlg::OnSearch)
KV_ON_BN_CLICKED(IDC_CONVERT, &CPhoneditDlg::OnConvert)
KV_ON_BN_CLICKED(IDC_IMPORT, &CPhoneditDlg::OnImport)
KV_ON_BN_CLICKED(IDC_EXPORT, &CPhoneditDlg::OnExport)
KV_ON_BN_CLICKED(IDC_APPLY, &CPhoneditDlg::OnApply)
KV_ON_NOTIFY(NM_CLICK, IDC_LIST, &CPhoneditDlg::OnClickList)
KV_ON_NOTIFY(NM_DBLCLK, IDC_LIST, &CPhoneditDlg::OnDblclkList)
KV_END_MESSAGE_MAP()

CPhoneditDlg::CPhoneditDlg(CWnd* parent)
    : CBkgndDialog(IDD_PHONEDIT_DIALOG, parent), commandLine(CCmdLineArgs::AppCommandLine()) {
  // Registered before the icon and dialog resources are loaded.
  registerPhoneditResources();
  icon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

CPhoneditDlg::~CPhoneditDlg() { ReleaseObjects(); }

void CPhoneditDlg::DoDataExchange(CDataExchange* dx) {
  CBkgndDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_LIST, list_);
  DDX_Control(dx, IDC_PROGRESS, progress_);
  DDX_Text(dx, IDC_WORD, word_);
  DDX_Text(dx, IDC_ZHUYIN, zhuyin_);
}

BOOL CPhoneditDlg::OnInitDialog() {
  CBkgndDialog::OnInitDialog();
  // The mark by which a second start finds this window.
  SetIcon(icon_, TRUE);
  SetInstanceProp(m_hWnd, kExeName);

  // The About item is added only when its string loads; OnSysCommand handles IDM_ABOUTBOX.
  const std::u16string about = kv::ui::loadString(IDS_ABOUTBOX);
  if (HMENU menu = GetSystemMenu(FALSE); menu && !about.empty()) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about.c_str());
  }
  SetIcon(icon_, TRUE);
  // TRUE sets the large icon and FALSE the small one.
  SetIcon(icon_, FALSE);
  ShowProgress(SW_HIDE);
  InitEditor();
  return TRUE;
}

void CPhoneditDlg::InitEditor() {
  hpinZyin_ = CreateByProgId(u"KVConvLib.KVHPinZYin.1");
  // Every later call on either object addresses handle 0.
  if (hpinZyin_) Call(hpinZyin_.get(), kAllocHdl, {kv::com::Variant(LONG{1})});
  wordZyin_ = CreateByProgId(u"KVConvLib.KVWordZYin.1");
  if (wordZyin_) {
    Call(wordZyin_.get(), kAllocHdl, {kv::com::Variant(LONG{1})});
    // A table that cannot be read leaves Convert without readings.
    Call(wordZyin_.get(), kLoadTBL, {kv::com::Variant(LONG{0}), kv::com::Variant(PathInCurrentDir(u"DLLs\\B2P.TBL"))});
  }
  if (CWinApp* app = AfxGetApp()) app->m_pszAppName = kAppTitle;
  kv::ui::setApplicationTitle(kAppTitle);

  list_.SetExtendedStyle(LVS_EX_FLATSB | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES);
  RECT rc{};
  list_.GetClientRect(&rc);
  // The two columns share the list's client width equally.
  const int half = (rc.right - rc.left) / 2;
  list_.InsertColumn(0, u"詞彙", LVCFMT_LEFT, half);
  list_.InsertColumn(1, u"注音", LVCFMT_LEFT, half);

  workingFolder_ = PathInCurrentDir(u"");
  // A trailing backslash lets "Images\\Wall.jpg" and "Txt" be appended directly.
  if (workingFolder_.empty() || workingFolder_.back() != u'\\') workingFolder_ += u'\\';

  ExamineCommandLine();
  ReadDictionary();
  // Cleared after the read, so the loaded dictionary starts unmodified and has no "(*)" in the
  // title.
  modified_ = FALSE;
  SetWindowText(kAppTitle);
  UpdateListTitle();

  // Modify, Search and Delete stand one button height apart under Add.
  RECT add{};
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_ADD), &add);
  ScreenToClient(&add);
  const int height = add.bottom - add.top;
  // Each button moves one height further down. With Add at y 100 and height 24, Modify goes to
  // 124, Search to 148 and Delete to 172.
  int y = add.top;
  for (int id : {IDC_MODIFY, IDC_SEARCH, IDC_DEL}) {
    y += height;
    ::MoveWindow(::GetDlgItem(m_hWnd, id), add.left, y, add.right - add.left, height, TRUE);
  }

  list_.SetBkImage(workingFolder_ + u"Images\\Wall.jpg", TRUE);
  if (list_.GetItemCount() > 0) {
    // Selecting row 0 also fills nothing into the fields; focus then goes to the word box for
    // typing.
    SelectItem(0);
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_WORD));
  }

  m_gradient = 1;
  m_topColor = kTopColor;
  m_bottomColor = kBottomColor;
  BuildBackground();
}

void CPhoneditDlg::ExamineCommandLine() {
  // The arguments are split on blanks; unrecognized arguments change nothing.
  CCmdLineArgs args(0);
  args.Parse(commandLine, u' ');
  for (int i = 0; i < args.GetCount(); ++i) {
    if (args.Find(u"/nocheck", i))
      check_ = FALSE;
    else if (args.Find(u"/all", i))
      allPairs_ = TRUE;
    else if (args.Find(u"/gb", i))
      secondPair_ = TRUE;
  }
}

// Called both from OnCancel and from the destructor.
void CPhoneditDlg::ReleaseObjects() {
  hpinZyin_.reset();
  wordZyin_.reset();
}

// Returns the button MessageBoxW reports, which OnCancel compares with IDYES and IDCANCEL.
int CPhoneditDlg::Say(const std::u16string& text, UINT type) {
  return ::MessageBoxW(m_hWnd, text.c_str(), kAppTitle, type);
}

std::vector<CPhoneditDlg::Row> CPhoneditDlg::Rows() const {
  std::vector<Row> rows;
  const int count = list_.GetItemCount();
  // max guards against a negative count turning into a huge size_t.
  rows.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) rows.emplace_back(list_.GetItemText(i, 0), list_.GetItemText(i, 1));
  return rows;
}

void CPhoneditDlg::UpdateListTitle() {
  SetDlgItemText(IDC_LIST_TITLE,
                 u"自定發音詞庫表 ( " + kv::win32::fromUtf8(std::to_string(list_.GetItemCount())) + u" )");
  Invalidate();
}

void CPhoneditDlg::MarkModified() {
  modified_ = TRUE;
  // The test for '*' keeps repeated changes from appending " (*)" more than once.
  const std::u16string caption = GetWindowText();
  if (caption.find(u'*') == std::u16string::npos) SetWindowText(caption + u" (*)");
  UpdateListTitle();
}

void CPhoneditDlg::SelectItem(int row) {
  list_.SetFocus();
  const int mark = list_.GetSelectionMark();
  // The row at the old selection mark is unselected first, so only the new row ends up selected.
  if (mark >= 0) list_.SetItemState(mark, 0, LVIS_SELECTED | LVIS_FOCUSED);
  list_.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list_.SetSelectionMark(row);
  list_.EnsureVisible(row, FALSE);
}

void CPhoneditDlg::ShowProgress(int show) { progress_.ShowWindow(show); }

BOOL CPhoneditDlg::IsValidZhuyin(const std::u16string& zhuyin) {
  // The library's parser decides only with checking on and the object present; a failed call gives
  // a non-BOOL result, and only VARIANT_TRUE counts as valid.
  if (check_ && hpinZyin_) {
    const kv::com::Variant valid =
        Call(hpinZyin_.get(), kIsValidZYinSymb, {kv::com::Variant(LONG{0}), kv::com::Variant(zhuyin)});
    return valid.vt == VT_BOOL && valid.boolVal == VARIANT_TRUE;
  }
  return std::all_of(zhuyin.begin(), zhuyin.end(), IsZhuyinSymbol);
}

BOOL CPhoneditDlg::ValidateEntry(BOOL full) {
  UpdateData(TRUE);
  // With full FALSE (Search), any non-empty field passes at once. With both fields empty it falls
  // through, so the user sees the empty-word message.
  if (!full && (!word_.empty() || !zhuyin_.empty())) return TRUE;
  auto refuse = [this](const char16_t* text, UINT type, int focus) {
    Say(text, type);
    ::SetFocus(::GetDlgItem(m_hWnd, focus));
    return FALSE;
  };
  if (word_.empty()) return refuse(u"『詞彙』不可以為空白", MB_OK, IDC_WORD);
  // A Zhuyin of blanks only is as empty: it would publish a word without
  // syllables.
  if (IsBlank(zhuyin_)) return refuse(u"『注音』不可以為空白", MB_OK, IDC_ZHUYIN);
  if (word_.size() > kMaxWordLength) return refuse(u"『詞彙』長度限制為 10 個中文字", MB_OK, IDC_WORD);
  // Any unit up to 0xFF (ASCII or Latin-1) is refused: "ab中" fails.
  if (std::any_of(word_.begin(), word_.end(), [](char16_t c) { return c <= 0xFF; }))
    return refuse(u"『詞彙』不可以中英夾雜！", MB_ICONWARNING, IDC_WORD);
  if (!IsValidZhuyin(zhuyin_)) return refuse(u"不是合法的『注音』格式！", MB_ICONWARNING, IDC_ZHUYIN);
  return TRUE;
}

int CPhoneditDlg::FindWord(const std::u16string& word) const {
  LVFINDINFOW find{};
  find.flags = LVFI_STRING;
  find.psz = word.c_str();
  // LVFI_STRING searches column 0 from the start (-1) and returns -1 when nothing matches.
  return list_.FindItem(&find, -1);
}

int CPhoneditDlg::InsertRow(const std::u16string& word, const std::u16string& zhuyin) {
  // The row is always appended at the end. Its Zhuyin is set only when the insert succeeded, and
  // the row number is returned for SelectItem.
  const int row = list_.InsertItem(list_.GetItemCount(), word);
  if (row >= 0) list_.SetItemText(row, 1, zhuyin);
  return row;
}

void CPhoneditDlg::OnAdd() {
  if (!ValidateEntry(TRUE)) return;
  const int found = FindWord(word_);
  // A duplicate word is not added; the existing row is selected so the user sees it.
  if (found >= 0) {
    SelectItem(found);
    Say(u"已存在這筆記錄，請重設");
    return;
  }
  SelectItem(InsertRow(word_, zhuyin_));
  MarkModified();
}

void CPhoneditDlg::OnModify() {
  if (!ValidateEntry(TRUE)) return;
  const int mark = list_.GetSelectionMark();
  // The edited row is removed and the new pair appended, so a modified row moves to the end of the
  // list.
  if (mark >= 0) list_.DeleteItem(mark);
  SelectItem(InsertRow(word_, zhuyin_));
  MarkModified();
}

void CPhoneditDlg::OnDelete() {
  const int first = list_.GetNextItem(-1, LVNI_SELECTED);
  if (first < 0) return;
  const int mark = list_.GetSelectionMark();
  const int keep = mark >= 0 ? std::min(mark, first) : first;
  // Deleting from the bottom up keeps the indices of the rows still to be tested valid.
  for (int row = list_.GetItemCount() - 1; row >= 0; --row)
    if (list_.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) list_.DeleteItem(row);
  MarkModified();
  // keep is the lowest index in the deleted range. When it is still in range, the row that moved
  // into it is selected: with rows 2 and 3 deleted out of 6, the old row 4 becomes row 2 and is
  // selected.
  if (keep < list_.GetItemCount()) SelectItem(keep);
}

void CPhoneditDlg::OnSearch() {
  if (!ValidateEntry(FALSE)) return;
  const int found = FindWord(word_);
  if (found >= 0)
    SelectItem(found);
  else
    Say(u"沒有找到此筆記錄");
}

void CPhoneditDlg::OnConvert() {
  if (!wordZyin_) {
    Say(u"沒有正確的安裝 COM 元件，無法進行轉注音！", MB_ICONWARNING);
    return;
  }
  UpdateData(TRUE);
  // Pos 0 and Count 1 ask for the first reading of each character that has a record. A failed call
  // leaves the Zhuyin field empty.
  zhuyin_ = TextOf(
      Call(wordZyin_.get(), kWordToZhuYin,
           {kv::com::Variant(LONG{0}), kv::com::Variant(word_), kv::com::Variant(LONG{0}), kv::com::Variant(LONG{1})}));
  UpdateData(FALSE);
}

void CPhoneditDlg::OnClickList(NMHDR* header, LRESULT* result) {
  const int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
  // A click outside any row (iItem -1) clears both fields.
  if (row >= 0) {
    word_ = list_.GetItemText(row, 0);
    zhuyin_ = list_.GetItemText(row, 1);
  } else {
    word_.clear();
    zhuyin_.clear();
  }
  UpdateData(FALSE);
  if (result) *result = 0;
}

void CPhoneditDlg::OnDblclkList(NMHDR* header, LRESULT* result) { OnClickList(header, result); }

void CPhoneditDlg::OnCancel() {
  if (modified_) {
    const int answer = Say(u"修改異動，是否立即進行更新？(Y/N)", MB_YESNOCANCEL | MB_ICONQUESTION);
    // IDNO falls through and closes without publishing.
    if (answer == IDCANCEL) return;
    // A dictionary that could not be published keeps the dialog open, so
    // the changes are not lost without a word.
    if (answer == IDYES && !ApplyDictionary()) return;
  }
  ReleaseObjects();
  CBkgndDialog::OnCancel();
}

void CPhoneditDlg::OnSysCommand(UINT id, LPARAM) {
  // The low four bits of a system command are reserved by Windows, so they are masked off before
  // comparing; every other command goes to Default.
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about(this);
    about.DoModal();
  } else {
    Default();
  }
}

std::u16string CPhoneditDlg::PinyinToZhuyin(const std::u16string& pinyin) {
  // Empty without the KVHPinZYin object; a failed call also gives empty text through TextOf.
  if (!hpinZyin_) return {};
  return TextOf(Call(hpinZyin_.get(), kHPinToZhuYin, {kv::com::Variant(LONG{0}), kv::com::Variant(pinyin)}));
}

// No trailing backslash is added after "Txt".
std::u16string CPhoneditDlg::TxtFolder() const { return workingFolder_ + u"Txt"; }
