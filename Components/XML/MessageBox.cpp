/*
 * A table drives the message box: the button-set code picks a row, the row supplies the buttons
 * and the position of the default one, and the position that the native box answers is looked up
 * in the same row and translated to a result code. The order of buttons in a row therefore fixes
 * both what is shown and what an answer means. Nothing is kept between calls.
 */
#include "XML/MessageBox.h"

#include "Base/ProductInfo.h"
#include "native/MessageBox.h"

using native::MessageButton;
using omString::IString;

namespace {

// One button set: its buttons left to right and the default-button codes that pick the second or
// third button (0 where none does).
struct ButtonSet {
    std::int32_t code;
    // Only the first count places are meaningful. The rest are zero-filled, which is not a "no
    // button" mark, so readers must stop at count.
    MessageButton buttons[3];
    int count;
    std::int32_t secondDefault;
    std::int32_t thirdDefault;
};

// The first row doubles as the fallback of buttonSet, so it should stay the plain OK set.
constexpr ButtonSet kButtonSets[] = {
    {kMessageBoxOK, {MessageButton::ok}, 1, 0, 0},
    {kMessageBoxOKCancel, {MessageButton::ok, MessageButton::cancel}, 2, kMessageBoxResultCancel, 0},
    {kMessageBoxYesNo, {MessageButton::yes, MessageButton::no}, 2, kMessageBoxResultNo, 0},
    {kMessageBoxYesNoCancel,
     {MessageButton::yes, MessageButton::no, MessageButton::cancel},
     3,
     kMessageBoxResultNo,
     kMessageBoxResultCancel},
    {kMessageBoxCancelTryContinue,
     {MessageButton::cancel, MessageButton::tryAgain, MessageButton::continueOn},
     3,
     kMessageBoxResultTryAgain,
     kMessageBoxResultContinue},
    {kMessageBoxRetryCancel, {MessageButton::retry, MessageButton::cancel}, 2, kMessageBoxResultCancel, 0},
    {kMessageBoxOKOnly, {MessageButton::ok}, 1, 0, 0},
    {kMessageBoxRetryCancelSecond,
     {MessageButton::retry, MessageButton::cancel},
     2,
     kMessageBoxResultTryAgain,
     0},
};

// An unknown code gets the first row, so the caller always has a valid set with at least one
// button.
const ButtonSet& buttonSet(std::int32_t code) {
    for (const ButtonSet& set : kButtonSets) {
        if (set.code == code) {
            return set;
        }
    }
    return kButtonSets[0];
}

std::int32_t resultCode(MessageButton button) {
    switch (button) {
        case MessageButton::ok:
            return kMessageBoxResultOK;
        case MessageButton::cancel:
            return kMessageBoxResultCancel;
        case MessageButton::yes:
            return kMessageBoxResultYes;
        case MessageButton::no:
            return kMessageBoxResultNo;
        case MessageButton::retry:
            return kMessageBoxResultRetry;
        case MessageButton::continueOn:
            return kMessageBoxResultContinue;
        case MessageButton::tryAgain:
            return kMessageBoxResultTryAgain;
    }
    // Reached only by a value outside the cases above; 0 is none of the result codes.
    return 0;
}

}  // namespace

std::int32_t omMessageBox(const IString& message, const IString& detail, std::int32_t icon,
                          std::int32_t buttons, std::int32_t defaultButton) {
    IString text;
    if (detail.isEmpty()) {
        text = message;
    } else if (message.isEmpty()) {
        text = detail;
    } else {
        text = message;
        // The blank line is added only when both parts have text, so a single part never starts or
        // ends with one.
        text.append(u"\r\n\r\n").append(detail);
    }

    native::MessageBoxRequest request;
    request.text.assign(text.c_str(), static_cast<std::size_t>(text.length()));
    const IString caption(omProduct::kApplicationName, omString::kUTF8Encoding);
    request.caption.assign(caption.c_str(), static_cast<std::size_t>(caption.length()));
    request.icon = icon == kMessageBoxWarning ? native::MessageIcon::warning
                   : icon == kMessageBoxError ? native::MessageIcon::error
                                              : native::MessageIcon::information;
    const ButtonSet& set = buttonSet(buttons);
    request.buttons.assign(set.buttons, set.buttons + set.count);
    request.defaultButton = 0;
    // With Yes, No, Cancel, code 2 matches thirdDefault and gives position 2; code 3 (Yes) matches
    // neither and leaves position 0. Zero is excluded first because it marks an unused default in
    // the table and would otherwise match there.
    if (defaultButton != 0 && defaultButton == set.secondDefault) {
        request.defaultButton = 1;
    } else if (defaultButton != 0 && defaultButton == set.thirdDefault) {
        request.defaultButton = 2;
    }

    const int pressed = native::messageBox(request);
    // The range check covers every answer that is not a button of this set. The caller's code then
    // goes back unchanged, even if it is 0 or belongs to no button shown.
    return pressed >= 0 && pressed < set.count ? resultCode(set.buttons[pressed]) : defaultButton;
}

void omWarningBeep() {
    native::warningBeep();
}
