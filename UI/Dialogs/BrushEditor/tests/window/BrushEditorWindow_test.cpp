// The "Brush Properties" window over the factory library, offscreen: previews coalesce, sections collapse
// and keep their rows' availability, check boxes stay quiet when nothing changes, the wheel scrolls the
// panel instead of changing a value, the remembered tab and geometry, and the sizes at the monitor's
// scale (the suite runs once at 96 DPI and once more under QT_FONT_DPI=144).

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <cmath>

#include "Brushes/Management/BrushManagerServices.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "Tools/Brush/BrushResize.h"
#include "UI/Dialogs/BrushEditor/BrushEditorInstall.h"
#include "UI/Dialogs/BrushEditor/BrushParameterWidget.h"
#include "UI/Dialogs/BrushEditor/CustomBrushImageWidgets.h"
#include "UI/Dialogs/BrushEditor/tests/BrushEditorFakes.h"
#include "UI/Dialogs/BrushEditor/tests/window/WindowFixture.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Panes/Brushes/BrushGroup.h"
#include "UI/Panes/Brushes/BrushWindowsSeams.h"
#include "UI/Qt/ClickableLabel.h"
#include "UI/Qt/ComboBox.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "UI/Qt/TabBar.h"
#include "XML/UserPreferences.h"

using namespace brusheditorwindowtest;
using testing_support::runUntil;

namespace {

class BrushEditorWindow : public WindowFixture {
protected:
    void SetUp() override {
        // The base set-up comes first, because the steps after it already use the controller and
        // the window.
        WindowFixture::SetUp();
        for (int section = 0; section < TpQBrushEditorDialogController::kSectionCount; ++section) {
            // toggleSection flips the state, so only collapsed sections are toggled. Each test
            // then starts with every section expanded, whatever an earlier one left behind.
            if (!controller().sectionExpanded(section)) {
                controller().toggleSection(section);
            }
        }
        // Index 1 is the Advanced tab, whose rows most tests here read. The events run afterwards
        // so that pending layout work is done before anything is measured.
        dialog()->tabWidget()->setCurrentIndex(1);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT ends a test early, so a test that turned the opacity
        // rows off cannot pass that on to the next one.
        dialog()->setOpacityRowsAvailable(true);
        WindowFixture::TearDown();
    }

    // Events for a while, for what must not happen in it.
    static void settle(int ms) {
        QElapsedTimer clock;
        clock.start();
        // The condition is only that the time has passed, so the wait normally lasts about ms; the
        // extra second is an upper limit.
        runUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
    }
};

TEST_F(BrushEditorWindow, FivePreviewRequestsWithinTheDelayRenderOnceAndARequestDoesNotRestartTheTimer) {
    // A preview still pending from the set-up would add a render of its own, so counting starts
    // with the timer idle.
    ASSERT_TRUE(runUntil([] { return !dialog()->previewTimer().isActive(); }));
    const int before = dialog()->previewRenders();
    dialog()->scheduleBrushPreview();
    QElapsedTimer clock;
    clock.start();
    // No events run here, so the timer cannot fire: what is left of it only shrinks unless restarted. The
    // timer reads whole milliseconds and a coarse timer may be moved by one, so 5 ms go by for a margin of 3.
    while (clock.elapsed() < 5) {
    }
    // With the request before the wait this makes five. A restart by any of these would bring the
    // remaining time back to about the full delay, above the limit checked next.
    for (int i = 0; i < 4; ++i) {
        dialog()->scheduleBrushPreview();
    }
    EXPECT_LE(dialog()->previewTimer().remainingTime(), TpQBrushEditorDialog::kPreviewDelayMs - 3);
    ASSERT_TRUE(runUntil([&] { return dialog()->previewRenders() > before; }));
    // Counting straight after the first render would miss a late second one, so events run for
    // another 50 ms before the exact count is taken.
    settle(50);
    EXPECT_EQ(dialog()->previewRenders(), before + 1);
    EXPECT_FALSE(dialog()->previewLabel()->pixmap().isNull()) << "the stroke preview shows";

    // A drag over the Size row's slider, five moves, asks for one render too.
    dialog()->tabWidget()->setCurrentIndex(0);
    // Id 10 is the Size row of the Basic tab, which was made current just before so that its
    // slider can take the mouse.
    TpQBrushParameterWidget* size = dialog()->basicRow(10);
    ASSERT_NE(size, nullptr);
    const int again = dialog()->previewRenders();
    const float radius = libraryBrush()->getRadius().maximum;
    QSlider* slider = size->slider();
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4, y));
    for (int step = 1; step <= 4; ++step) {
        // The moves end at 8 * 4 = 32 pixels past the press, which is also the release point, so
        // the release itself changes no position.
        QTest::mouseMove(slider, QPoint(slider->width() / 4 + 8 * step, y));
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4 + 32, y));
    // Without this check, a drag that missed the slider would look like a problem with the preview
    // count.
    EXPECT_NE(libraryBrush()->getRadius().maximum, radius) << "the drag reached the brush";
    ASSERT_TRUE(runUntil([&] { return dialog()->previewRenders() > again; }));
    settle(50);
    EXPECT_EQ(dialog()->previewRenders(), again + 1);
}

