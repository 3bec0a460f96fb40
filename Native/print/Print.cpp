#include "native/Print.h"

#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace native {

struct PrintDevice {
    QPrinter printer{QPrinter::HighResolution};
};

namespace {

PrintDialogAnswerer g_printAnswerer = nullptr;

void ensure(PrinterHandle& printer) {
    if (printer == nullptr)
        printer = std::make_shared<PrintDevice>();
}

}  // namespace

void setPrintDialogAnswerer(PrintDialogAnswerer answerer) {
    g_printAnswerer = answerer;
}

bool PageSetupDialog(HWND owner, PrinterHandle& printer, PageMargins& margins) {
    (void)owner;  // the dialog is application-modal
    ensure(printer);
    QPrinter& device = printer->printer;
    device.setPageMargins(QMarginsF(margins.left / 1000.0, margins.top / 1000.0, margins.right / 1000.0,
                                    margins.bottom / 1000.0),
                          QPageLayout::Inch);
    bool accepted = false;
    if (g_printAnswerer != nullptr) {
        accepted = g_printAnswerer(&device, true, &margins);
    } else {
        QPageSetupDialog dialog(&device);
        accepted = dialog.exec() == QDialog::Accepted;
        if (accepted) {
            const QMarginsF chosen = device.pageLayout().margins(QPageLayout::Inch);
            margins.left = int32_t(chosen.left() * 1000.0 + 0.5);
            margins.top = int32_t(chosen.top() * 1000.0 + 0.5);
            margins.right = int32_t(chosen.right() * 1000.0 + 0.5);
            margins.bottom = int32_t(chosen.bottom() * 1000.0 + 0.5);
        }
    }
    return accepted;
}

bool PrintDialog(HWND owner, PrinterHandle& printer) {
    (void)owner;
    ensure(printer);
    QPrinter& device = printer->printer;
    device.setCopyCount(1);
    // The program places the image inside its own margins: the device's page is the whole paper.
    device.setFullPage(true);
    if (g_printAnswerer != nullptr)
        return g_printAnswerer(&device, false, nullptr);
    QPrintDialog dialog(&device);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    return dialog.exec() == QDialog::Accepted;
}

bool GetPrinterCaps(const PrinterHandle& printer, PrinterCaps& caps) {
    if (printer == nullptr)
        return false;
    QPrinter& device = printer->printer;
    const QRect paper = device.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = device.pageRect(QPrinter::DevicePixel).toRect();
    caps.horzRes = device.fullPage() ? paper.width() : page.width();
    caps.vertRes = device.fullPage() ? paper.height() : page.height();
    caps.logPixelsX = device.logicalDpiX();
    caps.logPixelsY = device.logicalDpiY();
    caps.physicalOffsetX = device.fullPage() ? 0 : page.x() - paper.x();
    caps.physicalOffsetY = device.fullPage() ? 0 : page.y() - paper.y();
    return caps.horzRes > 0 && caps.vertRes > 0 && caps.logPixelsX > 0 && caps.logPixelsY > 0;
}

bool PrintBitmapPage(const PrinterHandle& printer, const std::string& documentName, const uint8_t* pixels,
                     int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (printer == nullptr || pixels == nullptr || width < 1 || height < 1)
        return false;
    QPrinter& device = printer->printer;
    device.setDocName(QString::fromStdString(documentName));
    // Bottom-up blue-green-red-alpha rows are a top-down ARGB32 image mirrored vertically.
    const QImage rows(pixels, width, height, width * 4, QImage::Format_ARGB32_Premultiplied);
    const QImage picture = rows.mirrored(false, true);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(x, y, w, h), picture);
    return painter.end();
}

}  // namespace native
