// The Image Size controller's rules as tables: the largest sizes under the proportion lock and without
// it, committed sizes with their range messages in pixels and percent, the resolution's range, unit
// changes, resampling switched off, and OK without an edit, read back from the real dialog.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "UI/Dialogs/Document/ImageSizeController.h"
#include "UI/Dialogs/Document/ImageSizeDialog.h"

namespace {

// The canvas values the window controller sets, then the fields filled.
struct Canvas {
    int32_t width, height;
    float resolution = 100;  // pixels per inch
};

void fill(TpImageSizeController& c, Canvas canvas) {
    c.canvasWidth = canvas.width;
    c.canvasHeight = canvas.height;
    c.resolution = canvas.resolution;
    c.resolutionUnit = kImageSizePixelsPerInch;
    c.canvasResolution = canvas.resolution;
    c.initializeFields();
}

// Decimals as the user's locale writes them (the tests run under a comma locale).
std::string local(std::string text) {
    const char point = QLocale::system().decimalPoint().toLatin1().at(0);
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '.' && std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 1])))
            text[i] = point;
    }
    return text;
}

std::string shown(const QLabel* label) {
    return label->isHidden() ? std::string() : label->text().toStdString();
}

bool okEnabled(TpImageSizeController& c) {
    return c.dialog().form().buttonBox->button(QDialogButtonBox::Ok)->isEnabled();
}

TEST(ImageSizeController, TheLargestSizesKeepTheShapeUnderTheLockAndTheAreaWithout) {
    struct Case {
        Canvas canvas;
        bool locked;
        float width, height;
        int32_t maxWidth, maxHeight;
    };
    const Case cases[] = {
        {{1000, 500}, true, 1000, 500, 14142, 7071},
        {{3000, 3000}, true, 3000, 3000, 10000, 10000},
        {{500, 1000}, true, 500, 1000, 7071, 14142},
        // Without the lock the other side's area share, within the side limits.
        {{1000, 1000}, false, 20000, 1000, 30000, 5000},
        {{1000, 1000}, false, 1000, 1000, 30000, 30000},
        {{1000, 1000}, false, 1000, 30001, 3333, 30000},
    };
    for (const Case& k : cases) {
        TpImageSizeController c;
        fill(c, k.canvas);
        c.setConstrainProportions(k.locked);
        c.width = k.width;
        c.height = k.height;
        EXPECT_EQ(c.maxWidth(), k.maxWidth) << k.canvas.width << "x" << k.canvas.height << " " << k.locked;
        EXPECT_EQ(c.maxHeight(), k.maxHeight) << k.canvas.width << "x" << k.canvas.height << " " << k.locked;
    }
}

TEST(ImageSizeController, CommittedSidesAreHeldToTheirRangeWithTheMessageInTheFieldsUnit) {
    enum Side { Width, Height };
    struct Case {
        const char* what;
        Canvas canvas;
        bool locked;
        int32_t unit;
        Side side;
        float value;
        bool refused;
        const char* message;  // with "." for the locale's decimal point
        float width, height;  // stored afterwards
    };
    const Case cases[] = {
        {"lock, 1000x500, height 8000", {1000, 500}, true, kImageSizePixels, Height, 8000, true,
         "A value between 16 pixels and 7071 pixels is required.", 14142, 8000},
        {"aspect 0.5: the smallest height keeps the width at 16", {500, 1000}, true, kImageSizePixels, Height, 90000,
         true, "A value between 32 pixels and 14142 pixels is required.", 7071, 90000},
        {"below the smallest side", {3000, 3000}, true, kImageSizePixels, Height, 15, true,
         "A value between 16 pixels and 10000 pixels is required.", 16, 15},
        {"within half a pixel of the bound passes", {3000, 3000}, true, kImageSizePixels, Width, 10000.4f, false, "",
         10000.4f, 10000},
        {"no lock: the area gives way", {1000, 1000}, false, kImageSizePixels, Width, 20000, false, "", 20000, 1000},
        {"percent of the canvas", {1000, 500}, true, kImageSizePercent, Width, 50, false, "", 500, 250},
        {"percent in the message", {1000, 500}, true, kImageSizePercent, Height, 2000, true,
         "A value between 3.2% and 1414.2% is required.", 14142, 10000},
    };
    for (const Case& k : cases) {
        TpImageSizeController c;
        fill(c, k.canvas);
        if (!k.locked)
            c.dialog().setProportionLocked(false);
        c.setPixelWidthUnit(k.unit);
        const bool refused = k.side == Width ? c.setPixelWidth(k.value) : c.setPixelHeight(k.value);
        EXPECT_EQ(refused, k.refused) << k.what;
        EXPECT_EQ(shown(c.dialog().form().errorMessage), local(k.message)) << k.what;
        EXPECT_EQ(okEnabled(c), !k.refused) << k.what;
        EXPECT_FLOAT_EQ(c.width, k.width) << k.what;
        EXPECT_FLOAT_EQ(c.height, k.height) << k.what;
    }
    // The refused entry stays in its field; the other side shows what the lock made of it.
    TpImageSizeController c;
    fill(c, {1000, 500});
    c.setPixelHeight(8000);
    EXPECT_EQ(c.dialog().form().dimensionsHeightSpin->value(), 8000);
    EXPECT_EQ(c.dialog().form().dimensionsWidthSpin->value(), 14142);
    // Without the lock, a height the width leaves no area for; the next accepted edit clears the message.
    c.dialog().setProportionLocked(false);
    c.setPixelWidth(20000);
    EXPECT_TRUE(c.setPixelHeight(6000));
    EXPECT_EQ(shown(c.dialog().form().errorMessage), "A value between 16 pixels and 5000 pixels is required.");
    EXPECT_FALSE(c.setPixelHeight(5000));
    EXPECT_TRUE(c.dialog().form().errorMessage->isHidden());
    EXPECT_TRUE(okEnabled(c));
}