TEST_F(BrushEditorWindow, CollapsingPressureHidesItsRowsAndExpandingKeepsUnavailableOpacityRowsHidden) {
    brusheditortest::FakeDialogStates states;
    states.collapsed = 0;
    const auto hidden = [](int32_t id) { return dialog()->advancedRow(id)->isHidden(); };
    QTest::mouseClick(dialog()->sectionWidget(TpQBrushEditorDialog::kSectionTitles + 0), Qt::LeftButton);
    EXPECT_FALSE(controller().sectionExpanded(0));
    // The controller counts sections from 0 and the remembered state from 1, so section 0 is asked
    // for as group 1.
    EXPECT_TRUE(states.isGroupCollapsed(1)) << "the collapse is remembered for section 1";
    // Ids 18 to 23 are the rows of this section, and 24 already belongs to the next.
    for (int32_t id = 18; id <= 23; ++id) {
        EXPECT_TRUE(hidden(id)) << id;
    }
    EXPECT_FALSE(hidden(24)) << "the next section stays";

    // The flag changes while the section is collapsed, so rows 20 and 21 now have two reasons to
    // be hidden. Expanding may remove only one of them, while 18, 19, 22 and 23 come back.
    dialog()->setOpacityRowsAvailable(false);
    QTest::mouseClick(dialog()->sectionWidget(TpQBrushEditorDialog::kSectionTitles + 0), Qt::LeftButton);
    EXPECT_FALSE(states.isGroupCollapsed(1));
    for (int32_t id : {18, 19, 22, 23}) {
        EXPECT_FALSE(hidden(id)) << id;
    }
    EXPECT_TRUE(hidden(20));
    EXPECT_TRUE(hidden(21));
    // Row 30 lies outside the collapsed section, so the availability flag alone hides it.
    EXPECT_TRUE(hidden(30)) << "opacity randomness follows the same flag";
}

TEST_F(BrushEditorWindow, TextureBodiesFollowTheirBoxesOnlyWhileNibIsExpanded) {
    // A body needs two things to show: its box checked and section 2, Nib, expanded. The steps
    // below change one at a time, with box 34 for the shape and box 37 for the paper texture.
    QWidget* shapeBody = dialog()->sectionWidget(TpQBrushEditorDialog::kShapeBody);
    QWidget* paperBody = dialog()->sectionWidget(TpQBrushEditorDialog::kPaperTextureBody);
    ASSERT_FALSE(dialog()->checkBox(34)->isChecked()) << "Round Brush has no shape";
    ASSERT_FALSE(dialog()->checkBox(37)->isChecked()) << "nor a paper texture";
    EXPECT_TRUE(shapeBody->isHidden());
    EXPECT_TRUE(paperBody->isHidden());

    // Collapsed before the box is checked, so that checking must reach the brush without showing
    // the body. Expanding again has to pick up the box's new state.
    controller().toggleSection(2);
    dialog()->setParameterChecked(37, true);
    EXPECT_TRUE(libraryBrush()->getUsePaperTexture()) << "the box reached the brush";
    EXPECT_TRUE(paperBody->isHidden()) << "nothing shows while Nib is collapsed";
    controller().toggleSection(2);
    EXPECT_FALSE(paperBody->isHidden());
    EXPECT_TRUE(shapeBody->isHidden()) << "Shape is still unchecked";
    dialog()->setParameterChecked(37, false);
    EXPECT_TRUE(paperBody->isHidden());
}

