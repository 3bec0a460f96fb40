/*
 * Maps an integer to a mark position and a pointer position back to an integer. setRange and
 * setValue store values and raise m_layoutDirty; updateIfDirty then has positionMark write margins
 * and run layout(). Painting records the parent's origin in m_origin, which pointer events need
 * unless they are forwarded. A mouse event passes through partAt, setHotPart, valueAt, setValue
 * and updateIfDirty before valueChanged is emitted. The line and the mark are made on first use,
 * by look setters as much as by layout.
 */
#include "Toolkit/Widgets/Slider.h"

#include <algorithm>
#include <cmath>

#include "Image/Memory/KVMemoryImg.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Visit/WindowHitContext.h"
#include "Toolkit/Visit/WindowUpdateContext.h"
#include "Toolkit/Widgets/RepPainting.h"

namespace omUI {

LineLayout::LineLayout(Slider* slider, std::int32_t orientation)
    : WindowLayout("uibase.slider.line", orientation), m_slider(slider) {
    setInteractive(true);
}

MarkRep::MarkRep() : GenericLayoutItemRep("uibase.slider.markRep") {
    // The cast picks the Image overload of setStateImages; a bare nullptr would fit the ilImage
    // one equally well and not compile.
    setStateImages(static_cast<Image*>(nullptr), nullptr, nullptr, nullptr);
}

MarkLayoutItem::MarkLayoutItem(Slider* slider) : WindowLayoutItem("uibase.slider.mark"), m_slider(slider) {}

// Any nonzero orientation is passed on as 1. No parts are made here: createLine and createMark are
// virtual, and a call from the constructor would miss a derived class's override.
Slider::Slider(const omString::CString& name, std::int32_t orientation)
    : WindowLayout(name, orientation == 0 ? 0 : 1) {
    setInteractive(true);
}

Slider::~Slider() {
    dragStateChanged.clear();
    valueChanged.clear();
}

// ---- parts ----------------------------------------------------------------------------------------------

LineLayout* Slider::createLine() {
    // m_line is a bare pointer and holds no reference, so the line has to remain an item of the
    // slider for as long as the slider uses it.
    om::RefPtr<LineLayout> line(new LineLayout(this, orientation()));
    om::RefPtr<LineRep> rep(new LineRep());
    line->setRep(rep.get());
    addItem(line.get());
    return line.get();
}

MarkLayoutItem* Slider::createMark() {
    om::RefPtr<MarkLayoutItem> mark(new MarkLayoutItem(this));
    om::RefPtr<MarkRep> rep(new MarkRep());
    mark->setRep(rep.get());
    line()->addItem(mark.get());
    return mark.get();
}

LineLayout* Slider::line() {
    if (m_line == nullptr) {
        m_line = createLine();
    }
    return m_line;
}

MarkLayoutItem* Slider::mark() {
    if (m_mark == nullptr) {
        line();
        m_mark = createMark();
    }
    return m_mark;
}

LineRep* Slider::lineRep() {
    // The cast is unchecked: an override of createLine must give the line a LineRep or a class
    // derived from it. The same holds for createMark and MarkRep.
    return static_cast<LineRep*>(line()->rep());
}

MarkRep* Slider::markRep() {
    return static_cast<MarkRep*>(mark()->rep());
}

// ---- values ---------------------------------------------------------------------------------------------

void Slider::setRange(std::int32_t a, std::int32_t b, std::int32_t step) {
    const std::int32_t minimum = std::min(a, b);
    const std::int32_t maximum = std::max(a, b);
    // A step below 1 would divide by zero or snap away from the range.
    step = std::max(1, step);
    if (minimum != m_minimum || maximum != m_maximum || step != m_step) {
        m_layoutDirty = true;
    }
    m_minimum = minimum;
    m_maximum = maximum;
    m_step = step;
}

void Slider::setValue(std::int32_t value) {
    if (value == m_value) {
        return;
    }
    m_layoutDirty = true;
    // With step 10, 47 becomes 40 and -47 becomes -40; steps count from zero, not from m_minimum.
    // The clamp comes last, so the ends of the range hold even when they are off the step: 120 in
    // 0..95 becomes 95.
    value -= value % m_step;
    m_value = std::clamp(value, m_minimum, m_maximum);
}

// ---- look -----------------------------------------------------------------------------------------------

void Slider::applyDefaultLook() {
    setLineColor(Color::create(200, 240, 250, 255).get());
    setMarkColors(Color::create(100, 200, 200, 255).get(), Color::create(150, 230, 230, 255).get(),
                  Color::create(120, 220, 220, 255).get(), Color::create(180, 220, 220, 255).get());
    layoutLine();
}

void Slider::setDisabled(bool disabled) {
    const std::int32_t state = disabled ? WindowLayoutItemRep::kDisabled : WindowLayoutItemRep::kNormal;
    // The slider itself may have no rep, while lineRep and markRep make their parts if needed.
    // States are set directly, since setMarkState leaves a disabled mark alone and could not
    // enable it again.
    if (rep() != nullptr) {
        rep()->setState(state);
    }
    lineRep()->setState(state);
    markRep()->setState(state);
}

bool Slider::isEnabled() {
    return markRep()->state() != WindowLayoutItemRep::kDisabled;
}

void Slider::setLineColor(Color* color) {
    lineRep()->setColor(color);
    lineRep()->markDirty();
}

void Slider::setLineImage(Image* image) {
    // Fading is decided by the line's state at this call, so setDisabled has to come first for it
    // to apply.
    if (image != nullptr && lineRep()->state() == WindowLayoutItemRep::kDisabled) {
        om::RefPtr<ilKVMemoryImg> faded = imageWithOpacity(image->image(), 0.5f);
        om::RefPtr<Image> wrapped(new Image(faded.get(), image->scale()));
        lineRep()->setImage(wrapped.get());
        return;
    }
    lineRep()->setImage(image);
}

void Slider::setMarkColors(Color* normal, Color* over, Color* pressed, Color* disabled) {
    markRep()->setStateColors(normal, over, pressed, disabled);
}

void Slider::setMarkImages(Image* normal, Image* over, Image* pressed, Image* disabled) {
    markRep()->setStateImages(normal, over, pressed, disabled);
}

void Slider::setMarkStateImages(ilImage* normal, ilImage* over, ilImage* pressed, ilImage* disabled) {
    markRep()->setStateImages(normal, over, pressed, disabled);
}

// ---- layout ---------------------------------------------------------------------------------------------

void Slider::layoutLine() {
    m_layoutDirty = true;
    double w = 0;
    double h = 0;
    if (getSize(w, h)) {
        if (!isHorizontal()) {
            // Centres a strip of 16 units across the slider. The second margin takes the
            // remainder, so an odd size still adds up: a width of 31 gives 7 + 16 + 8.
            const std::int32_t d = std::int32_t((w - 16) * 0.5);
            line()->setMargins(d, 1, std::int32_t(w - d - 16 + 0.5), 1);
            line()->setSize(16.0, h - 2);
        } else {
            const std::int32_t d = std::int32_t((h - 16) * 0.5);
            line()->setMargins(1, d, 1, std::int32_t(h - d - 16 + 0.5));
            line()->setSize(w - 2, 16.0);
        }
    }
    if (isHorizontal()) {
        mark()->setSize(8, 12);
    } else {
        mark()->setSize(12, 8);
    }
    updateIfDirty();
}

void Slider::updateIfDirty() {
    if (m_layoutDirty) {
        // Cleared before the placing, so a change made while positionMark runs stays marked for
        // the next call.
        m_layoutDirty = false;
        positionMark();
    }
}

bool Slider::lengths(double& lineLength, double& markLength) {
    double lw = 0;
    double lh = 0;
    if (!line()->getSize(lw, lh)) {
        return false;
    }
    double mw = 0;
    double mh = 0;
    if (!mark()->getSize(mw, mh)) {
        mw = 0;
        mh = 0;
    }
    lineLength = isHorizontal() ? lw : lh;
    markLength = isHorizontal() ? mw : mh;
    return true;
}

void Slider::positionMark() {
    double L = 0;
    double M = 0;
    if (!lengths(L, M)) {
        return;
    }
    // The room left for the mark. With a line of 200, a mark of 8 and value 50 in 0..100, travel
    // is 192 and the offset trunc(1.92 x 50 + 0.5) = 96.
    const double travel = std::trunc(L - M + 0.5);
    const std::int32_t span = m_maximum - m_minimum;
    // No range or no room to move: the mark stays at the start.
    const std::int32_t offset =
        span > 0 && travel > 0 ? std::int32_t(std::trunc(travel / span * (m_value - m_minimum) + 0.5)) : 0;
    m_markOffset = offset + m_markShift;
    double lw = 0;
    double lh = 0;
    line()->getSize(lw, lh);
    double mw = 0;
    double mh = 0;
    mark()->getSize(mw, mh);
    const Margins kept = mark()->margins();
    if (!isHorizontal()) {
        // As y runs upwards, the offset of a vertical slider is the bottom margin. The left margin
        // centres the mark across the line: 12 units on a line of 16 get 2.
        mark()->setMargins(std::int32_t((lw - mw) * 0.5 + 0.5), kept.top, kept.right, m_markOffset);
    } else {
        mark()->setMargins(m_markOffset, kept.top, kept.right, std::int32_t((lh - mh) * 0.5 + 0.5));
    }
    line()->clearPosition();
    mark()->clearPosition();
    layout();
}

// ---- pointer --------------------------------------------------------------------------------------------

bool Slider::toLocal(omLinear::Point2d& point) const {
    if (!m_originValid) {
        return false;
    }
    point.x -= m_origin.x;
    point.y -= m_origin.y;
    return true;
}

bool Slider::valueAt(const omLinear::Point2d& p, std::int32_t& value) {
    double sx = 0;
    double sy = 0;
    double lx = 0;
    double ly = 0;
    if (!getPosition(sx, sy) || !line()->getPosition(lx, ly)) {
        return false;
    }
    // p is relative to the slider's parent, so the slider's position and the line's position
    // within it both come off, leaving a distance from the start of the line.
    const double a = std::trunc(p.x - sx - lx + 0.5);
    const double b = std::trunc(p.y - sy - ly + 0.5);
    double L = 0;
    double M = 0;
    if (!lengths(L, M)) {
        return false;
    }
    const double c = isHorizontal() ? a : b;
    const double travel = std::trunc(L - M + 0.5);
    if (m_maximum == m_minimum || travel <= 0) {
        value = m_minimum;
        return true;
    }
    // Inverse of positionMark, less half the mark so that its centre lands under the pointer: on a
    // line of 200 with a mark of 8, position 100 in 0..100 gives 100 / 192 x 96 + 0.5, cut to 50.
    // Position 0 gives -1; keeping to the range is left to setValue.
    const double v = double(m_maximum - m_minimum) / travel * (c - std::trunc(M * 0.5)) + 0.5;
    value = m_minimum + std::int32_t(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0 - m_minimum));
    return true;
}

