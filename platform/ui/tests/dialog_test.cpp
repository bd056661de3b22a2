// Dialogs from templates: controls by id in dialog units, message maps with
// commands and notifications, data exchange, modal and modeless dialogs,
// the list view's rows, states and notifications, the trackbar's scroll
// notifications, property sheets and menus.
#include "platform/ui/mfc/dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSlider>
#include <QTimer>
#include <QTreeView>
#include <thread>

#include "platform/ui/core/window_registry.h"
#include "platform/ui/mfc/controls.h"
#include "platform/ui/mfc/property_sheet.h"
#include "platform/ui/tests/ui_test_support.h"

namespace {

using namespace kv::ui;

// Control ids used by both the template and the message map; kEndWith is a private message whose
// wParam becomes the dialog's result.
constexpr int kWord = 1002;
constexpr int kList = 1000;
constexpr int kSlider = 1007;
constexpr int kAdd = 1001;
constexpr UINT kEndWith = WM_USER + 50;

DialogTemplate editorTemplate() {
  DialogTemplate t;
  t.caption = u"設定自定發音";
  t.cx = 298;
  t.cy = 186;
  t.fontFace = u"Arial";
  t.fontPoints = 11;
  // Positions and sizes are in dialog units, scaled by the Arial 11 base units at creation, and
  // the list sorts its rows ascending.
  t.items = {
      Control(u"", kList, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SORTASCENDING | WS_BORDER | WS_TABSTOP, 3,
              10, 153, 150),
      EditText(kWord, 160, 22, 134, 12),
      DefPushButton(u"新增(&A)", kAdd, 194, 104, 65, 12),
      Control(u"", kSlider, TRACKBAR_CLASS, TBS_NOTICKS | WS_TABSTOP, 160, 140, 100, 15),
      PushButton(u"取消(&C)", IDCANCEL, 224, 168, 65, 12),
  };
  return t;
}

class EditorDialog : public CDialog {
 public:
  explicit EditorDialog(const DialogTemplate* t) : CDialog(t) {}
  std::u16string word = u"貓咪";
  int added = 0;
  int clicks = 0;
  // Stays -2 until a click notification stores the row it reports.
  int lastClickItem = -2;
  int changedItems = 0;
  std::vector<WORD> scrollCodes;
  CListCtrl list;

  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kWord, word);
    DDX_Control(dx, kList, list);
  }
  // Reads the edit into word before inserting, so the new row shows what the user typed rather
  // than the starting value.
  void OnAdd() {
    UpdateData(TRUE);
    ++added;
    list.InsertItem(list.GetItemCount(), word);
  }
  void OnClickList(NMHDR* header, LRESULT*) {
    ++clicks;
    lastClickItem = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
  }
  void OnItemChanged(NMHDR*, LRESULT*) { ++changedItems; }
  // The low word of wParam is the trackbar's scroll code, so the test can check the order of
  // codes.
  LRESULT OnScroll(WPARAM wParam, LPARAM) {
    scrollCodes.push_back(LOWORD(static_cast<DWORD>(wParam)));
    return 0;
  }
  // EndDialog with wParam makes DoModal return that value, 77 in the modal test.
  LRESULT OnEndWith(WPARAM wParam, LPARAM) {
    EndDialog(static_cast<int>(wParam));
    return 0;
  }
  KV_DECLARE_MESSAGE_MAP()
};

// Routes the Add button's click, two list notifications, the trackbar's horizontal scroll and the
// private end message to the members above.
KV_BEGIN_MESSAGE_MAP(EditorDialog, CDialog)
KV_ON_BN_CLICKED(kAdd, &EditorDialog::OnAdd)
KV_ON_NOTIFY(NM_CLICK, kList, &EditorDialog::OnClickList)
KV_ON_NOTIFY(LVN_ITEMCHANGED, kList, &EditorDialog::OnItemChanged)
KV_ON_MESSAGE(WM_HSCROLL, &EditorDialog::OnScroll)
KV_ON_MESSAGE(kEndWith, &EditorDialog::OnEndWith)
KV_END_MESSAGE_MAP()

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::ui::startApp(); }
  DialogTemplate t = editorTemplate();
};