TEST_F(BrushEditorWindow, ACheckBoxSetToItsOwnStateEmitsNothing) {
    QCheckBox* shape = dialog()->checkBox(34);
    QSignalSpy changes(shape, &QCheckBox::stateChanged);
    // The box's present state is passed back to it, so the check holds whether the box starts
    // checked or not.
    dialog()->setParameterChecked(34, shape->isChecked());
    EXPECT_EQ(changes.count(), 0);
    dialog()->setParameterChecked(999, true);
    EXPECT_EQ(changes.count(), 0) << "an id without a box changes nothing";
}

TEST_F(BrushEditorWindow, TheListsKeepOneItemPerValueAndTheirWidthOnlyGrows) {
    auto* tilt = qobject_cast<TpQComboBox*>(dialog()->sectionWidget(TpQBrushEditorDialog::kTiltSelector));
    ASSERT_NE(tilt, nullptr);
    ASSERT_EQ(tilt->count(), 3);
    // Value 0 is already in the list, so adding it again must leave the three items alone.
    dialog()->addTiltItem(0, u"Off");
    EXPECT_EQ(tilt->count(), 3);

    TpQComboBox* types = dialog()->brushTypeComboBox();
    const int count = types->count();
    // The width expected below rests on the added name being the longest, so a factory name of 20
    // letters or more would spoil the numbers.
    ASSERT_LT(TpQBrushEditorDialog::longestBrushTypeName(), 20) << "the factory names are shorter";
    dialog()->addBrushTypeItem(90, IString(u"XXXXXXXXXXXXXXXXXXXX"));
    // The name has 20 letters and the list reserves 25, five more. The two-letter name added next
    // leaves it at 25, as the longest name still counts.
    EXPECT_EQ(types->minimumContentsLength(), 25);
    dialog()->addBrushTypeItem(91, IString(u"XX"));
    EXPECT_EQ(types->minimumContentsLength(), 25);
    // The later item goes first: removing index count first would move the other one down to that
    // place and leave count + 1 pointing past the end.
    types->removeItem(count + 1);
    types->removeItem(count);
}

// A spontaneous wheel turn, as the window system delivers it, so that Qt passes an ignored one upwards.
void turnWheel(QWidget* target) {
    // An angle delta of -120 is one notch towards the user, which scrolls down. The pixel delta
    // stays empty, as with an ordinary wheel mouse.
    QWheelEvent wheel(QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Through notify itself: sendEvent would mark the event as the program's own again.
    QCoreApplication::instance()->notify(target, &wheel);
}

TEST_F(BrushEditorWindow, TheWheelOverASliderSpinBoxOrListScrollsThePanelAndKeepsTheValue) {
    QScrollBar* bar = dialog()->advancedScrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the sections are taller than the panel";
    TpQBrushParameterWidget* spacing = dialog()->advancedRow(24);
    auto* tilt = qobject_cast<TpQComboBox*>(dialog()->sectionWidget(TpQBrushEditorDialog::kTiltSelector));
    struct Case {
        const char* what;
        QWidget* target;
        // The three controls hold their values as different types, so each case brings a reader
        // that gives a double.
        std::function<double()> value;
    } cases[] = {
        {"slider", spacing->slider(), [=] { return double(spacing->slider()->value()); }},
        {"spin box", spacing->spinBox(), [=] { return spacing->spinBox()->value(); }},
        {"list", tilt, [=] { return double(tilt->currentIndex()); }},
    };
    // The brush is compared as well as the controls, since the turn over the slider or the spin
    // box could otherwise reach it unnoticed.
    const float brushSpacing = libraryBrush()->getSpacingBias();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the top for each case, so that a value above 0 proves this very turn scrolled
        // the panel and not the one before.
        bar->setValue(0);
        const double before = c.value();
        turnWheel(c.target);
        EXPECT_GT(bar->value(), 0) << "the panel scrolled";
        EXPECT_EQ(c.value(), before) << "the value stayed";
    }
    EXPECT_EQ(libraryBrush()->getSpacingBias(), brushSpacing);
}

