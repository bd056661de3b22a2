// The SysListView32 class in its report view: rows of texts under a header,
// with a 32-bit value per row, selection states, the selection mark, sorted
// insertion, a tiled background picture, and the notifications NM_CLICK,
// NM_DBLCLK, NM_RCLICK, LVN_ITEMCHANGED and LVN_COLUMNCLICK.
#include <QHeaderView>
#include <QPixmap>
#include <QSet>
#include <QTreeWidget>

#include "platform/ui/controls/control_common.h"
#include "platform/ui/core/input_route.h"
#include "platform/ui/gdi/gdi_qt.h"
#include "platform/win32/paths.h"
#include "platform/win32/text.h"

namespace kv::ui {
namespace {

// Role on column 0 that holds each row's value as a qint64.
constexpr int kItemParam = Qt::UserRole + 1;

class ListView final : public Routed<QTreeWidget> {
 public:
  using Routed<QTreeWidget>::Routed;
};

class ListViewBehaviour final : public WindowBehaviour {
 public:
  // Selection signals go through selectionChanged, which compares against selected_. Header clicks
  // send LVN_COLUMNCLICK with iItem -1 and the clicked column in iSubItem.
  ListViewBehaviour(HWND hwnd, QTreeWidget* tree) : hwnd_(hwnd), tree_(tree) {
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, tree, [this] { selectionChanged(); });
    QObject::connect(tree->header(), &QHeaderView::sectionClicked, tree, [this](int column) {
      NMLISTVIEW nm{};
      nm.iItem = -1;
      nm.iSubItem = column;
      notifyParent(hwnd_, nm.hdr, LVN_COLUMNCLICK);
    });
  }

  LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    handled = true;
    // count is read once per message. valid tests row indices against it.
    const int count = tree_->topLevelItemCount();
    auto valid = [count](int i) { return i >= 0 && i < count; };
    switch (msg) {
      case LVM_GETITEMCOUNT:
        return count;
      case LVM_INSERTCOLUMNW: {
        const auto* col = reinterpret_cast<const LVCOLUMNW*>(lParam);
        if (!col) return -1;
        // A wParam beyond the column count appends, and a negative one inserts at 0.
        int at = std::clamp(static_cast<int>(wParam), 0, columns());
        insertColumn(at, *col);
        return at;
      }
      case LVM_DELETECOLUMN: {
        int column = static_cast<int>(wParam);
        if (column < 0 || column >= columns()) return FALSE;
        // Texts in every row and in the header move one column left from the deleted one.
        // setColumnCount then drops the last column, while Qt keeps at least one.
        for (int i = 0; i < count; ++i) shiftLeft(tree_->topLevelItem(i), column);
        shiftLeft(tree_->headerItem(), column);
        --columns_;
        tree_->setColumnCount(std::max(columns_, 1));
        return TRUE;
      }
      case LVM_SETCOLUMNWIDTH: {
        int column = static_cast<int>(wParam),
            width = static_cast<int>(static_cast<short>(LOWORD(static_cast<DWORD>(lParam))));
        if (column < 0 || column >= columns()) return FALSE;
        if (width < 0)
          tree_->resizeColumnToContents(column);
        else
          tree_->header()->resizeSection(column, width);
        return TRUE;
      }
      case LVM_GETCOLUMNWIDTH:
        // A column past the last gives width 0.
        return static_cast<int>(wParam) < columns() ? tree_->header()->sectionSize(static_cast<int>(wParam)) : 0;
      case LVM_INSERTITEMW: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (!item) return -1;
        return insertItem(*item);
      }
      case LVM_DELETEITEM: {
        const int i = static_cast<int>(wParam);
        if (!valid(i)) return FALSE;
        deleteItem(i);
        return TRUE;
      }
      case LVM_DELETEALLITEMS: {
        // quiet_ stops clear() from sending LVN_ITEMCHANGED for the rows it removes. selected_ and
        // mark_ are reset because no rows remain.
        quiet_ = true;
        tree_->clear();
        quiet_ = false;
        selected_.clear();
        mark_ = -1;
        return TRUE;
      }
      case LVM_SETITEMTEXTW: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        const int i = static_cast<int>(wParam);
        // The sub-item must be below the column count, or be 0 when no column was inserted.
        if (!item || !valid(i) || item->iSubItem < 0 || item->iSubItem >= std::max(columns(), 1)) return FALSE;
        setText(tree_->topLevelItem(i), item->iSubItem, item->pszText);
        return TRUE;
      }
      case LVM_GETITEMTEXTW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        const int i = static_cast<int>(wParam);
        // Bad arguments give 0. Otherwise the result of copyOut is returned.
        if (!item || !valid(i) || !item->pszText || item->cchTextMax <= 0) return 0;
        return copyOut(ustr(tree_->topLevelItem(i)->text(item->iSubItem)), item->pszText,
                       static_cast<size_t>(item->cchTextMax));
      }
      case LVM_SETITEMW: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (!item || !valid(item->iItem)) return FALSE;
        QTreeWidgetItem* row = tree_->topLevelItem(item->iItem);
        if (item->mask & LVIF_TEXT) setText(row, item->iSubItem, item->pszText);
        // The value lives on column 0 and is set only when iSubItem is 0.
        if ((item->mask & LVIF_PARAM) && item->iSubItem == 0)
          row->setData(0, kItemParam, QVariant::fromValue<qint64>(item->lParam));
        if (item->mask & LVIF_STATE) setState(item->iItem, item->state, item->stateMask);
        return TRUE;
      }
      case LVM_GETITEMW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        if (!item || !valid(item->iItem)) return FALSE;
        QTreeWidgetItem* row = tree_->topLevelItem(item->iItem);
        if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0)
          copyOut(ustr(row->text(item->iSubItem)), item->pszText, static_cast<size_t>(item->cchTextMax));
        if (item->mask & LVIF_PARAM) item->lParam = static_cast<LPARAM>(row->data(0, kItemParam).value<qint64>());
        // Only the selected and focused bits are tracked, masked by stateMask.
        if (item->mask & LVIF_STATE) item->state = stateOf(item->iItem) & item->stateMask;
        return TRUE;
      }
      case LVM_SETITEMSTATE: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (!item) return FALSE;
        const int i = static_cast<int>(wParam);
        if (i == -1) {
          // Index -1 applies the state to every row.
          for (int k = 0; k < count; ++k) setState(k, item->state, item->stateMask);
          return TRUE;
        }
        if (!valid(i)) return FALSE;
        setState(i, item->state, item->stateMask);
        return TRUE;
      }
      case LVM_GETITEMSTATE:
        return valid(static_cast<int>(wParam)) ? stateOf(static_cast<int>(wParam)) & static_cast<UINT>(lParam) : 0;
      case LVM_GETNEXTITEM: {
        const UINT flags = LOWORD(static_cast<DWORD>(lParam));
        // The search starts after wParam, so -1 starts at row 0. Every requested flag must hold,
        // and with no flags the next row is returned. Example: with only row 3 selected, wParam -1
        // and LVNI_SELECTED give 3.
        for (int i = static_cast<int>(wParam) + 1; i < count; ++i) {
          const UINT state = stateOf(i);
          if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) continue;
          if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)) continue;
          return i;
        }
        return -1;
      }
      case LVM_GETSELECTEDCOUNT:
        return static_cast<LRESULT>(tree_->selectedItems().size());
      case LVM_GETSELECTIONMARK:
        return mark_;
      case LVM_SETSELECTIONMARK:
        // Returns the previous mark. The new one is not checked against the rows.
        return std::exchange(mark_, static_cast<int>(lParam));
      case LVM_ENSUREVISIBLE:
        if (!valid(static_cast<int>(wParam))) return FALSE;
        tree_->scrollToItem(tree_->topLevelItem(static_cast<int>(wParam)));
        return TRUE;
      case LVM_FINDITEMW: {
        const auto* find = reinterpret_cast<const LVFINDINFOW*>(lParam);
        if (!find) return -1;
        return findItem(static_cast<int>(wParam), *find);
      }
      case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info) return -1;
        // Only whole rows are hit; iSubItem is always 0.
        info->iItem = hitTest(QPoint(info->pt.x, info->pt.y));
        info->iSubItem = 0;
        info->flags = info->iItem >= 0 ? LVHT_ONITEM : LVHT_NOWHERE;
        return info->iItem;
      }
      case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        // A zero mask means every bit. Bits outside the mask are kept and bits inside come from
        // lParam. Example: style 0x5, mask 0x1, lParam 0 gives 0x4. The previous style is
        // returned.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
        const DWORD previous = exStyle_;
        exStyle_ = (exStyle_ & ~mask) | (static_cast<DWORD>(lParam) & mask);
        // Header dragging follows LVS_EX_HEADERDRAGDROP each time the style is set.
        tree_->header()->setSectionsMovable(exStyle_ & LVS_EX_HEADERDRAGDROP);
        tree_->setStyleSheet(
            (exStyle_ & LVS_EX_GRIDLINES)
                // An item rule of a style sheet drops the style's selection
                // colours: they are named again.
                ? "QTreeView::item { border-right: 1px solid #c0c0c0; border-bottom: 1px solid #c0c0c0; }"
                  "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"
                : QString());
        return previous;
      }
      case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return exStyle_;
      case LVM_SETBKIMAGEW: {
        const auto* image = reinterpret_cast<const LVBKIMAGEW*>(lParam);
        // A null LVBKIMAGEW returns FALSE.
        return image ? setBackground(*image) : FALSE;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN: {
        // The mark moves only when a row is hit, so clicking empty space keeps it.
        runInputFallback(hwnd, msg);
        const int hit = hitTest(clientPoint(lParam));
        if (hit >= 0) mark_ = hit;
        return 0;
      }
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_LBUTTONDBLCLK: {
        // The notification goes out after the fallback has run. iItem is -1 when no row is under
        // the point.
        runInputFallback(hwnd, msg);
        NMITEMACTIVATE nm{};
        const QPoint at = clientPoint(lParam);
        nm.iItem = hitTest(at);
        nm.ptAction = POINT{at.x(), at.y()};
        notifyParent(hwnd_, nm.hdr, msg == WM_LBUTTONUP ? NM_CLICK : msg == WM_RBUTTONUP ? NM_RCLICK : NM_DBLCLK);
        return 0;
      }
    }
    handled = false;
    return 0;
  }

 private:
  // The program's columns; Qt keeps at least one, so rows exist (and can
  // be selected) before any column was inserted, as in a list view.
  int columns() const { return columns_; }

  // A point of the window's client area in the viewport's coordinates.
  QPoint clientPoint(LPARAM lParam) const {
    // lParam is relative to the tree widget. The viewport is offset by the header and frame, so
    // the point is mapped into its coordinates.
    return tree_->viewport()->mapFrom(tree_, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
  }

  int hitTest(QPoint viewportPoint) const {
    QTreeWidgetItem* item = tree_->itemAt(viewportPoint);
    // Returns -1 when no row lies under the point.
    return item ? tree_->indexOfTopLevelItem(item) : -1;
  }

  static void shiftLeft(QTreeWidgetItem* item, int column) {
    // Copies each text one column to the left. The last column keeps its text.
    for (int c = column; c + 1 < item->columnCount(); ++c) item->setText(c, item->text(c + 1));
  }

  void insertColumn(int at, const LVCOLUMNW& col) {
    const int n = columns();
    ++columns_;
    tree_->setColumnCount(std::max(columns_, 1));
    QTreeWidgetItem* header = tree_->headerItem();
    // Texts move one column right, from the end down to at, so the new column starts empty in
    // every row. Example: A, B, C with an insert at 1 gives A, new, B, C.
    for (int c = n; c > at; --c) {
      header->setText(c, header->text(c - 1));
      for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree_->topLevelItem(i);
        item->setText(c, item->text(c - 1));
      }
    }
    header->setText(at, (col.mask & LVCF_TEXT) && col.pszText ? QString::fromUtf16(col.pszText) : QString());
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) tree_->topLevelItem(i)->setText(at, QString());
    const Qt::Alignment align = col.fmt == LVCFMT_RIGHT    ? Qt::AlignRight
                                : col.fmt == LVCFMT_CENTER ? Qt::AlignHCenter
                                                           : Qt::AlignLeft;
    header->setTextAlignment(at, align | Qt::AlignVCenter);
    // alignments_ is padded to n+1 entries, the new alignment is inserted at at, and the list is
    // trimmed back to n+1, one entry per column.
    if (static_cast<int>(alignments_.size()) < n + 1) alignments_.resize(static_cast<size_t>(n + 1));
    alignments_.insert(alignments_.begin() + at, align);
    alignments_.resize(static_cast<size_t>(n + 1));
    // Without LVCF_WIDTH, the column keeps Qt's default width.
    if (col.mask & LVCF_WIDTH) tree_->header()->resizeSection(at, col.cx);
  }

  void setText(QTreeWidgetItem* row, int column, LPCWSTR text) {
    row->setText(column, text ? QString::fromUtf16(text) : QString());
    // A column with a known alignment gets it on each text that is set.
    if (column < static_cast<int>(alignments_.size()))
      row->setTextAlignment(column, alignments_[static_cast<size_t>(column)] | Qt::AlignVCenter);
  }

  int insertItem(const LVITEMW& item) {
    const int count = tree_->topLevelItemCount();
    const std::u16string text =
        (item.mask & LVIF_TEXT) && item.pszText ? std::u16string(item.pszText) : std::u16string();
    // iItem is clamped into 0 to count. Sorted styles then override it.
    int at = std::clamp(item.iItem, 0, count);
    const DWORD style = styleOf(hwnd_);
    if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
      // After the last row that does not sort behind the new one; the rows
      // are in order, so a binary search finds it (a linear one made
      // filling a list of thousands of rows take seconds).
      const bool down = style & LVS_SORTDESCENDING;
      // Example, ascending with rows "a", "c", "c", "e" and a new "c": the middle row 2 ("c") does
      // not sort behind it, so low becomes 3. Row 3 ("e") does, so high becomes 3, and the new row
      // goes after both "c"s.
      int low = 0, high = count;
      while (low < high) {
        const int middle = low + (high - low) / 2;
        const int c = kv::text::compareNoCase(ustr(tree_->topLevelItem(middle)->text(0)), text);
        if (down ? c < 0 : c > 0)
          high = middle;
        else
          low = middle + 1;
      }
      at = low;
    }
    auto* row = new QTreeWidgetItem();
    // The value is taken only with LVIF_PARAM, otherwise 0.
    row->setData(0, kItemParam, QVariant::fromValue<qint64>((item.mask & LVIF_PARAM) ? item.lParam : 0));
    // quiet_ keeps the insertion itself from reporting selection changes.
    quiet_ = true;
    tree_->insertTopLevelItem(at, row);
    quiet_ = false;
    setText(row, 0, (item.mask & LVIF_TEXT) ? item.pszText : nullptr);
    // The mark follows its row when rows are inserted at or above it.
    if (mark_ >= at) ++mark_;
    // The state is applied after quiet_ is cleared, so selecting here sends LVN_ITEMCHANGED.
    if (item.mask & LVIF_STATE) setState(at, item.state, item.stateMask);
    return at;
  }

  void deleteItem(int i) {
    QTreeWidgetItem* row = tree_->topLevelItem(i);
    // The row leaves selected_ and is deleted under quiet_, so no notification names a deleted
    // row.
    selected_.remove(row);
    quiet_ = true;
    delete tree_->takeTopLevelItem(i);
    quiet_ = false;
    // Deleting the marked row clears the mark, and rows below move up one.
    if (mark_ == i)
      mark_ = -1;
    else if (mark_ > i)
      --mark_;
  }

  UINT stateOf(int i) const {
    QTreeWidgetItem* row = tree_->topLevelItem(i);
    UINT state = 0;
    if (row->isSelected()) state |= LVIS_SELECTED;
    // The focused row is the tree's current item.
    if (tree_->currentItem() == row) state |= LVIS_FOCUSED;
    return state;
  }

  void setState(int i, UINT state, UINT mask) {
    QTreeWidgetItem* row = tree_->topLevelItem(i);
    if (mask & LVIS_FOCUSED) {
      // NoUpdate moves the focus without touching the selection. Focus is cleared only when this
      // row holds it.
      if (state & LVIS_FOCUSED)
        tree_->selectionModel()->setCurrentIndex(tree_->indexFromItem(row), QItemSelectionModel::NoUpdate);
      else if (tree_->currentItem() == row)
        tree_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    if (mask & LVIS_SELECTED) row->setSelected(state & LVIS_SELECTED);
  }

  // LVN_ITEMCHANGED for every row whose selection changed, by the user or
  // by the program.
  void selectionChanged() {
    QSet<QTreeWidgetItem*> now;
    for (QTreeWidgetItem* item : tree_->selectedItems()) now.insert(item);
    auto send = [&](QTreeWidgetItem* item, bool selectedNow) {
      const int i = tree_->indexOfTopLevelItem(item);
      if (i < 0) return;
      NMLISTVIEW nm{};
      nm.iItem = i;
      nm.uChanged = LVIF_STATE;
      nm.uNewState = stateOf(i);
      // The old state is the new one with only the selected bit flipped; the focus bit is taken as
      // unchanged.
      nm.uOldState = selectedNow ? (nm.uNewState & ~LVIS_SELECTED) : (nm.uNewState | LVIS_SELECTED);
      nm.lParam = static_cast<LPARAM>(item->data(0, kItemParam).value<qint64>());
      notifyParent(hwnd_, nm.hdr, LVN_ITEMCHANGED);
    };
    // selected_ is updated even while quiet_ is set, so it stays in step with the tree. Rows that
    // left the selection are reported before rows that joined it, and each group comes in QSet
    // order.
    const QSet<QTreeWidgetItem*> before = selected_;
    selected_ = now;
    if (quiet_) return;
    for (QTreeWidgetItem* item : before)
      if (!now.contains(item)) send(item, false);
    for (QTreeWidgetItem* item : now)
      if (!before.contains(item)) send(item, true);
  }

  int findItem(int start, const LVFINDINFOW& find) const {
    const int count = tree_->topLevelItemCount();
    const std::u16string wanted = find.psz ? std::u16string(find.psz) : std::u16string();
    // With this flag bit set, the search wraps to row 0. Otherwise it stops at the last row.
    const bool wrap = find.flags & 0x20;
    for (int n = 0; n < count; ++n) {
      int i = start + 1 + n;
      if (i >= count) {
        if (!wrap) break;
        i -= count;
      }
      QTreeWidgetItem* row = tree_->topLevelItem(i);
      // With LVFI_PARAM, only values are compared and texts are ignored.
      if (find.flags & LVFI_PARAM) {
        if (row->data(0, kItemParam).value<qint64>() == find.lParam) return i;
        continue;
      }
      const std::u16string text = ustr(row->text(0));
      // LVFI_PARTIAL matches a prefix, otherwise the whole text, both ignoring case.
      if ((find.flags & LVFI_PARTIAL) ? kv::text::startsWithNoCase(text, wanted) : kv::text::equalsNoCase(text, wanted))
        return i;
    }
    return -1;
  }

  BOOL setBackground(const LVBKIMAGEW& image) {
    QPixmap pixmap;
    // A URL source is loaded from the path hostPath gives, and an HBITMAP source through
    // imageOfBitmap. A failed load returns FALSE without changing the background. Any other source
    // leaves the pixmap null, which restores the plain base.
    if ((image.ulFlags & 0x3) == LVBKIF_SOURCE_URL && image.pszImage) {
      const auto path = kv::win32::hostPath(image.pszImage);
      if (!pixmap.load(QString::fromStdString(path.string()))) return FALSE;
    } else if ((image.ulFlags & 0x3) == LVBKIF_SOURCE_HBITMAP) {
      QImage img = imageOfBitmap(image.hbm);
      if (img.isNull()) return FALSE;
      pixmap = QPixmap::fromImage(img);
    }
    QPalette p = tree_->viewport()->palette();
    if (pixmap.isNull())
      p.setBrush(QPalette::Base, tree_->palette().base());
    else
      p.setBrush(QPalette::Base, QBrush(pixmap));  // a pixmap brush tiles
    tree_->viewport()->setPalette(p);
    // Without auto-fill, the viewport would not paint its Base brush.
    tree_->viewport()->setAutoFillBackground(true);
    tree_->setPalette(p);
    return TRUE;
  }

  const HWND hwnd_;
  QPointer<QTreeWidget> tree_;
  // Rows selected at the last selection signal. selectionChanged compares the new selection
  // against it.
  QSet<QTreeWidgetItem*> selected_;
  // One alignment per program column, in column order.
  std::vector<Qt::Alignment> alignments_;
  // Selection mark, or -1 for none. Clicks set it, and inserts and deletes move it.
  int mark_ = -1;
  int columns_ = 0;
  // Extended style bits as last set by LVM_SETEXTENDEDLISTVIEWSTYLE.
  DWORD exStyle_ = 0;
  // Set while rows are inserted, deleted or cleared, so selectionChanged only updates selected_.
  bool quiet_ = false;
};

}  // namespace

