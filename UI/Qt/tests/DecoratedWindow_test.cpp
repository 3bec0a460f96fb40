// The tool windows' own decoration: the resize grip's kinds, its toggle and its pictures at scale 2, the
// title bar's hover state and scaled metrics, and the decorated window's title, close button, move
// grip and docking; the left/right window's dock property and its test of a saved place.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "QtWindowFixture.h"
#include "Toolkit/Docking/DockAttribute.h"
#include "UI/Qt/DecoratedWindow.h"
#include "UI/Qt/ImageButtons.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "UI/Qt/VerticalResizableWindow.h"
#include "native/Monitors.h"

using namespace qtwindow_fixture;

namespace {

// Delivers the event straight to the widget and returns once it is handled. The global position is
// worked out from the local one at the moment of sending, so the same local point maps elsewhere
// once the widget has moved.
void sendButton(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A pointer that hovers at `from`, presses there, drags by `by` and lets go.
void dragGrip(QWidget* grip, QPoint from, QPoint by) {
    // The move without a button gives the grip a pointer position before the press, as a real
    // pointer would. The corner kind resizes differently depending on where that is.
    sendButton(grip, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    sendButton(grip, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // A move names no changed button but holds the left one; the release is the reverse.
    sendButton(grip, QEvent::MouseMove, from + by, Qt::NoButton, Qt::LeftButton);
    // Where the height grew, the grip has already moved down with the parent's bottom edge, so
    // this local point lies 60 pixels below the press on the screen instead of 30. The expected
    // growth is still 30, so the release must not resize again.
    sendButton(grip, QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
}

// Both helpers convert to one pixel format because QImage compares images of different formats as
// unequal, even when they look the same.
QImage resourceImage(const char* name) {
    return QImage(QStringLiteral(":/Images/Pane/") + QLatin1String(name) + QStringLiteral(".png"))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Yields the pixmap's stored pixels, so a picture for scale 2 is compared at its full pixel size
// and not at the size it is drawn.
QImage shown(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Each kind gets the same diagonal drag of 20 across and 30 down, so an axis the kind ignores
// shows up as a zero in grownBy.
TEST(QtResizeGrip, EachKindResizesItsParentAlongItsOwnAxes) {
    const struct {
        const char* name;
        int kind;
        bool atCorner;
        QSize grownBy;
        Qt::CursorShape cursor;
    } cases[] = {
        {"height, dragged diagonally", TpQWindowResizeGrip::kHeight, false, {0, 30}, Qt::SizeVerCursor},
        {"width, dragged diagonally", TpQWindowResizeGrip::kWidth, false, {20, 0}, Qt::SizeHorCursor},
        {"corner kind at its image", TpQWindowResizeGrip::kCornerAndHeight, true, {20, 30}, Qt::SizeFDiagCursor},
        {"corner kind beside its image", TpQWindowResizeGrip::kCornerAndHeight, false, {0, 30}, Qt::SizeVerCursor},
        {"no resizing", TpQWindowResizeGrip::kNone, false, {0, 0}, Qt::PointingHandCursor},
        {"toggle", TpQWindowResizeGrip::kToggle, false, {0, 0}, Qt::PointingHandCursor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.setGeometry(100, 100, 300, 200);
        // The parent owns the grip and deletes it at the end of each round.
        auto* grip = new TpQWindowResizeGrip(c.kind, &parent);
        parent.show();
        // The grip is 13 pixels high at scale 1, so in a parent 200 high it starts at 187.
        EXPECT_EQ(grip->geometry(), QRect(0, 187, 300, 13)) << "along the parent's bottom edge";
        // The first point is three pixels from the right end of the 300-pixel grip, over the
        // corner image; the second is far to the left of it.
        const QPoint from = c.atCorner ? QPoint(297, 3) : QPoint(60, 5);
        dragGrip(grip, from, QPoint(20, 30));
        EXPECT_EQ(parent.size(), QSize(300, 200) + c.grownBy);
        EXPECT_EQ(parent.geometry().topLeft(), QPoint(100, 100)) << "the top-left stays";
        EXPECT_EQ(grip->cursor().shape(), c.cursor);
        // After a height drag the parent is 230 high and the grip must sit at y 217. The width
        // follows too: 320 for the kinds that grew sideways.
        EXPECT_EQ(grip->geometry(), QRect(0, parent.height() - 13, parent.width(), 13)) << "the grip follows";
    }
}

// The picture names what the next click will do, not the present state: an expanded grip shows the
// collapse picture. The signal carries the state after the flip.
TEST(QtResizeGrip, TheToggleFlipsOnALeftClickOnlyAndShowsItsState) {
    QWidget parent;
    parent.resize(300, 200);
    auto* grip = new TpQWindowResizeGrip(TpQWindowResizeGrip::kToggle, &parent);
    QSignalSpy toggled(grip, &TpQWindowResizeGrip::toggleSize);
    EXPECT_TRUE(grip->isExpanded());
    EXPECT_EQ(shown(grip->image()), resourceImage("window_collapse"));

    sendButton(grip, QEvent::MouseButtonPress, QPoint(150, 5), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(toggled.count(), 0) << "a right press does nothing";
    // The press alone flips the toggle; no release is sent.
    sendButton(grip, QEvent::MouseButtonPress, QPoint(150, 5), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(toggled.count(), 1);
    // Taking the entry out empties the spy, so a later count covers only what came after.
    EXPECT_FALSE(toggled.takeFirst().at(0).toBool());
    EXPECT_EQ(shown(grip->image()), resourceImage("window_expand"));
    sendButton(grip, QEvent::MouseButtonPress, QPoint(150, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(grip->isExpanded());
    EXPECT_EQ(shown(grip->image()), resourceImage("window_collapse"));

    // The second left press has left its own signal in the spy, which must go before the next
    // count of one.
    toggled.clear();
    // Setting the state from code changes the picture and emits the signal just as a click does.
    grip->setExpanded(false);
    EXPECT_EQ(shown(grip->image()), resourceImage("window_expand"));
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_FALSE(toggled.takeFirst().at(0).toBool());
}

TEST(QtResizeGrip, AtScaleTwoTheHighResolutionPicturesAreTakenAndTheGripIsTaller) {
    // The override holds for the whole process, not just this test, and 192 dpi is twice the 96 of
    // scale 1. It has to be in place before a grip is built, and taken back before the test ends.
    native::setDisplayDpiOverride(192);
    const struct {
        int kind;
        const char* image;
    } cases[] = {
        {TpQWindowResizeGrip::kCornerAndHeight, "window_resize_hv@2x"},
        {TpQWindowResizeGrip::kWidth, "window_resize_hv@2x"},
        {TpQWindowResizeGrip::kHeight, "window_resize@2x"},
        {TpQWindowResizeGrip::kToggle, "window_collapse@2x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        QWidget parent;
        parent.resize(300, 200);
        auto* grip = new TpQWindowResizeGrip(c.kind, &parent);
        EXPECT_EQ(shown(grip->image()), resourceImage(c.image));
        // Twice the 13 pixels of scale 1.
        EXPECT_EQ(grip->height(), 26);
        // The corner test takes the picture's pixel size, not its size on the screen.
        if (c.kind == TpQWindowResizeGrip::kCornerAndHeight) {
            // Tests the boundary from both sides: the column one picture width in from the right
            // end still counts as the corner, and the next column to the left gives height only.
            grip->updateCursor(QPoint(300 - grip->image().width(), 1));
            EXPECT_EQ(grip->mode(), TpQWindowResizeGrip::kCornerAndHeight);
            grip->updateCursor(QPoint(300 - grip->image().width() - 1, 1));
            EXPECT_EQ(grip->mode(), TpQWindowResizeGrip::kHeight);
        }
    }
    // Painted at half its pixel size, centred: the picture's pixels are those unlike the background inside
    // the grip's frame.
    {
        QWidget parent;
        parent.resize(300, 200);
        auto* grip = new TpQWindowResizeGrip(TpQWindowResizeGrip::kHeight, &parent);
        QPalette palette = grip->palette();
        // A background of one known, unusual colour lets the loop below tell the picture's pixels
        // from the rest.
        palette.setColor(QPalette::Window, QColor(1, 2, 3));
        grip->setPalette(palette);
        const QImage painted = grip->grab().toImage();
        // Leaves out three pixels on each side, so that the frame's own lines are not taken for
        // the picture.
        const QRect inside = painted.rect().adjusted(3, 3, -3, -3);
        QRect picture;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if (painted.pixelColor(x, y) != QColor(1, 2, 3)) {
                    // Uniting with a null rectangle gives the other one, so the box starts empty
                    // and grows to enclose every differing pixel.
                    picture |= QRect(x, y, 1, 1);
                }
            }
        }
        // The same kind of box around the source's pixels that are not fully transparent. Empty
        // margins in the file would otherwise make the picture seem larger than what is visibly
        // painted.
        const QImage source = grip->image().toImage();
        QRect drawn;
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                if (source.pixelColor(x, y).alpha() > 0) {
                    drawn |= QRect(x, y, 1, 1);
                }
            }
        }
        // The tolerance covers halving and smoothed edges: a drawing 31 pixels wide would come to
        // 15.5, which no box of whole pixels can match.
        EXPECT_NEAR(picture.width(), drawn.width() / 2.0, 1.0);
        EXPECT_NEAR(picture.height(), drawn.height() / 2.0, 1.0);
        // The grip is as wide as its parent, 300 pixels, so its middle is at 150.
        EXPECT_NEAR(picture.center().x(), 150, 2);
    }
    // Zero ends the override, and the grip built next must be back to the ordinary picture.
    native::setDisplayDpiOverride(0);
    QWidget parent;
    parent.resize(300, 200);
    // Declared after its parent, so it is destroyed first and leaves the parent's child list. In
    // the other order the parent would try to delete an object on the stack.
    TpQWindowResizeGrip grip(TpQWindowResizeGrip::kHeight, &parent);
    EXPECT_EQ(shown(grip.image()), resourceImage("window_resize"));
}

TEST(QtWindowTitle, HoverMarksItActiveAndItsSizesFollowTheScale) {
    TpQWindowTitle title;
    title.setText(QStringLiteral("Brush Library"));
    EXPECT_EQ(title.text(), QStringLiteral("Brush Library"));
    EXPECT_EQ(title.closeButton()->objectName(), QStringLiteral("WindowCloseButton"));
    // Records both hover changes, checked in order below: true on entering, then false on leaving.
    QSignalSpy hovered(&title, &TpQWindowTitle::hoverChanged);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&title, &enter);
    EXPECT_TRUE(title.property("active").toBool());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&title, &leave);
    EXPECT_FALSE(title.property("active").toBool());
    ASSERT_EQ(hovered.count(), 2);
    EXPECT_TRUE(hovered.at(0).at(0).toBool());
    EXPECT_FALSE(hovered.at(1).at(0).toBool());

    // The sizes grow in proportion to the dpi. At 144, which is scale 1.5, the height goes from 20
    // to 30, the button from 14 to 21, the font from 12 to 18 and the margin from 6 to 9.
    const struct {
        unsigned dpi;
        int height, button, font, rightMargin;
    } cases[] = {{96, 20, 14, 12, 6}, {144, 30, 21, 18, 9}, {192, 40, 28, 24, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        // The event is given no scale here, so the new dpi must be set before it is sent.
        native::setDisplayDpiOverride(c.dpi);
        TpQScaleFactorChangedEvent scaled;
        QApplication::sendEvent(&title, &scaled);
        EXPECT_EQ(title.height(), c.height);
        EXPECT_EQ(title.label()->height(), c.height);
        EXPECT_EQ(title.label()->font().pixelSize(), c.font);
        EXPECT_EQ(title.closeButton()->size(), QSize(c.button, c.button));
        EXPECT_EQ(title.layout()->contentsMargins().right(), c.rightMargin);
    }
    native::setDisplayDpiOverride(0);
}

// The saved place is unset in all four values, which makes open() fall back on the default
// geometry. The edge is a plain field so that a test can choose the docking before it opens the
// window.
class TestDecoratedWindow : public TpQDecoratedWindow {
public:
    QRect savedGeometry() override { return QRect(kUnset, kUnset, kUnset, kUnset); }
    void saveGeometry() override {}
    QRect defaultGeometry() override { return QRect(120, 80, 200, 260); }
    void resetSavedGeometry() override {}
    int defaultDockEdge() override { return edge; }
    int edge = 0;
};

TEST(QtDecoratedWindow, TitleAboveContentClosedByItsButtonDraggedByItsTitleDockedLeft) {
    MainFrame frame(0, 0, 600, 500);
    TestDecoratedWindow window;
    CountingController controller;
    // The controller and the window are linked both ways before opening, so that the click on the
    // close button can be counted and also hides the window.
    controller.controlled = &window;
    window.setController(&controller);
    window.setTitle(QStringLiteral("Color Editor"));
    EXPECT_EQ(window.title(), QStringLiteral("Color Editor"));
    window.open();
    EXPECT_EQ(window.geometry(), QRect(120, 80, 200, 260));
    EXPECT_EQ(window.content()->objectName(), QStringLiteral("content"));
    EXPECT_EQ(window.titleBar()->geometry(), QRect(0, 0, 200, 20));
    // The title takes 20 of the 260 pixels and the content gets the remaining 240.
    EXPECT_EQ(window.content()->geometry(), QRect(0, 20, 200, 240));

    // Worked out once, before the window moves. The later points are offsets from it on the
    // screen, so the window moving under the pointer does not distort the drag.
    const QPoint at = window.titleBar()->mapToGlobal(QPoint(40, 10));
    sendMouse(window.titleBar(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(window.titleBar(), QEvent::MouseMove, at + QPoint(15, 25), Qt::LeftButton);
    sendMouse(window.titleBar(), QEvent::MouseButtonRelease, at + QPoint(15, 25), Qt::NoButton);
    // The window moves by the pointer's offset: 120 + 15 and 80 + 25.
    EXPECT_EQ(window.pos(), QPoint(135, 105)) << "the title bar is the move grip";

    window.titleBar()->closeButton()->click();
    EXPECT_EQ(controller.closes, 1);
    EXPECT_FALSE(window.isVisible());

    TestDecoratedWindow docked;
    // Must be set before open(), which does the docking.
    docked.edge = 4;
    docked.open();
    EXPECT_EQ(docked.dockEdge(toolkitMain()), 4) << "its dock style docks it to the main window's left edge";
    EXPECT_EQ(docked.x(), frame.widget()->frameGeometry().left());
}

class TestTallWindow : public TpQVerticalResizableWindow {
public:
    TestTallWindow() : TpQVerticalResizableWindow(TpQWindowResizeGrip::kHeight) {}
    QRect savedGeometry() override { return saved; }
    void saveGeometry() override {}
    QRect defaultGeometry() override { return QRect(150, 60, 220, 300); }
    void resetSavedGeometry() override {}
    int defaultDockEdge() override { return edge; }
    QRect saved{kUnset, kUnset, kUnset, kUnset};
    int edge = 0;
};

// Gives an invalid QVariant when the widget has no such property, which is how the tests tell a
// missing property from one with a value.
QVariant dockOf(QWidget* widget) {
    return widget->property("dock");
}

TEST(QtVerticalResizableWindow, TheDockPropertyFollowsWhereTheWindowIs) {
    MainFrame frame(0, 0, 600, 500);
    TestTallWindow window;
    window.setTitle(omString::IString(u"Brush Library"));
    EXPECT_EQ(window.title(), omString::IString(u"Brush Library"));
    EXPECT_EQ(window.layout()->objectName(), QStringLiteral("paneLayout"));
    EXPECT_EQ(window.contentFrame()->objectName(), QStringLiteral("verticalResizableWindowContent"));
    EXPECT_FALSE(dockOf(&window).isValid()) << "no dock property before the first dock change";
    window.edge = 4;
    window.open();
    EXPECT_EQ(window.dockEdge(toolkitMain()), 4);
    EXPECT_EQ(window.size(), QSize(220, 300)) << "the grip holds the window at no width of its own";
    // The window, its title bar and its grip must carry the same value, while the content frame
    // gets none.
    for (QWidget* w : {static_cast<QWidget*>(&window), static_cast<QWidget*>(window.titleBar()),
                       static_cast<QWidget*>(window.resizeGrip())}) {
        EXPECT_EQ(dockOf(w).toString(), QStringLiteral("left"));
    }
    EXPECT_FALSE(dockOf(window.contentFrame()).isValid());
    // QRect's bottom() is the last row inside, hence the minus one.
    EXPECT_EQ(window.resizeGrip()->geometry().bottom(), window.height() - 1) << "the grip at the bottom";

    // Dragged away from the edge it floats.
    QPoint at = window.titleBar()->mapToGlobal(QPoint(30, 10));
    sendMouse(window.titleBar(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Five steps of 40 pixels take the pointer 200 to the right, far enough to leave the edge.
    for (int i = 0; i < 5; ++i) {
        at += QPoint(40, 0);
        sendMouse(window.titleBar(), QEvent::MouseMove, at, Qt::LeftButton);
    }
    sendMouse(window.titleBar(), QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_EQ(window.dockEdge(toolkitMain()), 0);
    for (QWidget* w : {static_cast<QWidget*>(&window), static_cast<QWidget*>(window.titleBar()),
                       static_cast<QWidget*>(window.resizeGrip())}) {
        EXPECT_EQ(dockOf(w).toString(), QStringLiteral("floating"));
    }

    // An edge other than left or right takes the property away.
    om::RefPtr<omUI::DockAttribute> top(new omUI::DockAttribute(toolkitMain(), 0, omUI::kDockTopLeft));
    // Called directly with an attribute made for the purpose, so the window need not really be
    // docked at the top.
    window.onDockChanged(top.get(), true);
    EXPECT_FALSE(dockOf(&window).isValid());
    EXPECT_FALSE(dockOf(window.titleBar()).isValid());
}

TEST(QtVerticalResizableWindow, ASavedPlaceCountsWhenItsTitleStripMeetsAScreen) {
    TestTallWindow window;
    // Read from the platform, so the edge cases hold whatever the size of the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The strip is 20 rows high. With the top 14 above the screen six rows are left on it, which
    // is enough; with 15 above, five are left, which is not. The narrow window at right() - 4 has
    // its middle column at right() - 1, still on the screen. Starting at right() - 2 puts that
    // column at right() + 1, just off it.
    const struct {
        const char* name;
        QRect rect;
        bool onScreen;
    } cases[] = {
        {"inside", QRect(100, 100, 200, 300), true},
        {"the strip above the screen, the rest on it", QRect(100, screen.top() - 20, 200, 300), false},
        {"six pixels of the strip on the screen", QRect(100, screen.top() - 14, 200, 300), true},
        {"five pixels of the strip on the screen", QRect(100, screen.top() - 15, 200, 300), false},
        {"off to the right", QRect(screen.right() + 1, 100, 200, 300), false},
        // A width of 7 leaves a margin of 3: one column of the strip is left to meet the screen.
        {"narrow, at the right edge", QRect(screen.right() - 4, 100, 7, 300), true},
        {"narrow, one further", QRect(screen.right() - 2, 100, 7, 300), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(window.isTitleStripOnScreen(c.rect), c.onScreen) << c.name;
    }
}

}  // namespace