// A drag on a row of a medium's own parameters scrolls the area that holds those rows, not the Advanced tab.
TEST_F(BrushEditorWindow, ADragOnAMediumsRowScrollsItsOwnArea) {
    const int32_t pencil = int32_t(TpBrushCommandMap::instance().commandForBrush(wide("Soft Pencil")));
    TpBrush::selectBrushCommand(pencil);
    // Called directly so that the window takes up the new brush within the test; the rows of its
    // medium are looked up next.
    controller().onBrushChanged(nullptr, 1);
    // A third of the height makes the rows taller than their area. The scroll bar's range follows
    // only after layout, hence the events before it is read.
    dialog()->resize(dialog()->width(), dialog()->height() / 3);
    QCoreApplication::processEvents();
    TpQBrushParameterWidget* row = dialog()->mediaRow(0);
    ASSERT_NE(row, nullptr) << "the pencil shows its medium's rows";
    QScrollBar* own = dialog()->mediaParameterArea()->verticalScrollBar();
    QScrollBar* advanced = dialog()->advancedScrollArea()->verticalScrollBar();
    ASSERT_GT(own->maximum(), 0) << "the rows are taller than their area";
    // Both bars start at 0, so a move of the wrong one shows at once.
    own->setValue(0);
    advanced->setValue(0);
    row->dragToScroll(-20);
    // A drag 20 pixels upwards raises the bar by 20, or by less if its range is shorter: with a
    // maximum of 12 it would end at 12.
    EXPECT_EQ(own->value(), std::min(20, own->maximum()));
    EXPECT_EQ(advanced->value(), 0);
    row->dragToScroll(1000);
    // From at most 20, a drag down by 1000 would lead far below zero, and the bar stops at its
    // lower end.
    EXPECT_EQ(own->value(), 0) << "clamped to the bar's range";
}

TEST_F(BrushEditorWindow, TheRememberedTabIsCurrentAndAnUnknownOneGivesBasic) {
    // This is a reference to the stored preference itself, so assigning to it below changes what
    // the next window reads.
    IString& remembered = omUserPreference::registerString(IString(u"QBrush Editor Active Tab Name"), IString(), 0);
    // The set-up left tab 1 current, and a tab widget reports only real changes, so the test goes
    // to tab 0 first to make the choice of tab 1 count.
    dialog()->tabWidget()->setCurrentIndex(0);
    dialog()->tabWidget()->setCurrentIndex(1);
    EXPECT_EQ(narrow(remembered), "advanced") << "choosing a tab remembers it";
    // The name is compared exactly: "Advanced" with a capital gives Basic, just like an empty or
    // unknown name.
    for (const auto& [name, index] : std::vector<std::pair<const char16_t*, int>>{
             {u"advanced", 1}, {u"basic", 0}, {u"", 0}, {u"Advanced", 0}, {u"elsewhere", 0}}) {
        remembered = IString(name);
        // Each row needs a window of its own, because the remembered name takes effect while the
        // window is being built.
        TpQBrushEditorDialog window;
        EXPECT_EQ(window.tabWidget()->currentIndex(), index) << narrow(IString(name));
    }
}

