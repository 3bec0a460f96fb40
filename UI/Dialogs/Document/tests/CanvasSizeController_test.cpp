// The Canvas Size controller and its dialog: the side limits as tables, committed sides with their range
// messages, the shared unit with the current size in pixels, the anchor grid, and OK and Cancel as a user
// presses them, OK leaving alone a size that a rounded field shows.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <cctype>
#include <string>

#include "UI/Dialogs/Document/CanvasSizeController.h"
#include "UI/Dialogs/Document/CanvasSizeDialog.h"

namespace {

using Controller = TpCanvasSizeController;
using Form = TpQCanvasSizeDialog::Form;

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

// A controller over a canvas, its dialog filled as run() fills it.
struct Opened {
    Opened(int32_t w, int32_t h, float ppi = 100) {
        c.currentWidth = w;
        c.currentHeight = h;
        c.setResolution(ppi, 0);
        c.reset();
    }
    Controller c;
};

TEST(CanvasSizeController, TheLargestSidesAndTheAllowedSizes) {
    struct Limit {
        float height;
        int32_t maxWidth;
    };
    for (const Limit& k : {Limit{8000, 12500}, Limit{5000, 20000}, Limit{30001, 3333}, Limit{15, 30000},
                           Limit{100000, 3333}, Limit{3334, 29994}}) {
        Controller c;
        c.newHeight = k.height;
        EXPECT_EQ(c.maxWidth(), k.maxWidth) << k.height;
        c.newWidth = k.height;
        EXPECT_EQ(c.maxHeight(), k.maxWidth) << k.height;
    }
    struct Size {
        float width, height;
        bool widthEdited, heightEdited, allowed;
    };
    const Size sizes[] = {
        {20000, 5000, true, false, true},   // exactly the area
        {20001, 5000, true, false, false},  // the edited width gives way
        {20000, 5001, false, true, false},
        {16, 16, true, false, true},
        {15.9f, 100, true, false, false},
        {30001, 100, true, false, false},
        {1023.6f, 768, true, false, true},
    };
    for (const Size& k : sizes) {
        Controller c;
        c.newWidth = k.width;
        c.newHeight = k.height;
        EXPECT_EQ(c.isSizeAllowed(k.widthEdited, k.heightEdited), k.allowed) << k.width << "x" << k.height;
    }
}

TEST(CanvasSizeController, CommittedSidesShowTheirRangeInTheFieldsUnit) {
    Opened o(4000, 8000);
    Controller& c = o.c;
    const Form& f = c.dialog().form();
    EXPECT_TRUE(c.setWidth(20000));
    EXPECT_EQ(shown(f.errorMessage), "A value between 16 pixels and 12500 pixels is required.");
    EXPECT_FALSE(f.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_FLOAT_EQ(c.newWidth, 20000) << "the refused value stays";
    // 20000 x 5000 is exactly the area limit: accepted, and the message goes.
    EXPECT_FALSE(c.setHeight(5000));
    EXPECT_TRUE(f.errorMessage->isHidden());
    EXPECT_TRUE(f.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    // The same whole number of pixels changes nothing.
    EXPECT_FALSE(c.setHeight(5000.7f));
    EXPECT_FLOAT_EQ(c.newHeight, 5000);

    // Percent: both fields at once, the current size still in pixels, the range as percentages.
    f.updatedWidthCombo->setCurrentIndex(0);
    EXPECT_EQ(f.updatedHeightCombo->currentIndex(), 0);
    EXPECT_EQ(c.heightUnit, Controller::kPercent);
    EXPECT_EQ(f.currentWidthValueLabel->text().toStdString(), "4000 pixels");
    EXPECT_EQ(f.updatedWidthSpin->value(), 500);
    EXPECT_EQ(f.updatedWidthSpin->decimals(), 0);
    EXPECT_TRUE(c.setHeight(400));
    EXPECT_EQ(shown(f.errorMessage), local("A value between 0.2% and 62.5% is required."));
}

TEST(CanvasSizeController, LengthsShowTwoDecimalsAndTheCurrentSizeInTheUnit) {
    Opened o(1024, 768);
    const Form& f = o.c.dialog().form();
    f.updatedHeightCombo->setCurrentIndex(2);  // inches
    EXPECT_EQ(f.updatedWidthCombo->currentIndex(), 2);
    EXPECT_EQ(f.updatedWidthSpin->decimals(), 2);
    EXPECT_DOUBLE_EQ(f.updatedWidthSpin->value(), 10.24);
    EXPECT_DOUBLE_EQ(f.updatedHeightSpin->value(), 7.68);
    EXPECT_EQ(f.currentWidthValueLabel->text().toStdString(), local("10.24 inches"));
    EXPECT_EQ(f.currentMemoryValueLabel->text(), f.updatedMemoryValueLabel->text());
}

TEST(CanvasSizeController, TheAnchorGridChecksOneButton) {
    Opened o(100, 100);
    const Form& f = o.c.dialog().form();
    const int x[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
    const int y[9] = {1, 1, 1, 0, 0, 0, -1, -1, -1};
    for (int i = 0; i < 9; ++i) {
        QTest::mouseClick(f.anchors[i], Qt::LeftButton);
        EXPECT_EQ(o.c.anchorX, x[i]) << i;
        EXPECT_EQ(o.c.anchorY, y[i]) << i;
        for (int j = 0; j < 9; ++j)
            EXPECT_EQ(f.anchors[j]->isChecked(), i == j) << i << " " << j;
    }
    // A pair off the grid shows the centre.
    o.c.dialog().showAnchor(2, 5);
    EXPECT_TRUE(f.anchors[4]->isChecked());
}

TEST(CanvasSizeController, OkTakesTheTypedSizeAndLeavesARoundedFieldAlone) {
    struct Case {
        const char* what;
        int unitIndex;                             // of the width list
        std::function<void(const Form&)> steps;    // before OK
        float width, height;
        int anchorX, anchorY;
    };
    const auto type = [](QDoubleSpinBox* spin, const char* keys) {
        QLineEdit* field = spin->findChild<QLineEdit*>();
        field->selectAll();
        QTest::keyClicks(field, keys);
    };
    const Case cases[] = {
        // 1000 pixels at 300 per inch show as 3.33 inches, which would read back as 999.
        {"inches, no edit", 2, [](const Form&) {}, 1000, 700, 0, 0},
        {"a typed width and the south-east anchor", 1,
         [&](const Form& f) {
             type(f.updatedWidthSpin, "1200");
             QTest::mouseClick(f.anchors[8], Qt::LeftButton);
         },
         1200, 700, 1, -1},
    };
    for (const Case& k : cases) {
        Controller c;
        c.currentWidth = 1000;
        c.currentHeight = 700;
        c.setResolution(300, 0);
        QTimer::singleShot(20, [&] {
            const Form& f = c.dialog().form();
            EXPECT_EQ(c.dialog().focusWidget(), f.updatedWidthSpin) << k.what;
            f.updatedWidthCombo->setCurrentIndex(k.unitIndex);
            k.steps(f);
            QTest::mouseClick(f.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        EXPECT_TRUE(c.run()) << k.what;
        EXPECT_FLOAT_EQ(c.newWidth, k.width) << k.what;
        EXPECT_FLOAT_EQ(c.newHeight, k.height) << k.what;
        EXPECT_EQ(c.anchorX, k.anchorX) << k.what;
        EXPECT_EQ(c.anchorY, k.anchorY) << k.what;
    }
    Controller cancelled;
    cancelled.currentWidth = cancelled.currentHeight = 100;
    QTimer::singleShot(20, [&] {
        QTest::keyClick(cancelled.dialog().form().updatedWidthSpin->findChild<QLineEdit*>(), Qt::Key_Escape);
    });
    EXPECT_FALSE(cancelled.run());
    EXPECT_TRUE(cancelled.cancelled);
}

}  // namespace