TEST_F(DialogTest, ControlsStandWhereTheirDialogUnitsSay) {
  EditorDialog dialog(&t);
  ASSERT_TRUE(dialog.Create());
  HWND edit = ::GetDlgItem(dialog.m_hWnd, kWord);
  ASSERT_NE(edit, nullptr);
  const SIZE base = dialogBaseUnits(u"Arial", 11);
  RECT rc;
  ::GetWindowRect(edit, &rc);
  POINT origin{rc.left, rc.top};
  ::ScreenToClient(dialog.m_hWnd, &origin);
  // A dialog unit is a quarter of the base width horizontally and an eighth of the base height
  // vertically, so x = 160 * cx / 4 and y = 22 * cy / 8.
  EXPECT_EQ(origin.x, MulDiv(160, base.cx, 4));
  EXPECT_EQ(origin.y, MulDiv(22, base.cy, 8));
  EXPECT_EQ(rc.right - rc.left, MulDiv(134, base.cx, 4));
  // A 4 by 8 dialog-unit rectangle maps to exactly one base unit each way.
  RECT units{0, 0, 4, 8};
  MapDialogRect(dialog.m_hWnd, &units);
  EXPECT_EQ(units.right, base.cx);
  EXPECT_EQ(units.bottom, base.cy);
  // The data exchange showed the member in its edit.
  EXPECT_EQ(windowText(edit), u"貓咪");
  dialog.DestroyWindow();
}

TEST_F(DialogTest, CommandsAndNotificationsReachTheMessageMap) {
  EditorDialog dialog(&t);
  ASSERT_TRUE(dialog.Create());
  dialog.SetDlgItemText(kWord, u"銀行");
  ::SendMessageW(::GetDlgItem(dialog.m_hWnd, kAdd), BM_CLICK, 0, 0);
  EXPECT_EQ(dialog.added, 1);
  EXPECT_EQ(dialog.word, u"銀行");
  ASSERT_EQ(dialog.list.GetItemCount(), 1);
  EXPECT_EQ(dialog.list.GetItemText(0, 0), u"銀行");
  dialog.list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(dialog.changedItems, 1);
  dialog.DestroyWindow();
}

TEST_F(DialogTest, SortedListKeepsRowsInOrderAndTracksTheSelectionMark) {
  EditorDialog dialog(&t);
  ASSERT_TRUE(dialog.Create());
  CListCtrl& list = dialog.list;
  list.InsertColumn(0, u"詞彙", LVCFMT_LEFT, 100);
  list.InsertColumn(1, u"注音", LVCFMT_LEFT, 100);
  // Every row goes in at index 0, yet the sorted style places it, so each row uses the index
  // InsertItem returned.
  for (const char16_t* w : {u"b", u"C", u"a"}) {
    int row = list.InsertItem(0, w);
    list.SetItemText(row, 1, std::u16string(w) + u"!");
  }
  // The sort ignores case: "a", "b", "C", not "C" before the lowercase ones.
  EXPECT_EQ(list.GetItemText(0, 0), u"a");
  EXPECT_EQ(list.GetItemText(1, 0), u"b");
  EXPECT_EQ(list.GetItemText(2, 0), u"C");
  EXPECT_EQ(list.GetItemText(2, 1), u"C!");
  list.SetSelectionMark(2);
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(list.GetSelectedCount(), 2u);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(list.GetNextItem(1, LVNI_SELECTED), 2);
  // Deleting row "a" moves rows "b" and "C" up one, and the selection mark follows "C" from 2 to
  // 1.
  list.DeleteItem(0);
  EXPECT_EQ(list.GetSelectionMark(), 1);  // moved up with its row
  LVFINDINFOW find{LVFI_STRING, u"c", 0, {}, 0};
  EXPECT_EQ(list.FindItem(&find), 1);  // ignoring case
  dialog.DestroyWindow();
}

TEST_F(DialogTest, SelectedRowsShowTheSelectionColoursWithGridLines) {
  EditorDialog dialog(&t);
  ASSERT_TRUE(dialog.Create());
  CListCtrl& list = dialog.list;
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  list.InsertColumn(0, u"詞彙", LVCFMT_LEFT, 100);
  for (const char16_t* w : {u"a", u"b"}) list.InsertItem(0, w);
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  QWidget* widget = widgetOf(list.m_hWnd);
  ASSERT_NE(widget, nullptr);
  widget->resize(200, 100);
  const QImage image = widget->grab().toImage();
  const QColor highlight = widget->palette().color(QPalette::Active, QPalette::Highlight);
  // Assumes the list's widget is a tree view and samples a point right of the cell's centre, then
  // compares it with the active highlight colour.
  auto rowHas = [&](int row) {
    auto* tree = static_cast<QTreeView*>(widget);
    const QRect rect = tree->visualRect(tree->model()->index(row, 0));
    const QPoint at = tree->viewport()->mapTo(widget, rect.center() + QPoint(rect.width() / 4, 0));
    return QColor(image.pixel(at)) == highlight;
  };
  EXPECT_TRUE(rowHas(0));
  EXPECT_FALSE(rowHas(1));
  dialog.DestroyWindow();
}