TEST_F(BrushEditorWindow, GeometryIsStoredUnscaledAndUnsetValuesTakeTheDefault) {
    TpQBrushEditorDialog window;
    window.resetSavedGeometry();
    const QRect unset = window.savedGeometry();
    // 32767 stands for "not set" in each of the four values.
    EXPECT_EQ(unset, QRect(32767, 32767, 32767, 32767));
    // Built after the reset, so that its constructor finds no stored geometry and has to use the
    // defaults.
    TpQBrushEditorDialog fresh;
    const float s = dpiScaleForWidget(&fresh);
    // At a scale of 1.5 this is 1050 pixels, while the default geometry below is given unscaled.
    EXPECT_EQ(fresh.height(), int(std::lround(700 * s))) << "an unset height is 700 scaled at construction";
    const QRect fallback = fresh.defaultGeometry();
    EXPECT_EQ(fallback.width(), 304);
    const int screenHeight = fresh.screen()->geometry().height();
    // The height is capped at nine tenths of the screen: a 600 pixel screen gives 540, while one
    // of 800 would allow 720 and so keeps 700.
    EXPECT_EQ(fallback.height(), std::min(700, int(screenHeight * 0.9))) << "on a " << screenHeight << " pixel screen";

    // At a scale of 1.5 the window is placed at 150, 90 with a height of 600. Saving divides the
    // scale out again, giving 100, 60 and 400, so the stored values suit a monitor of any scale.
    fresh.setGeometry(QRect(int(std::lround(100 * s)), int(std::lround(60 * s)), fresh.width(), int(std::lround(400 * s))));
    fresh.saveGeometry();
    EXPECT_EQ(fresh.savedGeometry(), QRect(100, 60, 304, 400));
    // The stored geometry outlives this window, so it is cleared for those that are built later.
    fresh.resetSavedGeometry();
}

// The window's sizes at the monitor's scale, from its style sheets: the table for 96 and 144 DPI.
TEST_F(BrushEditorWindow, SizesFollowTheMonitorsScale) {
    const float s = dpiScaleForWidget(dialog());
    // The table below has columns for these two scales only, so any other ends the test here.
    ASSERT_TRUE(s == 1.0f || s == 1.5f) << s;
    const bool large = s > 1.0f;
    QWidget* shapeImport = dialog()->sectionWidget(TpQBrushEditorDialog::kShapeImport);
    QWidget* paperCapture = dialog()->sectionWidget(TpQBrushEditorDialog::kPaperTextureCapture);
    QWidget* shapePreview = dialog()->sectionWidget(TpQBrushEditorDialog::kShapePreview);
    // Style-sheet sizes reach a widget when it is polished, which may not have happened yet for
    // one that was never shown.
    shapeImport->ensurePolished();
    paperCapture->ensurePolished();
    shapePreview->ensurePolished();
    // lround rounds halves away from zero, and the table depends on it: the Reset height of 29 at
    // 1.5 is 43.5 and becomes 44, and a border of 1 becomes 2.
    const auto px = [s](int n) { return int(std::lround(n * s)); };
    // Style-sheet sizes are those of the content box; the widget adds its border and margins.
    struct Row {
        const char* what;
        int measured, content, at96, at144, box;
    } rows[] = {
        {"window width", dialog()->width(), px(304), 304, 456, 0},
        {"preview height", dialog()->previewLabel()->height(), px(124), 124, 186, 0},
        {"Import width", shapeImport->minimumWidth(), px(120), 120, 180, 2 * px(1) + 2 * px(12)},
        {"Import height", shapeImport->minimumHeight(), px(26), 26, 39, 2 * px(1) + 2 * px(6)},
        {"Capture width", paperCapture->maximumWidth(), px(120), 120, 180, 2 * px(1) + 2 * px(12)},
        {"Capture height", paperCapture->maximumHeight(), px(26), 26, 39, 2 * px(1) + 2 * px(6)},
        {"texture preview width", shapePreview->minimumWidth(), px(94), 94, 141, 2 * px(1) + px(40)},
        {"texture preview height", shapePreview->maximumHeight(), px(94), 94, 141, 2 * px(1)},
        {"tab bar width", dialog()->tabWidget()->tabBar()->width(), px(302), 302, 453, 0},
        {"Reset height", dialog()->resetButton()->height(), px(29), 29, 44, 0},
        {"row height", dialog()->advancedRow(24)->height(), px(52), 52, 78, 0},
    };
    for (const Row& row : rows) {
        // Two steps: the computed content size must agree with the table's literal number, then
        // the widget must measure that content plus its border and margins.
        EXPECT_EQ(row.content, large ? row.at144 : row.at96) << row.what;
        EXPECT_EQ(row.measured, row.content + row.box) << row.what;
    }
    // Neither name is contained in the other, since "@2x" stands before ".png", so finding one
    // does not pass for finding the other.
    const QString arrow = large ? QStringLiteral("BrushProperty_dropdown_arrow@2x.png")
                                : QStringLiteral("BrushProperty_dropdown_arrow.png");
    EXPECT_TRUE(dialog()->brushTypeComboBox()->styleSheet().contains(arrow));
    EXPECT_TRUE(dialog()->contentFrame()->styleSheet().contains(arrow)) << "the tilt list's arrow";
    // An equality and not a plain check, so at 96 DPI the double-sized picture must be absent from
    // the row's sheet.
    EXPECT_EQ(dialog()->advancedRow(24)->styleSheet().contains(QStringLiteral("indexup@2x.png")), large);
}

