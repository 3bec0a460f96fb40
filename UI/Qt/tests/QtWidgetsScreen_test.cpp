// On a real X server: a test frame holding each of the brush windows' and brush editor's widgets, at the
// display scales 1 and 2, with a dragged brush's picture above it and a gap open in a brush group. The
// screenshots are left in test-artifacts.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "BrushGroupFixture.h"
#include "Platform/ResourceManager.h"
#include "UI/Qt/ClickableLabel.h"
#include "UI/Qt/ComboBox.h"
#include "UI/Qt/DragOverlay.h"
#include "UI/Qt/DragScroll.h"
#include "UI/Qt/ParameterWidget.h"
#include "UI/Qt/TabBar.h"
#include "native/Monitors.h"

using namespace brushgroup_fixture;

namespace {

// Takes part in a drag without doing anything, so that only the overlay's handling of the picture
// is on show.
struct NoLogic : TpDragLogic {
    void onBeginDrag() override {}
    void onMoveDrag() override {}
    void onDrop() override {}
};

// The dragged brush's picture: a soft round dab on a light card.
QPixmap dabPicture(int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(QColor(250, 250, 250));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient's radius of 0.4 of the side equals that of the ellipse below, so the colour
    // fades into the card exactly at the rim. At side 40 the dab spans 4 to 36 and leaves pixel
    // (3, 3) in the plain card colour, which the screen check relies on.
    QRadialGradient dab(side / 2.0, side / 2.0, side * 0.4);
    dab.setColorAt(0, QColor(30, 60, 160));
    dab.setColorAt(1, QColor(250, 250, 250));
    painter.setBrush(dab);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(side * 0.1, side * 0.1, side * 0.8, side * 0.8));
    painter.setPen(QColor(120, 120, 120));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges at x + width and y + height, so a full side
    // would put them outside the pixmap.
    painter.drawRect(0, 0, side - 1, side - 1);
    return pixmap;
}

