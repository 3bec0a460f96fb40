#pragma once
// The model behind the Image Size dialog: the canvas's pixel size and resolution before the change, the
// new pixel size, the resolution and the units the user works in. It converts between pixels, physical
// lengths and percent, holds every new size to the canvas limits (16 to 30000 pixels a side, at most
// 100,000,000 pixels in all, the shape kept under the proportion lock) and writes every value, the memory
// size title and the range messages back into its dialog, which keeps no state of its own.
//
// The caller sets the canvas values, runs the dialog, and on true reads width, height, resolution and
// resolutionUnit. One controller a use. Main thread only.

#include <cstdint>
#include <memory>

#include "Base/String.h"

class TpQImageSizeDialog;

// Every unit a field can have: the pixel fields take 0 and 4, the document fields 0 to 4, the resolution
// 5 to 7 (the document's resolution unit plus 5).
enum TpImageSizeUnit : int32_t {
    kImageSizePixels = 0,
    kImageSizeInches = 1,
    kImageSizeCentimetres = 2,
    kImageSizeMillimetres = 3,
    kImageSizePercent = 4,
    kImageSizePixelsPerInch = 5,
    kImageSizePixelsPerCentimetre = 6,
    kImageSizePixelsPerMillimetre = 7,
};

class TpImageSizeController {
public:
    static constexpr int32_t kMinimumSide = 16;
    static constexpr int32_t kMaximumSide = 30000;
    static constexpr int64_t kMaximumArea = 100000000;

    // Makes the hidden dialog, which connects its widgets to this controller.
    TpImageSizeController();
    virtual ~TpImageSizeController();
    TpImageSizeController(const TpImageSizeController&) = delete;
    TpImageSizeController& operator=(const TpImageSizeController&) = delete;

    // Fills the fields, runs the dialog modally; true when it was accepted (whatever acceptValues found).
    bool runDialog();

    virtual void initializeFields();
    // Commits the fields the user changed since they were last shown; true when all were valid.
    virtual bool acceptValues();
    virtual void cancelDialog() { cancelled = true; }
    // Opens the help page (web addresses only).
    virtual void showHelp();
    // Each setter takes the value in its field's unit and answers true when it was refused (the range
    // message shows); the previews follow typing without refusing.
    virtual void previewPixelWidth(float value);
    virtual bool setPixelWidth(float value);
    virtual void setPixelWidthUnit(int32_t unit);
    virtual void previewPixelHeight(float value);
    virtual bool setPixelHeight(float value);
    virtual void setPixelHeightUnit(int32_t unit);
    virtual void previewDocumentWidth(float value);
    virtual bool setDocumentWidth(float value);
    virtual void setDocumentWidthUnit(int32_t unit);
    virtual void previewDocumentHeight(float value);
    virtual bool setDocumentHeight(float value);
    virtual void setDocumentHeightUnit(int32_t unit);
    virtual void previewResolution(float value);
    virtual bool setResolution(float value);
    virtual void setResolutionUnit(int32_t unit);
    virtual void setConstrainProportions(bool on);
    virtual void setResample(bool on);

    // ---- the rules ------------------------------------------------------------------------------------
    // The largest side for the other side as it is now (under the lock: the largest size of this shape).
    int32_t maxWidth() const;
    int32_t maxHeight() const;
    // After a new value is stored: the allowed range in pixels (or the resolution's unit) and whether the
    // value lies in it. Under the lock the other side follows; the entered value stays stored.
    bool validateWidth(float& minimum, float& maximum);
    bool validateHeight(float& minimum, float& maximum);
    bool validateResolution(float& minimum, float& maximum);
    float pixelsToUnit(float value, float reference, int32_t unit) const;
    float unitToPixels(float value, int32_t unit, float reference) const;
    // The value with its unit's decimals (trailing zeros removed, never for pixels) and its unit word.
    omString::IString formatValue(float value, int32_t unit) const;
    // "A value between %S and %S is required." with the bounds in the unit.
    omString::IString rangeMessage(float minimum, float maximum, float reference, int32_t unit) const;

    TpQImageSizeDialog& dialog() { return *m_dialog; }

    // ---- what the caller sets and reads ---------------------------------------------------------------
    int32_t canvasWidth = 0, canvasHeight = 0;
    // The document's resolution in pixels per inch; given back when resampling is switched off.
    float canvasResolution = 100;
    float resolution = 100;
    int32_t resolutionUnit = kImageSizePixelsPerInch;
    // The new size in pixels; a refused entry stays stored.
    float width = 0, height = 0;
    int32_t pixelWidthUnit = kImageSizePixels, pixelHeightUnit = kImageSizePixels;
    float documentWidth = 0, documentHeight = 0;
    int32_t documentWidthUnit = kImageSizePercent, documentHeightUnit = kImageSizePercent;
    double aspectRatio = 1.0;
    bool constrainProportions = true;
    bool cancelled = false;
    bool resample = true;
    omString::IString pixelDimensionsPrefix;
    omString::IString rangeMessageText;

private:
    omString::IString message(const omString::IString& low, const omString::IString& high) const;
    // The resolution from a document side typed while resampling is off.
    float resolutionForSide(float pixels, float value, int32_t unit) const;
    bool commitDocumentSide(bool isWidth, float value);
    void previewDocumentSide(bool isWidth, float value);
    void updatePixelWidthField();
    void updatePixelHeightField();
    void updatePixelFields();
    void updateDocumentWidth(bool show);
    void updateDocumentHeight(bool show);
    void updateResolutionField();
    void updateDocumentFields();
    void updatePixelDimensions();
    void showPixelDimensions(double bytes);

    std::unique_ptr<TpQImageSizeDialog> m_dialog;
};
