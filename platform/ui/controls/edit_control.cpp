// The Edit class. A single-line edit is a QLineEdit; a multi-line edit a
// QPlainTextEdit whose text the program sees as Windows keeps it: line
// breaks are CR LF, and every position, length and limit counts UTF-16
// units of that form (a break counts two). Qt keeps one unit per break; the
// positions are translated both ways here.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/ui/controls/control_common.h"
#include "platform/ui/core/input_route.h"

namespace kv::ui {
namespace {

// Limit on typed text, in the program's units, that each new edit starts with. EM_LIMITTEXT
// replaces it and EM_GETLIMITTEXT reports it.
constexpr LRESULT kDefaultLimit = 30000;

// --- Translating between the program's text (CR LF) and Qt's (one unit) ---

// Program text to Qt text: CR LF, a lone CR and a lone LF each become a break.
QString toQt(std::u16string_view text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  // Walks the text one UTF-16 unit at a time. On a CR that is followed by an LF, the index skips
  // the LF so the pair yields one break: u"a\r\nb" (4 units) becomes "a\nb" (3). A lone LF goes to
  // the else branch and is copied as it is, and Qt also reads it as a break.
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += QChar('\n');
    } else {
      out += QChar(c);
    }
  }
  return out;
}

std::u16string toProgram(const QString& text) {
  std::u16string out;
  out.reserve(static_cast<size_t>(text.size()) + 16);
  // Each of Qt's three break characters becomes CR LF, so "a\nb" (3 units) becomes "a\r\nb" (4).
  // Every other unit is copied unchanged.
  for (QChar c : text) {
    if (c == QChar('\n') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
      out += u"\r\n";
    } else {
      out += static_cast<char16_t>(c.unicode());
    }
  }
  return out;
}

// A program position to a Qt position; a position between CR and LF stands
// before the break.
int toQtPos(const QString& text, long long pos) {
  // A negative program position maps to -1.
  if (pos < 0) return -1;
  long long w = 0;
  // w is the program position where Qt character i starts, and the loop stops at the first
  // character that starts at or after pos. Example: for "a\nb" and pos 2 (between CR and LF), i=0
  // raises w to 1, and i=1 raises it to 3 > 2, so the result is 1, before the break. Pos 3 returns
  // 2, the start of "b".
  for (int i = 0; i < text.size(); ++i) {
    if (w >= pos) return i;
    w += (text[i] == QChar('\n') || text[i] == QChar::ParagraphSeparator) ? 2 : 1;
    if (w > pos) return i;  // inside a break
  }
  // A position past the program length clamps to Qt's length.
  return static_cast<int>(text.size());
}

// Sums the program width of the first pos Qt characters, with a break counting two. A pos past the
// text stops at its end. Example: "a\nb" at Qt position 2 gives 3.
long long toProgramPos(const QString& text, int pos) {
  long long w = 0;
  for (int i = 0; i < pos && i < text.size(); ++i)
    w += (text[i] == QChar('\n') || text[i] == QChar::ParagraphSeparator) ? 2 : 1;
  return w;
}

class LineEdit final : public Routed<QLineEdit> {
 public:
  using Routed<QLineEdit>::Routed;
};

// Multi-line widget that refreshes its colours from askColors with WM_CTLCOLOREDIT before every
// paint, so colours the program answers with show on the next repaint.
class TextEdit final : public Routed<QPlainTextEdit> {
 public:
  TextEdit(HWND hwnd, QWidget* parent) : Routed<QPlainTextEdit>(parent), hwnd_(hwnd) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    applyColors();
    Routed<QPlainTextEdit>::paintEvent(e);
  }

 private:
  void applyColors() {
    const ControlColors colors = askColors(hwnd_, WM_CTLCOLOREDIT);
    QPalette p = palette();
    bool changed = false;
    // A background brush with no style leaves the base as it is. setPalette is called only when
    // the brush or the text colour differs from the current palette.
    if (colors.back.style() != Qt::NoBrush && p.brush(QPalette::Base) != colors.back) {
      p.setBrush(QPalette::Base, colors.back);
      changed = true;
    }
    if (p.color(QPalette::Text) != colors.text) {
      p.setColor(QPalette::Text, colors.text);
      changed = true;
    }
    if (changed) setPalette(p);
  }

  const HWND hwnd_;
};