// A scale change writes the sizes again from the monitor's scale, and the rows follow through the event
// that reaches every widget of the window.
TEST_F(BrushEditorWindow, AScaleChangeWritesTheSizesAgain) {
    TpQBrushParameterWidget* row = dialog()->advancedRow(24);
    const int preview = dialog()->previewLabel()->height();
    const QString rowSheet = row->styleSheet();
    // Both sizes are spoilt on purpose, the label halved and the row's sheet emptied, so that the
    // old values can return only if the scale change writes them again.
    dialog()->previewLabel()->setFixedHeight(preview / 2);
    row->setStyleSheet(QString());
    postScaleFactorChanged(dialog());
    // The scale change is posted, not sent, so nothing happens until the events run.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog()->previewLabel()->height(), preview);
    EXPECT_EQ(row->styleSheet(), rowSheet);
}

// Clicking the icon opens the picker, clicking it again closes it for good; a picker hidden with the
// pointer elsewhere opens again at the next click.
TEST_F(BrushEditorWindow, TheIconPickerOpensAndClosesFromItsLabel) {
    // On the screen whatever the scale, so that the pointer can be put over the label.
    dialog()->move(10, 10);
    TpQClickableLabel* icon = dialog()->brushIconLabel();
    // Where the pointer is when the popup hides decides whether the picker still counts as open,
    // so the test places it explicitly.
    QCursor::setPos(icon->mapToGlobal(icon->rect().center()));
    dialog()->onIconButtonClicked();
    ASSERT_NE(dialog()->iconPicker(), nullptr);
    EXPECT_TRUE(dialog()->iconPicker()->isVisible());
    EXPECT_TRUE(dialog()->isIconPickerOpen());
    // The press on the label closes the popup first, then reaches the label.
    dialog()->iconPicker()->hide();
    EXPECT_TRUE(dialog()->isIconPickerOpen()) << "the pointer is over the label";
    // The picker still counts as open, so this click only ends that state. Otherwise the click
    // meant to close the popup would bring it straight back.
    dialog()->onIconButtonClicked();
    EXPECT_FALSE(dialog()->isIconPickerOpen());
    EXPECT_FALSE(dialog()->iconPicker()->isVisible()) << "the closing click does not open it again";

    dialog()->onIconButtonClicked();
    EXPECT_TRUE(dialog()->iconPicker()->isVisible());
    // With the pointer 200 pixels beyond the label's corner, hiding the popup counts as closing
    // it, so the next click opens it again at once.
    QCursor::setPos(icon->mapToGlobal(icon->rect().bottomRight() + QPoint(200, 200)));
    dialog()->iconPicker()->hide();
    EXPECT_FALSE(dialog()->isIconPickerOpen());
    dialog()->onIconButtonClicked();
    EXPECT_TRUE(dialog()->iconPicker()->isVisible());
    dialog()->iconPicker()->hide();

    // Both rectangles are in screen coordinates. QRect's bottom is the last row inside, so the
    // strict comparisons mean that the two share no row.
    const QRect top(icon->mapToGlobal(QPoint(0, 0)), icon->size());
    const QRect popup(dialog()->iconPicker()->pos(), dialog()->iconPicker()->size());
    EXPECT_TRUE(popup.top() > top.bottom() || popup.bottom() < top.top()) << "below the label, or above it near the bottom";
}

