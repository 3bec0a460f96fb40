// Stylus Responsiveness from its real template: the slider's mapping both ways, what the slider writes
// and when, the pen range rebuilt with the new multiplier, and the advice text and greying that follow the
// current brush; closing and opening again starts from the stored value.
#include <QSlider>

#include "Brushes/Presets/BrushPreset.h"
#include "Canvas/Input/PressureMapping.h"
#include "Canvas/View/WinPindleViewController.h"
#include "PaintManager/Strokes/PressureConditioner.h"
#include "Tools/Brush/Brush.h"
#include "UI/Dialogs/Framework/tests/DialogFixture.h"
#include "UI/Dialogs/Small/StylusResponsiveness.h"
#include "UI/Dialogs/Small/tests/SmallShots.h"
#include "XML/UserPreferences.h"

namespace {

using namespace dialog_fixture;
using Dialog = TpWin32PenPressureDialog;

float& multiplier() {
    return omUserPreference::registerFloat(u"Pen Pressure Multiplier", 1.0f);
}

HWND stylusWindow() {
    auto* controller = dynamic_cast<TpWinPenPressureController*>(TpPenPressureController::instance());
    return controller != nullptr ? controller->dialog().windowHandle() : nullptr;
}

int sliderPosition() {
    return int(SendDlgItemMessageW(stylusWindow(), Dialog::kSlider, TBM_GETPOS, 0, 0));
}

bool itemEnabled(int id) {
    return IsWindowEnabled(GetDlgItem(stylusWindow(), id));
}

void usePreset(float radiusMin, float radiusMax, float flowMin, float flowMax) {
    om::RefPtr<BrushPreset> preset = new BrushPreset();
    preset->setRadius(radiusMin, radiusMax);
    preset->setFlow(flowMin, flowMax);
    TpBrush::setCurrentPreset(preset.get(), false);
}

class StylusTest : public DialogTest {
protected:
    void TearDown() override {
        closeStylusResponsiveness();
        multiplier() = 1.0f;
        TpPindleViewController::setCurrent(nullptr);
        DialogTest::TearDown();
    }
};

TEST(StylusMapping, SliderPositionsAndMultipliers) {
    struct Case {
        int position;
        float multiplier;  // as stored for the position
        int shownAgain;    // the position that multiplier shows
    };
    const Case cases[] = {{0, 2.0f, 0}, {100, 1.0f, 100}, {75, 1.25f, 75}, {40, 1.6f, 39}, {50, 1.5f, 50}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(TpPenPressureController::multiplierForPosition(c.position), c.multiplier) << c.position;
        EXPECT_EQ(TpPenPressureController::positionForMultiplier(TpPenPressureController::multiplierForPosition(c.position)),
                  c.shownAgain)
            << c.position;
    }
    // 40 stores a float a little above 1.6.
    EXPECT_GT(TpPenPressureController::multiplierForPosition(40), 1.6f - 1e-7f);
    // Values from an edited preferences file go to the nearer end.
    EXPECT_EQ(TpPenPressureController::positionForMultiplier(3.5f), 0);
    EXPECT_EQ(TpPenPressureController::positionForMultiplier(0.25f), 100);
    EXPECT_EQ(TpPenPressureController::positionForMultiplier(std::nanf("")), 100);
}

TEST_F(StylusTest, WithoutABrushOrAMainWindow) {
    // Before any preset is current the brush counts as insensitive.
    if (!TpBrush::getCurrentPreset()) {
        EXPECT_FALSE(TpPenPressureController::isCurrentBrushPressureSensitive());
    }
    TpWinPenPressureController orphan;
    EXPECT_FALSE(orphan.open(nullptr));
    orphan.show();  // no window: nothing to show
    EXPECT_EQ(orphan.dialog().windowHandle(), nullptr);
}

TEST_F(StylusTest, TheSliderWritesThePreferenceAndRebuildsThePenRange) {
    usePreset(2.0f, 40.0f, 0.5f, 0.5f);
    TpWinPindleViewController view;
    TpPindleViewController::setCurrent(&view);
    setRawPressureRange(TpTabletInterface::PointerInput, 0, 1024.0);
    multiplier() = 1.25f;

    showStylusResponsiveness(&owner);
    const HWND d = stylusWindow();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(IsWindowVisible(d));
    EXPECT_EQ(sliderPosition(), 75);

    // The keyboard moves the slider: every step applies at once, and the pen range follows.
    auto* slider = controlAs<QSlider>(GetDlgItem(d, Dialog::kSlider));
    ASSERT_NE(slider, nullptr);
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(sliderPosition(), 0);
    EXPECT_FLOAT_EQ(multiplier(), 2.0f);
    EXPECT_EQ(pressureConditioner(TpTabletInterface::PointerInput).GetMaximumRaw(), 512);
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_FLOAT_EQ(multiplier(), 1.0f);
    EXPECT_EQ(pressureConditioner(TpTabletInterface::PointerInput).GetMaximumRaw(), 1024);

    // Requests 0 to 7 read the slider; the end of tracking (8) writes nothing; others are not handled.
    SendDlgItemMessageW(d, Dialog::kSlider, TBM_SETPOS, 1, 40);
    multiplier() = 1.75f;
    SendMessage(d, WM_HSCROLL, MAKEWPARAM(8, 0), LPARAM(GetDlgItem(d, Dialog::kSlider)));
    EXPECT_FLOAT_EQ(multiplier(), 1.75f);
    EXPECT_EQ(TpWin32Dialog::fromHandle(d)->onHScroll(8, 0, nullptr), 1);
    EXPECT_EQ(TpWin32Dialog::fromHandle(d)->onHScroll(9, 0, nullptr), 0);
    EXPECT_FLOAT_EQ(multiplier(), 1.75f);
    EXPECT_EQ(TpWin32Dialog::fromHandle(d)->onHScroll(5, 0, nullptr), 1);
    EXPECT_FLOAT_EQ(multiplier(), TpPenPressureController::multiplierForPosition(40));
    EXPECT_EQ(pressureConditioner(TpTabletInterface::PointerInput).GetMaximumRaw(), 639);
    saveShot(hostWidget(d), "stylus-responsiveness");

    // Closing and choosing the menu item again makes a new window from the stored value: 40 shows 39.
    SendMessage(d, WM_CLOSE, 0, 0);
    EXPECT_EQ(TpPenPressureController::instance(), nullptr);
    showStylusResponsiveness(&owner);
    EXPECT_NE(stylusWindow(), nullptr);
    EXPECT_EQ(sliderPosition(), 39);
    // Escape closes it too.
    SendMessage(stylusWindow(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(TpPenPressureController::instance(), nullptr);
}

TEST_F(StylusTest, TheAdviceAndTheGreyingFollowTheBrush) {
    const std::u16string sensitive =
        u"To make your brush more pressure-sensitive, create a do-it-yourself brush, and change the size and "
        u"opacity.\n\nTest the stylus on the canvas until it feels right.";
    const std::u16string insensitive =
        u"You need a pressure-sensitive brush to see its effects.\n\nSee Help for more information.";
    struct Case {
        const char* what;
        float radius[2], flow[2];
        bool sensitive;
    };
    const Case cases[] = {
        {"flat radius, varying flow", {10, 10}, {0.2f, 0.9f}, true},
        {"varying radius, flat flow", {3, 30}, {0.5f, 0.5f}, true},
        {"both flat", {10, 10}, {0.5f, 0.5f}, false},
        {"another sensitive brush", {1, 20}, {0.1f, 1.0f}, true},
        {"flat again", {5, 5}, {1.0f, 1.0f}, false},
    };
    usePreset(10, 10, 0.5f, 0.5f);
    showStylusResponsiveness(&owner);
    HWND d = stylusWindow();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(text(d, Dialog::kAdviceText), insensitive);
    EXPECT_EQ(text(d, Dialog::kHelpText),
              u"This slider will change how the stylus responds to pressure in the program.");
    EXPECT_FALSE(itemEnabled(Dialog::kSlider));
    saveShot(hostWidget(d), "stylus-responsiveness-flat-brush");
    for (const Case& c : cases) {
        usePreset(c.radius[0], c.radius[1], c.flow[0], c.flow[1]);
        // The user edits the text away; only a change of sensitivity writes it again.
        SetDlgItemTextW(d, Dialog::kAdviceText, u"edited");
        const bool changes = TpPenPressureController::instance()->storedSensitivity() != c.sensitive;
        TpPenPressureController::refreshForCurrentBrush();
        EXPECT_EQ(text(d, Dialog::kAdviceText), changes ? (c.sensitive ? sensitive : insensitive) : u"edited") << c.what;
        for (int id : {Dialog::kSlider, Dialog::kLessLabel, Dialog::kMoreLabel}) {
            EXPECT_EQ(itemEnabled(id), c.sensitive) << c.what << " item " << id;
        }
        // Choosing the menu item again refreshes whatever changed.
        showStylusResponsiveness(&owner);
        EXPECT_EQ(stylusWindow(), d);
        EXPECT_EQ(text(d, Dialog::kAdviceText), c.sensitive ? sensitive : insensitive) << c.what;
        EXPECT_EQ(itemEnabled(Dialog::kSlider), c.sensitive) << c.what;
    }
    // Without a window nothing is refreshed.
    closeStylusResponsiveness();
    TpPenPressureController::refreshForCurrentBrush();
    EXPECT_EQ(TpPenPressureController::instance(), nullptr);
}

}  // namespace
