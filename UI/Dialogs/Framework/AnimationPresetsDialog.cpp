/*
 * Lets the user choose the frame size, frame rate and frame count of a flipbook, with a list of
 * preset sizes. One controller lives as long as the program and keeps the values between runs,
 * while runDialog() makes a new dialog each time. Choosing from a list updates the controller at
 * once and, for a preset, rewrites the size fields; typing a size switches the preset list to the
 * custom entry. Typed numbers are checked when a field loses the focus and again on OK, which
 * stores them only when all three are in range.
 */
#include "UI/Dialogs/Framework/AnimationPresetsDialog.h"

#include "Platform/ResourceManager.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "UI/Dialogs/Framework/DialogHooks.h"
#include "XML/Help.h"
#include "XML/MessageBox.h"
#include "native/Constants.h"

using namespace native;
using omString::IString;

namespace {

struct Preset {
    const char16_t* text;
    int width, height;
};

// The order matters: a position here is also the position in the dialog's list and the stored
// preset index. The last entry's zeros are never used as a size, because applyPreset() copies
// sizes for indexes 0 to 6 only. A new preset means changing that limit too.
constexpr Preset kPresets[] = {
    {u"NTSC (720 x 480)", 720, 480},        {u"HD (1280 x 720)", 1280, 720},
    {u"Full HD (1920 x 1080)", 1920, 1080}, {u"2K (2560 x 1440)", 2560, 1440},
    {u"4K (3840 x 2160)", 3840, 2160},      {u"Letter (1700 x 2000)", 1700, 2000},
    {u"A4 (1654 x 2339)", 1654, 2339},      {u"Custom", 0, 0},
};
constexpr int kRates[] = {12, 24, 25, 30};

IString localized(const char16_t* key) {
    omResourceManager* resources = omResourceManager::current;
    return resources != nullptr ? resources->localizedString(IString(key), IString(key)) : IString(key);
}

}  // namespace

const char16_t* TpAnimationPresetsController::presetText(int index) {
    // An index outside the table gives an empty text instead of a read past the end.
    return index >= 0 && index < kPresetCount ? kPresets[index].text : u"";
}

int TpAnimationPresetsController::frameRateAt(int index) {
    return index >= 0 && index < 4 ? kRates[index] : 0;
}

void TpAnimationPresetsController::applyPreset(int index) {
    m_presetIndex = index;
    // The cast turns a negative index, such as the -1 a list returns with no selection, into a
    // huge number, so one comparison rejects both ends. Index 1 sets 1280 x 720; index 7, the
    // custom entry, is remembered but leaves the size as it was.
    if (static_cast<unsigned>(index) <= 6u) {
        m_width = kPresets[index].width;
        m_height = kPresets[index].height;
    }
}

void TpAnimationPresetsController::selectFrameRate(int index) {
    m_frameRateIndex = index;
    // Index 2 sets 25. With no selection, -1 is stored as the index and the previous rate stays.
    if (static_cast<unsigned>(index) <= 3u) {
        m_frameRate = kRates[index];
    }
}

bool TpAnimationPresetsController::checkRange(int& value, int min, int max, IString& title, IString& text) {
    (void)title;  // the caller names the field
    if (value >= min && value <= max) {
        return true;
    }
    // The value is replaced by the nearer limit: for a range of 1 to 10, 0 becomes 1 and 25
    // becomes 10. The text is written only in this failing case, so callers should use it only
    // after a false result.
    value = value < min ? min : max;
    IString low, high;
    low.sprintf(u"%d", min);
    high.sprintf(u"%d", max);
    text.sprintf(
        localized(u"A value between %S and %S is required. The nearest value was substituted.").c_str(),
        low.c_str(), high.c_str());
    return false;
}

namespace {

// The main frame of the application's window controller: the owner the hooks name, else the one the
// application object made.
HWND applicationFrame() {
    // A hook that is set decides alone: if it returns no owner, the result is null and the
    // application object is not asked.
    if (auto owner = TpDialogHooks::instance().applicationOwner) {
        TpDialogOwner* dialogOwner = owner();
        return dialogOwner != nullptr ? dialogOwner->mainFrameWindow() : nullptr;
    }
    if (!TpApplication::exists()) {
        return nullptr;
    }
    TpMainWindowController* controller = TpApplication::instance()->mainWindowController();
    return controller != nullptr ? static_cast<HWND>(controller->mainWindowHandle()) : nullptr;
}

}  // namespace

bool TpWinAnimationPresetsController::runDialog() {
    const HWND frame = applicationFrame();
    auto* dialog = new TpWin32AnimationPresetsDialog(this);
    // A null frame is passed on as it is, so a missing main window does not stop the call here.
    const INT_PTR result = dialog->runModal(TpWin32AnimationPresetsDialog::kTemplate, frame);
    delete dialog;
    return result == IDOK;
}

TpAnimationPresetsController* editFlipbookProperties() {
    // Created on the first call and never deleted. Later calls return the same object, with the
    // values of the previous run; the caller starts the dialog itself through runDialog().
    static TpAnimationPresetsController* controller = new TpWinAnimationPresetsController;
    return controller;
}

void TpWin32AnimationPresetsDialog::writeNumber(int id, int value) {
    // SetDlgItemInt() makes the edit field send EN_CHANGE before it returns. The flag tells
    // onCommand() that the program wrote the number; without it, filling in a preset's size would
    // switch the list to the custom entry.
    m_writing = true;
    SetDlgItemInt(windowHandle(), id, static_cast<UINT>(value), true);
    m_writing = false;
}

