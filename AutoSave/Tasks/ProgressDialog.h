#pragma once
// The modal progress dialog of a large threaded task: a bar, the task's title as the caption and a
// Cancel button, or, for the brush migration, a logo and two lines of text without the button. Timer
// 9988 polls the task every 100 ms and runs one idle task per tick, which is where the task's
// completion is noticed while the dialog is up; the dialog then closes by itself.

#include "Base/String.h"
#include "UI/Dialogs/Framework/Win32Dialog.h"
#include "native/Types.h"

class TpThreadedTaskRunner;
class TpWin32ProgressDialog;

class TpProgressController {
public:
    virtual ~TpProgressController() = default;

    // Shows the dialog over the window (null: none) and returns when it closed.
    virtual bool run(native::HWND parent) = 0;
    virtual void close() = 0;
    virtual void setCancelEnabled(bool enabled) = 0;
    virtual void setProgress(double fraction) = 0;

    // The entry of the runner: over the application's main frame.
    static bool runModal(TpThreadedTaskRunner& runner);
    static TpProgressController* create();
    // The controller of the dialog that runs; null otherwise.
    static TpProgressController* current();

    void attach(TpThreadedTaskRunner* runner) { m_runner = runner; }
    omString::IString title();
    omString::IString detailTitle();
    omString::IString detailText();
    double progress();
    bool isDone();
    bool isCancellable();
    bool wantsDetailedDialog();
    // Cancels the runner's task; without a runner closes the dialog.
    void cancel();

private:
    TpThreadedTaskRunner* m_runner = nullptr;
};

class TpWinProgressController final : public TpProgressController {
public:
    ~TpWinProgressController() override;
    bool run(native::HWND parent) override;
    void close() override;
    void setCancelEnabled(bool enabled) override;
    void setProgress(double fraction) override;
    TpWin32ProgressDialog* dialog() const { return m_dialog; }

private:
    TpWin32ProgressDialog* m_dialog = nullptr;
};

class TpWin32ProgressDialog : public TpWin32Dialog {
public:
    static constexpr int kTemplate = 5900;
    static constexpr int kBar = 5910;
    static constexpr int kCancel = 2;
    static constexpr native::UINT_PTR kTimer = 9988;

    explicit TpWin32ProgressDialog(TpProgressController& controller) : m_controller(controller) {}

    virtual int templateId() const { return kTemplate; }
    virtual int barId() const { return kBar; }

    bool runModalOver(native::HWND parent);
    void setBarPosition(double fraction);
    void focusItem(int id);

    native::INT_PTR onCommand(int code, int id) override;
    native::INT_PTR onInitDialog() override;
    native::INT_PTR onTimer(native::UINT_PTR id) override;

protected:
    TpProgressController& m_controller;
    bool m_cancelDisabled = false;
};

class TpWin32ProgressExDialog final : public TpWin32ProgressDialog {
public:
    static constexpr int kTemplate = 6600;
    static constexpr int kBar = 6606;
    static constexpr int kLogo = 6605;
    static constexpr int kHeadline = 6607;
    static constexpr int kText = 6608;

    using TpWin32ProgressDialog::TpWin32ProgressDialog;
    ~TpWin32ProgressExDialog() override;

    int templateId() const override { return kTemplate; }
    int barId() const override { return kBar; }

    native::INT_PTR onInitDialog() override;
    native::INT_PTR onDrawItem(native::DRAWITEMSTRUCT* item) override;
    void onDpiChanged() override;
    native::HFONT headlineFont() const { return m_headlineFont; }

private:
    void makeHeadlineFont();
    native::HFONT m_headlineFont = nullptr;
};
