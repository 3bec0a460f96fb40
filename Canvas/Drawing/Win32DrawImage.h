#pragma once
// The draw image of this platform: its pixels are the bits of a 32-bit DIB section that a memory device
// context has selected, and the drawing goes through QPainter over those same bits, so drawing and image
// access see one buffer without copying. The painter works in the device's top-down coordinates (the
// section is stored bottom row first); shapes add the flip from the y-up coordinates of TpDrawImage.

#include "Canvas/Drawing/DrawImage.h"
#include "native/Gdi.h"

class omWinDIB;
class QFont;
class QImage;

class TpWin32DrawImage : public TpDrawImage {
public:
    // Takes one reference of dib, whose bits become the pixels; a memory DC selects the section.
    explicit TpWin32DrawImage(omWinDIB* dib);
    ~TpWin32DrawImage() override;

    const ilTypeRecord* typeRecord() const override;
    static const ilTypeRecord win32DrawImageRecord;
    const char* className() const override { return "Win32 DrawBuffer Image"; }

    int32_t drawPolyline(int32_t count, const float* points, const PaintColor* color, float penWidth, bool closed,
                         const float* dashes, int32_t dashCount) override;
    int32_t drawRectangle(const float rect[4], const PaintColor* outline, const PaintColor* fill, float penWidth,
                          const float* dashes, int32_t dashCount) override;
    int32_t drawEllipse(float cx, float cy, float radius, float horizontalFactor, float verticalFactor,
                        float angleDegrees, const PaintColor* outline, const PaintColor* fill, float penWidth,
                        const float* dashes, int32_t dashCount) override;
    int32_t drawTextStyled(const std::string& text, float x, float y, float size, const PaintColor* color,
                           int32_t alignment, const char* family, float* boxOut, bool bold, bool italic,
                           bool underline, bool strikeout, float baselineOffset) override;
    void getFontMetrics(float& lineHeight, float& descent, const char* family, float size, bool bold, bool italic,
                        bool underline, bool strikeout) override;

    native::HDC deviceContext() const { return m_dc; }

private:
    // The section's bits as a premultiplied blue-first picture (row 0 = the bottom row), or null.
    QImage* surface();

    omWinDIB* m_dib = nullptr;
    native::HDC m_dc = nullptr;
    native::HGDIOBJ m_previous = nullptr;
    QImage* m_surface = nullptr;
};

// The font the drawing and the metrics use: the family when it is installed (with the style flags its
// installed faces suggest merged in), else the default interface font's family, else "Arial". pointSize
// is in points at 96 DPI. False when not even a fallback could be made.
bool resolveDrawFont(QFont& out, const char* family, double pointSize, bool bold, bool italic, bool underline,
                     bool strikeout, bool* usedFallback = nullptr);
// The vertical logical DPI of the primary screen, 96 when there is none.
double drawScreenDpi();