// Answers the edit messages for one widget. The factory passes exactly one of line_ and multi_ and
// a null for the other, so each method tests line_ and otherwise uses multi_.
class EditBehaviour final : public WindowBehaviour {
 public:
  EditBehaviour(HWND hwnd, QLineEdit* line, QPlainTextEdit* multi) : hwnd_(hwnd), line_(line), multi_(multi) {
    if (line) {
      // WM_SETTEXT is never cut; typing stops at the limit.
      line->setMaxLength(0x7FFFFFFF);
      // Only user edits emit textEdited. When the text passes limit_, the excess is cut from just
      // before the cursor, where the typed or pasted text ended. Example: limit 5, "abcde", cursor
      // 3, typing "XY" gives "abcXYde" with the cursor at 5 and an excess of 2. Units 3 to 4 are
      // removed, giving back "abcde" with the cursor at 3.
      QObject::connect(line, &QLineEdit::textEdited, line, [this](const QString& now) {
        modified_ = true;
        if (now.size() > limit_) {
          const int cursor = line_->cursorPosition();
          const int excess = static_cast<int>(now.size() - limit_);
          QString cut = now;
          cut.remove(std::max(0, cursor - excess), excess);
          line_->setText(cut);
          line_->setCursorPosition(std::max(0, cursor - excess));
          notifyParent(hwnd_, EN_MAXTEXT);
        }
        notifyParent(hwnd_, EN_CHANGE);
      });
    } else if (multi) {
      // contentsChange fires for every change to the document. programmatic_ filters out those
      // made by setText, replaceSelection and enforceLimit. at and added are Qt positions and Qt
      // counts.
      QObject::connect(multi->document(), &QTextDocument::contentsChange, multi, [this](int at, int, int added) {
        if (programmatic_) return;
        modified_ = true;
        enforceLimit(at, added);
        notifyParent(hwnd_, EN_CHANGE);
      });
    }
  }

