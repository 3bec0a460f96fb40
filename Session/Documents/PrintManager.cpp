/*
 * Prints an image on one page. print converts the image to blue-green-red-alpha rows, printBitmap
 * asks for the printer and reads its capabilities, and fitToPage turns those and the margins into
 * the rectangle handed to the native page call. The single instance holds the printer and margins,
 * so choices made in pageSetup or the Print dialog carry over to later calls.
 */
#include "Session/Documents/PrintManager.h"

#include <algorithm>
#include <vector>

#include "Image/Base/Image.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ResourceManager.h"
#include "XML/MessageBox.h"
#include "XML/WaitCursor.h"

namespace {

using omString::IString;

IString printManagerLocalized(const char* key) {
    const IString k(key, omString::kUTF8Encoding);
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(k) : k;
}

// Thousandths of an inch, as fitToPage divides by 1000 after multiplying by dots per inch: 500 is
// half an inch, or 300 pixels at 600 dpi.
constexpr int32_t kDefaultMargin = 500;

}  // namespace

TpWinPrintManager& TpWinPrintManager::instance() {
    static TpWinPrintManager manager;
    return manager;
}

void TpWinPrintManager::pageSetup() {
    native::PageMargins shown = m_margins;
    // One margin below 1 replaces all four with the default. The dialog edits a copy, so
    // cancelling leaves m_margins as it was.
    if (shown.left < 1 || shown.top < 1 || shown.right < 1 || shown.bottom < 1)
        shown = native::PageMargins{kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin};
    if (native::PageSetupDialog(m_owner, m_printer, shown))
        m_margins = shown;
}

// Example: a 3000 x 2000 image at 600 dpi both ways, a printable area of 4800 x 6400, offsets of
// 100 and margins of 500. Each side loses 300 - 100 = 200 pixels, leaving 4400 x 6000. Filling the
// width needs a height of 2933, which fits, so the rectangle is 4400 x 2933 at x 200, y 200 + 1533
// = 1733.
TpPrintRect TpWinPrintManager::fitToPage(int32_t imageWidth, int32_t imageHeight, const native::PrinterCaps& caps,
                                         const native::PageMargins& margins) {
    const int64_t dpiX = caps.logPixelsX, dpiY = caps.logPixelsY;
    // Device coordinates start at the printable area, not at the paper's edge, so the unprintable
    // strip is taken off the margin. A margin narrower than the strip becomes 0.
    const int32_t left = std::max<int64_t>(dpiX * margins.left / 1000 - caps.physicalOffsetX, 0);
    const int32_t right = std::max<int64_t>(dpiX * margins.right / 1000 - caps.physicalOffsetX, 0);
    const int32_t top = std::max<int64_t>(dpiY * margins.top / 1000 - caps.physicalOffsetY, 0);
    const int32_t bottom = std::max<int64_t>(dpiY * margins.bottom / 1000 - caps.physicalOffsetY, 0);
    const int64_t areaWidth = caps.horzRes - left - right, areaHeight = caps.vertRes - top - bottom;
    TpPrintRect rect;
    // An all-zero rectangle tells printBitmap that nothing can be printed. The test also keeps
    // zero divisors out of the divisions below.
    if (imageWidth < 1 || imageHeight < 1 || areaWidth < 1 || areaHeight < 1 || dpiX < 1 || dpiY < 1)
        return rect;
    // The height on paper when the image fills the area's width; the two resolutions keep the
    // proportions right when they differ. The products are 64-bit because they can pass the 32-bit
    // range.
    const int64_t fillingHeight = areaWidth * imageHeight * dpiY / (int64_t(imageWidth) * dpiX);
    if (fillingHeight > areaHeight) {
        rect.width = int32_t(areaHeight * imageWidth * dpiX / (dpiY * imageHeight));
        rect.height = int32_t(areaHeight);
        rect.x = int32_t((areaWidth - rect.width) / 2);
    } else {
        rect.width = int32_t(areaWidth);
        rect.height = int32_t(fillingHeight);
        rect.y = int32_t((areaHeight - rect.height) / 2);
    }
    rect.x += left;
    rect.y += top;
    return rect;
}

bool TpWinPrintManager::printBitmap(const uint8_t* pixels, int32_t width, int32_t height) {
    // Cancelling returns true, so print shows no error box for it.
    if (!native::PrintDialog(m_owner, m_printer))
        return true;
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    native::PrinterCaps caps;
    if (!native::GetPrinterCaps(m_printer, caps))
        return false;
    const TpPrintRect rect = fitToPage(width, height, caps, m_margins);
    // Catches the zero rectangle and also a very long, thin image whose shorter side rounds down
    // to 0.
    if (rect.width < 1 || rect.height < 1)
        return false;
    return native::PrintBitmapPage(m_printer, "Quillstead: Printing", pixels, width, height, rect.x, rect.y, rect.width,
                                   rect.height);
}

void TpWinPrintManager::print(ilImage* image) {
    if (image == nullptr)
        return;
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    image->validate();
    const int32_t width = image->getWidth(), height = image->getHeight();
    if (width < 1 || height < 1)
        return;
    std::vector<uint8_t> rows;
    try {
        rows.assign(size_t(width) * size_t(height) * 4, 0);
    } catch (const std::bad_alloc&) {
        return;  // nothing printed, nothing shown
    }
    // The image's rows go bottom first, as blue-green-red-alpha with alpha at least the largest colour.
    om::RefPtr<ilImage> copy(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    const uint8_t clear[4] = {0, 0, 0, 0};
    // Cleared first, so that pixels copyTile doesn't write are transparent black.
    copy->fillTile(0, 0, 0, width, height, 1, clear, nullptr, nullptr);
    copy->copyTile(0, 0, 0, width, height, 1, image, 0, 0, 0, nullptr, 1);
    std::vector<uint8_t> top(size_t(width) * size_t(height) * 4);
    copy->getTile(0, 0, 0, width, height, 1, top.data(), 0, 0, 0, width, height, 1, nullptr);
    for (int32_t y = 0; y < height; ++y) {
        // Image rows count upward from the bottom already: row 0 is the bottom row.
        const uint8_t* from = top.data() + size_t(y) * size_t(width) * 4;
        uint8_t* to = rows.data() + size_t(y) * size_t(width) * 4;
        for (int32_t x = 0; x < width; ++x, from += 4, to += 4) {
            // Swaps red and blue and raises alpha to the largest channel: red 200, green 100, blue
            // 50, alpha 0 becomes 50, 100, 200, 200.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = std::max({from[3], from[0], from[1], from[2]});
        }
    }
    // Released before printBitmap opens its dialog; printBitmap makes its own wait cursor once the
    // dialog is answered.
    omWaitCursor::release(wait);
    if (!printBitmap(rows.data(), width, height))
        omMessageBox(printManagerLocalized("Unable to print the image"),
                     IString(std::string(35, ' ').c_str(), omString::kUTF8Encoding), kMessageBoxInformation,
                     kMessageBoxOK, kMessageBoxResultOK);
}
