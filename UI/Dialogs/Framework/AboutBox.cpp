/*
 * Builds, runs and tears down the modal About dialog. showAboutBox() creates a controller, which
 * creates its dialog; the controller supplies the texts and the dialog puts them into its
 * controls. Input travels the other way: the dialog's OK and close handlers call the controller's
 * close(), which ends the modal loop, so that run() returns and showAboutBox() can delete both
 * objects. The banner and the product name's font depend on the window's DPI, so they are made
 * when the dialog opens and again when the DPI changes.
 */
#include "UI/Dialogs/Framework/AboutBox.h"

#include <QProcessEnvironment>

#include "Base/ProductInfo.h"
#include "Platform/WinResourceManager.h"
#include "UI/Dialogs/Framework/DialogHooks.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "native/Constants.h"
#include "native/Gdi.h"
#include "native/Gdiplus.h"
#include "native/Windows.h"

using namespace native;
using omString::IString;

#ifndef QS_BUILD_DATE
// A definition made earlier, for example on the compiler's command line, takes precedence over
// this one; buildText() shows the result.
#define QS_BUILD_DATE "0000 00 00 00 00"
#endif
#ifndef QS_BUILD_REVISION
#define QS_BUILD_REVISION "0000000"
#endif

namespace {

TpAboutBoxController* g_current = nullptr;

// Without a resource manager the key itself is returned, so the box shows the English text.
IString localized(const char16_t* key) {
    omResourceManager* resources = omResourceManager::current;
    return resources != nullptr ? resources->localizedString(IString(key)) : IString(key);
}

IString utf8(const char* text) {
    return IString(text, omString::kUTF8Encoding);
}

}  // namespace

// Texts.

IString TpAboutBoxController::titleText() {
    IString text;
    text.sprintf(localized(u"About %S").c_str(), productNameText().c_str());
    return text;
}

IString TpAboutBoxController::productNameText() {
    return utf8(omProduct::kApplicationName);
}

IString TpAboutBoxController::versionText() {
    IString text;
    text.sprintf(localized(u"Version %S").c_str(), utf8(omProduct::kVersionFull).c_str());
    return text;
}

// The two %S are filled by position, so a translation has to keep the date first and the revision
// second. The temporaries behind the c_str() pointers live until the sprintf() statement ends.
IString TpAboutBoxController::buildText() {
    IString text;
    text.sprintf(localized(u"  %S (Build %S)").c_str(), utf8(QS_BUILD_DATE).c_str(),
                 utf8(QS_BUILD_REVISION).c_str());
    return text;
}

IString TpAboutBoxController::creditsText() {
    if (!m_creditsLoaded) {
        omResourceManager* resources = omResourceManager::current;
        if (resources != nullptr) {
            for (const char16_t* name : {u"Copyright.txt", u"ThirdParty.txt", u"Trademarks.txt"}) {
                m_credits.append(resources->dataText(IString(name)));
            }
        }
        // Set even when there was no manager, so later calls return the same string and nothing is
        // appended twice.
        m_creditsLoaded = true;
    }
    return m_credits;
}

// The Windows controller.

TpWinAboutBoxController::TpWinAboutBoxController(TpDialogOwner* owner)
    : TpAboutBoxController(owner), m_dialog(new TpWin32AboutBoxDialog(this)) {}

TpWinAboutBoxController::~TpWinAboutBoxController() {
    delete m_dialog;
}

void TpWinAboutBoxController::setEnabled(bool on) {
    const HWND window = m_dialog->windowHandle();
    if (window == nullptr) {
        return;
    }
    EnableWindow(window, on);
    if (on) {
        SetForegroundWindow(window);
    }
}

// Blocks until the dialog ends. close() ends it with IDOK, which is 1, so a box closed that way
// yields true.
bool TpWinAboutBoxController::run() {
    const HWND frame = owner() != nullptr ? owner()->mainFrameWindow() : nullptr;
    if (frame == nullptr) {
        return false;
    }
    return m_dialog->runModal(TpWin32AboutBoxDialog::kTemplate, frame) != 0;
}

void TpWinAboutBoxController::close() {
    EndDialog(m_dialog->windowHandle(), IDOK);
}

// The dialog.

TpWin32AboutBoxDialog::~TpWin32AboutBoxDialog() {
    if (m_font != nullptr) {
        DeleteFont(m_font);
    }
    delete m_banner;
}