TEST_F(BrushEditorWindow, PickerScrollAreasHaveTheirSizesAtScaleOne) {
    if (dpiScaleForWidget(dialog()) != 1.0f) {
        GTEST_SKIP() << "the sizes are given for 96 DPI";
    }
    dialog()->onIconButtonClicked();
    dialog()->iconPicker()->hide();
    dialog()->onIconButtonClicked();
    EXPECT_EQ(dialog()->iconPicker()->scrollArea()->size(), QSize(250, 215));
    dialog()->iconPicker()->hide();

    // A picker on the stack is destroyed before the window it was given, so it takes itself out of
    // that window in time.
    TpQCustomBrushTextureWidget picker(dialog());
    picker.buildContents();
    picker.setTextureKind(kShapeTexture);
    // Five tiles go in a row and a part row counts as one: 12 tiles give (12 + 4) / 5 = 3 rows.
    // More than five rows are cut to five and the rest is scrolled to.
    const int rows = std::min(5, (picker.tileCount() + 4) / 5);
    ASSERT_GT(picker.tileCount(), 0);
    // Three rows give 3 * 44 + 2 * 3 + 15 = 153. Five give 220 + 12 + 15 - 22 = 225, where the 22
    // taken off is half a row's height.
    const int height = rows * 44 + (rows - 1) * 3 + 15 - (rows > 4 ? 22 : 0);
    EXPECT_EQ(picker.scrollArea()->size(), QSize(262, height)) << picker.tileCount() << " textures";
    // Setting the same kind again must not append a second set of tiles, which would double this
    // count.
    const int kind = picker.tileCount();
    picker.setTextureKind(kShapeTexture);
    EXPECT_EQ(picker.tileCount(), kind) << "the same kind keeps the grid";
}

