/*
 * Builds the pane's bars and content once in initialize, then fits them to each new pixel frame.
 * Frame changes and the end of a move or resize both go to layoutForFrame, which sizes the parts,
 * lets the vertical layout stack them and finally places the close button and title text by hand.
 * Until initialize has run the part pointers are null, so the setters only store their values and
 * the layout code returns early. Docking changes swap the background's rep and hide or show the
 * close button. validatedOrigin stands apart from this: it turns a stored position into a usable
 * one in logical units, with y running upwards.
 */
#include "Toolkit/Panes/VerticalResizablePane.h"

#include <algorithm>
#include <vector>

#include "Toolkit/Docking/DockAttribute.h"
#include "Toolkit/Docking/WindowDockTargets.h"
#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"
#include "Toolkit/Panes/PanItems.h"
#include "Toolkit/Panes/PaneController.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Platform/Factory.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "Toolkit/Windows/WindowStyle.h"

namespace {

using omString::IString;

// Logical units, like kCloseButtonSize below: code that places items in pixels must pass them
// through toPixels first.
constexpr int kResizeMarkSize = 13;
constexpr int kCloseButtonSize = 14;
// The monitor overlap a stored frame needs in both directions to count as visible.
constexpr double kMinimumOverlap = 20;

// Turns a pixel rectangle into logical units; scale must not be zero. validatedOrigin brings all
// its monitor and main window frames through here so that they compare with the pane's logical
// size.
omUI::Rectangle divided(const omUI::Rectangle& r, double scale) {
    return omUI::Rectangle(r.x() / scale, r.y() / scale, r.width() / scale, r.height() / scale);
}

// The left and bottom edges belong to r, the right and top ones do not: a 100 by 50 rectangle at
// the origin holds (0, 0) but not (100, 0) or (0, 50).
bool holds(const omUI::Rectangle& r, double x, double y) {
    return x >= r.x() && x < r.x() + r.width() && y >= r.y() && y < r.y() + r.height();
}

}  // namespace

TpVerticalResizablePane::TpVerticalResizablePane() {
    // Agrees with m_resizable's initial value. The resize mark does not exist yet, so only the
    // window needs telling.
    Window::setResizable(true);
    style()->setBehaviourFlag(false);
}

TpVerticalResizablePane::~TpVerticalResizablePane() = default;

// With the default heights this gives ends of 21 and 13. The floating background takes them while
// initialize runs, so a height set afterwards does not reach its borders until initialize runs
// again.
void TpVerticalResizablePane::backgroundBorders(TpBorderPair& sides, TpBorderPair& ends) {
    sides = {4, 4};
    ends = {m_titleHeight + 1, m_bottomHeight};
}

// Sides of (4, 4) and ends of (21, 13) become setBorders(4, 13, 4, 21): the pairs are regrouped by
// corner, and the ends change places because the bottom inset comes first.
om::RefPtr<TpPaneNineSliceRep> TpVerticalResizablePane::makeBackground(const char* name, const IString& normal,
                                                                      const IString& over, const IString& pressed,
                                                                      const IString& disabled, const TpBorderPair& sides,
                                                                      const TpBorderPair& ends) {
    om::RefPtr<TpPaneNineSliceRep> rep(new TpPaneNineSliceRep(name, normal, over, pressed, disabled));
    // First corner (left, near = bottom), second (right, far = top): rows run upwards.
    rep->setBorders(sides.first, ends.second, sides.second, ends.first);
    return rep;
}

// Only stores the rep. dockStateChanged puts it on the background, so a pane that is already
// docked shows it from the next docking change on.
void TpVerticalResizablePane::setDockedLeftBackground(const IString& normal, const IString& over,
                                                      const IString& pressed, const IString& disabled,
                                                      const TpBorderPair& sides, const TpBorderPair& ends) {
    m_leftBackground = makeBackground("dockLeft_backgroud_rep", normal, over, pressed, disabled, sides, ends);
}

