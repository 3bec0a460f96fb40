#pragma once
// Prints the canvas image on one page, scaled to fit the printable area inside the page margins, and
// keeps the printer and the margins between calls for the program's run.
//
// Main thread only; the dialogs are modal.

#include <cstdint>

#include "native/Print.h"

class ilImage;

class TpPrintManager {
public:
    virtual ~TpPrintManager() = default;
    // Nothing without an image.
    virtual void print(ilImage* image) = 0;
    virtual void pageSetup() = 0;
};

struct TpPrintRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

class TpWinPrintManager final : public TpPrintManager {
public:
    static TpWinPrintManager& instance();

    void print(ilImage* image) override;
    void pageSetup() override;
    // The Print dialog and the page for width x height blue-green-red-alpha rows, bottom row first. A
    // cancelled dialog is no failure.
    bool printBitmap(const uint8_t* pixels, int32_t width, int32_t height);

    // The image fitted into the printable area inside the margins, keeping its proportions on paper for
    // unequal horizontal and vertical resolutions, centred on the free side; device pixels.
    static TpPrintRect fitToPage(int32_t imageWidth, int32_t imageHeight, const native::PrinterCaps& caps,
                                 const native::PageMargins& margins);

    const native::PageMargins& margins() const { return m_margins; }

private:
    native::PageMargins m_margins;
    native::PrinterHandle m_printer;
    native::HWND m_owner = nullptr;
};