// Every widget of the brush windows and the brush editor in one frame, made at the display's scale.
struct TestFrame {
    // The sizes are worked out from the display's DPI during construction, so the DPI override has
    // to be in place before a TestFrame is made.
    TestFrame() {
        frame.setWindowFlags(Qt::FramelessWindowHint);
        frame.setAutoFillBackground(true);
        QPalette palette = frame.palette();
        palette.setColor(QPalette::Window, QColor(246, 246, 247));
        frame.setPalette(palette);
        auto* grid = new QGridLayout(&frame);
        grid->setContentsMargins(12, 12, 12, 12);
        grid->setHorizontalSpacing(24);
        grid->setVerticalSpacing(10);
        auto* left = new QVBoxLayout;
        auto* right = new QVBoxLayout;
        grid->addLayout(left, 0, 0, Qt::AlignTop);
        grid->addLayout(right, 0, 1, Qt::AlignTop);

        auto* tip = new TpQClickableSectionTitle(1, &frame);
        tip->setText(QStringLiteral("Brush Tip"));
        tip->setExpanded(true);
        left->addWidget(tip);
        auto* texture = new TpQClickableSectionTitle(2, &frame);
        texture->setText(QStringLiteral("Texture (collapsed)"));
        texture->setExpanded(false);
        left->addWidget(texture);

        cornerLabel = new TpQClickableLabel(QStringLiteral("Paper grain"), &frame);
        cornerLabel->setCornerIconAlways(true);
        cornerLabel->setStyleSheet(QStringLiteral("QLabel { background: #dfe3ea; padding: 4px; }"));
        cornerLabel->setFixedWidth(scaleByWidgetDpi(120, cornerLabel));
        left->addWidget(cornerLabel);

        combo = new TpQComboBox(&frame);
        combo->setObjectName(QStringLiteral("brushTypeComboBox"));
        combo->addItems({QStringLiteral("Round"), QStringLiteral("Flat")});
        // The separator takes up index 2 itself, so Airbrush and Ink land at 3 and 4.
        combo->insertSeparator(2);
        combo->addItems({QStringLiteral("Airbrush"), QStringLiteral("Ink")});
        combo->setCurrentIndex(1);
        left->addWidget(combo);
        // The combo box's list rows as its pop-up draws them.
        auto* rows = new QListView(&frame);
        // The view borrows the combo box's model and delegate; Qt's setters do not take ownership
        // of either.
        rows->setModel(combo->model());
        rows->setItemDelegate(combo->itemDelegate());
        rows->setFixedSize(scaleByWidgetDpi(150, rows), scaleByWidgetDpi(80, rows));
        left->addWidget(rows);

        auto addRow = [&](int id, const char16_t* name, float min, float max, float step, int decimals, float value,
                          bool both) {
            auto* row = new TpQParameterWidget(id, &frame);
            row->setRange(min, max, step, decimals, 1, omString::IString());
            row->setName(omString::IString(name));
            // Used for the ranges from -1 to 1. The two such rows get -0.4 and 0.6, so the
            // screenshot shows a value on each side of zero.
            if (both) {
                row->setBiDirectional();
            }
            row->showValue(value);
            row->setFixedWidth(260);
            left->addWidget(row);
        };
        addRow(10, u"Size", 0, 100, 1, 0, 42, false);
        addRow(11, u"Tilt (through zero)", -1, 1, 0.01f, 2, -0.4f, true);
        addRow(12, u"Shift (through zero)", -1, 1, 0.01f, 2, 0.6f, true);

        auto* dragFrame = new TpQDragFrame(&frame);
        dragFrame->setFrameShape(QFrame::StyledPanel);
        auto* dragLayout = new QHBoxLayout(dragFrame);
        dragLayout->addWidget(new QLabel(QStringLiteral("Drag here to scroll"), dragFrame));
        auto* dragButton = new TpQDragButton(dragFrame);
        dragButton->setText(QStringLiteral("Drag button"));
        dragLayout->addWidget(dragButton);
        left->addWidget(dragFrame);

        tabs = new TpQTabWidget(&frame);
        tabs->addTab(new QWidget, QStringLiteral("Properties"));
        tabs->addTab(new QWidget, QStringLiteral("Stroke"));
        tabs->setCurrentIndex(1);
        // The pages are empty and have no height of their own to offer, so the tab bar's height
        // plus a scaled strip of 20 is fixed by hand.
        tabs->setFixedHeight(tabs->tabBar()->sizeHint().height() + scaleByWidgetDpi(20, tabs));
        right->addWidget(tabs);

        group = new TestGroup(7, u"Inks");
        group->setParent(&frame);
        const QColor colours[] = {QColor(200, 90, 60), QColor(220, 160, 50), QColor(120, 170, 70), QColor(60, 150, 170),
                                  QColor(80, 100, 190), QColor(150, 90, 170), QColor(190, 80, 130)};
        for (int i = 0; i < 7; ++i) {
            group->item(i)->colour = colours[i];
        }
        group->item(4)->setChecked(true);
        group->setFrameShape(QFrame::Box);
        right->addWidget(group, 0, Qt::AlignLeft);

        area = new TpQScrollArea(&frame);
        auto* content = new QWidget;
        auto* contentLayout = new QVBoxLayout(content);
        for (int i = 1; i <= 20; ++i) {
            contentLayout->addWidget(new QLabel(QStringLiteral("Brush set %1").arg(i), content));
        }
        area->setWidget(content);
        // The content has not been laid out yet and the scroll bar has no range for the value, so
        // it is left pending and applied later.
        area->setPendingScrollValue(scaleByWidgetDpi(60, area));
        area->setFixedSize(scaleByWidgetDpi(200, area), scaleByWidgetDpi(120, area));
        right->addWidget(area);
        right->addStretch();
    }

    // Opens the gap before the third item and lets the neighbours slide to their places.
    bool openGap() {
        group->showInsertionPoint(2, false);
        // Gives false if the sliding has not ended before the wait runs out, so the caller can
        // stop instead of measuring items in motion.
        return QTest::qWaitFor([&] { return !group->animationTimer().isActive(); });
    }

    QWidget frame;
    // These pointers are only borrowed: the widgets are children of the frame and are deleted with
    // it.
    TpQClickableLabel* cornerLabel = nullptr;
    TpQComboBox* combo = nullptr;
    TpQTabWidget* tabs = nullptr;
    TestGroup* group = nullptr;
    TpQScrollArea* area = nullptr;
};

