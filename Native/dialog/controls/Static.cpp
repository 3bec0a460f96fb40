// "Static": labels. Clicks on them belong to the dialog.
#include <QLabel>

#include "Native/dialog/Controls.h"
#include "native/Constants.h"

namespace native {

namespace {

void staticShowText(HWND window) {
    if (auto* label = controlAs<QLabel>(window)) {
        label->setText(windowText(window));
    }
}

}  // namespace

LRESULT staticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const DWORD style = windowStyle(window);
        auto* label = new QLabel;
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        const DWORD align = style & 0x3;
        label->setAlignment(Qt::AlignTop | (align == SS_RIGHT    ? Qt::AlignRight
                                            : align == SS_CENTER ? Qt::AlignHCenter
                                                                 : Qt::AlignLeft));
        hostWidget(window)->setAttribute(Qt::WA_TransparentForMouseEvents);
        adoptControlWidget(window, label, staticShowText);
        staticShowText(window);
        return 0;
    }
    return controlDefault(window, message, wParam, lParam);
}

}  // namespace native
