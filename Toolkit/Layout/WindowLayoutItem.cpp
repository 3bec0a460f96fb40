/*
 * Keeps an item's frame in two coupled forms, logical units and pixels, and carries out the item's
 * own part in walks over the layout tree. A setter stores the form it was given and derives the
 * other through m_scale, while the two set flags decide whether the getters answer and whether a
 * scale change recomputes the pixels. A walk enters at accept, which filters by visibility and
 * hook. It then passes through traverse, which records the item on the context, and ends in the
 * delegate window or in handleVisit. A hit walk leaves its result in the context, where findItemAt
 * picks it up.
 */
#include "Toolkit/Layout/WindowLayoutItem.h"

#include <cmath>

#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"
#include "Toolkit/Visit/WindowCustomVisitContext.h"
#include "Toolkit/Visit/WindowDrawContext.h"
#include "Toolkit/Visit/WindowHitContext.h"
#include "Toolkit/Visit/WindowUpdateContext.h"
#include "Toolkit/Windows/Window.h"

namespace omUI {

namespace {

// Absorbs the noise of a pixel / scale division, so that pixel setters can tell a repeated value
// from a new one. The comparison is strict: a difference equal to the tolerance counts as a
// change.
bool sameLogical(double a, double b) {
    return std::fabs(a - b) < kLogicalTolerance;
}

}  // namespace

WindowLayoutItem::WindowLayoutItem(const omString::CString& name) : m_name(name) {}

WindowLayoutItem::~WindowLayoutItem() {
    // Runs before the members are destroyed, so the reference to the rep is given up while the
    // item's name and label still exist.
    m_rep.reset();
}

void WindowLayoutItem::sendFrameMessage() {
    sendMessage(nullptr, Message::kFrame);
}

bool WindowLayoutItem::isNative() const {
    return m_rep && m_rep->isNative();
}

void WindowLayoutItem::setLabel(const omString::IString& label) {
    if (label == m_label) {
        return;
    }
    // Stored before the message goes out, so a receiver that reads label() sees the new text.
    m_label = label;
    sendMessage(nullptr, Message::kLabel);
}

void WindowLayoutItem::setRep(WindowLayoutItemRep* rep) {
    m_rep = rep;
    // Null detaches the old rep and needs no further step. The swap is a property of the rep, so a
    // rep shared between items has it on for all of them.
    if (rep != nullptr) {
        rep->setSwapRedBlue(true);
    }
}

void WindowLayoutItem::setScaleFactor(float scale) {
    // The comparison is with the stored factor, so a run of tiny steps is not lost: it takes
    // effect once the sum passes the tolerance.
    if (std::fabs(double(scale) - double(m_scale)) < kScaleTolerance) {
        return;
    }
    m_scale = scale;
    // Pixels are recomputed from the logical value and not from the old pixels, so rounding does
    // not add up over scale changes. Logical 3 gives 5 pixels at 1.5 (4.5 rounded) and 3 again at
    // 1. A cleared position is skipped and keeps its old pixels until a setter writes it.
    if (m_positionSet) {
        m_pixelPosition = omLinear::Point2d(roundToInt(m_scale * m_position.x), roundToInt(m_scale * m_position.y));
    }
    if (m_sizeSet) {
        m_pixelSize = omLinear::Vector2d(roundToInt(m_scale * m_size.x), roundToInt(m_scale * m_size.y));
    }
}

// ---- logical geometry ----------------------------------------------------------------------------------

void WindowLayoutItem::setPosition(double x, double y) {
    m_position = omLinear::Point2d(x, y);
    m_positionSet = true;
    // Skipped when setPixelPosition is the caller: it has already stored the exact pixels, and
    // deriving them again from the quotient would overwrite them.
    if (!m_updatingFromPixels) {
        m_pixelPosition = omLinear::Point2d(roundToInt(m_scale * x), roundToInt(m_scale * y));
    }
    sendFrameMessage();
}

void WindowLayoutItem::setSize(double width, double height) {
    m_size = omLinear::Vector2d(width, height);
    m_sizeSet = true;
    if (!m_updatingFromPixels) {
        m_pixelSize = omLinear::Vector2d(roundToInt(m_scale * width), roundToInt(m_scale * height));
    }
    sendFrameMessage();
}

// Writes both halves and both flags before the message, so a receiver sees a complete frame. Going
// through setPosition and setSize would send two messages, the first with the old size.
void WindowLayoutItem::setFrame(const Rectangle& frame) {
    m_position = frame.origin();
    m_size = frame.size();
    m_pixelPosition = omLinear::Point2d(roundToInt(m_scale * m_position.x), roundToInt(m_scale * m_position.y));
    m_pixelSize = omLinear::Vector2d(roundToInt(m_scale * m_size.x), roundToInt(m_scale * m_size.y));
    m_positionSet = true;
    m_sizeSet = true;
    sendFrameMessage();
}

// The outputs are left untouched on false, so a caller may preset them with defaults.
bool WindowLayoutItem::getPosition(double& x, double& y) const {
    if (!m_positionSet) {
        return false;
    }
    x = m_position.x;
    y = m_position.y;
    return true;
}

bool WindowLayoutItem::getPosition(int& x, int& y) const {
    if (!m_positionSet) {
        return false;
    }
    // Rounds the logical value without applying the scale; pixelPosition is the one that answers
    // in pixels.
    x = roundToInt(m_position.x);
    y = roundToInt(m_position.y);
    return true;
}

bool WindowLayoutItem::getSize(double& width, double& height) const {
    if (!m_sizeSet) {
        return false;
    }
    width = m_size.x;
    height = m_size.y;
    return true;
}

bool WindowLayoutItem::getSize(int& width, int& height) const {
    if (!m_sizeSet) {
        return false;
    }
    width = roundToInt(m_size.x);
    height = roundToInt(m_size.y);
    return true;
}

Rectangle WindowLayoutItem::frame() const {
    return Rectangle(m_position, m_size);
}

void WindowLayoutItem::setMargins(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    m_margins = Margins{left, top, right, bottom};
}

Margins WindowLayoutItem::pixelMargins() const {
    // The sides are rounded one by one, so their sum can exceed the scaled sum: left 1 and right 1
    // at scale 1.5 give 2 + 2 = 4 pixels, not 3.
    return Margins{toPixels(m_margins.left), toPixels(m_margins.top), toPixels(m_margins.right),
                   toPixels(m_margins.bottom)};
}

void WindowLayoutItem::setFixedSize(double width, double height) {
    m_fixedSize = omLinear::Vector2d(width, height);
}

void WindowLayoutItem::setFixedPixelSize(int width, int height) {
    // Held in logical units, so a size fixed in pixels follows later scale changes: 150 pixels at
    // scale 1.5 are stored as 100 and come back as 200 at scale 2. The factor must not be 0.
    m_fixedSize = omLinear::Vector2d(width / double(m_scale), height / double(m_scale));
}

void WindowLayoutItem::fixedPixelSize(int& width, int& height) const {
    width = toPixels(m_fixedSize.x);
    height = toPixels(m_fixedSize.y);
}

// ---- pixel geometry ------------------------------------------------------------------------------------

void WindowLayoutItem::setPixelPosition(int x, int y) {
    // Stored ahead of the comparison, so the pixels are taken over even when the early return
    // leaves the logical position alone.
    m_pixelPosition = omLinear::Point2d(x, y);
    const double logicalX = x / double(m_scale);
    const double logicalY = y / double(m_scale);
    // Logical 7 at scale 1.5 has pixel 11 (10.5 rounded). Passing 11 here derives 7.333, which
    // differs from 7, so the logical value is replaced and a message sent; passing 11 once more
    // returns quietly.
    if (m_positionSet && sameLogical(logicalX, m_position.x) && sameLogical(logicalY, m_position.y)) {
        return;
    }
    m_updatingFromPixels = true;
    setPosition(logicalX, logicalY);
    m_updatingFromPixels = false;
}

void WindowLayoutItem::setPixelSize(int width, int height) {
    m_pixelSize = omLinear::Vector2d(width, height);
    const double logicalWidth = width / double(m_scale);
    const double logicalHeight = height / double(m_scale);
    // The flag is part of the test: after clearSize, the same numbers must still go through
    // setSize, which sets the flag again and announces the frame.
    if (m_sizeSet && sameLogical(logicalWidth, m_size.x) && sameLogical(logicalHeight, m_size.y)) {
        return;
    }
    m_updatingFromPixels = true;
    setSize(logicalWidth, logicalHeight);
    m_updatingFromPixels = false;
}

void WindowLayoutItem::setPixelFrame(const Rectangle& frame, bool round) {
    Rectangle pixels = frame;
    if (round) {
        // Origin and extent are rounded separately, so the far edge can move: x 0.5 with width 0.5
        // becomes x 1 with width 1, and the right edge goes from 1 to 2.
        pixels.set(roundToInt(frame.x()), roundToInt(frame.y()), roundToInt(frame.width()),
                   roundToInt(frame.height()));
    }
    m_pixelPosition = pixels.origin();
    m_pixelSize = pixels.size();
    const double scale = m_scale;
    const omLinear::Point2d position(pixels.x() / scale, pixels.y() / scale);
    const omLinear::Vector2d size(pixels.width() / scale, pixels.height() / scale);
    // A logical value that already matches within the tolerance is kept, so repeated layout passes
    // do not make it drift. The members are written directly because the setters would send a
    // message for either half.
    if (!m_positionSet || !sameLogical(position.x, m_position.x) || !sameLogical(position.y, m_position.y)) {
        m_position = position;
    }
    if (!m_sizeSet || !sameLogical(size.x, m_size.x) || !sameLogical(size.y, m_size.y)) {
        m_size = size;
    }
    m_positionSet = true;
    m_sizeSet = true;
    sendFrameMessage();
}

bool WindowLayoutItem::pixelPosition(int& x, int& y) const {
    if (!m_positionSet) {
        return false;
    }
    // The rounding matters after setPixelFrame without round, which can leave fractions in the
    // stored pixels; pixelFrame hands those out as they are.
    x = roundToInt(m_pixelPosition.x);
    y = roundToInt(m_pixelPosition.y);
    return true;
}

bool WindowLayoutItem::pixelSize(int& width, int& height) const {
    if (!m_sizeSet) {
        return false;
    }
    width = roundToInt(m_pixelSize.x);
    height = roundToInt(m_pixelSize.y);
    return true;
}

Rectangle WindowLayoutItem::pixelFrame() const {
    return Rectangle(m_pixelPosition, m_pixelSize);
}

// ---- conversions ---------------------------------------------------------------------------------------

int WindowLayoutItem::toPixels(double value) const {
    return roundToInt(m_scale * value);
}

omLinear::Point2d WindowLayoutItem::toPixels(const omLinear::Point2d& point) const {
    return omLinear::Point2d(toPixels(point.x), toPixels(point.y));
}

Rectangle WindowLayoutItem::toPixels(const Rectangle& rectangle) const {
    return Rectangle(toPixels(rectangle.x()), toPixels(rectangle.y()), toPixels(rectangle.width()),
                     toPixels(rectangle.height()));
}

double WindowLayoutItem::toLogical(double value) const {
    return value / m_scale;
}

omLinear::Point2d WindowLayoutItem::toLogical(const omLinear::Point2d& point) const {
    return omLinear::Point2d(toLogical(point.x), toLogical(point.y));
}

Rectangle WindowLayoutItem::toLogical(const Rectangle& rectangle) const {
    return Rectangle(toLogical(rectangle.x()), toLogical(rectangle.y()), toLogical(rectangle.width()),
                     toLogical(rectangle.height()));
}

// ---- visits --------------------------------------------------------------------------------------------

void WindowLayoutItem::accept(ILayoutItemVisitContext& context) {
    // Visibility is tested before the hook, so an invisible item's hook is not called in update,
    // draw and hit walks. The casts rely on kind() matching the context's real class. A kind not
    // listed here goes straight to traverse.
    switch (context.kind()) {
    case ILayoutItemVisitContext::kUpdate:
        if (!m_visible || preVisitUpdate(static_cast<WindowUpdateContext&>(context))) {
            return;
        }
        break;
    case ILayoutItemVisitContext::kDraw:
        if (!m_visible || preVisitDraw(static_cast<WindowDrawContext&>(context))) {
            return;
        }
        break;
    case ILayoutItemVisitContext::kHit:
        if (!m_visible || preVisitHit(static_cast<WindowHitContext&>(context))) {
            return;
        }
        break;
    case ILayoutItemVisitContext::kCustom:
        if (preVisitCustom(static_cast<IWindowCustomVisitContext&>(context))) {
            return;
        }
        break;
    default:
        break;
    }
    traverse(context);
}

void WindowLayoutItem::traverse(ILayoutItemVisitContext& context) {
    // The push has to come before the handling, because hitTest reads the path and expects this
    // item on it. The previous current item is put back afterwards, since walks nest and the
    // parent continues with the same context.
    context.pushPath(this);
    WindowLayoutItem* const saved = context.currentItem();
    context.setCurrentItem(this);
    if (Window* window = context.delegate()) {
        window->accept(context, this);
    } else {
        handleVisit(context);
    }
    context.setCurrentItem(saved);
    context.popPath();
}

bool WindowLayoutItem::handleVisit(ILayoutItemVisitContext& context) {
    // Visibility is checked again because traverse, which leads here, makes no such check itself
    // and can be called without accept.
    switch (context.kind()) {
    case ILayoutItemVisitContext::kUpdate:
        if (!m_visible) {
            return false;
        }
        if (m_rep) {
            m_rep->update(this);
        }
        return true;
    case ILayoutItemVisitContext::kDraw: {
        auto& draw = static_cast<WindowDrawContext&>(context);
        if (!m_visible || draw.isSuppressed()) {
            return false;
        }
        draw.drawItem(this);
        return true;
    }
    case ILayoutItemVisitContext::kHit:
        if (!m_visible) {
            return false;
        }
        // The answer of hitTest is dropped: true here means that the item took part, and whether
        // it was hit is found in the context.
        hitTest(static_cast<WindowHitContext&>(context));
        return true;
    case ILayoutItemVisitContext::kCustom:
        static_cast<IWindowCustomVisitContext&>(context).visit(this);
        return true;
    default:
        return false;
    }
}

bool WindowLayoutItem::hitTest(WindowHitContext& context) {
    if (!m_interactive) {
        return false;
    }
    int x = 0;
    int y = 0;
    context.roundedCurrentPoint(x, y);
    const omLinear::Point2d point(x, y);
    if (!frame().containsPoint(point)) {
        return false;
    }
    // The shape can only narrow the frame, which was tested first. hasHitShape gets the point in
    // the parent's coordinates, hitTestLocal gets it relative to the item's corner: point (25, 14)
    // on an item at (20.4, 10) becomes (5, 4).
    if (m_rep && m_rep->hasHitShape(point) &&
        !m_rep->hitTestLocal(this, roundToInt(x - m_position.x), roundToInt(y - m_position.y))) {
        return false;
    }
    context.setHitItem(this);
    const auto& path = context.path();
    // Walks the path backwards, so the innermost layout is appended first. An item that is itself
    // a layout is included, as traverse has pushed it.
    for (auto entry = path.rbegin(); entry != path.rend(); ++entry) {
        if ((*entry)->isLayout()) {
            if (auto* layout = dynamic_cast<WindowLayout*>(*entry)) {
                context.appendLayout(layout);
            }
        }
    }
    context.setContinueFlag(isLayout());
    return true;
}

bool WindowLayoutItem::preVisitDraw(WindowDrawContext&) {
    return false;
}

bool WindowLayoutItem::preVisitUpdate(WindowUpdateContext&) {
    return false;
}

bool WindowLayoutItem::preVisitHit(WindowHitContext&) {
    return false;
}

bool WindowLayoutItem::preVisitCustom(IWindowCustomVisitContext&) {
    return false;
}

WindowLayoutItem* WindowLayoutItem::findItemAt(const PositionEvent& event) {
    const omLinear::Point2d& position = event.localPosition();
    om::RefPtr<WindowHitContext> context(
        new WindowHitContext(omLinear::Point2d(int(position.x + 0.5), int(position.y + 0.5))));
    accept(*context);
    // The context is released on return, but the item belongs to the tree, so the pointer is good
    // for as long as the tree holds the item.
    return context->hitItem();
}

}  // namespace omUI
