// Printing to a PDF file: the dialogs answered in place of the user, the page rasterised by pdftoppm and
// the image looked for where the fitting puts it; the margins kept between Page Setups; the fitting
// arithmetic for unequal printer resolutions.

#include <gtest/gtest.h>

#include <QImage>
#include <QPageSize>
#include <QPrinter>

#include <string>

#include "Session/Documents/PrintManager.h"
#include "FileFormats/Tiff/tests/TiffTestSupport.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

using tifftest::run;
using tifftest::TempFolder;

struct Answers {
    bool accept = true;
    std::string pdf;
    native::PageMargins shown;
    native::PageMargins chosen;
    bool setMargins = false;
    int printDialogs = 0;
};

Answers& answers() {
    static Answers a;
    return a;
}

bool answer(void* printer, bool pageSetup, native::PageMargins* margins) {
    Answers& a = answers();
    if (pageSetup) {
        a.shown = *margins;
        if (a.accept && a.setMargins)
            *margins = a.chosen;
        return a.accept;
    }
    ++a.printDialogs;
    auto* device = static_cast<QPrinter*>(printer);
    // 8 x 10.667 inches at 600 dpi: a printable area of 4800 x 6400 pixels.
    device->setOutputFormat(QPrinter::PdfFormat);
    device->setOutputFileName(QString::fromStdString(a.pdf));
    device->setResolution(600);
    device->setPageSize(QPageSize(QSizeF(8.0, 6400.0 / 600.0), QPageSize::Inch, QString(), QPageSize::ExactMatch));
    return a.accept;
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        answers() = Answers();
        answers().pdf = folder.file("page.pdf");
        native::setPrintDialogAnswerer(&answer);
    }
    void TearDown() override { native::setPrintDialogAnswerer(nullptr); }
    TempFolder folder;
};

TEST_F(PrintTest, TheImageFillsTheWidthCentredVertically) {
    // 2000 x 1000: red in its upper half (the rows counted from the bottom), blue in its lower half.
    om::RefPtr<ilImage> image(new ilKVMemoryImg(2000, 1000, 1, 4, ilUChar, ilInterleaved));
    const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    image->fillTile(0, 0, 0, 2000, 500, 1, blue, nullptr, nullptr);
    image->fillTile(0, 500, 0, 2000, 500, 1, red, nullptr, nullptr);
    TpWinPrintManager manager;
    manager.print(image.get());
    ASSERT_EQ(answers().printDialogs, 1);
    EXPECT_EQ(run("pdfinfo '" + answers().pdf + "' | awk '/^Pages:/ {print $2}'"), "1\n");
    // At 30 dpi the page is 240 x 320 pixels; the image 240 x 120 from row 100.
    run("pdftoppm -r 30 -png -singlefile '" + answers().pdf + "' '" + folder.file("page") + "'");
    QImage page(QString::fromStdString(folder.file("page.png")));
    ASSERT_EQ(page.width(), 240);
    ASSERT_EQ(page.height(), 320);
    auto colour = [&](int x, int y) { return page.pixelColor(x, y); };
    EXPECT_EQ(colour(120, 95), QColor(Qt::white)) << "above the image";
    EXPECT_EQ(colour(120, 225), QColor(Qt::white)) << "below the image";
    EXPECT_GT(colour(2, 105).red(), 200) << "the top half of the image is printed on top";
    EXPECT_LT(colour(2, 105).blue(), 60);
    EXPECT_GT(colour(237, 214).blue(), 200);
    EXPECT_LT(colour(237, 214).red(), 60);
}

TEST_F(PrintTest, ACancelledPrintDialogIsSilentAndPrintsNothing) {
    answers().accept = false;
    om::RefPtr<ilImage> image(new ilKVMemoryImg(20, 10, 1, 4, ilUChar, ilInterleaved));
    TpWinPrintManager manager;
    manager.print(image.get());
    EXPECT_EQ(answers().printDialogs, 1);
    EXPECT_EQ(run("ls '" + folder.path() + "'"), "");
    manager.print(nullptr);
    EXPECT_EQ(answers().printDialogs, 1) << "nothing without an image";
}

TEST_F(PrintTest, PageSetupStartsAtHalfAnInchAndKeepsTheChosenMargins) {
    TpWinPrintManager manager;
    answers().setMargins = true;
    answers().chosen = {250, 250, 250, 250};
    manager.pageSetup();
    EXPECT_EQ(answers().shown.left, 500);
    EXPECT_EQ(answers().shown.bottom, 500);
    manager.pageSetup();
    EXPECT_EQ(answers().shown.left, 250);
    EXPECT_EQ(answers().shown.top, 250);
    answers().accept = false;
    answers().chosen = {900, 900, 900, 900};
    manager.pageSetup();
    EXPECT_EQ(manager.margins().left, 250) << "a cancelled Page Setup keeps the margins";
}

TEST(PrintFit, KeepsProportionsOnPaperAndHonoursMarginsAndOffsets) {
    const struct {
        int32_t w, h;
        native::PrinterCaps caps;
        native::PageMargins margins;
        TpPrintRect expected;
    } cases[] = {
        {2000, 1000, {4800, 6400, 600, 600, 0, 0}, {}, {0, 2000, 4800, 2400}},
        // 600 x 1200 dpi: twice as many rows per inch, so the height in pixels doubles.
        {2000, 1000, {4800, 12800, 600, 1200, 0, 0}, {}, {0, 4000, 4800, 4800}},
        // A tall image fills the height and is centred horizontally.
        {1000, 4000, {4800, 6400, 600, 600, 0, 0}, {}, {1600, 0, 1600, 6400}},
        // Half-inch margins less the printable area's offset of 100 pixels.
        {2000, 1000, {4800, 6400, 600, 600, 100, 100}, {500, 500, 500, 500}, {200, 2100, 4400, 2200}},
    };
    for (const auto& c : cases) {
        const TpPrintRect r = TpWinPrintManager::fitToPage(c.w, c.h, c.caps, c.margins);
        EXPECT_EQ(std::vector<int32_t>({r.x, r.y, r.width, r.height}),
                  std::vector<int32_t>({c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
            << c.w << "x" << c.h << " dpi " << c.caps.logPixelsX << "x" << c.caps.logPixelsY;
    }
}

}  // namespace
