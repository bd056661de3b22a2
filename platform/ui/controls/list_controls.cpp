// The ComboBox and ListBox classes. Items keep a 32-bit item value beside
// their text; sorted lists insert in the order of the texts ignoring case.
// Only the user's choices notify the parent (CBN_SELCHANGE, LBN_SELCHANGE):
// a selection set by the program does not, as on Windows.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "platform/ui/controls/control_common.h"
#include "platform/ui/core/input_route.h"
#include "platform/win32/text.h"

namespace kv::ui {
namespace {

// Role under which each item's 32-bit value is stored as a qint64, next to its display text.
constexpr int kItemData = Qt::UserRole + 1;

// A null lParam gives an empty string.
std::u16string argText(LPARAM lParam) {
  return lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
}

// Where a sorted list takes a new text: after the texts that compare lower
// or equal, ignoring case.
template <class TextAt>
int sortedIndex(int count, const std::u16string& text, TextAt&& textAt) {
  // Scans from the top for the first item that compares greater than text, so a new text goes
  // after equal ones. Example: with "apple", "Banana", "cherry", a new "banana" goes to index 2.
  int i = 0;
  while (i < count && kv::text::compareNoCase(textAt(i), text) <= 0) ++i;
  return i;
}

// Finds an item from after `start` (-1: from the first), wrapping round.
template <class TextAt>
int findText(int count, int start, const std::u16string& text, bool exact, TextAt&& textAt) {
  // A start of -1, or any start out of range, begins at item 0. Otherwise the search begins at
  // start+1 and wraps, reaching start last: with count 4, start 2 checks 3, 0, 1, 2. Exact mode
  // matches whole texts, otherwise prefixes, both ignoring case.
  if (count == 0) return -1;
  const int first = start < 0 || start >= count ? 0 : start + 1;
  for (int n = 0; n < count; ++n) {
    const int i = (first + n) % count;
    const std::u16string item = textAt(i);
    if (exact ? kv::text::equalsNoCase(item, text) : kv::text::startsWithNoCase(item, text)) return i;
  }
  return -1;
}

// Sends CBN_DROPDOWN before the list opens and CBN_CLOSEUP after it closes, whether the user or
// CB_SHOWDROPDOWN opened it.
class ComboBox final : public Routed<QComboBox> {
 public:
  ComboBox(HWND hwnd, QWidget* parent) : Routed<QComboBox>(parent), hwnd_(hwnd) {}
  void showPopup() override {
    notifyParent(hwnd_, CBN_DROPDOWN);
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    notifyParent(hwnd_, CBN_CLOSEUP);
  }

 private:
  const HWND hwnd_;
};

class ComboBehaviour final : public WindowBehaviour {
 public:
  ComboBehaviour(HWND hwnd, QComboBox* box) : hwnd_(hwnd), box_(box) {
    // Qt emits activated only for user choices, not for setCurrentIndex, so CB_SETCURSEL and
    // CB_SELECTSTRING send no CBN_SELCHANGE.
    QObject::connect(box, qOverload<int>(&QComboBox::activated), box, [hwnd] { notifyParent(hwnd, CBN_SELCHANGE); });
    if (box->lineEdit())
      QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, [hwnd] { notifyParent(hwnd, CBN_EDITCHANGE); });
  }