TEST(ImageSizeController, TheResolutionKeepsTheDocumentSizeWithinThePixelLimits) {
    TpImageSizeController c;
    fill(c, {1000, 500});  // 10 x 5 inches at 100 pixels per inch
    EXPECT_EQ(c.documentWidthUnit, kImageSizeInches);
    EXPECT_FLOAT_EQ(c.documentWidth, 10);
    EXPECT_TRUE(c.setResolution(5000));
    EXPECT_EQ(shown(c.dialog().form().errorMessage),
              local("A value between 3.2 pixels/inch and 3000 pixels/inch is required."));
    EXPECT_EQ(c.dialog().form().documentResolutionSpin->value(), 3000);
    EXPECT_FLOAT_EQ(c.width, 30000);
    EXPECT_FLOAT_EQ(c.height, 15000);
    // A change below 0.00001 is none, and clears nothing.
    EXPECT_FALSE(c.setResolution(3000.000001f));
    EXPECT_FALSE(c.dialog().form().errorMessage->isHidden());
    EXPECT_FALSE(c.setResolution(200));
    EXPECT_FLOAT_EQ(c.width, 2000);

    // Another resolution unit: the number changes, the document stays 10 inches wide.
    c.setResolutionUnit(kImageSizePixelsPerCentimetre);
    EXPECT_NEAR(c.resolution, 78.740158f, 1e-4);
    EXPECT_NEAR(c.dialog().form().documentResolutionSpin->value(), 78.74, 1e-9);
    EXPECT_NEAR(c.documentWidth, 10, 1e-4);

    // With pixels as the document unit a resolution leaves the pixels at the canvas size.
    TpImageSizeController pixels;
    fill(pixels, {1000, 500});
    pixels.setPixelWidth(1200);
    pixels.setDocumentWidthUnit(kImageSizePixels);
    EXPECT_FALSE(pixels.setResolution(150));
    EXPECT_FLOAT_EQ(pixels.width, 1000);
    EXPECT_FLOAT_EQ(pixels.height, 500);
}

TEST(ImageSizeController, WithoutResamplingALengthChangesTheResolutionNeverThePixels) {
    TpImageSizeController c;
    fill(c, {1000, 500});
    c.setPixelWidth(1500);
    c.dialog().form().resampleCheck->setChecked(false);
    const TpQImageSizeDialog::Form& f = c.dialog().form();
    EXPECT_FALSE(f.dimensionsGroup->isEnabled());
    EXPECT_TRUE(f.dimensionsProportionLock->isChecked());
    EXPECT_TRUE(f.documentProportionLock->isChecked());
    EXPECT_FLOAT_EQ(c.width, 1000) << "the canvas size comes back";
    EXPECT_FALSE(c.setDocumentWidth(5));
    EXPECT_FLOAT_EQ(c.resolution, 200);
    EXPECT_FLOAT_EQ(c.width, 1000);
    EXPECT_NEAR(f.documentHeightSpin->value(), 2.5, 1e-9);
    // A length that would need a resolution beyond 100000 keeps the old one and says which lengths fit.
    EXPECT_TRUE(c.setDocumentWidth(0.001f));
    EXPECT_FLOAT_EQ(c.resolution, 200);
    EXPECT_EQ(shown(f.errorMessage), local("A value between 0.01 inches and 1000000 inches is required."));
}

TEST(ImageSizeController, OkWithoutAnEditKeepsTheSizeThatTheRoundedFieldsShow) {
    struct Case {
        Canvas canvas;
        const char* typed;  // into the pixel width, nothing when empty
        float width, height, resolution;
    };
    // 1000 pixels at 300 pixels per inch show as 3.33 inches, which would read back as 999 pixels.
    const Case cases[] = {
        {{1000, 700, 300}, "", 1000, 700, 300},
        {{1000, 700, 300}, "1500", 1500, 1050, 300},
    };
    for (const Case& k : cases) {
        TpImageSizeController c;
        c.canvasWidth = k.canvas.width;
        c.canvasHeight = k.canvas.height;
        c.resolution = c.canvasResolution = k.canvas.resolution;
        QTimer::singleShot(20, [&] {
            QLineEdit* field = c.dialog().form().dimensionsWidthSpin->findChild<QLineEdit*>();
            if (*k.typed != '\0') {
                field->selectAll();
                QTest::keyClicks(field, k.typed);
            }
            QTest::mouseClick(c.dialog().form().buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        EXPECT_TRUE(c.runDialog()) << k.typed;
        EXPECT_FLOAT_EQ(c.width, k.width) << k.typed;
        EXPECT_FLOAT_EQ(c.height, k.height) << k.typed;
        EXPECT_FLOAT_EQ(c.resolution, k.resolution) << k.typed;
        EXPECT_EQ(c.resolutionUnit, kImageSizePixelsPerInch);
    }
}

}  // namespace