// Optional, like the left one: without it, docking at the right edge leaves the current background
// rep in place.
void TpVerticalResizablePane::setDockedRightBackground(const IString& normal, const IString& over,
                                                       const IString& pressed, const IString& disabled,
                                                       const TpBorderPair& sides, const TpBorderPair& ends) {
    m_rightBackground = makeBackground("dockRight_backgroud_rep", normal, over, pressed, disabled, sides, ends);
}

// May run again for the same pane. The floating rep is made anew each time, while the layouts are
// built only on the first run, with m_background telling the two cases apart.
void TpVerticalResizablePane::initialize() {
    TpBorderPair sides;
    TpBorderPair ends;
    // A virtual call, so a subclass with other pictures supplies its own insets here.
    backgroundBorders(sides, ends);
    m_floatingBackground = makeBackground("float_backgroud_rep", IString(u"window_floating.png"),
                                          IString(u"window_floating_over.png"), IString(u"window_floating.png"),
                                          IString(u"window_floating.png"), sides, ends);
    // The resize areas of the sizing border.
    style()->setCornerExtents(5, 5, 5, 5);
    TpPane::initialize();
    if (m_background) {
        m_background->setRep(m_floatingBackground.get());
        return;  // a re-created window keeps its layout
    }
    int width = 0;
    int height = 0;
    rootLayout()->getSize(width, height);
    auto makeLayout = [](const char* name, std::int32_t orientation) {
        om::RefPtr<omUI::WindowLayout> layout(new omUI::WindowLayout(name, orientation));
        setItemImages(layout.get(), IString(), IString(), IString(), IString(), false);
        return layout;
    };
    m_background = makeLayout(kBackgroundName, omUI::WindowLayout::kVertical);
    m_background->setRep(m_floatingBackground.get());
    m_background->setSize(width, height);
    rootLayout()->addItem(m_background.get());
    m_titleLayout = makeLayout(kTitleName, omUI::WindowLayout::kHorizontal);
    m_titleLayout->setInteractive(true);
    m_titleLayout->setSize(width, m_titleHeight);
    // A pane may have no close button; placeTitleItems and dockStateChanged make the same check.
    if (omUI::WindowLayoutItem* close = closeButton()) {
        m_titleLayout->addItem(close);
    }
    m_content = makeLayout(kContentName, omUI::WindowLayout::kHorizontal);
    // The content gets what the two bars leave: a height of 300 with the default bars gives 300 -
    // 13 - 20 = 267.
    m_content->setSize(width, height - m_bottomHeight - m_titleHeight);
    m_bottom = makeLayout(kBottomName, omUI::WindowLayout::kHorizontal);
    m_bottom->setSize(width, m_bottomHeight);
    // Vertical layouts stack from the bottom: the bottom bar first, the title last, on top.
    m_background->addItem(m_bottom.get());
    m_background->addItem(m_content.get());
    m_background->addItem(m_titleLayout.get());
    m_resizeMark = new omUI::WindowLayoutItem(kResizeMarkName);
    m_resizeMark->setInteractive(false);
    m_resizeMark->setSize(kResizeMarkSize, kResizeMarkSize);
    const IString mark(u"window_resize_hv.png");
    setItemImages(m_resizeMark.get(), mark, mark, mark, mark, false);
    // Applies a setResizable call made before the mark existed.
    m_resizeMark->setVisible(m_resizable);
    m_bottom->addItem(m_resizeMark.get());
    // Likewise, a title set before this point was only stored; its text item is made now.
    if (!m_title.isEmpty()) {
        updateTitleText();
    }
}

void TpVerticalResizablePane::setResizable(bool resizable) {
    m_resizable = resizable;
    Window::setResizable(resizable);
    if (m_resizeMark) {
        m_resizeMark->setVisible(resizable);
    }
}

