#pragma once
// The JPEG options asked after a Save As name: the quality (0 to 100) as a number, a word and a slider,
// handed to the image-file manager for the next write only. Every other format goes on without a
// question. Main thread only.

#include "Base/String.h"
#include "UI/Dialogs/Framework/Win32Dialog.h"
#include "native/Types.h"

class TpDialogOwner;
class TpWin32SaveOptionsDialog;

class TpSaveOptionController {
public:
    // Registers "Save for iOS Resolution" (default 4).
    explicit TpSaveOptionController(TpDialogOwner* windowController);
    virtual ~TpSaveOptionController() = default;

    // True: go on saving. False: the options were cancelled, or there is no window to ask over.
    virtual bool run(const omString::IString& formatName, native::HWND parentWindow) = 0;
    virtual void reset() {}
    virtual bool isJpeg(const omString::IString& formatName);

protected:
    TpDialogOwner* m_windowController;
    int& m_iosResolution;
};

class TpWinSaveOptionController final : public TpSaveOptionController {
public:
    explicit TpWinSaveOptionController(TpDialogOwner* windowController);
    ~TpWinSaveOptionController() override;

    bool run(const omString::IString& formatName, native::HWND parentWindow) override;
    TpWin32SaveOptionsDialog& dialog() { return *m_dialog; }

private:
    TpWin32SaveOptionsDialog* m_dialog;
};

class TpWin32SaveOptionsDialog final : public TpWin32Dialog {
public:
    static constexpr int kTemplate = 2700;
    static constexpr int kQualityEdit = 1000;
    static constexpr int kQualityList = 1001;
    static constexpr int kQualitySlider = 1002;

    omString::IString formatName;
    int quality = 75;

    // The list entry a quality shows: 0 for 0, else (quality - 1) / 25 + 1.
    static int entryForQuality(int quality);

    native::INT_PTR onInitDialog() override;
    native::INT_PTR onCommand(int code, int id) override;
    native::INT_PTR onHScroll(int request, int position, native::HWND scrollBar) override;

private:
    void synchronise();
    void takeEdit();
};