  LRESULT handle(HWND, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    handled = true;
    // count is read once per message. valid and the insert positions use this value.
    const int count = box_->count();
    auto textAt = [this](int i) { return ustr(box_->itemText(i)); };
    // The cast to int makes a wParam of -1 fail the range test.
    auto valid = [count](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
    switch (msg) {
      case CB_ADDSTRING: {
        std::u16string text = argText(lParam);
        // CBS_SORT is read from the current window style at each add.
        int at = (styleOf(hwnd_) & CBS_SORT) ? sortedIndex(count, text, textAt) : count;
        insert(at, text);
        return at;
      }
      case CB_INSERTSTRING: {
        int at = static_cast<int>(wParam);
        // A negative index appends. An index past the end fails with CB_ERR.
        if (at < 0) at = count;
        if (at > count) return CB_ERR;
        insert(at, argText(lParam));
        return at;
      }
      case CB_DELETESTRING:
        if (!valid(wParam)) return CB_ERR;
        box_->removeItem(static_cast<int>(wParam));
        // Returns how many items remain.
        return box_->count();
      case CB_RESETCONTENT:
        box_->clear();
        // An editable box's field is emptied as well as its items.
        if (box_->lineEdit()) box_->lineEdit()->clear();
        return 0;
      case CB_GETCOUNT:
        return count;
      case CB_GETCURSEL:
        return box_->currentIndex();
      case CB_SETCURSEL:
        // An out-of-range index such as -1 clears the selection and the edit field, and still
        // returns CB_ERR.
        if (!valid(wParam)) {
          box_->setCurrentIndex(-1);
          if (box_->lineEdit()) box_->lineEdit()->clear();
          return CB_ERR;
        }
        box_->setCurrentIndex(static_cast<int>(wParam));
        return static_cast<LRESULT>(wParam);
      case CB_GETLBTEXT: {
        if (!valid(wParam) || !lParam) return CB_ERR;
        std::u16string text = textAt(static_cast<int>(wParam));
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        // No length is checked here, so the caller's buffer must hold CB_GETLBTEXTLEN units plus
        // the terminator.
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = 0;
        return static_cast<LRESULT>(text.size());
      }
      case CB_GETLBTEXTLEN:
        return valid(wParam) ? static_cast<LRESULT>(box_->itemText(static_cast<int>(wParam)).size()) : CB_ERR;
      case CB_FINDSTRING:
      case CB_FINDSTRINGEXACT:
        return findText(count, static_cast<int>(wParam), argText(lParam), msg == CB_FINDSTRINGEXACT, textAt);
      case CB_SELECTSTRING: {
        // Matches by prefix. When nothing matches, the current selection stays and -1 is returned.
        int i = findText(count, static_cast<int>(wParam), argText(lParam), false, textAt);
        if (i >= 0) box_->setCurrentIndex(i);
        return i;
      }
      case CB_SETITEMDATA:
        if (!valid(wParam)) return CB_ERR;
        // Stored as qint64 so a 64-bit LPARAM keeps its full width.
        box_->setItemData(static_cast<int>(wParam), QVariant::fromValue<qint64>(lParam), kItemData);
        return TRUE;
      case CB_GETITEMDATA:
        if (!valid(wParam)) return CB_ERR;
        return static_cast<LRESULT>(box_->itemData(static_cast<int>(wParam), kItemData).value<qint64>());
      case CB_SHOWDROPDOWN:
        wParam ? box_->showPopup() : box_->hidePopup();
        return TRUE;
      case CB_GETDROPPEDSTATE:
        // True only while the popup view is visible.
        return box_->view() && box_->view()->isVisible();
      case CB_LIMITTEXT:
        // Zero sets a limit of 32767. A box without an edit field ignores the limit but still
        // returns TRUE.
        if (box_->lineEdit()) box_->lineEdit()->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
        return TRUE;
      case WM_SETTEXT:
        if (box_->lineEdit()) {
          box_->lineEdit()->setText(qstr(argText(lParam)));
          return TRUE;
        }
        // A drop-down list shows only its items: the text selects one.
        return box_->findText(qstr(argText(lParam)), Qt::MatchFixedString) >= 0 ? TRUE : CB_ERR;
      case WM_GETTEXT:
        return copyOut(currentText(), reinterpret_cast<LPWSTR>(lParam), wParam);
      case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(currentText().size());
    }
    handled = false;
    return 0;
  }

 private:
  // An editable box reports its field's text, which need not be an item. Otherwise it reports the
  // current item's text, empty with no selection.
  std::u16string currentText() const { return ustr(box_->lineEdit() ? box_->lineEdit()->text() : box_->currentText()); }

  // Every new item starts with the value 0.
  void insert(int at, const std::u16string& text) {
    const int current = box_->currentIndex();
    box_->insertItem(at, qstr(text));
    box_->setItemData(at, QVariant::fromValue<qint64>(0), kItemData);
    // Adding items never chooses one (Qt would pick the first).
    if (current < 0) box_->setCurrentIndex(-1);
    // With no current item, the edit field is emptied too, so adding never fills it.
    if (current < 0 && box_->lineEdit()) box_->lineEdit()->clear();
  }

  const HWND hwnd_;
  QPointer<QComboBox> box_;
};

class ListBox final : public Routed<QListWidget> {
 public:
  using Routed<QListWidget>::Routed;
};

class ListBoxBehaviour final : public WindowBehaviour {
 public:
  ListBoxBehaviour(HWND hwnd, QListWidget* list) : hwnd_(hwnd), list_(list) {
    // Qt emits itemSelectionChanged for program changes as well, so programmatic_ mutes those.
    // LBS_NOTIFY is read from the current style at each signal.
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] {
      if (!programmatic_ && (styleOf(hwnd_) & LBS_NOTIFY)) notifyParent(hwnd_, LBN_SELCHANGE);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [this] {
      if (styleOf(hwnd_) & LBS_NOTIFY) notifyParent(hwnd_, LBN_DBLCLK);
    });
  }

