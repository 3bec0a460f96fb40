#pragma once
// The About box: the product's name, version, build, banner and credits; a click on the dialog's
// empty area opens the support information dialog.

#include <stdexcept>

#include "Base/String.h"
#include "UI/Dialogs/Framework/Win32Dialog.h"

class TpDialogOwner;

namespace native::Gdiplus {
class Bitmap;
}

class TpAboutBoxController {
public:
    explicit TpAboutBoxController(TpDialogOwner* owner) : m_owner(owner) {}
    virtual void setEnabled(bool on) = 0;
    virtual ~TpAboutBoxController() = default;
    virtual bool run() = 0;
    virtual void close() = 0;

    omString::IString titleText();
    omString::IString productNameText();
    omString::IString versionText();
    omString::IString buildText();
    // Read once per controller: the three credits texts joined.
    omString::IString creditsText();

    TpDialogOwner* owner() const { return m_owner; }

private:
    TpDialogOwner* m_owner;
    bool m_creditsLoaded = false;
    omString::IString m_credits;
};

class TpWin32AboutBoxDialog;

class TpWinAboutBoxController : public TpAboutBoxController {
public:
    explicit TpWinAboutBoxController(TpDialogOwner* owner);
    void setEnabled(bool on) override;
    ~TpWinAboutBoxController() override;
    // Modal, owned by the main frame; false without one.
    bool run() override;
    void close() override;
    TpWin32AboutBoxDialog* dialog() const { return m_dialog; }

private:
    TpWin32AboutBoxDialog* m_dialog;
};

class TpWin32AboutBoxDialog : public TpWin32Dialog {
public:
    explicit TpWin32AboutBoxDialog(TpAboutBoxController* controller) : m_controller(controller) {}
    ~TpWin32AboutBoxDialog() override;

    native::INT_PTR onClose() override;
    native::INT_PTR onCommand(int code, int id) override;
    native::INT_PTR onInitDialog() override;
    native::INT_PTR onDrawItem(native::DRAWITEMSTRUCT* item) override;
    native::HBRUSH onCtlColor(native::DeviceContext* dc, native::HWND control, int kind) override;
    void onDpiChanged() override;
    native::INT_PTR onLButtonUp() override;

    native::Gdiplus::Bitmap* banner() const { return m_banner; }
    native::HFONT itemFont() const { return m_font; }
    float bannerScale() const { return m_bannerScale; }

    static constexpr int kTemplate = 6000;
    static constexpr int kProductName = 6001, kBanner = 6002, kCredits = 6003, kBuild = 6004, kVersion = 6009;
    static constexpr int kApprove = 6010;

private:
    void loadBanner();
    void makeItemFont();

    TpAboutBoxController* m_controller;
    native::Gdiplus::Bitmap* m_banner = nullptr;
    native::HFONT m_font = nullptr;
    float m_bannerScale = 0.0f;
};

// Thrown after the About box closed when "QSP_CER_TEST" is set, to try the crash handling.
struct TpCrashTestException : std::runtime_error {
    TpCrashTestException() : std::runtime_error("crash test after the About box") {}
    static constexpr unsigned kCode = 0xC0000005u;  // an access violation
    unsigned code = kCode;
};

// The About command of the main window.
void showAboutBox(TpDialogOwner* owner);
// The box shown now, or null.
TpAboutBoxController* currentAboutBox();