  // handled is set false for any message not in the switch. It is also set false for the two focus
  // messages, which only notify the parent first.
  LRESULT handle(HWND, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    handled = true;
    switch (msg) {
      case WM_SETTEXT: {
        // A null lParam sets empty text.
        std::u16string_view text =
            lParam ? std::u16string_view(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string_view();
        setText(text);
        // Text set by the program leaves the edit unmodified. The flag is cleared after setText.
        modified_ = false;
        // A single-line edit tells its parent of every change; a multi-line
        // one not of a change by WM_SETTEXT.
        if (line_) notifyParent(hwnd_, EN_CHANGE);
        return TRUE;
      }
      case WM_GETTEXT:
        // Both WM_GETTEXT and WM_GETTEXTLENGTH work in program units, so in a multi-line edit each
        // break counts two.
        return copyOut(text(), reinterpret_cast<LPWSTR>(lParam), wParam);
      case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(text().size());
      case EM_GETSEL: {
        auto [start, end] = selection();
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        // The return value packs both positions into 16-bit halves, so positions above 65535 are
        // clamped there. The DWORD pointers receive the full values.
        return MAKELONG(static_cast<WORD>(std::min<long long>(start, 0xFFFF)),
                        static_cast<WORD>(std::min<long long>(end, 0xFFFF)));
      }
      case EM_SETSEL:
        // Casting through int first makes a WPARAM or LPARAM holding -1 reach setSelection as -1
        // on 64-bit builds.
        setSelection(static_cast<long long>(static_cast<int>(wParam)),
                     static_cast<long long>(static_cast<int>(lParam)));
        return 0;
      case EM_REPLACESEL:
        replaceSelection(lParam ? std::u16string_view(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string_view());
        return 0;
      case EM_LIMITTEXT: {
        // Zero sets the largest limit for the kind of edit. The new limit applies only to later
        // typing; text already present is not cut.
        limit_ = wParam ? static_cast<LRESULT>(wParam) : (multi_ ? 0xFFFFFFFFLL : 0x7FFFFFFELL);
        return 0;
      }
      case EM_GETLIMITTEXT:
        return limit_;
      case EM_SETREADONLY: {
        if (line_) line_->setReadOnly(wParam != 0);
        if (multi_) multi_->setReadOnly(wParam != 0);
        // Keeps ES_READONLY in the window style in step with the widget, so style queries see the
        // change.
        LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
        SetWindowLongPtrW(hwnd_, GWL_STYLE,
                          wParam ? (style | ES_READONLY) : (style & ~static_cast<LONG_PTR>(ES_READONLY)));
        return TRUE;
      }
      case EM_SCROLLCARET:
        if (multi_) multi_->ensureCursorVisible();
        return TRUE;
      case EM_GETMODIFY:
        return modified_ ? TRUE : FALSE;
      case EM_SETMODIFY:
        modified_ = wParam != 0;
        return 0;
      case EM_GETLINECOUNT:
        // Each Qt block is one line between breaks, so an empty document still counts as one line.
        return multi_ ? multi_->document()->blockCount() : 1;
      case EM_LINEFROMCHAR: {
        if (!multi_) return 0;
        // A negative wParam means the line of the selection start. The program position is turned
        // into a Qt position before the block lookup.
        long long pos = static_cast<int>(wParam) < 0 ? selection().first : static_cast<long long>(wParam);
        return multi_->document()->findBlock(toQtPos(multi_->toPlainText(), pos)).blockNumber();
      }
      case EM_LINEINDEX: {
        if (!multi_) return 0;
        int line = static_cast<int>(wParam) < 0 ? multi_->textCursor().blockNumber() : static_cast<int>(wParam);
        QTextBlock block = multi_->document()->findBlockByNumber(line);
        if (!block.isValid()) return -1;
        return static_cast<LRESULT>(toProgramPos(multi_->toPlainText(), block.position()));
      }
      case EM_CANUNDO:
        return line_ ? line_->isUndoAvailable() : multi_->document()->isUndoAvailable();
      case EM_UNDO:
        line_ ? line_->undo() : multi_->undo();
        return TRUE;
      case WM_CUT:
        line_ ? line_->cut() : multi_->cut();
        return 0;
      case WM_COPY:
        line_ ? line_->copy() : multi_->copy();
        return 0;
      case WM_PASTE:
        line_ ? line_->paste() : multi_->paste();
        return 0;
      case WM_CLEAR:
        // Goes through replaceSelection, so clearing also sets modified_ and sends EN_CHANGE.
        replaceSelection(u"");
        return 0;
      case WM_SETFOCUS:
        notifyParent(hwnd_, EN_SETFOCUS);
        handled = false;
        return 0;
      case WM_KILLFOCUS:
        notifyParent(hwnd_, EN_KILLFOCUS);
        handled = false;
        return 0;
    }
    handled = false;
    return 0;
  }

 private:
  // Single-line text holds no breaks, so it needs no CR LF translation.
  std::u16string text() const {
    if (line_) return ustr(line_->text());
    return toProgram(multi_->toPlainText());
  }

  void setText(std::u16string_view text) {
    // While programmatic_ is set, the contentsChange handler neither marks the text modified, nor
    // enforces the limit, nor notifies.
    programmatic_ = true;
    if (line_)
      line_->setText(qstr(text));
    else
      multi_->setPlainText(toQt(text));
    programmatic_ = false;
  }

  std::pair<long long, long long> selection() const {
    if (line_) {
      // With no selection, both ends are the cursor position. Single-line positions need no
      // translation.
      int start = line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
      int length = line_->hasSelectedText() ? static_cast<int>(line_->selectedText().size()) : 0;
      return {start, start + length};
    }
    QTextCursor c = multi_->textCursor();
    const QString text = multi_->toPlainText();
    return {toProgramPos(text, c.selectionStart()), toProgramPos(text, c.selectionEnd())};
  }

  // EM_SETSEL: start -1 removes the selection; end -1 (or past the end)
  // selects to the end; start after end selects backwards.
  void setSelection(long long start, long long end) {
    if (line_) {
      const int size = static_cast<int>(line_->text().size());
      if (start < 0) {
        line_->deselect();
        return;
      }
      // Example: text "abc" with EM_SETSEL(2, -1) selects 2 to 3. QLineEdit takes a start and a
      // signed length, so a start after the end gives a negative length and a backward selection.
      if (end < 0 || end > size) end = size;
      start = std::min<long long>(start, size);
      line_->setSelection(static_cast<int>(start), static_cast<int>(end - start));
      return;
    }
    const QString text = multi_->toPlainText();
    QTextCursor c = multi_->textCursor();
    if (start < 0) {
      c.clearSelection();
      multi_->setTextCursor(c);
      return;
    }
    // total is the program length. Both ends are clamped to it. The anchor goes to start and the
    // cursor to end, so a start after the end leaves the cursor before the anchor.
    const long long total = toProgramPos(text, static_cast<int>(text.size()));
    if (end < 0 || end > total) end = total;
    start = std::min(start, total);
    c.setPosition(toQtPos(text, start));
    c.setPosition(toQtPos(text, end), QTextCursor::KeepAnchor);
    multi_->setTextCursor(c);
  }

  // A multi-line replacement is not checked against limit_, because programmatic_ keeps
  // enforceLimit from running. Every call still marks the text modified and sends one EN_CHANGE.
  void replaceSelection(std::u16string_view text) {
    programmatic_ = true;
    if (line_)
      line_->insert(qstr(text));
    else
      multi_->textCursor().insertText(toQt(text));
    programmatic_ = false;
    modified_ = true;
    notifyParent(hwnd_, EN_CHANGE);
  }

  // Typed text beyond the limit is taken out again (the limit counts the
  // program's units: a break is two).
  void enforceLimit(int at, int added) {
    // A change that adds nothing cannot pass the limit.
    if (added <= 0) return;
    const QString text = multi_->toPlainText();
    // over is how many program units the whole text now exceeds limit_ by.
    long long over = toProgramPos(text, static_cast<int>(text.size())) - limit_;
    if (over <= 0) return;
    programmatic_ = true;
    QTextCursor c(multi_->document());
    // Removes from the end of the inserted range backwards until at least over units are gone,
    // never before at, so only new text is taken. Example: limit 4, "ab", and pasting "c\nd" at 2
    // gives "abc\nd", length 6, over 2. 'd' frees 1 and the break frees 2, so "\nd" goes and "abc"
    // (3) remains.
    int removeFrom = at + added;
    long long removed = 0;
    while (removed < over && removeFrom > at) {
      --removeFrom;
      removed += text[removeFrom] == QChar('\n') ? 2 : 1;
    }
    c.setPosition(removeFrom);
    c.setPosition(at + added, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    // Cleared only after removeSelectedText, so the removal's own contentsChange is ignored.
    programmatic_ = false;
    notifyParent(hwnd_, EN_MAXTEXT);
  }

  const HWND hwnd_;
  QPointer<QLineEdit> line_;
  // QPointer turns null if the widget is destroyed first.
  QPointer<QPlainTextEdit> multi_;
  LRESULT limit_ = kDefaultLimit;
  // Set while this class changes the document itself.
  bool programmatic_ = false;
  // The flag EM_GETMODIFY reports. User edits and replacements set it, WM_SETTEXT clears it, and
  // EM_SETMODIFY sets it directly.
  bool modified_ = false;
};

}  // namespace

void registerEditClass() {
  // The style bits are read once here, at creation. ES_MULTILINE chooses between the two widget
  // kinds.
  registerWidgetClass(WC_EDIT, [](WidgetHost& host, const CREATESTRUCTW& cs, QWidget* parent) {
    const DWORD style = static_cast<DWORD>(cs.style);
    const std::u16string_view initial =
        cs.lpszName && !IS_INTRESOURCE(cs.lpszName) ? std::u16string_view(cs.lpszName) : std::u16string_view();
    QWidget* w;
    if (style & ES_MULTILINE) {
      auto* edit = new TextEdit(host.hwnd, parent);
      // Either horizontal-scroll style turns wrapping off. Otherwise lines wrap at the widget
      // width.
      edit->setLineWrapMode((style & ES_AUTOHSCROLL) || (style & WS_HSCROLL) ? QPlainTextEdit::NoWrap
                                                                             : QPlainTextEdit::WidgetWidth);
      edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
      edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
      edit->setReadOnly(style & ES_READONLY);
      // Tab moves the focus instead of inserting a tab character.
      edit->setTabChangesFocus(true);
      // The initial text is set before EditBehaviour connects its handlers, so it sends no
      // EN_CHANGE and does not count as a modification.
      edit->setPlainText(toQt(initial));
      host.behaviour = std::make_unique<EditBehaviour>(host.hwnd, nullptr, edit);
      w = edit;
    } else {
      auto* edit = new LineEdit(parent);
      edit->setReadOnly(style & ES_READONLY);
      if (style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
      // Typed input is limited to the ASCII digits 0 to 9.
      if (style & ES_NUMBER) edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
      if (style & ES_CENTER) edit->setAlignment(Qt::AlignHCenter);
      // ES_RIGHT is applied after ES_CENTER, so it wins if both are set.
      if (style & ES_RIGHT) edit->setAlignment(Qt::AlignRight);
      edit->setText(qstr(initial));
      host.behaviour = std::make_unique<EditBehaviour>(host.hwnd, edit, nullptr);
      w = edit;
    }
    w->setMouseTracking(true);
    // Without a client edge or border style, the widget's frame is removed.
    if (!(cs.dwExStyle & WS_EX_CLIENTEDGE) && !(style & WS_BORDER)) {
      if (auto* line = qobject_cast<QLineEdit*>(w)) line->setFrame(false);
      if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) multi->setFrameShape(QFrame::NoFrame);
    }
    applyCreationGeometry(w, cs);
    host.widget = w;
  });
}

}  // namespace kv::ui
