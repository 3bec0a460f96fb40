#pragma once
// Printing in place of the platform's print dialogs and printer device contexts: a printer kept between
// calls (the chosen device and its page setup), the Page Setup and Print dialogs, the device's measures
// and one page that takes a 32-bit bitmap stretched into a rectangle.

#include <cstdint>
#include <memory>
#include <string>

#include "native/Types.h"

namespace native {

struct PrintDevice;
// Made by the first dialog when null; kept by the caller for the run.
using PrinterHandle = std::shared_ptr<PrintDevice>;

// Thousandths of an inch.
struct PageMargins {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The device's measures in its pixels: the printable area, the resolution, and the printable area's
// offset on the paper.
struct PrinterCaps {
    int32_t horzRes = 0, vertRes = 0;
    int32_t logPixelsX = 0, logPixelsY = 0;
    int32_t physicalOffsetX = 0, physicalOffsetY = 0;
};

// The Page Setup dialog showing the margins; true when confirmed (printer and margins then updated).
bool PageSetupDialog(HWND owner, PrinterHandle& printer, PageMargins& margins);
// The Print dialog (one copy, no page range or selection); true when the user chose to print.
bool PrintDialog(HWND owner, PrinterHandle& printer);
bool GetPrinterCaps(const PrinterHandle& printer, PrinterCaps& caps);
// One document of one page: pixels are width x height blue-green-red-alpha rows, bottom row first,
// stretched into the rectangle (x, y, w, h) of device pixels measured from the printable area's corner.
// False when the document or the page could not be made or finished.
bool PrintBitmapPage(const PrinterHandle& printer, const std::string& documentName, const uint8_t* pixels,
                     int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h);

// Answers the dialogs in place of the user (tests and automation): called with the printer object
// (a QPrinter) and, for Page Setup, the margins to show and return; answers whether the user accepted.
// Null shows the dialogs again.
using PrintDialogAnswerer = bool (*)(void* printer, bool pageSetup, PageMargins* margins);
void setPrintDialogAnswerer(PrintDialogAnswerer answerer);

}  // namespace native
