/*
 * Asks for the JPEG quality and passes it to the image-file manager. The controller's run() first
 * withdraws any pending quality, lets other formats through, and shows the dialog for JPEG. Inside
 * the dialog the edit, list and slider each change the one quality field and then call
 * synchronise(), which limits it and redraws all three. Only OK marks the quality as pending for
 * the next write.
 */
#include "UI/Dialogs/Files/SaveOptions.h"

#include <algorithm>

#include "FileFormats/Framework/WinImageFileManager.h"
#include "Platform/ResourceManager.h"
#include "UI/Dialogs/Files/FilesOwner.h"
#include "UI/Dialogs/Framework/DialogHooks.h"
#include "XML/UserPreferences.h"
#include "native/Constants.h"
#include "native/Windows.h"

using namespace native;
using omString::IString;

namespace {

IString saveOptionsLocalized(const char16_t* key) {
    const IString k(key);
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(k) : k;
}

}  // namespace

TpSaveOptionController::TpSaveOptionController(TpDialogOwner* windowController)
    : m_windowController(windowController),
      m_iosResolution(omUserPreference::registerInt(u"Save for iOS Resolution", 4, 0)) {}

bool TpSaveOptionController::isJpeg(const IString& formatName) {
    return formatName.compareNoCase(IString(u"JPEG")) == 0;
}

TpWinSaveOptionController::TpWinSaveOptionController(TpDialogOwner* windowController)
    : TpSaveOptionController(windowController), m_dialog(new TpWin32SaveOptionsDialog) {}

// The dialog object lives as long as the controller, so a later run starts with the quality left
// by the one before.
TpWinSaveOptionController::~TpWinSaveOptionController() {
    delete m_dialog;
}

bool TpWinSaveOptionController::run(const IString& formatName, HWND parentWindow) {
    const HWND owner = parentWindow != nullptr ? parentWindow : fileQuestionOwner(m_windowController);
    // Checked before the format, so without an owner window even a format with no options is
    // refused.
    if (owner == nullptr)
        return false;
    m_dialog->formatName = formatName;
    omWinImageFileManager* files = winImageFileManager();
    // A save in another format, or one whose options are cancelled, writes without a quality.
    files->gdiPlusQualityPending = false;
    if (!isJpeg(formatName))
        return true;
    return m_dialog->runModal(TpWin32SaveOptionsDialog::kTemplate, owner) == IDOK;
}

// ---- the dialog ------------------------------------------------------------------------------------------

int TpWin32SaveOptionsDialog::entryForQuality(int value) {
    // Integer division puts 1 to 25 in entry 1, 26 to 50 in entry 2, and so on: 75 gives 74 / 25 +
    // 1 = 3. Only 0 or less gives entry 0.
    return value <= 0 ? 0 : (value - 1) / 25 + 1;
}

INT_PTR TpWin32SaveOptionsDialog::onInitDialog() {
    const HWND list = getItem(kQualityList);
    // The order is fixed by entryForQuality and by the factor 25 in onCommand: "Medium" is entry 2
    // and stands for 50.
    for (const char16_t* word : {u"Least", u"Low", u"Medium", u"High", u"Best"}) {
        const IString text = saveOptionsLocalized(word);
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    setTrackbarRange(kQualitySlider, 0, 100);
    synchronise();
    return 1;
}

void TpWin32SaveOptionsDialog::synchronise() {
    // The one place that limits the quality: a typed 150 becomes 100 and -5 becomes 0.
    quality = std::clamp(quality, 0, 100);
    SendMessage(getItem(kQualityList), CB_SETCURSEL, static_cast<WPARAM>(entryForQuality(quality)), 0);
    setTrackbarPosition(kQualitySlider, quality);
    setItemInt(kQualityEdit, quality);
}

void TpWin32SaveOptionsDialog::takeEdit() {
    // An empty or invalid text shows the unchanged quality again.
    const IString text = getItemText(kQualityEdit, 32);
    bool valid = !text.isEmpty();
    long value = 0;
    for (int i = 0; valid && i < text.length(); ++i) {
        const char16_t c = text.charAt(i);
        // A leading minus is accepted if something follows it; a lone "-" is invalid.
        if (i == 0 && c == u'-' && text.length() > 1)
            continue;
        if (c < u'0' || c > u'9')
            valid = false;
        else
            value = std::min(value * 10 + (c - u'0'), 100000L);
    }
    if (valid)
        quality = int(text.charAt(0) == u'-' ? -value : value);
    synchronise();
}

INT_PTR TpWin32SaveOptionsDialog::onCommand(int code, int id) {
    if (id == kQualityEdit && code == EN_KILLFOCUS) {
        takeEdit();
        return 1;
    }
    if (id == kQualityList && code == CBN_SELCHANGE) {
        const LRESULT entry = SendMessage(getItem(kQualityList), CB_GETCURSEL, 0, 0);
        // A list without a selection answers with a negative value, which must not become a
        // quality.
        if (entry >= 0) {
            quality = int(entry) * 25;
            synchronise();
        }
        return 1;
    }
    // Only a press (or Enter and Esc) ends the dialog, never another notification under those ids.
    if (code != BN_CLICKED)
        return 0;
    if (id == IDOK) {
        // Enter can arrive while the edit still has the focus, so the typed text is taken here
        // before the quality is handed over.
        takeEdit();
        omWinImageFileManager* files = winImageFileManager();
        files->gdiPlusQuality = quality;
        files->gdiPlusQualityPending = true;
        EndDialog(windowHandle(), IDOK);
        return 1;
    }
    if (id == IDCANCEL) {
        EndDialog(windowHandle(), IDCANCEL);
        return 1;
    }
    return 0;
}

INT_PTR TpWin32SaveOptionsDialog::onHScroll(int request, int position, HWND scrollBar) {
    (void)position, (void)scrollBar;
    // Requests outside 0 to 7 do not read the slider. The position is asked from the control, not
    // taken from the message.
    if (request >= 0 && request <= 7) {
        quality = int(trackbarPosition(kQualitySlider));
        synchronise();
    }
    return 1;
}