  LRESULT handle(HWND, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    handled = true;
    const int count = list_->count();
    auto textAt = [this](int i) { return ustr(list_->item(i)->text()); };
    auto valid = [count](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
    // Sets programmatic_ for the whole of handle and clears it on every return path. A selection
    // change made by any message here therefore sends no LBN_SELCHANGE.
    struct Quiet {
      bool& flag;
      explicit Quiet(bool& f) : flag(f) { flag = true; }
      ~Quiet() { flag = false; }
    } quiet(programmatic_);
    switch (msg) {
      case LB_ADDSTRING: {
        std::u16string text = argText(lParam);
        int at = (styleOf(hwnd_) & LBS_SORT) ? sortedIndex(count, text, textAt) : count;
        insert(at, text);
        return at;
      }
      case LB_INSERTSTRING: {
        int at = static_cast<int>(wParam);
        if (at < 0) at = count;
        if (at > count) return LB_ERR;
        insert(at, argText(lParam));
        return at;
      }
      case LB_DELETESTRING:
        if (!valid(wParam)) return LB_ERR;
        // takeItem hands the item to the caller, so it is deleted here.
        delete list_->takeItem(static_cast<int>(wParam));
        return list_->count();
      case LB_RESETCONTENT:
        list_->clear();
        return 0;
      case LB_GETCOUNT:
        return count;
      case LB_GETCURSEL: {
        auto selected = list_->selectedItems();
        // Row of the first item selectedItems lists, or LB_ERR when none is selected.
        return selected.isEmpty() ? LB_ERR : list_->row(selected.front());
      }
      case LB_SETCURSEL:
        // The selection is cleared first, so an invalid index such as -1 leaves nothing selected
        // and still returns LB_ERR.
        list_->clearSelection();
        if (!valid(wParam)) return LB_ERR;
        // Makes the row current, then selects it explicitly.
        list_->setCurrentRow(static_cast<int>(wParam));
        list_->item(static_cast<int>(wParam))->setSelected(true);
        return static_cast<LRESULT>(wParam);
      case LB_GETSEL:
        return valid(wParam) && list_->item(static_cast<int>(wParam))->isSelected() ? 1 : 0;
      case LB_SETSEL: {
        // In LB_SETSEL the index is in lParam and the on/off flag in wParam. Index -1 applies to
        // every item.
        const int i = static_cast<int>(lParam);
        if (i == -1) {
          for (int k = 0; k < count; ++k) list_->item(k)->setSelected(wParam != 0);
          return 0;
        }
        if (!valid(static_cast<WPARAM>(i))) return LB_ERR;
        list_->item(i)->setSelected(wParam != 0);
        return 0;
      }
      case LB_GETSELCOUNT:
        return static_cast<LRESULT>(list_->selectedItems().size());
      case LB_GETSELITEMS: {
        auto* out = reinterpret_cast<int*>(lParam);
        LRESULT n = 0;
        // Writes the indices of selected items in ascending order, at most wParam of them, and
        // none when out is null. Returns the number written.
        for (int k = 0; k < count && n < static_cast<LRESULT>(wParam) && out; ++k)
          if (list_->item(k)->isSelected()) out[n++] = k;
        return n;
      }
      case LB_GETTEXT: {
        if (!valid(wParam) || !lParam) return LB_ERR;
        std::u16string text = textAt(static_cast<int>(wParam));
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = 0;
        return static_cast<LRESULT>(text.size());
      }
      case LB_GETTEXTLEN:
        return valid(wParam) ? static_cast<LRESULT>(list_->item(static_cast<int>(wParam))->text().size()) : LB_ERR;
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT:
        return findText(count, static_cast<int>(wParam), argText(lParam), msg == LB_FINDSTRINGEXACT, textAt);
      case LB_SETITEMDATA:
        if (!valid(wParam)) return LB_ERR;
        list_->item(static_cast<int>(wParam))->setData(kItemData, QVariant::fromValue<qint64>(lParam));
        return TRUE;
      case LB_GETITEMDATA:
        if (!valid(wParam)) return LB_ERR;
        return static_cast<LRESULT>(list_->item(static_cast<int>(wParam))->data(kItemData).value<qint64>());
      case LB_SETTOPINDEX:
        if (!valid(wParam)) return LB_ERR;
        // Scrolls so the item sits at the top of the view.
        list_->scrollToItem(list_->item(static_cast<int>(wParam)), QAbstractItemView::PositionAtTop);
        return 0;
      case LB_GETTOPINDEX: {
        // The item under the viewport's top-left corner. An empty list gives 0.
        QListWidgetItem* top = list_->itemAt(0, 0);
        return top ? list_->row(top) : 0;
      }
    }
    handled = false;
    return 0;
  }

 private:
  // Each new item starts with the value 0. The list takes ownership of it.
  void insert(int at, const std::u16string& text) {
    auto* item = new QListWidgetItem(qstr(text));
    item->setData(kItemData, QVariant::fromValue<qint64>(0));
    list_->insertItem(at, item);
  }

  const HWND hwnd_;
  QPointer<QListWidget> list_;
  bool programmatic_ = false;
};

}  // namespace

void registerComboBoxClass() {
  registerWidgetClass(WC_COMBOBOX, [](WidgetHost& host, const CREATESTRUCTW& cs, QWidget* parent) {
    auto* box = new ComboBox(host.hwnd, parent);
    // The low style bits are compared with CBS_DROPDOWN and CBS_SIMPLE. Those two kinds get an
    // edit field, and any other kind does not.
    const DWORD kind = static_cast<DWORD>(cs.style) & 3;
    box->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    // Enter in the field never adds an item; items come only from messages.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(12);
    // The template's height includes the dropped list; the field keeps its own.
    CREATESTRUCTW field = cs;
    // Example: cy 200 with a size hint of 24 gives a field 24 high.
    field.cy = std::min(cs.cy, box->sizeHint().height());
    applyCreationGeometry(box, field);
    host.widget = box;
    host.behaviour = std::make_unique<ComboBehaviour>(host.hwnd, box);
  });
}

void registerListBoxClass() {
  registerWidgetClass(WC_LISTBOX, [](WidgetHost& host, const CREATESTRUCTW& cs, QWidget* parent) {
    auto* list = new ListBox(parent);
    const DWORD style = static_cast<DWORD>(cs.style);
    // LBS_EXTENDEDSEL wins over LBS_MULTIPLESEL if both are set.
    list->setSelectionMode((style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                           : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                       : QAbstractItemView::SingleSelection);
    applyCreationGeometry(list, cs);
    host.widget = list;
    host.behaviour = std::make_unique<ListBoxBehaviour>(host.hwnd, list);
  });
}

}  // namespace kv::ui
