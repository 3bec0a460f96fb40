#pragma once
// The native dialog of the three colour adjustments: an outer template (7700, or its mirror image 7001 for
// the left-handed layout) with the preview, the buttons and three check boxes, and one page template of
// sliders and edit fields (7725 Brightness/Contrast, 7726 Hue/Saturation, 7727 Color Balance) made inside
// it as a child dialog over the hidden placeholder 7724. Slider moves, edits and clicks go to the
// controller, which clamps and shows the values back; the dialog lays itself out when resized and keeps
// its size and place in "Image Color Editor Size" and "Image Color Editor Position". Main thread only.

#include <cstdint>
#include <memory>

#include "UI/Dialogs/Document/ImageColorController.h"
#include "UI/Dialogs/Framework/Win32Dialog.h"

class TpImageColorPreviewWindow;
class TpWin32ImageColorDialog;

class TpWinImageColorController final : public TpImageColorController {
public:
    explicit TpWinImageColorController(int32_t type);
    ~TpWinImageColorController() override;

    // The window controller must have a main frame, the dialog's owner; false without one.
    bool run(TpMainWindowController* windowController) override;
    void setRange(int32_t parameter, int32_t minimum, int32_t maximum) override;
    void display(int32_t parameter, int32_t value) override;
    int32_t fieldValue(int32_t parameter) override;
    bool isPreviewChecked() override;
    bool isGrayChecked() override;
    bool isShowAllChecked() override;

    // The dialog while run() shows it, else null.
    TpWin32ImageColorDialog* dialog() const { return m_dialog; }

private:
    TpWin32ImageColorDialog* m_dialog = nullptr;
};

class TpWin32ImageColorDialog final : public TpWin32Dialog {
public:
    static constexpr int kTemplate = 7700;
    static constexpr int kLeftHandedTemplate = 7001;
    static constexpr int kPageTemplates[3] = {7725, 7726, 7727};
    static constexpr int kGrayCheck = 7740;
    static constexpr int kApply = 7741;
    static constexpr int kReset = 7742;
    static constexpr int kPreviewItem = 7743;
    static constexpr int kPreviewCheck = 7744;
    static constexpr int kShowAll = 7745;
    static constexpr int kPagePlace = 7724;
    // The slider and the edit field of each parameter, on the page.
    struct ParameterControls {
        int slider, edit;
    };
    static constexpr ParameterControls kControls[TpImageColorController::kParameterCount] = {
        {7704, 7705}, {7707, 7708}, {7710, 7711}, {7713, 7714}, {7716, 7717}, {7734, 7739}, {7735, 7738}, {7736, 7737},
    };
    // The remembered values' "not set" number.
    static constexpr int kUnset = 32767;

    // The contrast slider doubles its negative half: contrast c sits at 2c below 0; the other sliders show
    // the value itself. valueAtPosition is the way back (halves truncated toward zero).
    static int sliderPosition(int32_t parameter, int32_t value);
    static int32_t valueAtPosition(int32_t parameter, int position);
    // The template of the current "Left Handed" preference.
    static int outerTemplate();

    explicit TpWin32ImageColorDialog(TpWinImageColorController* controller);
    ~TpWin32ImageColorDialog() override;

    native::INT_PTR onCommand(int code, int id) override;
    native::INT_PTR onHScroll(int request, int position, native::HWND scrollBar) override;
    native::INT_PTR onInitDialog() override;
    void onMove(int x, int y) override;
    void onGetMinMaxInfo(native::MINMAXINFO* info) override;
    void onSize(int width, int height) override;

    TpWin32Dialog& page() { return m_page; }
    TpImageColorPreviewWindow* preview() const { return m_preview.get(); }
    void refreshPreview();

private:
    void restoreSize();
    void restorePosition();
    native::HWND owner() const;

    int m_lastWidth = 0;
    int m_lastHeight = 0;
    TpWin32Dialog m_page;
    std::unique_ptr<TpImageColorPreviewWindow> m_preview;
    TpWinImageColorController* m_controller;
};