INT_PTR TpWin32AnimationPresetsDialog::onInitDialog() {
    const HWND dialog = windowHandle();
    // Entries are added in table order, because the selected position is later used directly as an
    // index into the table.
    for (int i = 0; i < TpAnimationPresetsController::kPresetCount; ++i) {
        const IString text = localized(TpAnimationPresetsController::presetText(i));
        SendDlgItemMessageW(dialog, kPresetList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    for (int i = 0; i < 4; ++i) {
        IString text;
        text.sprintf(u"%d", TpAnimationPresetsController::frameRateAt(i));
        SendDlgItemMessageW(dialog, kRateList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Setting the selection by message sends no CBN_SELCHANGE, so applyPreset() does not run and
    // the stored size written below is kept.
    SendDlgItemMessageW(dialog, kPresetList, CB_SETCURSEL, static_cast<WPARAM>(m_controller->presetIndex()),
                        0);
    SendDlgItemMessageW(dialog, kRateList, CB_SETCURSEL, static_cast<WPARAM>(m_controller->frameRateIndex()),
                        0);
    writeNumber(kWidth, m_controller->width());
    writeNumber(kHeight, m_controller->height());
    writeNumber(kFrames, m_controller->frameCount());
    return 1;
}

// Reads a field and checks it against its own limits; an id other than width or height is treated
// as the frame count. On failure the value is already the corrected one, yet the result is false.
bool TpWin32AnimationPresetsDialog::checkField(int id, int& value) {
    value = getItemInt(id);
    IString title, text;
    bool ok = true;
    if (id == kWidth) {
        ok = TpAnimationPresetsController::checkRange(value, TpAnimationPresetsController::kMinWidth,
                                                      TpAnimationPresetsController::kMaxWidth, title, text);
        title = localized(u"Invalid Width");
    } else if (id == kHeight) {
        ok = TpAnimationPresetsController::checkRange(value, TpAnimationPresetsController::kMinHeight,
                                                      TpAnimationPresetsController::kMaxHeight, title, text);
        title = localized(u"Invalid Height");
    } else {
        ok = TpAnimationPresetsController::checkRange(value, TpAnimationPresetsController::kMinFrames,
                                                      TpAnimationPresetsController::kMaxFrames, title, text);
        title = localized(u"Invalid Frame Number");
    }
    if (ok) {
        return true;
    }
    // The corrected number goes into the field before the user is told, so the message's claim of
    // a substituted value holds. The message box is used only when the balloon could not be shown.
    writeNumber(id, value);
    if (!showBalloonTip(windowHandle(), id, title.c_str(), text.c_str(), TTI_WARNING)) {
        omMessageBox(title, text, kMessageBoxWarning, kMessageBoxOK, kMessageBoxResultOK);
    }
    return false;
}

INT_PTR TpWin32AnimationPresetsDialog::onCommand(int code, int id) {
    const HWND dialog = windowHandle();
    switch (id) {
        case IDOK: {
            int width = 0, height = 0, frames = 0;
            // The checks stop at the first field out of range, so one message appears at a time.
            // The dialog then stays open with the corrected number, and none of the three numbers
            // is stored.
            if (checkField(kWidth, width) && checkField(kHeight, height) && checkField(kFrames, frames)) {
                m_controller->setWidth(width);
                m_controller->setHeight(height);
                m_controller->selectFrameRate(
                    static_cast<int>(SendDlgItemMessageW(dialog, kRateList, CB_GETCURSEL, 0, 0)));
                m_controller->setFrameCount(frames);
                EndDialog(dialog, IDOK);
            }
            return 1;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return 1;
        case kHelp:
            TpHelp::openTopic(IString(TpHelp::kFlipbookHelp));
            return 1;
        case kPresetList:
            // Other notifications, such as the list opening or closing, must not apply the preset
            // again, as that would overwrite a size typed by hand.
            if (code != static_cast<int>(CBN_SELCHANGE)) {
                return 0;
            }
            m_controller->applyPreset(
                static_cast<int>(SendDlgItemMessageW(dialog, kPresetList, CB_GETCURSEL, 0, 0)));
            writeNumber(kWidth, m_controller->width());
            writeNumber(kHeight, m_controller->height());
            return 1;
        case kRateList:
            if (code != static_cast<int>(CBN_SELCHANGE)) {
                return 0;
            }
            m_controller->selectFrameRate(
                static_cast<int>(SendDlgItemMessageW(dialog, kRateList, CB_GETCURSEL, 0, 0)));
            return 1;
        case kWidth:
        case kHeight:
        case kFrames:
            if (code == static_cast<int>(EN_KILLFOCUS)) {
                int value = 0;
                checkField(id, value);
                return 1;
            }
            // Only typing gets past the flag. A typed width or height no longer has to match a
            // preset, so the custom entry is selected; the frame count is not part of a preset and
            // leaves the list alone.
            if (code == static_cast<int>(EN_CHANGE) && !m_writing) {
                if (id != kFrames) {
                    SendDlgItemMessageW(dialog, kPresetList, CB_SETCURSEL,
                                        TpAnimationPresetsController::kCustomPreset, 0);
                }
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}
