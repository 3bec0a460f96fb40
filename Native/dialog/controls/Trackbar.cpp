// "msctls_trackbar32": sliders. The user's moves reach the parent as WM_HSCROLL (WM_VSCROLL for
// TBS_VERT) with the TB_* request, the position and the trackbar; the program's TBM_SETPOS does not.
#include <QSlider>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Native/dialog/Controls.h"
#include "native/Constants.h"
#include "native/Messages.h"

namespace native {

namespace {

struct TrackbarState {
    std::vector<int> ticks;  // set with TBM_SETTIC, ascending
    int pending = -1;        // the request of the user's action in progress
};

std::unordered_map<HWND, TrackbarState>& trackbarStates() {
    static auto* map = new std::unordered_map<HWND, TrackbarState>;
    return *map;
}

void report(HWND window, UINT request, int position) {
    const HWND parent = GetParent(window);
    if (parent == nullptr) {
        return;
    }
    const UINT message = (windowStyle(window) & TBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(parent, message, MAKEWPARAM(request, static_cast<unsigned>(position) & 0xFFFF),
                reinterpret_cast<LPARAM>(window));
}

UINT requestFor(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            return TB_LINEDOWN;
        case QAbstractSlider::SliderSingleStepSub:
            return TB_LINEUP;
        case QAbstractSlider::SliderPageStepAdd:
            return TB_PAGEDOWN;
        case QAbstractSlider::SliderPageStepSub:
            return TB_PAGEUP;
        case QAbstractSlider::SliderToMinimum:
            return TB_TOP;
        case QAbstractSlider::SliderToMaximum:
            return TB_BOTTOM;
        default:
            return TB_THUMBTRACK;
    }
}

void showTicks(QSlider* slider, const TrackbarState& state, DWORD style) {
    if ((style & TBS_NOTICKS) != 0) {
        slider->setTickPosition(QSlider::NoTicks);
        return;
    }
    slider->setTickPosition((style & TBS_BOTH) != 0  ? QSlider::TicksBothSides
                            : (style & TBS_TOP) != 0 ? QSlider::TicksAbove
                                                     : QSlider::TicksBelow);
    // Qt draws evenly spaced ticks only: the spacing of the first two set, else none between the ends.
    const int span = std::max(1, slider->maximum() - slider->minimum());
    slider->setTickInterval(state.ticks.empty() ? span
                                                : std::max(1, state.ticks.front() - slider->minimum()));
}

void createTrackbar(HWND window) {
    const DWORD style = windowStyle(window);
    auto* slider = new QSlider((style & TBS_VERT) != 0 ? Qt::Vertical : Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    trackbarStates()[window] = TrackbarState{};
    showTicks(slider, trackbarStates()[window], style);
    QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [window](int action) {
        trackbarStates()[window].pending = static_cast<int>(requestFor(action));
    });
    QObject::connect(slider, &QAbstractSlider::valueChanged, slider, [window](int value) {
        TrackbarState& state = trackbarStates()[window];
        if (state.pending < 0) {
            return;  // the program moved it
        }
        const UINT request = static_cast<UINT>(state.pending);
        state.pending = -1;
        report(window, request, value);
        if (request != TB_THUMBTRACK) {
            report(window, TB_ENDTRACK, value);
        }
    });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, slider, [window, slider] {
        report(window, TB_THUMBPOSITION, slider->value());
        report(window, TB_ENDTRACK, slider->value());
    });
    adoptControlWidget(window, slider, nullptr);
}

void setValue(QSlider* slider, int value) {
    const QSignalBlocker quiet(slider);
    slider->setValue(value);
}

}  // namespace

LRESULT trackbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        createTrackbar(window);
        return 0;
    }
    QSlider* slider = controlAs<QSlider>(window);
    if (slider == nullptr) {
        if (message == WM_NCDESTROY) {
            trackbarStates().erase(window);
        }
        return controlDefault(window, message, wParam, lParam);
    }
    TrackbarState& state = trackbarStates()[window];
    const int value = static_cast<int>(lParam);
    switch (message) {
        case TBM_GETPOS:
            return slider->value();
        case TBM_GETRANGEMIN:
            return slider->minimum();
        case TBM_GETRANGEMAX:
            return slider->maximum();
        case TBM_SETPOS:
            setValue(slider, value);
            return 0;
        case TBM_SETRANGE: {
            const QSignalBlocker quiet(slider);
            slider->setRange(static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                             static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam))));
            showTicks(slider, state, windowStyle(window));
            return 0;
        }
        case TBM_SETRANGEMIN: {
            const QSignalBlocker quiet(slider);
            slider->setMinimum(value);
            return 0;
        }
        case TBM_SETRANGEMAX: {
            const QSignalBlocker quiet(slider);
            slider->setMaximum(value);
            return 0;
        }
        case TBM_CLEARTICS:
            state.ticks.clear();
            showTicks(slider, state, windowStyle(window));
            return 0;
        case TBM_SETTIC:
            // Ticks lie strictly inside the range; the ends have theirs already.
            if (value <= slider->minimum() || value >= slider->maximum()) {
                return 0;
            }
            state.ticks.insert(std::upper_bound(state.ticks.begin(), state.ticks.end(), value), value);
            showTicks(slider, state, windowStyle(window));
            return 1;
        case TBM_GETNUMTICS:
            return (windowStyle(window) & TBS_NOTICKS) != 0 ? 0
                                                            : static_cast<LRESULT>(state.ticks.size() + 2);
        case TBM_GETTIC: {
            const auto index = static_cast<std::size_t>(wParam);
            return index < state.ticks.size() ? state.ticks[index] : -1;
        }
        case TBM_SETLINESIZE: {
            const int previous = slider->singleStep();
            slider->setSingleStep(value);
            return previous;
        }
        case TBM_SETPAGESIZE: {
            const int previous = slider->pageStep();
            slider->setPageStep(value);
            return previous;
        }
        case WM_NCDESTROY:
            trackbarStates().erase(window);
            break;
        default:
            break;
    }
    return controlDefault(window, message, wParam, lParam);
}

}  // namespace native
