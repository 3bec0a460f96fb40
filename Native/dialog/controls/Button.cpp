// "Button": push, default push, check, radio, group and owner-drawn buttons.
#include <QCheckBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "Native/dialog/Controls.h"
#include "Native/gdi/GdiObjects.h"
#include "native/Constants.h"
#include "native/Dialogs.h"
#include "native/Messages.h"

namespace native {

namespace {

// An owner-drawn button: the dialog paints it in WM_DRAWITEM with a DC over this paint.
class OwnerDrawButton final : public QAbstractButton {
public:
    OwnerDrawButton(HWND window, QWidget* parent) : QAbstractButton(parent), m_window(window) {}

protected:
    // The DC wraps the local painter, so it is deleted before the painter goes out of scope. The
    // parent may draw with hDC only while it handles WM_DRAWITEM; both the DC and the item are
    // gone after this paint.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        DeviceContext* dc = newPainterDC(&painter);
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_BUTTON;
        item.CtlID = static_cast<UINT>(GetWindowLongPtrW(m_window, GWLP_ID));
        item.itemAction = ODA_DRAWENTIRE;
        // The states combine: a pressed, enabled button with the focus gives ODS_SELECTED |
        // ODS_FOCUS.
        item.itemState = (isDown() ? ODS_SELECTED : 0) | (isEnabled() ? 0 : ODS_DISABLED) | (hasFocus() ? ODS_FOCUS : 0);
        item.hwndItem = m_window;
        item.hDC = dc;
        item.rcItem = RECT{0, 0, width(), height()};
        if (HWND parent = GetParent(m_window)) {
            SendMessage(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        }
        DeleteDC(dc);
    }

private:
    HWND m_window;
};

// The button type is a number inside the mask, not a set of flags, so callers compare it with ==
// and never test single bits.
DWORD buttonType(HWND window) {
    return windowStyle(window) & BS_TYPEMASK;
}

bool isRadio(DWORD type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// An automatic radio button the user chose clears the others of its group: the radio buttons among
// its siblings from the last WS_GROUP before it to the next WS_GROUP.
void clearRadioGroup(HWND chosen) {
    const HWND parent = GetParent(chosen);
    std::vector<HWND> group;
    bool found = false;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        // For siblings A, B, C, D, E with WS_GROUP on A, C and E, and D chosen, the list restarts
        // at C, collects C and D, and the walk ends at E.
        if ((windowStyle(child) & WS_GROUP) != 0) {
            if (found) {
                break;
            }
            group.clear();
        }
        // Updated after the WS_GROUP test, so that a chosen button carrying WS_GROUP itself starts
        // its group and doesn't end it.
        found = found || child == chosen;
        group.push_back(child);
    }
    for (HWND other : group) {
        if (other != chosen && isRadio(buttonType(other))) {
            SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

// Puts the window's text on the Qt widget. A group box needs its own branch because QGroupBox is
// not a QAbstractButton and calls its text a title.
void showText(HWND window) {
    const QString text = windowText(window);
    QWidget* widget = controlWidget(window);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    }
}

// Picks the Qt widget by button type, and a type matched by no branch becomes a push button. The
// widget is handed to adoptControlWidget before its signals are connected and its text is first
// shown.
void create(HWND window) {
    const DWORD type = buttonType(window);
    QWidget* widget = nullptr;
    if (type == BS_GROUPBOX) {
        widget = new QGroupBox;
        // Clicks inside a group box belong to the dialog, as with labels.
        hostWidget(window)->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else if (type == BS_OWNERDRAW) {
        widget = new OwnerDrawButton(window, nullptr);
    } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) {
        auto* box = new QCheckBox;
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        widget = box;
    } else if (isRadio(type)) {
        auto* radio = new QRadioButton;
        // Qt's own exclusivity covers all radio buttons under one parent widget and won't let the
        // checked one be cleared. Groups here follow WS_GROUP, and BM_SETCHECK must be able to
        // uncheck any button.
        radio->setAutoExclusive(false);
        widget = radio;
    } else {
        auto* push = new QPushButton;
        push->setDefault(type == BS_DEFPUSHBUTTON);
        push->setAutoDefault(false);
        widget = push;
    }
    adoptControlWidget(window, widget, showText);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (type != BS_OWNERDRAW && type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) {
            button->setCheckable(true);
        }
        // Qt emits clicked for the user's clicks and for click(), but not for setChecked. So
        // BM_CLICK ends in BN_CLICKED, while BM_SETCHECK changes the state without telling the
        // parent.
        QObject::connect(button, &QAbstractButton::clicked, button, [window, type, button](bool) {
            if (type == BS_CHECKBOX || type == BS_3STATE || type == BS_RADIOBUTTON) {
                // Only the program checks these: the click is undone and reported.
                button->setChecked(!button->isChecked());
            } else if (type == BS_AUTORADIOBUTTON) {
                // With exclusivity off, a click on a checked radio button has just toggled it off,
                // so it is checked again.
                button->setChecked(true);
                clearRadioGroup(window);
            }
            // Sent last, so a parent that asks for the check state in its handler sees the settled
            // one.
            notifyParent(window, BN_CLICKED);
        });
    }
    showText(window);
}

}  // namespace

LRESULT buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        create(window);
        return 0;
    case BM_GETCHECK:
        if (auto* box = controlAs<QCheckBox>(window)) {
            return box->checkState() == Qt::Checked ? BST_CHECKED
                                                    : box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
        }
        if (auto* radio = controlAs<QRadioButton>(window)) {
            return radio->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        }
        // Push, owner-drawn and group buttons hold no check state and read as unchecked.
        return BST_UNCHECKED;
    case BM_SETCHECK:
        if (auto* box = controlAs<QCheckBox>(window)) {
            // BST_INDETERMINATE counts only for a box made with three states; on a two-state box
            // it unchecks.
            box->setCheckState(wParam == BST_CHECKED         ? Qt::Checked
                               : wParam == BST_INDETERMINATE && box->isTristate() ? Qt::PartiallyChecked
                                                                                  : Qt::Unchecked);
        } else if (auto* radio = controlAs<QRadioButton>(window)) {
            radio->setChecked(wParam == BST_CHECKED);
        }
        return 0;
    case BM_CLICK:
        // click() takes the same path as the mouse, through the handler connected in create, so
        // automatic types change state and the parent is notified.
        if (auto* button = controlAs<QAbstractButton>(window); button != nullptr && button->isEnabled()) {
            button->click();
        }
        return 0;
    default:
        break;
    }
    return controlDefault(window, message, wParam, lParam);
}

}  // namespace native