WindowLayoutItem* Slider::partAt(const MouseEvent& event) {
    // During a drag the part that was hot stays the target, so the mark keeps following when the
    // pointer leaves the slider.
    if (isDragMotion(event)) {
        return m_hotPart;
    }
    omLinear::Point2d point = event.localPosition();
    if (!event.isForwarded() && !toLocal(point)) {
        return nullptr;
    }
    om::RefPtr<WindowHitContext> context(
        new WindowHitContext(omLinear::Point2d(int(point.x + 0.5), int(point.y + 0.5))));
    accept(*context);
    return context->hitItem();
}

void Slider::setMarkState(std::int32_t state) {
    if (markRep()->state() != WindowLayoutItemRep::kDisabled) {
        markRep()->setState(state);
    }
}

bool Slider::setHotPart(WindowLayoutItem* item, bool held) {
    if (m_hotPart != nullptr) {
        if (item == m_hotPart) {
            return true;
        }
        if (m_hotPart == m_mark) {
            setMarkState(WindowLayoutItemRep::kNormal);
        }
    }
    if (item != nullptr) {
        if (item != this && item != m_line && item != m_mark) {
            return false;
        }
        m_hotPart = item;
        if (item == m_mark) {
            setMarkState(held ? WindowLayoutItemRep::kPressed : WindowLayoutItemRep::kOver);
        }
        return true;
    }
    // Leaving counts once: the event that clears the hot part is still the slider's, while later
    // ones with no part are answered false.
    if (m_hotPart == nullptr) {
        return false;
    }
    m_hotPart = nullptr;
    return true;
}