// A first empty title creates nothing. Once a text item exists, an empty title must still go
// through updateTitleText, which hides the old text.
void TpVerticalResizablePane::setTitle(const IString& title) {
    m_title = title;
    if (m_titleText || (m_titleLayout && !title.isEmpty())) {
        updateTitleText();
    }
}

// The total is already in pixels, so each bar is converted before it is subtracted. If the bars
// come to 40 and 26 pixels, a total of 600 leaves 534.
int TpVerticalResizablePane::contentHeightFor(int totalHeight) const {
    return totalHeight - toPixels(m_titleHeight) - toPixels(m_bottomHeight);
}

// A hook for subclasses, empty here. layoutForFrame calls it once the parts have their new sizes
// but before they are positioned, so an override may rely on the sizes and not on the positions.
void TpVerticalResizablePane::partsResized() {}

void TpVerticalResizablePane::layoutForFrame(const omUI::Rectangle& pixelFrame) {
    // When the call comes through onFrameChanged and the window already has this frame, it is not
    // set a second time.
    if (pixelFrame != this->pixelFrame()) {
        setPixelFrame(pixelFrame);
    }
    if (!m_background) {
        return;
    }
    const int w = omUI::roundToInt(pixelFrame.width());
    const int h = omUI::roundToInt(pixelFrame.height());
    int ignored = 0;
    int titleHeight = 0;
    int bottomHeight = 0;
    // The bars keep their present pixel heights and change only in width; the content takes the
    // whole difference. With bars of 20 and 13 pixels, a frame 400 high gives a content height of
    // 367.
    m_titleLayout->pixelSize(ignored, titleHeight);
    m_bottom->pixelSize(ignored, bottomHeight);
    m_background->setPixelSize(w, h);
    m_titleLayout->setPixelSize(w, titleHeight);
    m_bottom->setPixelSize(w, bottomHeight);
    m_content->setPixelSize(w, h - bottomHeight - titleHeight);
    partsResized();
    m_background->setPixelPosition(0, 0);
    // Against the right end of the bottom bar and centred in its height.
    m_resizeMark->setPixelPosition(w - toPixels(kResizeMarkSize),
                                   (toPixels(m_bottomHeight) - toPixels(kResizeMarkSize)) / 2);
    // Positions left from an earlier pass are cleared before layout(), so that the stacking order
    // set up in initialize decides where the three parts go.
    m_titleLayout->clearPosition();
    m_content->clearPosition();
    m_bottom->clearPosition();
    m_background->clearSize();
    m_background->layout();
    // Comes last because it overrides whatever places layout() gave the close button and the title
    // text.
    placeTitleItems();
}

void TpVerticalResizablePane::placeTitleItems() {
    if (!m_titleLayout) {
        return;
    }
    int width = 0;
    int height = 0;
    m_titleLayout->pixelSize(width, height);
    if (omUI::WindowLayoutItem* close = closeButton()) {
        // In a bar 200 by 20 pixels at a scale of one, the button goes to x = 179 and y = 3.
        close->setPixelPosition(width - toPixels(21), (height - toPixels(kCloseButtonSize)) / 2);
    }
    if (m_titleText && m_titleText->isVisible()) {
        int textWidth = 0;
        int textHeight = 0;
        m_titleText->pixelSize(textWidth, textHeight);
        const int x = omUI::roundToInt((width - textWidth) * 0.5);
        // Two pixels below the centre, but not below the bar: heights of 20 and 18 give 1 - 2 =
        // -1, raised to 0. The x above has no such limit, so a title wider than the bar runs over
        // both ends equally.
        const int y = std::max(0, omUI::roundToInt((height - textHeight) * 0.5 - 2));
        m_titleText->setPixelPosition(x, y);
    }
}