// A tile tells a tap from a drag: 15 scaled pixels of x plus y are a tap, one more makes a drag, whose
// first move scrolls nothing and whose later moves scroll by the difference in y.
TEST_F(BrushEditorWindow, ATextureTileTellsATapFromADrag) {
    struct Case {
        QPoint move;
        // The pairs show that the sum decides and not either axis: 10 + 5 and 15 + 0 are both
        // taps, while 8 + 8 = 16 is a drag although each part is below 15.
        bool tap;
    } cases[] = {{QPoint(10, 5), true}, {QPoint(15, 0), true}, {QPoint(8, 8), false}, {QPoint(16, 0), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.move.x()) + "," + std::to_string(c.move.y()));
        TpQBrushTexture tile(IString(u"Dots"), nullptr);
        // The threshold is in scaled pixels, so the distances are scaled with the tile's own DPI
        // and the cases hold at both scales.
        const auto px = [&](int n) { return scaleByWidgetDpi(n, &tile); };
        QSignalSpy selected(&tile, &TpQBrushTexture::itemSelected);
        QSignalSpy scrolled(&tile, &TpQBrushTexture::scrollMove);
        // During a move no button changes, so the button argument is none while the left one is
        // passed as held; a press and a release name the left one.
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, at, tile.mapToGlobal(at), button, held, {});
            QApplication::sendEvent(&tile, &event);
        };
        QPoint at(2, 2);
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        at += QPoint(px(c.move.x()), px(c.move.y()));
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        // This holds for taps and drags alike, as the move that crosses the threshold only starts
        // the drag.
        EXPECT_EQ(scrolled.count(), 0);
        if (!c.tap) {
            // The move to 7 only sets the height to measure from, and the move to 4 then reports
            // the difference, 4 - 7 = -3 at scale one. Each offset is scaled on its own, so the
            // expected value is the difference of the scaled numbers.
            send(QEvent::MouseMove, at + QPoint(0, px(7)), Qt::NoButton, Qt::LeftButton);
            send(QEvent::MouseMove, at + QPoint(0, px(4)), Qt::NoButton, Qt::LeftButton);
            ASSERT_EQ(scrolled.count(), 1) << "the first move while dragging scrolls nothing";
            EXPECT_EQ(scrolled.at(0).at(0).toInt(), px(4) - px(7));
        }
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(selected.count(), c.tap ? 1 : 0);
        // A release ends the gesture either way, so the next press starts afresh.
        EXPECT_EQ(tile.gestureState(), TpQBrushTexture::kIdle);
    }
}

// The palette's "edit brush" gestures select the brush, then open the editor through the brush windows'
// seam: the window shows that brush. The library's dab previews come from the editor, and hiding the
// panels while drawing hides the window without a close.
TEST_F(BrushEditorWindow, TheBrushWindowsOpenTheEditorOnTheirBrushAndShowItsDab) {
    installBrushEditor();
    TpBrushWindowEditorServices& editor = TpBrushWindowEditorServices::current();
    // Closed first, so that the window seen later was opened through the seam and was not simply
    // still there.
    controller().closeWindow();
    EXPECT_FALSE(editor.isEditorVisible());

    const int32_t pencil = int32_t(TpBrushCommandMap::instance().commandForBrush(wide("Soft Pencil")));
    // Checked before the selection, so that a brush name the map does not know ends the test here
    // and not in a puzzling failure further down.
    ASSERT_NE(pencil, 0);
    TpBrush::selectBrushCommand(pencil);
    controller().onBrushChanged(nullptr, 1);
    editor.openAndActivateEditor();
    EXPECT_TRUE(editor.isEditorVisible());
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_EQ(dialog()->brushNameEdit()->text(), QStringLiteral("Soft Pencil"));

    TpPanelControl* panels = brushEditorPanelControl(nullptr);
    EXPECT_TRUE(panels->isVisible(TpPanel::BrushEditor));
    // Hiding through the panel control and showing again must bring the same window back; only
    // closeEditor below really closes it.
    panels->setVisible(TpPanel::BrushEditor, false);
    EXPECT_FALSE(dialog()->isVisible());
    panels->setVisible(TpPanel::BrushEditor, true);
    EXPECT_TRUE(dialog()->isVisible());
    editor.closeEditor();
    EXPECT_FALSE(editor.isEditorVisible());

    // One dark dab in the middle of a light picture of the size asked for.
    const QImage dab = editor.strokePreviewImage(kRoundBrush, 100, 100).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(dab.size(), QSize(100, 100));
    EXPECT_LT(qGray(dab.pixel(50, 50)), 128);
    EXPECT_EQ(qAlpha(dab.pixel(50, 50)), 255);
    EXPECT_GT(qGray(dab.pixel(2, 2)), 200);

    // These hooks are shared by the whole process, so they are cleared again and later tests do
    // not run with this editor behind them.
    TpBrushWindowEditorServices::install(nullptr);
    TpBrushResizeEditor::install(nullptr);
    TpTextureIconRenderer::install(nullptr);
    TpApplication::steps().showCaptureModeMessage = nullptr;
}

}  // namespace