void TpWin32AboutBoxDialog::loadBanner() {
    omWinResourceManager* resources = omWinResourceManager::current();
    if (resources == nullptr) {
        return;
    }
    const float scale = dpiScaleForWindow(windowHandle());
    // The manager is shared, so its scale is changed for this one load and then put back;
    // otherwise later loads would use this window's scale.
    const float previous = resources->scaleFactor;
    resources->scaleFactor = scale;
    Gdiplus::Bitmap* banner = resources->loadBitmap(IString(u"aboutBannerPro.png"), true);
    resources->scaleFactor = previous;
    // The dialog owns its bitmap, so the previous one is freed here on a reload and the last one
    // in the destructor.
    delete m_banner;
    m_banner = banner;
    m_bannerScale = scale;
}

void TpWin32AboutBoxDialog::makeItemFont() {
    if (m_font != nullptr) {
        DeleteFont(m_font);
        m_font = nullptr;
    }
    LOGFONTW font;
    if (!GetDefaultGuiFont(&font)) {
        return;
    }
    // A negative lfHeight asks for a character height; a positive one would mean the cell height.
    font.lfHeight = -scaleByWindowDpi(14, windowHandle());
    font.lfWeight = FW_NORMAL;
    const std::u16string face = u"Microsoft Sans Serif";
    // std::copy() writes no terminator, so the array is zeroed first. The name has 20 characters
    // and the array 32, which leaves room for the final zero.
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    std::copy(face.begin(), face.end(), font.lfFaceName);
    m_font = CreateFontIndirectW(&font);
    SendMessage(getItem(kProductName), WM_SETFONT, reinterpret_cast<WPARAM>(m_font), MAKELPARAM(1, 0));
}

INT_PTR TpWin32AboutBoxDialog::onInitDialog() {
    loadBanner();
    makeItemFont();
    setTitle(m_controller->titleText());
    // Multi-line edits break lines at "\r\n".
    setItemText(kCredits, m_controller->creditsText());
    setItemText(kProductName, m_controller->productNameText());
    setItemText(kBuild, m_controller->buildText());
    setItemText(kVersion, m_controller->versionText());
    hideItem(kApprove, true);
    return 1;
}

INT_PTR TpWin32AboutBoxDialog::onDrawItem(DRAWITEMSTRUCT* item) {
    if (item->CtlID != static_cast<UINT>(kBanner)) {
        return 0;
    }
    drawImageFitted(item, m_banner);
    return 1;
}

HBRUSH TpWin32AboutBoxDialog::onCtlColor(DeviceContext* dc, HWND control, int kind) {
    // Read-only fields ask as labels do: the credits on a window background, the build line in red.
    constexpr int kStaticColor = 6;
    if (kind != kStaticColor) {
        return nullptr;
    }
    if (control == getItem(kCredits)) {
        // A system colour brush belongs to Windows and must not be deleted.
        return GetSysColorBrush(COLOR_WINDOW);
    }
    if (control == getItem(kBuild)) {
        SetTextColor(dc, RGB(128, 0, 0));
    }
    return nullptr;
}

void TpWin32AboutBoxDialog::onDpiChanged() {
    loadBanner();
    makeItemFont();
    // The banner is drawn by onDrawItem(), so it needs a repaint to show the new bitmap. The
    // product name repaints through the redraw flag sent with WM_SETFONT.
    InvalidateRect(getItem(kBanner), nullptr, true);
}

INT_PTR TpWin32AboutBoxDialog::onCommand(int, int id) {
    if (id == IDOK) {
        m_controller->close();
        return 1;
    }
    return 0;
}

INT_PTR TpWin32AboutBoxDialog::onClose() {
    m_controller->close();
    return 1;
}

INT_PTR TpWin32AboutBoxDialog::onLButtonUp() {
    if (auto run = TpDialogHooks::instance().runSupportOptionsDialog) {
        run();
    }
    return 1;
}

// The command.

TpAboutBoxController* currentAboutBox() {
    return g_current;
}

void showAboutBox(TpDialogOwner* owner) {
    auto* controller = new TpWinAboutBoxController(owner);
    g_current = controller;
    if (owner != nullptr) {
        owner->setModalDialogController(controller);
        controller->run();
        // Unregistered before the delete below, so the owner is not left with a pointer to a freed
        // controller.
        owner->setModalDialogController(nullptr);
    } else {
        controller->run();
    }
    delete controller;
    g_current = nullptr;
    // Tested last, when the controller is deleted and g_current is cleared, so the exception
    // leaves neither behind. The variable's presence is enough; its value is not read.
    if (QProcessEnvironment::systemEnvironment().contains(QStringLiteral("QSP_CER_TEST"))) {
        throw TpCrashTestException();
    }
}