// The text item is created on the first call that finds a title layout and is then reused. An
// empty title hides it rather than removing it, and placeTitleItems skips it while hidden.
void TpVerticalResizablePane::updateTitleText() {
    if (!m_titleLayout) {
        return;
    }
    if (!m_titleText) {
        m_titleText = new TpPanTextItem(kTitleTextName);
        m_titleText->setInteractive(false);
        m_titleLayout->addItem(m_titleText.get());
    }
    if (m_title.isEmpty()) {
        m_titleText->setVisible(false);
        return;
    }
    const IString font(u"Tahoma");
    constexpr float kSize = 9.0f;
    om::RefPtr<omUI::Color> colour(new omUI::Color(65, 65, 65, 255));
    m_titleText->setVisible(true);
    m_titleText->setText(m_title, kSize, font, colour.get(), 0);
    const omUI::Rectangle measured = measureText(m_title, kSize, font);
    // Some room is added around the measured text: 50.4 by 11.6 becomes 52 by 16. The size must be
    // set before placeTitleItems, which reads it back to centre the text.
    m_titleText->setSize(omUI::roundToInt(measured.width()) + 2, omUI::roundToInt(measured.height()) + 4);
    placeTitleItems();
}

void TpVerticalResizablePane::onFrameChanged(const omUI::Rectangle& pixelFrame) {
    layoutForFrame(pixelFrame);
}

void TpVerticalResizablePane::onMoveSizeEnded(const omUI::Rectangle& pixelFrame) {
    layoutForFrame(pixelFrame);
}

void TpVerticalResizablePane::applyPositionAlgorithms(omUI::Window* window) {
    TpPane::applyPositionAlgorithms(window);
    // Told only after the base class has applied the algorithms, so the controller sees their
    // result. A pane may have no controller.
    if (controller() != nullptr) {
        controller()->paneMoved();
    }
}

// Any redraw of the background is widened to the whole item. The null check matters before
// initialize, when m_background is null too and a null item would otherwise match it.
void TpVerticalResizablePane::redrawItem(omUI::WindowLayoutItem* item, bool updateNow, bool whole) {
    TpPane::redrawItem(item, updateNow, whole || (item != nullptr && item == m_background.get()));
}

// Matches by name, so whatever item carries kTitleName acts as a handle; hoverDragHandle also
// compares the pointer before it touches the background.
bool TpVerticalResizablePane::isDragHandle(omUI::WindowLayoutItem* item) {
    return item != nullptr && item->name() == omString::CString(kTitleName);
}

// Hovering the title bar changes the state of the whole background, since the over picture belongs
// to the background's rep. The base class's answer is returned unchanged.
bool TpVerticalResizablePane::hoverDragHandle(omUI::MouseEvent& event, omUI::WindowLayoutItem* item, bool hover) {
    const bool handle = TpPane::hoverDragHandle(event, item, hover);
    if (handle && item == m_titleLayout.get() && m_background && m_background->rep() != nullptr) {
        m_background->rep()->setState(hover ? omUI::WindowLayoutItemRep::kOver : omUI::WindowLayoutItemRep::kNormal);
        redrawItem(m_background.get(), true, true);
    }
    return handle;
}

// The edges must match exactly: docking at another edge or a combination of edges, or without an
// attribute, keeps the current rep. Undocking restores the floating one.
bool TpVerticalResizablePane::dockStateChanged(omUI::DockAttribute* attribute, bool docked) {
    if (m_background) {
        if (docked && attribute != nullptr) {
            if (attribute->edges() == omUI::kDockLeft && m_leftBackground) {
                m_background->setRep(m_leftBackground.get());
            } else if (attribute->edges() == omUI::kDockRight && m_rightBackground) {
                m_background->setRep(m_rightBackground.get());
            }
        } else if (!docked) {
            m_background->setRep(m_floatingBackground.get());
        }
    }
    // An undocking is announced before its entry goes.
    const bool dockedNow = docked || dockTargets()->count() > 1;
    // While an undocking is announced, a count of 2 means another entry remains, so the button
    // stays hidden; a count of 1 is the entry about to go, so the button returns.
    if (omUI::WindowLayoutItem* close = closeButton()) {
        close->setVisible(!dockedNow);
    }
    invalidate(true, omUI::Rectangle());
    return true;
}

