#pragma once
// The flipbook export settings: what the Export Flipbook dialog lets the user choose before a flipbook
// is written (the format, all frames or a range, the frame size in the document's proportions in pixels
// or percent, the frame rate, whether a GIF loops and whether the background colour is included).
//
// TpFlipBookExportController is the settings model with the size limits and the checks of each entry;
// TpWinFlipBookExportController runs it on the dialog TpWin32FlipBookExportDialog (template 6522).

#include <cstdint>

#include "Base/String.h"
#include "Commands/CommandManager/Services/ActionRecorderServices.h"
#include "UI/Dialogs/Framework/Win32Dialog.h"

class TpMainWindowController;
class TpWinFlipBookExportController;

class TpFlipBookExportController {
public:
    enum Unit : int32_t { kPixels = 0, kPercent = 1 };

    TpFlipBookExportController();

    // A finished width entry (in the width unit): true when it was out of range (the nearest value is
    // shown with a message).
    virtual bool setWidth(double value);
    // A width being typed: true when acceptable (the height follows); no message.
    virtual bool tryWidth(double value);
    virtual void setWidthUnit(int32_t unit);
    virtual bool setHeight(double value);
    virtual bool tryHeight(double value);
    virtual void setHeightUnit(int32_t unit);
    // True when the range was invalid: the stored range is shown again with a message.
    virtual bool validateRange(int32_t from, int32_t to);
    virtual ~TpFlipBookExportController();
    virtual bool runDialog(TpMainWindowController* windowController) { return (void)windowController, false; }
    virtual void endDialog(int result) { (void)result; }
    virtual void showWidth(double pixels, int32_t unit) { (void)pixels, (void)unit; }
    virtual void showHeight(double pixels, int32_t unit) { (void)pixels, (void)unit; }
    virtual void readSize(double& width, int32_t& widthUnit, double& height, int32_t& heightUnit);
    virtual void showRange(int32_t from, int32_t to) { (void)from, (void)to; }
    virtual void readRange(int32_t& from, int32_t& to);
    // Warning boxes with an OK button: the title, an empty line and the text.
    virtual void showWidthError(const omString::IString& title, const omString::IString& text);
    virtual void showHeightError(const omString::IString& title, const omString::IString& text);

    // Stores every field but the names; the size being edited and the proportions follow the record.
    void setSettings(const FlipBookExportSettings& settings);
    FlipBookExportSettings settings() const;

    // The limits of the current format: sides up to 3840 x 3508, at least 16 (64 for video), in the
    // document's proportions.
    int maximumWidth() const;
    int maximumHeight() const;
    int minimumWidth() const;
    int minimumHeight() const;
    double width() const { return m_width; }
    double height() const { return m_height; }
    int32_t widthUnit() const { return m_widthUnit; }
    int32_t heightUnit() const { return m_heightUnit; }
    int32_t format() const { return m_format; }
    void setFormat(int32_t format) { m_format = format; }
    int32_t documentWidth() const { return m_documentWidth; }
    int32_t documentHeight() const { return m_documentHeight; }
    int32_t fromFrame() const { return m_from; }
    int32_t toFrame() const { return m_to; }
    int32_t frameRate() const { return m_frameRate; }

    // A pixel size in the unit, and back.
    double toUnit(double pixels, int32_t unit, bool horizontal) const;
    double fromUnit(double value, int32_t unit, bool horizontal) const;
    // The limit text of the unit: "32 pixels" or "50%".
    omString::IString limitText(double pixels, int32_t unit, bool horizontal) const;
    // "A value between %S and %S is required. ..." with the two limits.
    omString::IString rangeText(const omString::IString& low, const omString::IString& high) const;

protected:
    // Runs steps 2 and 3 of an entry: clamps to the limits and makes the other side follow; answers the
    // clamped value.
    double clampWidth(double pixels);
    double clampHeight(double pixels);

    int32_t m_from = 1;
    int32_t m_to = 1;
    int32_t m_format = 0;
    int32_t m_documentWidth = 0;
    int32_t m_documentHeight = 0;
    int32_t m_depth = 0;
    int32_t m_channels = 0;
    int32_t m_frameRate = 0;
    bool m_loop = true;
    bool m_includeBackground = true;
    int32_t m_widthUnit = kPixels;
    int32_t m_heightUnit = kPixels;
    double m_width = 0;
    double m_height = 0;
    omString::IString m_invalidWidth;
    omString::IString m_invalidHeight;
    omString::IString m_rangeMessage;
    bool m_keepProportions = true;
    double m_aspectRatio = 1.0;
};

class TpWin32FlipBookExportDialog : public TpWin32Dialog {
public:
    static constexpr int kTemplate = 6522;
    enum Control : int {
        kExportAsLabel = 1115,
        kFormatList = 1016,
        kBackgroundGroup = 1121,
        kIncludeBackground = 1122,
        kRangeGroup = 1103,
        kExportLabel = 1119,
        kAllFrames = 1022,
        kRangeFrames = 1023,
        kFromEdit = 1011,
        kToLabel = 1111,
        kToEdit = 1012,
        kSizeGroup = 1110,
        kMatchDocument = 1073,
        kWidthLabel = 1105,
        kWidthEdit = 1013,
        kWidthUnitList = 1017,
        kHeightLabel = 1112,
        kHeightEdit = 1014,
        kHeightUnitList = 1018,
        kFrameRateLabel = 1113,
        kFrameRateList = 1019,
        kFpsLabel = 1114,
        kLoopPlayback = 1075,
        kExportButton = 1117,
        kCancelButton = 1116,
    };

    explicit TpWin32FlipBookExportDialog(TpWinFlipBookExportController* controller) : m_controller(controller) {}

    native::INT_PTR onInitDialog() override;
    native::INT_PTR onCommand(int code, int id) override;
    native::INT_PTR onClose() override;
    // The Export As group of the format list's entry: 0 PNG, 1 PSD, 2 video, 3 GIF.
    static int groupOfEntry(int entry);
    void applyGroup(int group);
    int group() const { return m_group; }
    int selectedEntry(int id);
    void selectEntry(int id, int entry);
    // The entry's text, at most 64 characters, as a number in the user's format; -1 when it is none.
    double fieldNumber(int id);

private:
    void enableSizeControls();
    void enableRangeControls();
    void exportPressed();

    TpWinFlipBookExportController* m_controller;
    int m_group = 0;
};

class TpWinFlipBookExportController : public TpFlipBookExportController {
public:
    static TpWinFlipBookExportController& instance();
    TpWinFlipBookExportController();
    ~TpWinFlipBookExportController() override;

    // False without a window controller that has a main window.
    bool runDialog(TpMainWindowController* windowController) override;
    void endDialog(int result) override;
    void showWidth(double pixels, int32_t unit) override;
    void showHeight(double pixels, int32_t unit) override;
    void readSize(double& width, int32_t& widthUnit, double& height, int32_t& heightUnit) override;
    void showRange(int32_t from, int32_t to) override;
    void readRange(int32_t& from, int32_t& to) override;

    TpWin32FlipBookExportDialog& dialog() { return m_dialog; }
    bool suppressed() const { return m_suppress; }
    bool m_widthEdited = false;
    bool m_heightEdited = false;
    bool m_rangeEdited = false;

private:
    friend class TpWin32FlipBookExportDialog;
    TpWin32FlipBookExportDialog m_dialog;
    bool m_suppress = false;
};
