// The trackbar (msctls_trackbar32) and the progress bar (msctls_progress32).
// A trackbar tells its parent of every move with WM_HSCROLL (WM_VSCROLL when
// vertical): the kind of move and the position in wParam, itself in lParam.
#include <QProgressBar>
#include <QSlider>

#include "platform/ui/controls/control_common.h"
#include "platform/ui/core/input_route.h"

namespace kv::ui {
namespace {

class Trackbar final : public Routed<QSlider> {
 public:
  using Routed<QSlider>::Routed;
};

// Connects the QSlider's signals to Win32 trackbar notifications and answers TBM_ messages from
// the slider's state. While handle() runs, programmatic_ is set, so value changes made by those
// messages notify no one.
class TrackbarBehaviour final : public WindowBehaviour {
 public:
  TrackbarBehaviour(HWND hwnd, QSlider* slider) : hwnd_(hwnd), slider_(slider) {
    // actionTriggered fires before the value changes, so the action is only stored here and read
    // by the valueChanged handler. A drag arrives as SliderMove, which maps to TB_THUMBTRACK.
    QObject::connect(slider, &QSlider::actionTriggered, slider, [this](int action) {
      // The slider moves after this signal; tell the parent once it has.
      pending_ = action;
    });
    QObject::connect(slider, &QSlider::valueChanged, slider, [this](int) {
      // Changes made inside handle(), such as TBM_SETPOS or a range that clamps the value, send no
      // WM_HSCROLL or WM_VSCROLL.
      if (programmatic_) return;
      WORD code;
      // Add actions raise the value and map to the DOWN codes, Sub actions to the UP codes. Any
      // other action, and -1 when none is stored, reports TB_THUMBTRACK.
      switch (pending_) {
        case QAbstractSlider::SliderSingleStepAdd:
          code = TB_LINEDOWN;
          break;
        case QAbstractSlider::SliderSingleStepSub:
          code = TB_LINEUP;
          break;
        case QAbstractSlider::SliderPageStepAdd:
          code = TB_PAGEDOWN;
          break;
        case QAbstractSlider::SliderPageStepSub:
          code = TB_PAGEUP;
          break;
        case QAbstractSlider::SliderToMinimum:
          code = TB_TOP;
          break;
        case QAbstractSlider::SliderToMaximum:
          code = TB_BOTTOM;
          break;
        default:
          code = TB_THUMBTRACK;
          break;
      }
      // Cleared so a later change with no new action is reported as TB_THUMBTRACK rather than as a
      // repeat of this action.
      pending_ = -1;
      scroll(code);
      // A key or page step is complete at once, so TB_ENDTRACK follows straight away. A drag sends
      // one TB_THUMBTRACK per change and ends only on release.
      if (code != TB_THUMBTRACK) scroll(TB_ENDTRACK);
    });
    // At the end of a drag the parent gets the final position with TB_THUMBPOSITION, then
    // TB_ENDTRACK.
    QObject::connect(slider, &QSlider::sliderReleased, slider, [this] {
      scroll(TB_THUMBPOSITION);
      scroll(TB_ENDTRACK);
    });
  }

  LRESULT handle(HWND, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    handled = true;
    // Scope guard that sets programmatic_ for the whole call and clears it on every return path,
    // including the fall-through for unknown messages.
    struct Quiet {
      bool& flag;
      explicit Quiet(bool& f) : flag(f) { flag = true; }
      ~Quiet() { flag = false; }
    } quiet(programmatic_);
    switch (msg) {
      case TBM_GETPOS:
        return slider_->value();
      case TBM_SETPOS:
        slider_->setValue(static_cast<int>(lParam));
        return 0;
      case TBM_SETRANGE:
        // The minimum is in the low word and the maximum in the high word, each read as signed 16
        // bits. For example, lParam 0x00640000 gives 0..100, and a high word of 0xFFFF would give
        // -1.
        slider_->setRange(static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam))),
                          static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam))));
        return 0;
      case TBM_SETRANGEMIN:
        slider_->setMinimum(static_cast<int>(lParam));
        return 0;
      case TBM_SETRANGEMAX:
        slider_->setMaximum(static_cast<int>(lParam));
        return 0;
      case TBM_GETRANGEMIN:
        return slider_->minimum();
      case TBM_GETRANGEMAX:
        return slider_->maximum();
      case TBM_SETTICFREQ:
        slider_->setTickInterval(static_cast<int>(wParam));
        return 0;
      case TBM_CLEARTICS:
        slider_->setTickInterval(0);
        return 0;
      case TBM_SETPAGESIZE: {
        // TBM_SETPAGESIZE and TBM_SETLINESIZE return the size in force before the change.
        LRESULT previous = slider_->pageStep();
        slider_->setPageStep(static_cast<int>(lParam));
        return previous;
      }
      case TBM_GETPAGESIZE:
        return slider_->pageStep();
      case TBM_SETLINESIZE: {
        LRESULT previous = slider_->singleStep();
        slider_->setSingleStep(static_cast<int>(lParam));
        return previous;
      }
      case TBM_GETLINESIZE:
        return slider_->singleStep();
    }
    handled = false;
    return 0;
  }

 private:
  // Sends synchronously to the parent. The position goes in the high word only for TB_THUMBTRACK
  // and TB_THUMBPOSITION; it is cut to 16 bits, so a value of 70000 arrives as 4464.
  void scroll(WORD code) {
    HWND parent = GetParent(hwnd_);
    // A trackbar with no parent window notifies no one.
    if (!parent) return;
    const UINT msg = slider_->orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
    const WORD pos = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(slider_->value()) : 0;
    SendMessageW(parent, msg, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(hwnd_));
  }

  const HWND hwnd_;
  QPointer<QSlider> slider_;
  // Action stored by actionTriggered and not yet consumed; -1 when none is waiting.
  int pending_ = -1;
  bool programmatic_ = false;
};