bool Slider::onMouseEvent(MouseEvent& event) {
    WindowLayoutItem* part = partAt(event);
    const bool held = event.buttons() != 0;
    if (!setHotPart(part, held)) {
        return false;
    }
    bool follow = false;
    if (event.isInitialPress()) {
        if (dragStateChanged.hasConnections()) {
            dragStateChanged.emitArgs<Slider*, bool>(this, true);
        }
        // A press on the line jumps the mark there; a press on the mark leaves it.
        follow = part == m_line;
    }
    if (!event.isInitialPress() && !event.isFinalRelease()) {
        follow = held || follow;
    }
    if (event.isFinalRelease()) {
        if (dragStateChanged.hasConnections()) {
            dragStateChanged.emitArgs<Slider*, bool>(this, false);
        }
    } else if (follow) {
        omLinear::Point2d point = event.localPosition();
        std::int32_t value = 0;
        if ((event.isForwarded() || toLocal(point)) && valueAt(point, value)) {
            const std::int32_t old = m_value;
            setValue(value);
            // The mark is moved before valueChanged goes out, so a listener sees the new
            // markOffset. A pointer move that ends on the same value emits nothing.
            updateIfDirty();
            if (m_value != old && valueChanged.hasConnections()) {
                valueChanged.emitArgs<Slider*, std::int32_t>(this, m_value);
            }
        }
    }
    return true;
}

