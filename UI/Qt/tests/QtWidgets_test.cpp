// The brush windows' and brush editor's widgets under Qt's offscreen platform, with the program's own
// pictures: the clickable label and section title, the check-mark combo box, the drag-to-scroll widgets
// and scroll area, the two-tab bar and the parameter row.
#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QHoverEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "Platform/ResourceManager.h"
#include "UI/Qt/ClickableLabel.h"
#include "UI/Qt/ComboBox.h"
#include "UI/Qt/DragScroll.h"
#include "UI/Qt/ImageButtons.h"
#include "UI/Qt/ParameterWidget.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "UI/Qt/TabBar.h"
#include "native/Monitors.h"

namespace {

// Every screen reports the DPI while the scope lasts.
struct DisplayDpi {
    // The override is one shared setting, not a stack: the destructor passes 0 and not the value
    // found on entry, so a nested scope would also end the outer one's DPI.
    explicit DisplayDpi(unsigned dpi) { native::setDisplayDpiOverride(dpi); }
    ~DisplayDpi() { native::setDisplayDpiOverride(0); }
    // A copy would run the destructor a second time and reset the DPI while the first scope is
    // still in use.
    DisplayDpi(const DisplayDpi&) = delete;
    DisplayDpi& operator=(const DisplayDpi&) = delete;
};

// sendEvent delivers at once and does not take ownership, so the event can live on the stack and
// the receiver's handler has finished when this returns. The handlers look up the scale
// themselves, so the DPI has to be set before the call.
void sendScaleChange(QObject* object) {
    TpQScaleFactorChangedEvent event;
    QCoreApplication::sendEvent(object, &event);
}

// A mouse event at a global position (fractions kept), as the window system delivers it.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // The local position is derived from the global one, so a handler may use either and get the
    // same movement. The button argument is the one that caused the event, so moves pass NoButton;
    // the buttons argument is what is held afterwards, so a release of the last button passes
    // NoButton there.
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Delivers a hover without moving the real pointer. Enter and leave carry the same positions, so a
// receiver can tell them apart by the event type alone.
void sendHover(QWidget* widget, QEvent::Type type) {
    QHoverEvent event(type, QPointF(1, 1), QPointF(1, 1), QPointF(-1, -1));
    QApplication::sendEvent(widget, &event);
}

// Compares neighbouring channels, so white, black and slightly tinted greys pass: (200, 207, 214)
// is still grey although red and blue differ by 14. A channel pair 8 or more apart, as in a
// coloured icon, fails.
bool isGrey(const QColor& c) {
    return std::abs(c.red() - c.green()) < 8 && std::abs(c.green() - c.blue()) < 8;
}

// ---- clickable label and section title --------------------------------------------------------------------

TEST(QtClickableLabel, PressesOfAnyButtonClickAndHoverReachesTheStyleSheet) {
    QWidget window;
    window.resize(200, 100);
    auto* label = new TpQClickableLabel(QStringLiteral("Texture"), &window);
    label->setGeometry(10, 10, 60, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(label->text(), QStringLiteral("Texture"));
    // Without this attribute Qt sends the label no hover events on entering and leaving.
    EXPECT_TRUE(label->testAttribute(Qt::WA_Hover));
    // The property has to exist as a bool from the start, because a style sheet selector compares
    // against its value.
    EXPECT_EQ(label->property("labelHovered"), QVariant(false));

    QSignalSpy clicked(label, &TpQClickableLabel::clicked);
    QTest::mousePress(label, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 1) << "a right press clicks once";
    QTest::mouseRelease(label, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 1) << "a release does not click";
    clicked.clear();
    // Sent through the window, where (20, 15) falls inside the label's area of 10 to 69 by 10 to
    // 29. Qt delivers the second press of a double click as a double-click event, so the label
    // must count that event as a press as well to reach two.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(clicked.count(), 2) << "one click per press of a double click";

    // The corner icon's pixel just inside the label's bottom-right corner.
    auto cornerPixel = [&] { return label->grab().toImage().pixelColor(label->width() - 2, label->height() - 2); };
    // grab() renders the label anew at each call, so the checks see the present state. In this 60
    // x 20 label the pixel is (58, 18), inside the icon's rectangle of 51 to 60 by 11 to 20 at
    // scale 1; text and background there are neutral, so colour means the icon.
    EXPECT_TRUE(isGrey(cornerPixel())) << "no icon before hover";
    label->setCornerIconEnabled(true);
    // Enabling the icon is not enough by itself; it needs the hover state too.
    sendHover(label, QEvent::HoverEnter);
    EXPECT_TRUE(label->isHovered());
    EXPECT_EQ(label->property("labelHovered"), QVariant(true));
    EXPECT_FALSE(isGrey(cornerPixel())) << "the icon under the pointer";
    sendHover(label, QEvent::HoverLeave);
    EXPECT_EQ(label->property("labelHovered"), QVariant(false));
    EXPECT_TRUE(isGrey(cornerPixel())) << "gone when the pointer leaves";
    // The hover setting is switched off first, and the pointer has already left, so an icon seen
    // after this can come from the "always" setting alone.
    label->setCornerIconEnabled(false);
    label->setCornerIconAlways(true);
    EXPECT_FALSE(isGrey(cornerPixel())) << "always shown, without hover";

    // The style sheet sees the property at the moments it changes.
    label->setStyleSheet(QStringLiteral("QLabel[labelHovered=\"true\"] { color: #ff0000; }"));
    // Qt does not re-evaluate a property selector when the property changes; the label has to have
    // its style applied again inside setHovered. If that step were lost, the property would be
    // right but the palette would keep the old colour.
    label->setHovered(true);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    label->setHovered(false);
    EXPECT_NE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST(QtClickableLabel, TheCornerIconOverhangsByAScaledPixelAtEachScale) {
    QWidget window;
    auto* label = new TpQClickableLabel(&window);
    label->setGeometry(0, 0, 60, 20);
    // The rectangle's left edge is the label's width plus the overhang minus the drawn size, and
    // the top follows the same way from the height. At 96 DPI that is 60 + 1 - 10 = 51 and 20 + 1
    // - 10 = 11; at 144 it is 60 + 2 - 15 = 47 and 20 + 2 - 15 = 7.
    const struct {
        unsigned dpi;
        QRect rect;
        qreal ratio;
    } cases[] = {
        {96, QRect(51, 11, 10, 10), 1.0},   // 10-pixel image, 1 pixel beyond the corner
        {144, QRect(47, 7, 15, 15), 1.5},   // 20-pixel image drawn at 15, 2 pixels beyond
        {192, QRect(42, 2, 20, 20), 2.0},   // 20-pixel image drawn at 20
        {96, QRect(51, 11, 10, 10), 1.0},   // back on the first monitor: reloaded again
    };
    for (const auto& c : cases) {
        // The override ends with each pass of the loop. No scale-change event is sent, so the
        // label has to notice the new DPI by itself when asked for the rectangle.
        DisplayDpi dpi(c.dpi);
        EXPECT_EQ(label->cornerIconRect(), c.rect) << c.dpi;
    }
}

TEST(QtSectionTitle, ClicksReportTheSectionAndOnlyTheOwnerTurnsTheArrow) {
    omResourceManager::instance();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The 7 is the section number that the signal must carry back. It has nothing to do with the
    // arrow's size of 7 pixels checked below.
    auto* title = new TpQClickableSectionTitle(7, &window);
    title->setText(QStringLiteral("Stamp"));
    layout->addWidget(title);
    window.resize(220, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(title->objectName(), QStringLiteral("sectionTitleWidget"));
    EXPECT_EQ(title->label()->objectName(), QStringLiteral("sectionTitle"));
    EXPECT_EQ(title->label()->text(), QStringLiteral("Stamp"));
    EXPECT_EQ(title->arrow()->size(), QSize(7, 7));
    // The sheet is compared as text, so spaces and line breaks count too. The heights of 33 and
    // the font size of 11 are the scale 1 values, which become 66 and 22 at 192 DPI at the end of
    // this test.
    EXPECT_EQ(title->styleSheet(),
              QStringLiteral("QFrame { \n   padding: 0px 0px 0px 18px; \n   min-height: 33px; \n   max-height: 33px; \n"
                             "   border-bottom: 1px solid #c3c4c8; \n} \n QLabel { \n   min-height: 33px; \n"
                             "   max-height: 33px; \n   padding: 0px 0px 0px 4px; \n   font-size: 11px; \n} \n"));

    QSignalSpy clicked(title, &TpQClickableSectionTitle::sectionTitleClicked);
    // The title starts expanded, so three clicks take it to collapsed, expanded and collapsed
    // again; an even number would end where it began and prove nothing.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(title->label(), Qt::LeftButton);
    }
    ASSERT_EQ(clicked.count(), 3);
    EXPECT_EQ(clicked.at(2).at(0).toInt(), 7);
    EXPECT_TRUE(title->isCollapsed()) << "three flips";
    EXPECT_FALSE(title->arrow()->isToggled()) << "the arrow waits for the owner";
    // The arrow's toggled state stands for collapsed. The title already counts itself as collapsed
    // here, so this call just brings the arrow into line with it.
    title->setExpanded(false);
    EXPECT_TRUE(title->arrow()->isToggled());
    EXPECT_EQ(clicked.count(), 3) << "setExpanded emits nothing";

    // A press on the frame outside arrow and label, with any button.
    QTest::mousePress(title, Qt::RightButton, {}, QPoint(3, title->height() / 2));
    // The frame reports on the press itself; no release has been sent.
    EXPECT_EQ(clicked.count(), 4);
    EXPECT_FALSE(title->isCollapsed());

    // The arrow flips at each press, the right button too, and clicks at a left release.
    title->setExpanded(true);
    // Each mouseClick is a press and a release. All three presses flip the arrow from its
    // untoggled start, while the two right releases report nothing and the left one takes the
    // count from 4 to 5. The presses must not travel on to the title either, which clicks at any
    // press and would raise the count further.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::RightButton, Qt::LeftButton}) {
        QTest::mouseClick(title->arrow(), button);
    }
    EXPECT_TRUE(title->arrow()->isToggled()) << "three presses: odd";
    EXPECT_EQ(clicked.count(), 5) << "only the left click";
    QTest::mouseClick(title->arrow(), Qt::RightButton);
    EXPECT_FALSE(title->arrow()->isToggled()) << "four presses: even";

    // The style follows the scale.
    DisplayDpi dpi(192);
    // The event goes to the title alone, yet the arrow has to grow as well, so the title is
    // responsible for passing the new scale to its parts.
    sendScaleChange(title);
    EXPECT_EQ(title->arrow()->size(), QSize(14, 14));
    EXPECT_TRUE(title->styleSheet().contains(QStringLiteral("min-height: 66px;")));
    EXPECT_TRUE(title->styleSheet().contains(QStringLiteral("font-size: 22px;")));
}

// ---- combo box ----------------------------------------------------------------------------------------------

// The row's picture as the list draws it, on white.
QImage paintRow(TpQComboBox& combo, int row, int width = 120) {
    // The cast is unchecked and relies on the combo box having installed its own delegate; the
    // first combo box test verifies that with qobject_cast before it calls this helper.
    auto* delegate = static_cast<TpQComboBoxItemDelegate*>(combo.itemDelegate());
    const QModelIndex index = combo.model()->index(row, 0);
    QStyleOptionViewItem option;
    // Font, palette and state come from the popup list, so the row is measured and drawn as it
    // would be there. The focus flag is then cleared, since a focus frame could add dark pixels
    // that the tests would take for a mark or text.
    option.initFrom(combo.view());
    option.state &= ~QStyle::State_HasFocus;
    // The image takes its height from the delegate's own hint, so callers can read the row height
    // from the picture: 8 for a separator and 18 for a text row at scale 1.
    const QSize size = delegate->sizeHint(option, index);
    option.rect = QRect(0, 0, width, size.height());
    QImage image(width, size.height(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate->paint(&painter, option, index);
    return image;
}

// The area must lie within the image, as pixel() needs valid coordinates. QRect's right and bottom
// are inclusive, hence the <= in both loops: QRect(6, 6, 10, 8) scans columns 6 to 15 and rows 6
// to 13. The threshold of 160 lets the light separator line, a grey of 229, pass as not dark.
bool anyDarkPixel(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 160) {
                return true;
            }
        }
    }
    return false;
}

TEST(QtComboBox, SeparatorRowsLinesAndTheMarkOnlyOnTheCurrentRow) {
    omResourceManager::instance();
    TpQComboBox combo;
    combo.addItems({QStringLiteral("Round"), QStringLiteral("Flat")});
    // The separator takes a row of its own, so the rows are Round 0, Flat 1, the separator 2 and
    // Airbrush 3.
    combo.insertSeparator(2);
    combo.addItem(QStringLiteral("Airbrush"));
    ASSERT_NE(qobject_cast<TpQComboBoxItemDelegate*>(combo.itemDelegate()), nullptr);
    EXPECT_FALSE(static_cast<TpQComboBoxItemDelegate*>(combo.itemDelegate())->markIcon().isNull());

    const QImage separator = paintRow(combo, 2);
    ASSERT_EQ(separator.height(), 8) << "8 pixels high at scale 1";
    for (int y = 0; y < separator.height(); ++y) {
        // Column 60 is the middle of the 120-pixel row. The line is one pixel thick, at row 4 of 0
        // to 7, with white above and below it.
        EXPECT_EQ(QColor(separator.pixel(60, y)), y == 4 ? QColor(0xe5, 0xe5, 0xe5) : QColor(Qt::white)) << y;
    }
    EXPECT_FALSE(anyDarkPixel(separator, separator.rect())) << "no mark, no text";

    // The mark lies in columns 6 to 15 and the text starts at 20, so the two areas cannot pick up
    // each other's pixels. The text area ends at column 119 and row 17, the last ones of a 120 x
    // 18 row.
    const QRect markArea(6, 6, 10, 8);
    const QRect textArea(20, 0, 100, 18);
    // One current row lies before the separator and one after it, so a mark that was placed
    // without counting the separator row would show up as an error.
    for (int current : {0, 3}) {
        combo.setCurrentIndex(current);
        for (int row : {0, 1, 3}) {
            const QImage image = paintRow(combo, row);
            ASSERT_EQ(image.height(), 18);
            EXPECT_EQ(anyDarkPixel(image, markArea), row == current) << "row " << row << " current " << current;
            EXPECT_TRUE(anyDarkPixel(image, textArea)) << "every row's text at the same indent";
            EXPECT_FALSE(anyDarkPixel(image, QRect(0, 0, 6, 18)));
        }
    }

    // The mark is made again for a new scale at the next paint.
    DisplayDpi dpi(192);
    // The event merely marks the picture as out of date; the new one is loaded when the combo box
    // next paints, which grab() forces. The box was never shown, so it is given a size first.
    sendScaleChange(&combo);
    EXPECT_TRUE(combo.markRep()->needsUpdate());
    combo.resize(120, 24);
    combo.grab();
    EXPECT_FALSE(combo.markRep()->needsUpdate());
    // The icon is fetched again after the repaint, since the refresh replaces it. QIcon does not
    // enlarge a pixmap beyond what it holds, so asking for 40 x 40 returns the stored size.
    const QIcon mark = static_cast<TpQComboBoxItemDelegate*>(combo.itemDelegate())->markIcon();
    EXPECT_EQ(mark.pixmap(QSize(40, 40)).size(), QSize(10, 10)) << "the 2x mark";
    EXPECT_EQ(paintRow(combo, 2).height(), 16);
    EXPECT_EQ(paintRow(combo, 0).height(), 36);
}

TEST(QtComboBox, ActivationIsPassedOnAndTheBrushTypeListStylesItself) {
    omResourceManager::instance();
    QWidget window;
    auto* combo = new TpQComboBox(&window);
    combo->addItems({QStringLiteral("Round"), QStringLiteral("Flat"), QStringLiteral("Airbrush")});
    combo->setGeometry(10, 10, 120, 24);
    window.resize(200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QSignalSpy activated(combo, &QComboBox::activated);
    QSignalSpy itemActivated(combo, &TpQComboBox::itemActivated);
    // On a closed combo box the Down key moves from the first row to the second and counts as a
    // choice by the user, so both Qt's signal and the widget's own must fire with index 1.
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(activated.count(), 1);
    ASSERT_EQ(itemActivated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 1);
    EXPECT_EQ(itemActivated.at(0).at(0).toInt(), 1);
    combo->setCurrentIndex(2);
    // The sum stays at 2, one from each signal above; setCurrentIndex changes the row but is not a
    // user's choice.
    EXPECT_EQ(activated.count() + itemActivated.count(), 2) << "a change from code is no activation";

    // Only the brush type list restyles itself when it opens.
    combo->setStyleSheet(QStringLiteral("QComboBox { color: #123456; }"));
    combo->showPopup();
    EXPECT_EQ(combo->styleSheet(), QStringLiteral("QComboBox { color: #123456; }"));
    combo->hidePopup();
    // The object name is what switches the restyling on, and it is looked at when the popup opens,
    // so it may be set after construction.
    combo->setObjectName(QStringLiteral("brushTypeComboBox"));
    for (unsigned dpiValue : {96u, 192u}) {
        // No scale-change event is sent: opening the popup must be enough to build the sheet for
        // the DPI in force at that moment.
        DisplayDpi dpi(dpiValue);
        combo->showPopup();
        const int s = dpiValue / 96;
        const QString arrow = dpiValue > 96 ? QStringLiteral("@2x") : QString();
        // Each arg() call fills the lowest placeholder number left, in all its places, so the
        // order of the calls is the numbering. At scale 2 that gives a 2px border, 36px heights,
        // an 8px radius, 10px padding, a 22px font, a left offset of -16px, a width of 14px and
        // 6px corners.
        EXPECT_EQ(combo->styleSheet(),
                  QStringLiteral("QComboBox#brushTypeComboBox {  \n   border: %1px solid #c3c4c8; \n   min-height: %2px; \n"
                                 "   max-height: %2px; \n   color: #4a4d53; \n   border-radius: %3px; \n"
                                 "   padding-left: %4px; \n   font-size: %5px; \n} \nQComboBox QAbstractItemView{ \n"
                                 "   border: %1px solid #c3c4c8; \n} \nQComboBox#brushTypeComboBox::drop-down { \n"
                                 "   subcontrol-origin: padding; \n   subcontrol-position: center right; \n   left: %6px; \n"
                                 "   width: %7px; \n   border-left-width: 0px; \n   border-top-right-radius: %8px; \n"
                                 "   border-bottom-right-radius: %8px; \n} \nQComboBox#brushTypeComboBox::down-arrow { \n"
                                 "    image: url(\":/Images/BrushProperty/BrushProperty_dropdown_arrow%9.png\"); \n} \n")
                      .arg(s)
                      .arg(18 * s)
                      .arg(4 * s)
                      .arg(5 * s)
                      .arg(11 * s)
                      .arg(-8 * s)
                      .arg(7 * s)
                      .arg(3 * s)
                      .arg(arrow));
        // A style sheet with a wrong image path just draws no arrow, so the picture is loaded
        // directly as well. Its pixel width must equal the drop-down width in the sheet, 7 at
        // scale 1 and 14 at scale 2.
        const QPixmap image(QStringLiteral(":/Images/BrushProperty/BrushProperty_dropdown_arrow%1.png").arg(arrow));
        EXPECT_EQ(image.size(), QSize(7 * s, 4 * s));
        QAbstractItemView* list = combo->view();
        // Equal minimum and maximum heights pin the list to the height of the popup's container,
        // leaving no gap at the top or bottom.
        EXPECT_EQ(list->minimumHeight(), list->parentWidget()->height());
        EXPECT_EQ(list->maximumHeight(), list->parentWidget()->height());
        combo->hidePopup();
    }
}

// ---- drag-to-scroll widgets and scroll area ---------------------------------------------------------------

// Qt's delivery rounds a mouse event's global position; the handlers themselves get the pen's fractions.
struct DirectFrame : TpQDragFrame {
    // Calls the protected handlers directly, so Qt's own mouse bookkeeping is bypassed and a grab
    // seen afterwards was made by the frame itself. Event types other than press and move go to
    // the release handler.
    void send(QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        if (type == QEvent::MouseButtonPress) {
            mousePressEvent(&event);
        } else if (type == QEvent::MouseMove) {
            mouseMoveEvent(&event);
        } else {
            mouseReleaseEvent(&event);
        }
    }
};

TEST(QtDragScroll, ALeftDragReportsWholePixelsWithoutCarryingFractions) {
    QWidget window;
    // With the window's content at the screen's origin, the global positions used below are also
    // positions inside the frame.
    window.setGeometry(0, 0, 200, 200);
    auto* frame = new DirectFrame;
    frame->setParent(&window);
    frame->setGeometry(0, 0, 200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy deltas(frame, &TpQDragFrame::dragToScroll);
    // Returns the reported deltas and empties the spy, so each check sees just what has happened
    // since the previous one.
    auto deltaList = [&] {
        QList<int> list;
        for (const QList<QVariant>& args : deltas) {
            list << args.at(0).toInt();
        }
        deltas.clear();
        return list;
    };

    frame->send(QEvent::MouseButtonPress, QPointF(50, 100), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(QWidget::mouseGrabber(), frame);
    // From the press at 100 the steps are 110.7 - 100 = 10.7, giving 10 and a stored 110; 120.2 -
    // 110 = 10.2, giving 10; 121.9 - 120 = 1.9, giving 1; and 115 - 121 = -6. Had 110.7 been
    // stored as it is, the second step would be 9.5 and report 9.
    for (double y : {110.7, 120.2, 121.9, 115.0}) {
        frame->send(QEvent::MouseMove, QPointF(50, y), Qt::NoButton, Qt::LeftButton);
    }
    EXPECT_EQ(deltaList(), (QList<int>{10, 10, 1, -6})) << "from the truncated last position";
    // A drag needs the left button and no other. The move is 25 pixels long, so an empty list
    // cannot come from rounding.
    frame->send(QEvent::MouseMove, QPointF(50, 140), Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_TRUE(deltaList().isEmpty()) << "two buttons held";
    frame->send(QEvent::MouseButtonRelease, QPointF(50, 140), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // The right button neither grabs nor drags; through Qt's own delivery here.
    sendMouse(frame, QEvent::MouseButtonPress, QPointF(50, 100), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    sendMouse(frame, QEvent::MouseMove, QPointF(50, 130), Qt::NoButton, Qt::RightButton);
    EXPECT_TRUE(deltaList().isEmpty());
    sendMouse(frame, QEvent::MouseButtonRelease, QPointF(50, 130), Qt::RightButton, Qt::NoButton);

    // A frame that does not grab still drags.
    frame->setGrabMouse(false);
    sendMouse(frame, QEvent::MouseButtonPress, QPointF(50, 100), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    sendMouse(frame, QEvent::MouseMove, QPointF(50, 96), Qt::NoButton, Qt::LeftButton);
    // Measured from this press at 100, not from where the earlier drag ended at 140: a press has
    // to reset the starting position.
    EXPECT_EQ(deltaList(), QList<int>{-4});
    sendMouse(frame, QEvent::MouseButtonRelease, QPointF(50, 96), Qt::LeftButton, Qt::NoButton);

    // The button: no pressed look or signals, a click at every left release, after a drag too.
    auto* button = new TpQDragButton(&window);
    button->setGeometry(10, 10, 40, 20);
    button->show();
    QSignalSpy buttonDeltas(button, &TpQDragButton::dragToScroll);
    QSignalSpy clicks(button, &QPushButton::clicked);
    QSignalSpy pressed(button, &QPushButton::pressed);
    QSignalSpy released(button, &QPushButton::released);
    // The point (20, 20) is on the button, which covers 10 to 49 by 10 to 29 on the screen. The
    // base class would show the button as down here; this one takes the grab instead.
    sendMouse(button, QEvent::MouseButtonPress, QPointF(20, 20), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(QWidget::mouseGrabber(), button);
    sendMouse(button, QEvent::MouseMove, QPointF(20, 52), Qt::NoButton, Qt::LeftButton);
    // The release is another 128 pixels further down but reports no delta of its own, so the one
    // delta is the 32 pixels from 20 to 52. A plain push button would not click when released
    // outside its area.
    sendMouse(button, QEvent::MouseButtonRelease, QPointF(20, 180), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(buttonDeltas.count(), 1);
    EXPECT_EQ(buttonDeltas.at(0).at(0).toInt(), 32);
    ASSERT_EQ(clicks.count(), 1) << "released far outside";
    // The button is not checkable, so the checked state passed with the click is false.
    EXPECT_FALSE(clicks.at(0).at(0).toBool());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    sendMouse(button, QEvent::MouseButtonPress, QPointF(20, 20), Qt::RightButton, Qt::RightButton);
    sendMouse(button, QEvent::MouseButtonRelease, QPointF(20, 20), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(clicks.count(), 1) << "the right button does not click";
    EXPECT_EQ(pressed.count() + released.count(), 0);
}

TEST(QtScrollArea, APendingValueWaitsForTheContentAndIsAppliedOnce) {
    TpQScrollArea area;
    // Empty hints keep the content from dictating the size of the layout around the area.
    EXPECT_EQ(area.sizeHint(), QSize(0, 0));
    EXPECT_EQ(area.minimumSizeHint(), QSize(0, 0));
    area.resize(100, 100);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QScrollBar* bar = area.verticalScrollBar();
    area.setPendingScrollValue(120);
    // Gives the area a chance to apply the value too early. The bar's range is still 0 to 0, so
    // the 120 would be cut to 0 and lost; it has to stay pending instead.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(area.pendingScrollValue(), 120) << "nothing to scroll yet";

    auto* content = new QWidget;
    content->setMinimumSize(80, 600);
    area.setWidget(content);
    // A pending value of -1 means that none is waiting. The bar gets its range when the new
    // content is laid out, so the test waits for that rather than checking straight after
    // setWidget.
    ASSERT_TRUE(QTest::qWaitFor([&] { return area.pendingScrollValue() == -1; }));
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 120);
    // A position different from 120, so that a second application during the event processing
    // would be seen.
    bar->setValue(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 10) << "applied once only";

    // The owner may widen the rectangle that counts as the area's.
    QRect rect;
    emitParentWidowSize(&area, rect);
    EXPECT_EQ(rect, QRect(area.mapToGlobal(QPoint(0, 0)), area.size()));
    // The signal passes the rectangle by reference, so a directly connected slot can change it
    // before the caller reads it. Moving the top by -50 and the bottom by 50 turns 100 x 100 into
    // 100 x 200.
    QObject::connect(&area, &TpQScrollArea::parentWidowSize, [](QRect& r) { r.adjust(0, -50, 0, 50); });
    emitParentWidowSize(&area, rect);
    EXPECT_EQ(rect, QRect(area.mapToGlobal(QPoint(0, -50)), area.size() + QSize(0, 100)));
    QWidget plain;
    plain.resize(30, 40);
    // The rectangle still holds the widened result from above, and the result is 30 x 40 all the
    // same: the function overwrites what it is given. A plain widget has no such signal, so
    // nothing adjusts it.
    emitParentWidowSize(&plain, rect);
    EXPECT_EQ(rect.size(), QSize(30, 40)) << "any widget gives its own rectangle";
}

// ---- two-tab bar --------------------------------------------------------------------------------------------

TEST(QtTabBar, TwoTabsOfFixedSizeDrawnFromThePictures) {
    omResourceManager::instance();
    // Parks the pointer away from the tabs, so that neither is lit when the first pixels are read.
    QCursor::setPos(700, 500);
    TpQTabWidget tabs;
    TpQTabBar* bar = tabs.brushTabBar();
    ASSERT_NE(qobject_cast<TpQTabBar*>(tabs.tabBar()), nullptr);
    tabs.addTab(new QWidget, QStringLiteral("Shape"));
    tabs.addTab(new QWidget, QStringLiteral("Texture"));
    tabs.resize(320, 200);
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    EXPECT_FALSE(bar->usesScrollButtons());
    // Without tracking, Qt sends moves just while a button is held, and the bar could not follow a
    // hovering pointer.
    EXPECT_TRUE(bar->hasMouseTracking());
    EXPECT_EQ(bar->tabRect(0).size(), QSize(155, 31));
    EXPECT_EQ(bar->tabRect(1).size(), QSize(155, 31));

    // The current half is light; the other shows its own picture, lit under the pointer.
    const QColor light(255, 255, 255), normal(226, 227, 230), over(240, 241, 243);
    // Paints the bar afresh and reads one pixel in row 8. Column 10 lies in the first tab and
    // column 290 in the second, which covers 155 to 309.
    auto pixel = [&](int x) { return bar->grab().toImage().pixelColor(x, 8); };
    tabs.setCurrentIndex(1);
    EXPECT_EQ(pixel(10), normal);
    EXPECT_EQ(pixel(290), light) << "the right half of the pressed picture, 304 pixels wide";
    // Both the real pointer and an event are needed: the event updates the hovered tab, while
    // painting has to agree with where the pointer is.
    QCursor::setPos(bar->mapToGlobal(QPoint(40, 15)));
    sendMouse(bar, QEvent::MouseMove, QCursor::pos(), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(bar->hoveredTab(), 0);
    EXPECT_EQ(pixel(10), over);
    tabs.setCurrentIndex(0);
    // The pointer is still over this tab, so the look of the current tab takes precedence over the
    // lit one.
    EXPECT_EQ(pixel(10), light);
    QCursor::setPos(bar->mapToGlobal(QPoint(250, 15)));
    sendMouse(bar, QEvent::MouseMove, QCursor::pos(), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(bar->hoveredTab(), 1);
    EXPECT_EQ(pixel(290), over);
    // No move or leave event is sent by hand here; the next paint must find for itself that the
    // pointer has gone.
    QCursor::setPos(QPoint(900, 900));
    EXPECT_EQ(pixel(290), normal);

    // The current label is the darker one.
    auto darkest = [&](int from, int to) {
        const QImage image = bar->grab().toImage();
        int value = 255;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = from; x < to; ++x) {
                value = std::min(value, qGray(image.pixel(x, y)));
            }
        }
        return value;
    };
    // The first tab is current. The column ranges stop short of the border at 155 on both sides,
    // so each minimum comes from one tab's label, and a lower grey is darker.
    EXPECT_LT(darkest(0, 150), darkest(160, 300));

    // At scale 1.5 the tabs are 233 x 47, after the scale-change event or when made there.
    DisplayDpi dpi(144);
    // 155 x 1.5 = 232.5 and 31 x 1.5 = 46.5, both rounded up. The tab size follows the event at
    // once, while the pictures are just marked out of date until the grab below paints them.
    sendScaleChange(bar);
    EXPECT_TRUE(bar->leftRep()->needsUpdate());
    EXPECT_EQ(bar->tabRect(1).size(), QSize(233, 47));
    // This bar gets no scale-change event, so it has to read the scale when it is made. With a
    // single tab its size hint is the size of that tab.
    TpQTabBar fresh;
    fresh.addTab(QStringLiteral("a"));
    EXPECT_EQ(fresh.sizeHint(), QSize(233, 47));
    bar->grab();
    EXPECT_FALSE(bar->leftRep()->needsUpdate());
}

TEST(QtTabBar, AMiddleTabGetsItsTextOnly) {
    omResourceManager::instance();
    TpQTabBar bar;
    for (const char* text : {"One", "Two", "Three"}) {
        bar.addTab(QString::fromLatin1(text));
    }
    // Three tabs of 155 pixels fill the 465 exactly, which puts the middle one at 155 to 309.
    bar.resize(465, 31);
    bar.setCurrentIndex(0);
    const QImage image = bar.grab().toImage();
    // Between the first tab's picture (to 155) and the last one's (from 304) only the middle label.
    const QColor background = image.pixelColor(200, 2);
    // Differing from both picture colours shows that no tab picture was drawn here. The two
    // samples near the bottom edge must then match this one, which rules out a picture reaching in
    // from either side.
    EXPECT_NE(background, QColor(226, 227, 230));
    EXPECT_NE(background, QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(300, 29), background);
    EXPECT_EQ(image.pixelColor(160, 29), background);
    EXPECT_EQ(image.pixelColor(400, 2), QColor(226, 227, 230)) << "the last tab's picture";
    bool text = false;
    for (int x = 160; x < 300; ++x) {
        for (int y = 0; y < 31; ++y) {
            // The scanned columns stay clear of both neighbours' pictures, so a dark pixel can
            // come from the middle label alone.
            text = text || qGray(image.pixel(x, y)) < 140;
        }
    }
    EXPECT_TRUE(text);
}

// ---- parameter row ------------------------------------------------------------------------------------------

TEST(QtParameterRow, RangesMapBetweenValueSliderAndSpinBox) {
    // Names the control that starts the change; the others are then expected to follow it.
    enum Drive { Code, Slider, Spin };
    // In these rows a slider limit is the value limit times the display scale times ten for each
    // decimal: 1 x 1 x 100 = 100 in the second row, 1 x 100 x 1 = 100 in the third. The page step
    // is a fifth of the slider's span, 200 / 5 = 40 in the second row, and the tick is the step
    // scaled in the same way and truncated, so 1 x 0.5 becomes 0 in the last.
    const struct {
        float min, max, step;
        int decimals;
        float displayScale;
        int sliderMin, sliderMax, pageStep, tick;
        double spinMin, spinMax;
        Drive drive;
        double input;
        float value;
        int slider;
    } cases[] = {
        {0, 100, 1, 0, 1, 0, 100, 20, 1, 0, 100, Code, 42.5, 42.5f, 42},
        {-1, 1, 0.01f, 2, 1, -100, 100, 40, 1, -1, 1, Slider, 25, 0.25f, 25},
        {0, 1, 0.1f, 0, 100, 0, 100, 20, 10, 0, 100, Spin, 30, 0.3f, 30},
        // A display scale below 1 (truncated to 0) divides by the scale itself.
        {0, 10, 1, 0, 0.5f, 0, 5, 1, 0, 0, 5, Spin, 2, 4.0f, 2},
    };
    for (const auto& c : cases) {
        TpQParameterWidget row(3);
        row.setRange(c.min, c.max, c.step, c.decimals, c.displayScale, omString::IString(u" %"));
        QSlider* slider = row.slider();
        QDoubleSpinBox* spin = row.spinBox();
        const std::string label = std::to_string(c.min) + ".." + std::to_string(c.max) + " x" + std::to_string(c.displayScale);
        EXPECT_EQ(slider->minimum(), c.sliderMin) << label;
        EXPECT_EQ(slider->maximum(), c.sliderMax) << label;
        EXPECT_EQ(slider->pageStep(), c.pageStep) << label;
        EXPECT_EQ(slider->tickInterval(), c.tick) << label;
        EXPECT_DOUBLE_EQ(spin->minimum(), c.spinMin) << label;
        EXPECT_DOUBLE_EQ(spin->maximum(), c.spinMax) << label;
        EXPECT_EQ(spin->decimals(), c.decimals) << label;
        EXPECT_EQ(spin->suffix(), QStringLiteral(" %")) << label;

        QSignalSpy changed(&row, &TpQParameterWidget::parameterValueChanged);
        switch (c.drive) {
            case Code:
                row.setValue(static_cast<float>(c.input));
                break;
            case Slider:
                // Pressing, moving and releasing in code goes through the same signals as a drag
                // with the mouse.
                slider->setSliderDown(true);
                slider->setSliderPosition(static_cast<int>(c.input));
                slider->setSliderDown(false);
                break;
            case Spin:
                spin->setValue(c.input);
                break;
        }
        // The row keeps the value itself, not what a control can show: 42.5 from code stays 42.5
        // although the slider stands at 42. From the spin box the display scale is divided out, so
        // 30 gives 30 / 100 = 0.3 and 2 gives 2 / 0.5 = 4.
        EXPECT_FLOAT_EQ(row.value(), c.value) << label;
        EXPECT_EQ(slider->value(), c.slider) << label;
        // Just a lower bound, as the number of reports may differ with the control that drives.
        EXPECT_GE(changed.count(), 1) << label;
    }
}

TEST(QtParameterRow, TheDrivingControlIsNeverWrittenBack) {
    TpQParameterWidget row(1);
    row.setRange(0, 100, 1, 0, 1, omString::IString());
    // Mapping back and forth is not the identity here, so a write-back would move the slider.
    row.setMappingFunctions([](float v, float, float) { return v; }, [](float v, float, float) { return v / 2; });
    QSlider* slider = row.slider();
    QDoubleSpinBox* spin = row.spinBox();
    QSignalSpy changed(&row, &TpQParameterWidget::parameterValueChanged);
    QList<bool> slidingAtRelease;
    // The state is recorded inside the signal, because the order matters: an owner that asks
    // isSliding() in its release handler must already get false. A check after the call could not
    // show that.
    QObject::connect(&row, &TpQParameterWidget::sliderReleased, [&] { slidingAtRelease << row.isSliding(); });
    QSignalSpy pressedSpy(&row, &TpQParameterWidget::sliderPressed);

    slider->setSliderDown(true);
    EXPECT_TRUE(row.isSliding());
    EXPECT_EQ(pressedSpy.count(), 1);
    // The second mapping halves the position, so 60 becomes the value 30. The first would map that
    // 30 back to position 30, so a write-back would pull the handle away from the pointer.
    slider->setSliderPosition(60);
    EXPECT_FLOAT_EQ(row.value(), 30.0f);
    EXPECT_EQ(slider->value(), 60) << "the slider drives: not written back";
    EXPECT_DOUBLE_EQ(spin->value(), 30.0) << "the spin box follows";
    EXPECT_TRUE(row.isSliding());
    slider->setSliderDown(false);
    EXPECT_EQ(slidingAtRelease, QList<bool>{false}) << "no longer sliding when the release is announced";
    EXPECT_EQ(slider->value(), 60);
    // The row already holds 30, yet the call must still bring the controls into line: an early
    // return for an unchanged value would leave the slider at 60.
    row.setValue(30.0f);
    EXPECT_EQ(slider->value(), 30) << "from code both controls follow";

    // A spin box whose shown value does not come back from the value (display scale 2.5 shows 2 times
    // the value, offset by the range's start): written back it would change under the typing.
    TpQParameterWidget spinRow(2);
    spinRow.setRange(2, 10, 1, 0, 2.5f, omString::IString());
    QDoubleSpinBox* box = spinRow.spinBox();
    QSignalSpy boxChanges(box, &QDoubleSpinBox::valueChanged);
    // The box starts at 2 x 2.5 = 5, so 9 is 4 above its start; divided by the scale truncated to
    // 2 this is 2, and the range's start of 2 makes the value 4.
    box->setValue(9);
    EXPECT_FLOAT_EQ(spinRow.value(), 4.0f);
    EXPECT_DOUBLE_EQ(box->value(), 9.0);
    // A second change would mean that the row had written to the box while it was driving.
    EXPECT_EQ(boxChanges.count(), 1);
    EXPECT_EQ(spinRow.slider()->value(), 10) << "(4 - 2) x 2.5 + 5";
}

TEST(QtParameterRow, TypingChangesAtEveryKeystrokeAndAgainAtTheEnd) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* row = new TpQParameterWidget(5, &window);
    layout->addWidget(row);
    auto* other = new QLineEdit(&window);
    layout->addWidget(other);
    row->setRange(0, 100, 1, 0, 1, omString::IString());
    row->setName(omString::IString(u"Size"));
    row->addLabel(omString::IString(u"px"));
    EXPECT_EQ(row->nameLabel()->text(), QStringLiteral("Size"));
    EXPECT_EQ(row->toolTip(), QStringLiteral("Size"));
    // The name label and the added one share an object name. findChildren returns children in the
    // order they were added, so the added label is the second.
    const QList<QLabel*> labels = row->findChildren<QLabel*>(QStringLiteral("parameterNameLabel"));
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels.at(1)->text(), QStringLiteral("px"));
    EXPECT_EQ(labels.at(1)->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_TRUE(row->autoFillBackground());
    // With this style hint a left click on the groove moves the handle straight to the pointer
    // instead of by a page step.
    EXPECT_EQ(row->slider()->style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons, nullptr, row->slider()),
              static_cast<int>(Qt::LeftButton));
    window.show();
    // Keyboard focus, and with it the focus change that ends the editing, needs an active window.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QDoubleSpinBox* spin = row->spinBox();
    spin->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spin->hasFocus(); }));
    // Done before the signal is connected, so that a change caused by emptying the box is not
    // recorded.
    spin->clear();
    QList<float> values;
    QObject::connect(row, &TpQParameterWidget::parameterValueChanged, [&] { values << row->value(); });
    QTest::keyClicks(spin, QStringLiteral("42"));
    EXPECT_EQ(values, (QList<float>{4, 42})) << "each accepted keystroke";
    EXPECT_EQ(row->slider()->value(), 42);
    // Losing the focus finishes the editing, which reports 42 once more although the value is the
    // same. Code that listens must cope with a repeated value.
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
    EXPECT_EQ(values, (QList<float>{4, 42, 42})) << "and again when the editing finishes";
}

TEST(QtParameterRow, TheBiDirectionalGrooveIsBlueBetweenZeroAndTheHandle) {
    TpQParameterWidget row(9);
    row.setRange(-1, 1, 0.01f, 2, 1, omString::IString());
    row.setBiDirectional();
    QSlider* slider = row.slider();
    EXPECT_EQ(slider->objectName(), QStringLiteral("biDirParameterValueSlider"));
    const QString head = QStringLiteral("QSlider::groove:horizontal {background:");
    const QString gradient = QStringLiteral("qlineargradient(x1 : 0, y1 : 0, x2 : 1, y2 : 0, ");
    // A stop is a place along the groove as a fraction, (value - min) / (max - min): -0.5 gives
    // 0.5 / 2 = 0.25, and zero lies at 0.5. Neighbouring colours are 0.00001 apart, which makes a
    // hard edge instead of a blend. At either limit the grey part beyond the handle drops out.
    // Zero comes again at the end to show that a coloured groove turns plain again.
    const struct {
        float value;
        QString sheet;
    } cases[] = {
        {0.0f, head + "#c7c8ca;}"},
        {-1.0f, head + gradient + "stop : 0.0 #188dfb, stop : 0.5 #188dfb, stop : 0.50001 #c7c8ca, stop : 1.0 #c7c8ca);;}"},
        {1.0f, head + gradient + "stop : 0.0 #c7c8ca, stop : 0.5 #c7c8ca, stop : 0.50001 #188dfb, stop : 1.0 #188dfb);;}"},
        {-0.5f, head + gradient +
                    "stop : 0.0 #c7c8ca, stop : 0.24999 #c7c8ca, stop : 0.25 #188dfb, stop : 0.5 #188dfb, "
                    "stop : 0.50001 #c7c8ca, stop : 1.0 #c7c8ca);;}"},
        {0.5f, head + gradient +
                   "stop : 0.0 #c7c8ca, stop : 0.49999 #c7c8ca, stop : 0.5 #188dfb, stop : 0.75 #188dfb, "
                   "stop : 0.75001 #c7c8ca, stop : 1.0 #c7c8ca);;}"},
        {0.0f, head + "#c7c8ca;}"},
    };
    for (const auto& c : cases) {
        row.showValue(c.value);
        EXPECT_EQ(slider->styleSheet(), c.sheet) << c.value;
    }
    // Numbers as arg() writes them: six significant digits, whatever the locale.
    EXPECT_EQ(grooveStyleSheet(50, -20, 100),
              head + gradient +
                  "stop : 0.0 #c7c8ca, stop : 0.166657 #c7c8ca, stop : 0.166667 #188dfb, stop : 0.583333 #188dfb, "
                  "stop : 0.583343 #c7c8ca, stop : 1.0 #c7c8ca);;}");
    // The slider drives the colouring too.
    slider->setSliderDown(true);
    // Position -100 is the value -1 at two decimals, so the sheet must equal the one that
    // showValue made for -1.
    slider->setSliderPosition(-100);
    slider->setSliderDown(false);
    EXPECT_EQ(slider->styleSheet(), cases[1].sheet);
}

}  // namespace