class ProgressBehaviour final : public WindowBehaviour {
 public:
  explicit ProgressBehaviour(QProgressBar* bar) : bar_(bar) {}

  LRESULT handle(HWND, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    handled = true;
    // Computed before every message. A value below the minimum, which is QProgressBar's reset
    // state, counts as the minimum for the position replies and the DELTAPOS and STEPIT
    // arithmetic.
    const int previous = bar_->value() < bar_->minimum() ? bar_->minimum() : bar_->value();
    switch (msg) {
      case PBM_SETRANGE: {
        // The old range is packed as minimum in the low word and maximum in the high word, each
        // cut to 16 bits. PBM_SETRANGE32 returns it in the same packing.
        LRESULT old = MAKELONG(static_cast<WORD>(bar_->minimum()), static_cast<WORD>(bar_->maximum()));
        bar_->setRange(LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
        return old;
      }
      case PBM_SETRANGE32: {
        LRESULT old = MAKELONG(static_cast<WORD>(bar_->minimum()), static_cast<WORD>(bar_->maximum()));
        bar_->setRange(static_cast<int>(wParam), static_cast<int>(lParam));
        return old;
      }
      case PBM_GETRANGE:
        // A nonzero wParam asks for the minimum, zero for the maximum.
        return wParam ? bar_->minimum() : bar_->maximum();
      case PBM_SETPOS:
        bar_->setValue(std::clamp(static_cast<int>(wParam), bar_->minimum(), bar_->maximum()));
        return previous;
      case PBM_GETPOS:
        return previous;
      case PBM_DELTAPOS:
        // wParam is a signed delta. With a range of 0..100 at position 90, a delta of 30 stops at
        // 100; the old position 90 is returned.
        bar_->setValue(std::clamp(previous + static_cast<int>(wParam), bar_->minimum(), bar_->maximum()));
        return previous;
      case PBM_SETSTEP:
        return std::exchange(step_, static_cast<int>(wParam));
      case PBM_STEPIT: {
        // With a range of 0..100, position 95 and step 10: next is 105, which wraps to 0 + 5 = 5.
        // An overshoot larger than the range is still clamped, and a negative step stops at the
        // minimum.
        int next = previous + step_;
        // Past the end the bar starts again from the beginning.
        if (next > bar_->maximum()) next = bar_->minimum() + (next - bar_->maximum());
        bar_->setValue(std::clamp(next, bar_->minimum(), bar_->maximum()));
        return previous;
      }
    }
    handled = false;
    return 0;
  }

 private:
  QPointer<QProgressBar> bar_;
  // Step used by PBM_STEPIT until PBM_SETSTEP replaces it.
  int step_ = 10;
};

}  // namespace

void registerTrackbarClass() {
  registerWidgetClass(TRACKBAR_CLASS, [](WidgetHost& host, const CREATESTRUCTW& cs, QWidget* parent) {
    const DWORD style = static_cast<DWORD>(cs.style);
    auto* slider = new Trackbar(style & TBS_VERT ? Qt::Vertical : Qt::Horizontal, parent);
    slider->setRange(0, 100);
    slider->setPageStep(20);
    slider->setSingleStep(1);
    // A vertical trackbar has its minimum at the top.
    if (style & TBS_VERT) slider->setInvertedAppearance(true);
    // TBS_NOTICKS wins over TBS_BOTH, which wins over TBS_TOP. With none of them set, ticks go
    // below, or to the right on a vertical slider.
    slider->setTickPosition((style & TBS_NOTICKS) ? QSlider::NoTicks
                            : (style & TBS_BOTH)  ? QSlider::TicksBothSides
                            : (style & TBS_TOP)   ? QSlider::TicksAbove
                                                  : QSlider::TicksBelow);
    // Ticks start at every value, until TBM_SETTICFREQ or TBM_CLEARTICS changes the interval.
    slider->setTickInterval(1);
    slider->setMouseTracking(true);
    applyCreationGeometry(slider, cs);
    host.widget = slider;
    host.behaviour = std::make_unique<TrackbarBehaviour>(host.hwnd, slider);
  });
}

void registerProgressClass() {
  registerWidgetClass(PROGRESS_CLASS, [](WidgetHost& host, const CREATESTRUCTW& cs, QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    if (cs.style & PBS_VERTICAL) bar->setOrientation(Qt::Vertical);
    applyCreationGeometry(bar, cs);
    host.widget = bar;
    host.behaviour = std::make_unique<ProgressBehaviour>(bar);
  });
}

}  // namespace kv::ui