// ---- painting -------------------------------------------------------------------------------------------

bool Slider::itemOrigin(WindowUpdateContext& context, WindowLayoutItem*, omLinear::Point2d& origin) {
    // The item is the last entry of the path; the start of the walk is the target's origin.
    if (context.path().size() == 1) {
        origin = omLinear::Point2d(0, 0);
        return true;
    }
    return context.pathOffsetFromRoot(origin);
}

bool Slider::itemVisibleRects(WindowUpdateContext& context, WindowLayoutItem* item, std::vector<Rectangle>& rects) {
    int w = 0;
    int h = 0;
    item->pixelSize(w, h);
    const std::vector<Rectangle>& dirty = context.dirtyRectangles();
    if (dirty.empty()) {
        rects.emplace_back(0, 0, w, h);
        return true;
    }
    omLinear::Point2d origin;
    if (!itemOrigin(context, item, origin)) {
        return false;
    }
    for (const Rectangle& r : dirty) {
        // The overlap, moved to the item's own coordinates: a dirty 20 x 20 at (10, 10) and a 30 x
        // 10 item at (20, 15) give 10 x 10 at (0, 0). An overlap of half a pixel or less is
        // dropped.
        const double x0 = std::max(r.x(), origin.x);
        const double y0 = std::max(r.y(), origin.y);
        const double x1 = std::min(r.x() + r.width(), origin.x + w);
        const double y1 = std::min(r.y() + r.height(), origin.y + h);
        if (x1 - x0 > 0.5 && y1 - y0 > 0.5) {
            rects.emplace_back(x0 - origin.x, y0 - origin.y, x1 - x0, y1 - y0);
        }
    }
    return !rects.empty();
}

void Slider::drawItem(WindowUpdateContext& context, WindowLayoutItem* item) {
    if (!item->handleVisit(context)) {
        return;
    }
    std::vector<Rectangle> rects;
    omLinear::Point2d origin;
    int w = 0;
    int h = 0;
    // The rectangles only decide whether to paint at all; paintRep gets the whole item. itemOrigin
    // and pixelSize also fill in the values it is given.
    if (!itemVisibleRects(context, item, rects) || context.targetImage() == nullptr || item->rep() == nullptr ||
        !itemOrigin(context, item, origin) || !item->pixelSize(w, h)) {
        return;
    }
    const bool isLine = item == m_line;
    paintRep(context.targetImage(), item->rep(), origin.x, origin.y, w, h, isLine ? toPixels(2.0) : 0,
             !isHorizontal());
}

bool Slider::preVisitUpdate(WindowUpdateContext& context) {
    // Stays false if the path yields no offset, and toLocal then refuses pointer positions until a
    // later paint succeeds.
    m_originValid = false;
    omLinear::Point2d parentOrigin(0, 0);
    // The slider is not on the path yet: this is its parent's origin, in pixels.
    if (context.path().size() <= 1 || context.pathOffsetFromRoot(parentOrigin)) {
        m_origin = toLogical(parentOrigin);
        m_originValid = true;
    }
    // itemOrigin takes the last path entry as the item, so each part is pushed before it is drawn
    // and popped afterwards. The mark is painted over the line, the line over the slider. Reading
    // m_line and m_mark directly keeps painting from creating parts.
    context.pushPath(this);
    drawItem(context, this);
    if (m_line != nullptr) {
        context.pushPath(m_line);
        drawItem(context, m_line);
        if (m_mark != nullptr) {
            context.pushPath(m_mark);
            drawItem(context, m_mark);
            context.popPath();
        }
        context.popPath();
    }
    context.popPath();
    return true;
}

}  // namespace omUI
