// "ComboBox": drop-down lists. Only the user's choices are reported (CBN_SELCHANGE).
#include <QComboBox>

#include "Native/dialog/Controls.h"
#include "native/Constants.h"

namespace native {

namespace {

QString textAt(LPARAM lParam) {
    const auto* text = reinterpret_cast<const char16_t*>(lParam);
    return QString::fromUtf16(text != nullptr ? text : u"");
}

}  // namespace

LRESULT comboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* combo = new QComboBox;
        combo->setEditable((windowStyle(window) & 0x3) == CBS_DROPDOWN);
        QObject::connect(combo, &QComboBox::activated, combo, [window](int) { notifyParent(window, CBN_SELCHANGE); });
        adoptControlWidget(window, combo, nullptr);
        return 0;
    }
    QComboBox* combo = controlAs<QComboBox>(window);
    if (combo == nullptr) {
        return controlDefault(window, message, wParam, lParam);
    }
    const int index = static_cast<int>(static_cast<LPARAM>(wParam));
    switch (message) {
    case CB_ADDSTRING:
        combo->addItem(textAt(lParam));
        return combo->count() - 1;
    case CB_INSERTSTRING: {
        const int at = index < 0 || index > combo->count() ? combo->count() : index;
        combo->insertItem(at, textAt(lParam));
        return at;
    }
    case CB_DELETESTRING:
        if (index < 0 || index >= combo->count()) {
            return CB_ERR;
        }
        combo->removeItem(index);
        return combo->count();
    case CB_RESETCONTENT:
        combo->clear();
        return 0;
    case CB_GETCOUNT:
        return combo->count();
    case CB_GETCURSEL:
        return combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
    case CB_SETCURSEL:
        if (index < 0 || index >= combo->count()) {
            combo->setCurrentIndex(-1);
            return CB_ERR;
        }
        combo->setCurrentIndex(index);
        return index;
    case CB_GETLBTEXTLEN:
        return index < 0 || index >= combo->count() ? CB_ERR : combo->itemText(index).size();
    case CB_GETLBTEXT: {
        if (index < 0 || index >= combo->count() || lParam == 0) {
            return CB_ERR;
        }
        const std::u16string text = combo->itemText(index).toStdU16String();
        auto* out = reinterpret_cast<char16_t*>(lParam);
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = 0;
        return static_cast<LRESULT>(text.size());
    }
    case CB_SETITEMDATA:
        if (index < 0 || index >= combo->count()) {
            return CB_ERR;
        }
        combo->setItemData(index, QVariant::fromValue<qlonglong>(lParam));
        return 0;
    case CB_GETITEMDATA:
        return index < 0 || index >= combo->count() ? CB_ERR : combo->itemData(index).toLongLong();
    default:
        return controlDefault(window, message, wParam, lParam);
    }
}

}  // namespace native