// Tests the stored position first and computes a default only if that fails, so origin is filled
// on every path. All the arithmetic is in logical units.
bool TpVerticalResizablePane::validatedOrigin(const omLinear::Point2d& position, std::int32_t edge, bool strict,
                                              int bottomOffset, omLinear::Point2d& origin) {
    const omUI::Rectangle size = rootLayout()->frame();
    const double w = size.width();
    const double h = size.height();
    const double scale = scaleFactor();
    omUI::Window* main = factoryMainWindow();
    // Without a main window the pane itself answers the monitor queries.
    omUI::Window* queries = main != nullptr ? main : this;
    omUI::Rectangle screen;
    queries->monitorFrame(screen);
    screen = divided(screen, scale);
    const omUI::Rectangle m = main != nullptr ? divided(main->pixelFrame(), scale) : omUI::Rectangle();
    std::vector<omUI::Rectangle> monitors;
    queries->monitorFrames(monitors);
    for (omUI::Rectangle& monitor : monitors) {
        monitor = divided(monitor, scale);
    }

    // From the top-left corner to the bottom-left: (100, 700) with a height of 300 becomes (100,
    // 400).
    omLinear::Point2d candidate(position.x, position.y - h);
    // Both coordinates must hold the mark; one alone counts as a real position.
    bool valid = !(position.x == kUnsetOrigin && position.y == kUnsetOrigin);
    if (valid) {
        const omUI::Rectangle rect(candidate.x, candidate.y, w, h);
        // In strict mode a single monitor must contain the whole pane, so one that straddles two
        // monitors gets the default place.
        if (strict) {
            valid = std::any_of(monitors.begin(), monitors.end(),
                                [&](const omUI::Rectangle& monitor) { return monitor.containsRect(rect); });
        } else {
            valid = false;
            // The first monitor with enough overlap decides, even if a later one shows more of the
            // pane. An overlap of exactly 20 is not enough.
            for (const omUI::Rectangle& monitor : monitors) {
                omUI::Rectangle common;
                if (monitor.intersect(rect, common) && common.width() > kMinimumOverlap &&
                    common.height() > kMinimumOverlap) {
                    valid = true;
                    // These are the two top corners, at the ends of the title bar by which the
                    // pane is dragged. One of them on this monitor is enough to leave the height
                    // alone.
                    if (!holds(monitor, rect.x(), rect.y() + h) && !holds(monitor, rect.x() + w, rect.y() + h)) {
                        candidate.y = monitor.height() - h;
                    }
                    break;
                }
            }
        }
    }
    if (!valid) {
        // The offset is measured down from the main window's top to the pane's top. With the main
        // window at y = 100 and 800 high, a pane 300 high and an offset of 50 give y = 550, so its
        // top is at 850. A negative offset centres the pane, at y = 350 here, provided the main
        // window is at least as tall as the pane.
        if (bottomOffset >= 0 || m.height() < h) {
            candidate.y = m.y() + m.height() - bottomOffset - h;
        } else {
            candidate.y = m.y() + (m.height() - h) / 2;
        }
        // The left edge of the main window, or of the screen if the window hangs out beyond it: a
        // main window at x = -100 on a screen starting at 0 gives 0.
        const double c = std::max(screen.x(), m.x());
        if (edge == omUI::kDockLeft) {
            candidate.x = c;
        } else if (edge == omUI::kDockRight) {
            // The same idea on the right: the smaller of the two right edges, less the pane's
            // width.
            candidate.x = std::min(screen.x() + screen.width(), m.x() + m.width()) - w;
        } else {
            // The outer max takes effect when the pane is wider than the main window; it then
            // starts at c instead of left of it.
            candidate.x = std::max(c + (m.width() - w) / 2, c);
        }
    }
    origin = candidate;
    return true;
}