void showAndShoot(unsigned dpi, const char* file) {
    native::setDisplayDpiOverride(dpi);
    // Whole-number division: 96 gives 1 and 192 gives 2. The positions below are multiplied by it,
    // so only multiples of 96 fit.
    const int s = static_cast<int>(dpi / 96);
    omResourceManager::instance();
    TestFrame test;
    test.frame.move(20, 20);
    test.frame.show();
    // A pending value of -1 means that it has been applied. Reading the scroll bar before then
    // could find it still at its start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return test.frame.isVisible() && test.area->pendingScrollValue() == -1; }));
    EXPECT_EQ(test.area->verticalScrollBar()->value(), 60 * s) << "applied once the list was laid out";
    ASSERT_TRUE(test.openGap());
    EXPECT_EQ(test.group->leftItem()->x(), test.group->leftTarget().x()) << "slid open";
    EXPECT_EQ(test.group->rightItem()->x(), test.group->rightTarget().x());

    // A brush dragged over the group: its picture follows the cursor above the frame.
    static NoLogic logic;
    TpQDragOverlay& overlay = TpQDragOverlay::instance();
    // The overlay is a single shared object that is handed a pointer, so the logic is static and
    // outlives this call and the second run at the other scale.
    overlay.registerLogic(QStringLiteral("BrushItem_Drag"), &logic);
    const QPixmap dab = dabPicture(40 * s);
    TpQDragInfo info;
    info.kind = QStringLiteral("BrushItem_Drag");
    info.source = test.group->item(6);
    // The hotspot is the middle of the 40 * s picture, so the overlay's corner should lie 20 * s
    // left of and above the cursor.
    info.hotspot = QPoint(20 * s, 20 * s);
    info.size = dab.size();
    // A pointer to the local pixmap is handed over, so the pixmap has to stay alive until endDrag.
    info.first = &dab;
    const QPoint cursor = test.group->mapToGlobal(QPoint(95 * s, 60 * s));
    // The cursor is moved before the drag begins, so the overlay can take its first place from it.
    QCursor::setPos(cursor);
    overlay.beginDrag(info);
    QWidget* window = overlay.overlayWidget();

    const QRect frameRect = test.frame.frameGeometry();
    const QPoint tabBar = test.tabs->tabBar()->mapToGlobal(QPoint(0, 0));
    QImage image;
    // Painting reaches the screen some time after the calls return, so the screen is grabbed again
    // and again until the sample pixels match. The last grab stays in image whether they do or
    // not.
    const bool drawn = QTest::qWaitFor([&] {
        image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        // The selected right tab's light face, and the dab's card inside the overlay.
        return image.pixelColor(tabBar + QPoint(290 * s, 8 * s)) == QColor(255, 255, 255) &&
               image.pixelColor(window->geometry().topLeft() + QPoint(3, 3)) == QColor(250, 250, 250) &&
               image.pixelColor(window->geometry().center()).blue() > 140;
    });
    QDir().mkpath(QS_TEST_ARTIFACTS);
    // Saved before the result of the wait is checked, so a failed run still leaves its picture to
    // look at. The frame stands at (20, 20), so the margin of 10 does not run off the screen's top
    // left.
    ASSERT_TRUE(image.copy(frameRect.united(window->geometry()).adjusted(-10, -10, 10, 10))
                    .save(QString(QS_TEST_ARTIFACTS) + "/" + file));
    EXPECT_TRUE(drawn) << "the frame and the dragged picture on the screen";
    EXPECT_EQ(window->pos(), cursor - info.hotspot);
    overlay.endDrag();
    // Ending the drag only hides the overlay's window, so the pointer fetched earlier can still be
    // asked.
    EXPECT_FALSE(window->isVisible());
    native::setDisplayDpiOverride(0);
}

TEST(QtWidgetsOnScreen, EveryWidgetAtScaleOne) {
    showAndShoot(96, "qtwidgets-scale1.png");
}

// At scale 2 the same layout code runs with doubled figures: the list scrolls to 120, not 60, and
// the dab is 80 pixels wide, not 40.
TEST(QtWidgetsOnScreen, EveryWidgetAtScaleTwo) {
    showAndShoot(192, "qtwidgets-scale2.png");
}

}  // namespace
