// "msctls_progress32": progress bars.
#include <QProgressBar>

#include "Native/dialog/Controls.h"
#include "native/Constants.h"

namespace native {

LRESULT progressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* bar = new QProgressBar;
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        adoptControlWidget(window, bar, nullptr);
        return 0;
    }
    QProgressBar* bar = controlAs<QProgressBar>(window);
    if (bar == nullptr) {
        return controlDefault(window, message, wParam, lParam);
    }
    switch (message) {
    case PBM_SETRANGE: {
        const LRESULT previous = MAKELPARAM(bar->minimum(), bar->maximum());
        bar->setRange(static_cast<int>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                      static_cast<int>(HIWORD(static_cast<std::uintptr_t>(lParam))));
        return previous;
    }
    case PBM_SETRANGE32: {
        const LRESULT previous = MAKELPARAM(bar->minimum(), bar->maximum());
        bar->setRange(static_cast<int>(wParam), static_cast<int>(lParam));
        return previous;
    }
    case PBM_SETPOS: {
        const int previous = bar->value();
        bar->setValue(std::clamp(static_cast<int>(wParam), bar->minimum(), bar->maximum()));
        return previous;
    }
    case PBM_DELTAPOS: {
        const int previous = bar->value();
        bar->setValue(std::clamp(previous + static_cast<int>(wParam), bar->minimum(), bar->maximum()));
        return previous;
    }
    case PBM_GETPOS:
        return bar->value();
    default:
        return controlDefault(window, message, wParam, lParam);
    }
}

}  // namespace native