TEST_F(DialogTest, TrackbarReportsUserMovesButNotTheProgramsOwn) {
  EditorDialog dialog(&t);
  ASSERT_TRUE(dialog.Create());
  CSliderCtrl slider;
  slider.SubclassDlgItem(kSlider, &dialog);
  slider.SetRange(0, 10);
  // Moves made by the program send no WM_HSCROLL, so scrollCodes stays empty.
  slider.SetPos(4);
  EXPECT_EQ(slider.GetPos(), 4);
  EXPECT_TRUE(dialog.scrollCodes.empty());
  auto* qt = qobject_cast<QSlider*>(widgetOf(slider.m_hWnd));
  ASSERT_NE(qt, nullptr);
  // A user step moves 4 to 5 and reports TB_LINEDOWN followed by TB_ENDTRACK.
  qt->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(slider.GetPos(), 5);
  ASSERT_EQ(dialog.scrollCodes.size(), 2u);
  EXPECT_EQ(dialog.scrollCodes[0], TB_LINEDOWN);
  EXPECT_EQ(dialog.scrollCodes[1], TB_ENDTRACK);
  dialog.DestroyWindow();
}

TEST_F(DialogTest, ModalDialogEndsWithTheValueGivenAndAnswersOtherThreads) {
  EditorDialog dialog(&t);
  std::thread worker;
  // Once the dialog runs, a worker thread sends to it and then ends it.
  QTimer::singleShot(50, [&] {
    HWND hwnd = dialog.m_hWnd;
    worker = std::thread([hwnd] {
      // SendMessageW from another thread returns only after the dialog's thread answers it, so a
      // modal loop that ignored other threads would hang here.
      SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"changed"));
      PostMessageW(hwnd, kEndWith, 77, 0);
    });
  });
  EXPECT_EQ(dialog.DoModal(), 77);
  worker.join();
  // Ending the dialog destroys its window and clears m_hWnd.
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(DialogTest, EscapeCancelsAndEnterPressesTheDefaultButton) {
  EditorDialog dialog(&t);
  ASSERT_TRUE(dialog.Create());
  QWidget* edit = widgetOf(::GetDlgItem(dialog.m_hWnd, kWord));
  // Return pressed in the edit goes to the default button, Add, so added becomes 1.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(edit, &enter);
  EXPECT_EQ(dialog.added, 1);
  dialog.DestroyWindow();
}

class Page : public CPropertyPage {
 public:
  // Takes its template from the pointer instead of a resource id; applied_ is shared so the test
  // counts applies across pages.
  Page(const DialogTemplate* t, int* applied) : CPropertyPage(0), applied_(applied) { template_ = t; }
  BOOL OnApply() override {
    ++*applied_;
    return CPropertyPage::OnApply();
  }
  int activations = 0;
  BOOL OnSetActive() override {
    ++activations;
    return TRUE;
  }

 private:
  int* applied_;
};

TEST_F(DialogTest, PropertySheetMakesPagesWhenShownAndAppliesThemOnOk) {
  DialogTemplate pageTemplate;
  pageTemplate.style = WS_CHILD | DS_CONTROL;
  pageTemplate.cx = 200;
  pageTemplate.cy = 100;
  pageTemplate.caption = u"基本設定";
  pageTemplate.items = {AutoCheckBox(u"顯示按鈕", 1080, 10, 10, 100, 10)};
  int applied = 0;
  Page first(&pageTemplate, &applied), second(&pageTemplate, &applied);
  second.SetTitle(u"批次檔案朗讀");
  // The last argument opens the sheet on its second page, index 1.
  CPropertySheet sheet(u"設定", nullptr, 1);
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  QTimer::singleShot(50, [&] {
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    // Pages are created only when shown, so the first page has no window and only the second is
    // applied on OK.
    EXPECT_EQ(first.m_hWnd, nullptr);  // never shown, never made
    EXPECT_NE(second.m_hWnd, nullptr);
    sheet.PressButton(IDOK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(second.activations, 1);
}

TEST_F(DialogTest, MenusLoadFromTemplatesAndTrackThroughTheChooser) {
  registerMenu(129,
               {MenuItem{u"Popup", 0, MF_POPUP, {MenuItem{u"Clipboard", 32777}, Separator(), MenuItem{u"Exit", 1}}}});
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(129));
  CMenu* popup = menu.GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetMenuItemCount(), 3);
  popup->CheckMenuItem(32777, MF_BYCOMMAND | MF_CHECKED);
  EXPECT_EQ(popup->GetMenuState(32777, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  popup->ModifyMenu(32777, MF_BYCOMMAND | MF_STRING, 32777, u"複製後立刻朗讀");
  auto chooser = std::make_shared<ScriptedMenus>();
  // The scripted chooser answers command 1, and TPM_RETURNCMD makes TrackPopupMenu return it; the
  // previous chooser is restored before checking what was shown.
  chooser->answer(1);
  auto previous = setMenuChooser(chooser);
  EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 10, 10, nullptr), 1);
  setMenuChooser(previous);
  ASSERT_EQ(chooser->shown().size(), 1u);
  EXPECT_EQ(chooser->shown()[0].items[0], u"複製後立刻朗讀");
}

}  // namespace