void registerListViewClass() {
  // CS_DBLCLKS, the Windows class style for receiving WM_LBUTTONDBLCLK, is passed with the class.
  // handle answers that message with NM_DBLCLK.
  registerWidgetClass(
      WC_LISTVIEW,
      [](WidgetHost& host, const CREATESTRUCTW& cs, QWidget* parent) {
        auto* tree = new ListView(parent);
        const DWORD style = static_cast<DWORD>(cs.style);
        tree->setRootIsDecorated(false);
        tree->setUniformRowHeights(true);
        tree->setAllColumnsShowFocus(true);
        tree->setItemsExpandable(false);
        // One Qt column exists even before the program inserts any.
        tree->setColumnCount(1);
        tree->headerItem()->setText(0, QString());
        tree->setHeaderHidden(style & LVS_NOCOLUMNHEADER);
        // With LVS_NOSORTHEADER, headers cannot be clicked, so no LVN_COLUMNCLICK is sent.
        tree->header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
        tree->header()->setStretchLastSection(false);
        // Without LVS_SINGLESEL, several rows can be selected.
        tree->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                       : QAbstractItemView::ExtendedSelection);
        tree->setMouseTracking(true);
        applyCreationGeometry(tree, cs);
        host.widget = tree;
        host.behaviour = std::make_unique<ListViewBehaviour>(host.hwnd, tree);
      },
      CS_DBLCLKS);
}

}  // namespace kv::ui
