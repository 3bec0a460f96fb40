/*
 * Turns a view length, a content length and a position into placed, painted and pressable parts.
 * Setters and input store values and may raise dirty flags; prepare, run at the start of each
 * paint, builds the parts once and lays them out when a flag asks for it. partAt resolves a mouse
 * event to a part, then pressPart or dragThumb, like the wheel handler, goes through
 * setThumbOffset, which keeps offset and position in step before a callback list is told. Offsets
 * are whole track units, steps are content units, and divisor() links the two.
 */
#include "Toolkit/Widgets/ScrollBar.h"

#include <algorithm>
#include <cmath>

#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/GenericLayoutItemRep.h"
#include "Toolkit/Visit/WindowHitContext.h"
#include "Toolkit/Visit/WindowUpdateContext.h"
#include "Toolkit/Widgets/RepPainting.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "Toolkit/Windows/Window.h"

namespace omUI {

namespace {

// The start of the one thumb drag that can go on at a time, shared by every bar.
struct ThumbDragStart {
    // The thumb's offset at the press. Each drag motion adds the whole distance since then, so
    // travel lost to clamping at an end is not accumulated.
    std::int32_t offset = 0;
    // The pointer's coordinate along the bar at the press, in the same frame dragThumb reads.
    std::int32_t coordinate = 0;
};
ThumbDragStart g_dragStart;

// The logical origin of the item within the layout, summed along the way down; false when the item
// is not below it.
bool originBelow(const WindowLayout* layout, const WindowLayoutItem* item, omLinear::Point2d& origin) {
    for (const auto& child : layout->items()) {
        const Rectangle frame = child->frame();
        if (child.get() == item) {
            origin.x += frame.x();
            origin.y += frame.y();
            return true;
        }
        if (child->isLayout()) {
            // A copy, so a branch that does not hold the item leaves origin unchanged for the
            // siblings tried after it.
            omLinear::Point2d inner(origin.x + frame.x(), origin.y + frame.y());
            if (originBelow(static_cast<const WindowLayout*>(child.get()), item, inner)) {
                origin = inner;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

ScrollBar::ScrollBar(Window* window, const omString::CString& name, std::int32_t orientation)
    : WindowLayout(name, orientation == 1 ? 1 : 0), m_window(window) {
    // Lets the hit walk answer the bar itself where no interactive child is hit.
    setInteractive(true);
}

ScrollBar::~ScrollBar() {
    lineForward.clear();
    lineBack.clear();
    pageForward.clear();
    pageBack.clear();
    wheelScrolled.clear();
    thumbPressed.clear();
    thumbDragged.clear();
    thumbReleased.clear();
}

// ---- setters --------------------------------------------------------------------------------------------

ScrollBar& ScrollBar::setViewLength(std::int32_t length) {
    m_viewLength = length;
    // Both flags are needed: prepare tests only m_layoutDirty and hands m_geometryDirty on to
    // choose a full layout.
    m_geometryDirty = true;
    m_layoutDirty = true;
    // The bar's own size changes at once, while its parts wait for the next prepare.
    applyOwnSize();
    return *this;
}

ScrollBar& ScrollBar::setContentLength(std::int32_t length) {
    m_contentLength = length;
    m_geometryDirty = true;
    m_layoutDirty = true;
    return *this;
}

ScrollBar& ScrollBar::setLineStep(std::int32_t step) {
    m_lineStep = step;
    return *this;
}

ScrollBar& ScrollBar::setPageStep(std::int32_t step) {
    m_pageStep = step;
    // From now on layoutParts leaves the page step alone instead of deriving it from the thumb
    // length.
    m_pageStepSet = true;
    return *this;
}

ScrollBar& ScrollBar::setShowButtons(bool show) {
    m_showButtons = show;
    return *this;
}

// Thickness, part width and cap length are stored without a layout request. Before the first paint
// none is needed, because prepare raises both flags after building the parts.
ScrollBar& ScrollBar::setThickness(std::int32_t thickness) {
    m_thickness = thickness;
    return *this;
}

ScrollBar& ScrollBar::setPartWidth(std::int32_t width) {
    m_partWidth = width;
    return *this;
}

ScrollBar& ScrollBar::setCapLength(std::int32_t length) {
    m_capLength = length;
    return *this;
}

ScrollBar& ScrollBar::setPosition(double position) {
    // The thumb range stays valid, so m_geometryDirty is left as it is and the parts are only
    // moved.
    m_layoutDirty = true;
    applyPosition(position);
    return *this;
}

// Before the first full layout the range is 0 to 0, so the offset becomes 0 but the position is
// kept, and layoutParts applies it again to the real range. Fractions are dropped: 0.5 of a range
// of 81 gives 40.
void ScrollBar::applyPosition(double position) {
    position = std::clamp(position, 0.0, 1.0);
    m_position = position;
    m_thumbOffset = std::int32_t((m_thumbMax - m_thumbMin) * position);
}

ScrollBar& ScrollBar::setThumbOffset(std::int32_t offset) {
    m_layoutDirty = true;
    // std::clamp requires an upper bound that is not below the lower one. Before the first layout
    // every offset ends up as 0.
    offset = std::clamp(offset, m_thumbMin, std::max(m_thumbMin, m_thumbMax));
    m_thumbOffset = offset;
    // Offset 0 is answered directly, which also avoids dividing 0 by 0 when the range is empty.
    // The position follows the whole offset: 40 of 81 gives about 0.494, even if 0.5 had been set
    // before.
    m_position = offset == 0 ? 0.0 : double(float(offset) / float(m_thumbMax - m_thumbMin));
    return *this;
}

void ScrollBar::applyOwnSize() {
    if (isVertical()) {
        setSize(m_thickness, m_viewLength);
    } else {
        setSize(m_viewLength, m_thickness);
    }
}

// ---- looks ----------------------------------------------------------------------------------------------

GenericLayoutItemRep* ScrollBar::genericRep(WindowLayoutItem* part, bool tiled) {
    WindowLayoutItemRep* rep = part->rep();
    // An existing generic rep is returned with the image mode it has; tiled counts only for a rep
    // made below. A rep of another kind is replaced.
    if (rep != nullptr && rep->isGeneric()) {
        return static_cast<GenericLayoutItemRep*>(rep);
    }
    om::RefPtr<GenericLayoutItemRep> made(new GenericLayoutItemRep(part->name() + "Rep"));
    if (tiled) {
        made->setImageMode(GenericLayoutItemRep::kImageTiled);
    }
    part->setRep(made.get());
    // The caller's pointer relies on the part's hold on the rep, because made gives up its
    // reference on return.
    return made.get();
}

ScrollBar& ScrollBar::setPartImages(WindowLayoutItem* part, bool tiled, Image* normal, Image* over, Image* pressed,
                                    Image* disabled) {
    // Before the parts are built their pointers are null and the look is dropped silently.
    // configureParts is the earliest point at which all of them can take one.
    if (part != nullptr) {
        genericRep(part, tiled)->setStateImages(normal, over, pressed, disabled);
    }
    return *this;
}

ScrollBar& ScrollBar::setPartColors(WindowLayoutItem* part, Color* normal, Color* over, Color* pressed,
                                    Color* disabled) {
    if (part != nullptr) {
        genericRep(part, true)->setStateColors(normal, over, pressed, disabled);
    }
    return *this;
}

ScrollBar& ScrollBar::setBarImages(Image* normal, Image* over, Image* pressed, Image* disabled) {
    return setPartImages(this, true, normal, over, pressed, disabled);
}
ScrollBar& ScrollBar::setTrackImages(Image* normal, Image* over, Image* pressed, Image* disabled) {
    return setPartImages(m_track, true, normal, over, pressed, disabled);
}
ScrollBar& ScrollBar::setHomeImages(Image* normal, Image* over, Image* pressed, Image* disabled) {
    return setPartImages(m_home, false, normal, over, pressed, disabled);
}
ScrollBar& ScrollBar::setEndImages(Image* normal, Image* over, Image* pressed, Image* disabled) {
    return setPartImages(m_end, false, normal, over, pressed, disabled);
}
ScrollBar& ScrollBar::setThumbBeginImages(Image* normal, Image* over, Image* pressed, Image* disabled) {
    return setPartImages(m_thumbBegin, false, normal, over, pressed, disabled);
}
ScrollBar& ScrollBar::setThumbEndImages(Image* normal, Image* over, Image* pressed, Image* disabled) {
    return setPartImages(m_thumbEnd, false, normal, over, pressed, disabled);
}
ScrollBar& ScrollBar::setThumbMiddleImages(Image* normal, Image* over, Image* pressed, Image* disabled) {
    return setPartImages(m_thumbMiddle, true, normal, over, pressed, disabled);
}
ScrollBar& ScrollBar::setBarColors(Color* normal, Color* over, Color* pressed, Color* disabled) {
    return setPartColors(this, normal, over, pressed, disabled);
}
ScrollBar& ScrollBar::setTrackColors(Color* normal, Color* over, Color* pressed, Color* disabled) {
    return setPartColors(m_track, normal, over, pressed, disabled);
}

// ---- building and layout --------------------------------------------------------------------------------

void ScrollBar::addPart(WindowLayout* parent, WindowLayoutItem* part) {
    // Callers add parts from start to end. A vertical bar prepends them, so its track lists
    // pageAfter, thumb, pageBefore: bottom to top, as y grows.
    if (isVertical()) {
        parent->prependItem(part);
    } else {
        parent->addItem(part);
    }
}

void ScrollBar::buildParts() {
    const std::int32_t o = orientation();
    om::RefPtr<WindowLayoutItem> home(new WindowLayoutItem("ScrollBar.home"));
    om::RefPtr<WindowLayout> track(new WindowLayout("ScrollBar.SliderContainer", o));
    om::RefPtr<WindowLayoutItem> end(new WindowLayoutItem("ScrollBar.end"));
    om::RefPtr<WindowLayoutItem> pageBefore(new WindowLayoutItem("ScrollBar.PrePage"));
    om::RefPtr<WindowLayout> thumb(new WindowLayout("ScrollBar.Slider", o));
    om::RefPtr<WindowLayoutItem> pageAfter(new WindowLayoutItem("ScrollBar.NextPage"));
    om::RefPtr<WindowLayoutItem> thumbBegin(new WindowLayoutItem("ScrollBar.SliderBegin"));
    om::RefPtr<WindowLayoutItem> thumbMiddle(new WindowLayoutItem("ScrollBar.SliderMiddle"));
    om::RefPtr<WindowLayoutItem> thumbEnd(new WindowLayoutItem("ScrollBar.SliderEnd"));
    // An interactive layout can be hit itself and still passes the walk on to its children, so a
    // press between the track's children answers the track.
    track->setInteractive(true);
    thumb->setInteractive(true);
    // The thumb's three pieces are not hit on their own, so a press on any of them answers m_thumb
    // and the thumb reacts as one.
    thumbBegin->setInteractive(false);
    thumbMiddle->setInteractive(false);
    thumbEnd->setInteractive(false);
    addPart(this, home.get());
    addPart(this, track.get());
    addPart(this, end.get());
    addPart(track.get(), pageBefore.get());
    addPart(track.get(), thumb.get());
    addPart(track.get(), pageAfter.get());
    addPart(thumb.get(), thumbBegin.get());
    addPart(thumb.get(), thumbMiddle.get());
    addPart(thumb.get(), thumbEnd.get());
    // These are plain pointers: they rely on the layout tree to keep the parts once the local
    // references above go out of scope.
    m_home = home.get();
    m_track = track.get();
    m_end = end.get();
    m_pageBefore = pageBefore.get();
    m_thumb = thumb.get();
    m_pageAfter = pageAfter.get();
    m_thumbBegin = thumbBegin.get();
    m_thumbMiddle = thumbMiddle.get();
    m_thumbEnd = thumbEnd.get();
    // Without buttons both items still exist, hidden and with zero size, so m_home and m_end are
    // not null after the build and their look setters still work.
    if (m_showButtons) {
        m_home->setSize(m_partWidth, m_partWidth);
        m_end->setSize(m_partWidth, m_partWidth);
    } else {
        m_home->setSize(0, 0);
        m_end->setSize(0, 0);
        m_home->setVisible(false);
        m_end->setVisible(false);
    }
    // Runs when every part pointer is set but before the first layout, so lengths and looks chosen
    // by a subclass are seen by that layout. The bar's size comes after it, to pick up a changed
    // thickness.
    configureParts();
    applyOwnSize();
}

void ScrollBar::configureParts() {}

void ScrollBar::prepare() {
    if (!m_partsBuilt) {
        buildParts();
        m_partsBuilt = true;
        m_geometryDirty = true;
        m_layoutDirty = true;
    }
    // After a change of position alone m_geometryDirty is false, and the layout moves the parts
    // but keeps the track length, thumb length and range.
    if (m_layoutDirty) {
        layoutParts(m_geometryDirty);
        m_geometryDirty = false;
        m_layoutDirty = false;
    }
}

std::int32_t ScrollBar::trackLength() const {
    // A length of 0 before the build makes every step computed from it 0.
    if (m_track == nullptr) {
        return 0;
    }
    double width = 0;
    double height = 0;
    m_track->getSize(width, height);
    return std::int32_t(isVertical() ? height : width);
}

// Works in two stages: a full layout first derives track length, thumb length, thumb range and
// page step, then every layout places the page areas, the thumb and its pieces from the current
// offset. The examples below use a view of 200, a content of 400, thickness 16, part width 14,
// caps of 5 and buttons shown.
void ScrollBar::layoutParts(bool fullGeometry) {
    const std::int32_t T = m_thickness;
    const std::int32_t W = m_partWidth;
    const std::int32_t K = m_capLength;
    const std::int32_t L = m_viewLength;
    const std::int32_t C = divisor();
    // The inset that centres a part across the bar: (16 - 14) / 2 = 1.
    const std::int32_t c = (T - W) / 2;
    const bool vertical = isVertical();

    // Enable state. Parts without a rep (no look set yet) have no state to show.
    const bool scrollable = L < m_contentLength;
    auto enable = [scrollable](WindowLayoutItem* part) {
        // Only the disabled state is put on or taken off. When the content scrolls, a part that is
        // pressed or under the pointer keeps its look through the layout.
        if (WindowLayoutItemRep* rep = part->rep()) {
            if (!scrollable) {
                rep->setState(WindowLayoutItemRep::kDisabled);
            } else if (rep->state() == WindowLayoutItemRep::kDisabled) {
                rep->setState(WindowLayoutItemRep::kNormal);
            }
        }
    };
    if (m_showButtons) {
        enable(m_home);
        enable(m_end);
    }
    enable(m_track);
    // The thumb is hidden when all the content fits. The cast gives the braced list a single
    // element type, as m_thumb is a WindowLayout pointer.
    for (WindowLayoutItem* part : {static_cast<WindowLayoutItem*>(m_thumb), m_thumbBegin, m_thumbEnd, m_thumbMiddle}) {
        part->setVisible(scrollable);
    }

    if (fullGeometry) {
        // Each button takes a square of the thickness: 200 - 2 * 16 = 168. The thumb has the share
        // of the track that the view has of the content: (168 + 1) * 200 / 400 = 84, but at least
        // the part width, so it can still be grabbed in long content.
        const std::int32_t t = m_showButtons ? L - 2 * T : L;
        std::int32_t m = m_showButtons ? (t + c) * L / C : L * L / C;
        if (m < W) {
            m = W;
        }
        if (vertical) {
            m_track->setSize(T, t);
            // Both buttons lie below the track: end from y 1, home from y 17, the track from 32 up
            // to 200. In a horizontal bar they follow the track on the right, home at 169 and end
            // at 185.
            m_track->setPosition(0, L - t);
            if (m_showButtons) {
                m_home->setPosition(c, T + c);
                m_end->setPosition(c, c);
            }
            m_thumb->setSize(T, m);
        } else {
            m_track->setSize(t, T);
            m_track->setPosition(0, 0);
            if (m_showButtons) {
                m_home->setPosition(t + c, c);
                m_end->setPosition(T + t + c, c);
            }
            m_thumb->setSize(m, T);
        }
        m_thumbMin = 0;
        // A thumb longer than its track (a short bar with buttons) cannot move.
        m_thumbMax = std::max(0, t - m);
        // The range may have changed, so the offset is derived anew from the position, which
        // stays: at 0.5 a range of 84 gives 42.
        applyPosition(m_position);
        const std::int32_t length = trackLength();
        // The derived page step is in content units: 84 * 400 / 168 = 200, one view. pressPart
        // turns it back into 84 track units, one thumb length.
        if (!m_pageStepSet && length > 0) {
            m_pageStep = m * C / length;
        }
    }

    double tw = 0;
    double th = 0;
    double sw = 0;
    double sh = 0;
    m_track->getSize(tw, th);
    m_thumb->getSize(sw, sh);
    const std::int32_t O = m_thumbOffset;
    // Differences can fall below 0, for instance when the thumb is longer than its track, and are
    // cut to 0.
    auto size = [](WindowLayoutItem* part, double width, double height) {
        part->setSize(std::max(0.0, width), std::max(0.0, height));
    };
    if (vertical) {
        // The offset counts down from the top while y grows upwards, hence the subtractions. At
        // offset 42 the area before the thumb spans y 126 to 168, the thumb 42 to 126 and the area
        // after it 0 to 42.
        m_pageBefore->setPosition(double(c), th - O);
        size(m_pageBefore, W, O);
        m_pageAfter->setPosition(c, 0);
        size(m_pageAfter, W, th - O - sh);
        m_thumb->setPosition(double(c), th - O - sh);
        // Positions inside the thumb are relative to it: the begin cap is at the top from y 79,
        // the end cap at 0, and the middle fills the 74 between them.
        m_thumbBegin->setPosition(0.0, sh - K);
        size(m_thumbBegin, W, K);
        m_thumbEnd->setPosition(0, 0);
        size(m_thumbEnd, W, K);
        m_thumbMiddle->setPosition(0, K);
        size(m_thumbMiddle, W, sh - 2 * K);
    } else {
        // Along x the offset can be used directly: at 42 the thumb starts at 42 and the area after
        // it at 126, again 42 long.
        m_pageBefore->setPosition(0, c);
        size(m_pageBefore, O, W);
        m_pageAfter->setPosition(sw + O, double(c));
        size(m_pageAfter, tw - O - sw, W);
        m_thumb->setPosition(O, c);
        m_thumbBegin->setPosition(0, 0);
        size(m_thumbBegin, K, W);
        m_thumbEnd->setPosition(sw - K, 0.0);
        size(m_thumbEnd, K, W);
        m_thumbMiddle->setPosition(K, 0);
        size(m_thumbMiddle, sw - 2 * K, W);
    }
}

// ---- painting -------------------------------------------------------------------------------------------

void ScrollBar::drawPart(WindowUpdateContext& context, WindowLayoutItem* part) {
    // The bar is on the path already; every other part goes on it while it is drawn.
    const bool push = part != this;
    if (push) {
        context.pushPath(part);
    }
    // handleVisit stands first in the condition, so the part handles the visit even when there is
    // no target image or no rep to paint.
    if (part->handleVisit(context) && context.targetImage() != nullptr && part->rep() != nullptr) {
        int width = 0;
        int height = 0;
        // The start of the walk is the target's origin.
        omLinear::Point2d origin(0, 0);
        // A path of one entry means the bar itself starts the walk, and the origin stays (0, 0).
        // Otherwise a part whose offset cannot be found is not painted.
        if (part->pixelSize(width, height) && (context.path().size() == 1 || context.pathOffsetFromRoot(origin))) {
            paintRep(context.targetImage(), part->rep(), origin.x, origin.y, width, height);
        }
    }
    // Popped whether or not anything was painted, so the path is balanced for the next part.
    if (push) {
        context.popPath();
    }
}

bool ScrollBar::preVisitUpdate(WindowUpdateContext& context) {
    // Must come before any drawing: it creates the parts used below and applies offsets changed
    // since the last paint.
    prepare();
    context.pushPath(this);
    drawPart(context, this);
    if (m_showButtons) {
        drawPart(context, m_home);
        drawPart(context, m_end);
    }
    drawPart(context, m_track);
    // drawPart has taken the track off the path again. It goes back on so that the thumb's offset
    // includes the track's, and the thumb follows for its three pieces. The page areas are not
    // painted; they serve input only.
    context.pushPath(m_track);
    drawPart(context, m_thumb);
    context.pushPath(m_thumb);
    drawPart(context, m_thumbBegin);
    drawPart(context, m_thumbMiddle);
    drawPart(context, m_thumbEnd);
    // Takes off the thumb, the track and the bar.
    context.popPath();
    context.popPath();
    context.popPath();
    return true;
}

// ---- input ----------------------------------------------------------------------------------------------

bool ScrollBar::isPart(const WindowLayoutItem* item) const {
    return item != nullptr && (item == this || item == m_home || item == m_end || item == m_track ||
                               item == m_pageBefore || item == m_thumb || item == m_pageAfter ||
                               item == m_thumbBegin || item == m_thumbMiddle || item == m_thumbEnd);
}

WindowLayoutItem* ScrollBar::partAt(const MouseEvent& event) {
    // While a drag goes on the part last pressed keeps the event wherever the pointer is, so the
    // thumb follows even off the bar.
    if (isDragMotion(event)) {
        return m_hotPart;
    }
    if (event.isForwarded()) {
        return findItemAt(event);
    }
    if (m_window == nullptr) {
        return nullptr;
    }
    const omLinear::Point2d& p = event.localPosition();
    om::RefPtr<WindowHitContext> context(new WindowHitContext(omLinear::Point2d(int(p.x + 0.5), int(p.y + 0.5))));
    m_window->rootLayout()->accept(*context);
    WindowLayoutItem* hit = context->hitItem();
    // A hit on some other item of the window counts as no part, which lets onMouseEvent reset the
    // part that was hot.
    return isPart(hit) ? hit : nullptr;
}

bool ScrollBar::isPressable(WindowLayoutItem* part) const {
    // The thumb and the page areas work without any look. The buttons, the track and the bar need
    // a rep that is not disabled.
    if (part == m_thumb || part == m_pageBefore || part == m_pageAfter) {
        return true;
    }
    return part->rep() != nullptr && part->rep()->state() != WindowLayoutItemRep::kDisabled;
}

void ScrollBar::setPartState(WindowLayoutItem* part, std::int32_t state) {
    // Keeps a disabled button or track from being turned back to normal or over by pointer
    // movement.
    if (!isPressable(part)) {
        return;
    }
    auto set = [state](WindowLayoutItem* item) {
        if (item != nullptr && item->rep() != nullptr) {
            item->rep()->setState(state);
        }
    };
    if (part == m_thumb) {
        set(m_thumb);
        set(m_thumbBegin);
        set(m_thumbMiddle);
        set(m_thumbEnd);
    } else {
        set(part);
    }
}

void ScrollBar::pressPart(WindowLayoutItem* part, const MouseEvent& event) {
    if (!isPressable(part)) {
        return;
    }
    setPartState(part, WindowLayoutItemRep::kPressed);
    const std::int32_t t = trackLength();
    const std::int32_t C = divisor();
    // Steps arrive in track units, converted from content units by t / C with the fraction
    // dropped: a line step of 20 on a track of 168 with content 400 moves 8. The list is told
    // after the offset is stored, so a receiver reads the new position from the bar too, and it is
    // told even when clamping left the thumb in place.
    auto step = [&](std::int32_t delta, CallbackList& list) {
        setThumbOffset(m_thumbOffset + delta);
        m_layoutDirty = true;
        list.emitArgs<ScrollBar*, double>(this, m_position);
    };
    if (part == m_home) {
        step(-(m_lineStep * t / C), lineBack);
    } else if (part == m_end) {
        step(m_lineStep * t / C, lineForward);
    } else if (part == m_pageBefore) {
        step(-(m_pageStep * t / C), pageBack);
    } else if (part == m_pageAfter) {
        step(m_pageStep * t / C, pageForward);
    } else if (part == m_thumb) {
        const omLinear::Point2d& p = event.localPosition();
        g_dragStart.offset = m_thumbOffset;
        g_dragStart.coordinate = std::int32_t(isVertical() ? p.y : p.x);
        m_draggingThumb = true;
        thumbPressed.emitArgs<ScrollBar*>(this);
    }
}

void ScrollBar::dragThumb(const MouseEvent& event) {
    const omLinear::Point2d& p = event.localPosition();
    // Moving down lowers y but must raise a vertical offset, so the distance is subtracted: from
    // offset 42 at y 100, a pointer at y 80 gives 62. setThumbOffset clamps the result.
    const std::int32_t offset = isVertical()
                                    ? g_dragStart.offset - std::int32_t(p.y - g_dragStart.coordinate)
                                    : g_dragStart.offset + std::int32_t(p.x - g_dragStart.coordinate);
    setThumbOffset(offset);
    thumbDragged.emitArgs<ScrollBar*, double>(this, m_position);
}

bool ScrollBar::onMouseEvent(MouseEvent& event) {
    WindowLayoutItem* part = partAt(event);
    const bool held = event.buttons() != 0;
    const bool dragMove = isDragMotion(event);
    // partAt is virtual and passes on findItemAt's answer unchecked, so an item that is not a part
    // is refused before any state changes.
    if (part != nullptr && !isPart(part)) {
        return false;
    }
    // A drag released away from the thumb ends too; otherwise the bar would report a drag that
    // never ends.
    if (event.isFinalRelease() && m_draggingThumb && part != m_thumb) {
        // Cleared before the list is told, so a receiver already sees the drag as over. The
        // release branch further down requires the thumb, so one release is not announced twice.
        m_draggingThumb = false;
        thumbReleased.emitArgs<ScrollBar*>(this);
    }
    if (part == nullptr && m_hotPart == nullptr) {
        return false;
    }
    // At most one part is hot; the previous one returns to normal before the new one takes its
    // state.
    if (m_hotPart != nullptr && m_hotPart != part) {
        setPartState(m_hotPart, WindowLayoutItemRep::kNormal);
        m_hotPart = nullptr;
    }
    // The pointer has just left a hot part, so the event still counts as handled.
    if (part == nullptr) {
        return true;
    }
    m_hotPart = part;
    // Tested before the plain held case, because buttons are down in both. Otherwise each motion
    // with a button held would press the part again and repeat its step.
    if (dragMove) {
        if (part == m_thumb) {
            dragThumb(event);
        }
    } else if (held) {
        pressPart(part, event);
    } else if (event.isFinalRelease()) {
        // The release itself sets no state on the part; its pressed look lasts until the next
        // hover or leave.
        if (part == m_thumb) {
            m_draggingThumb = false;
            thumbReleased.emitArgs<ScrollBar*>(this);
        }
    } else {
        setPartState(part, WindowLayoutItemRep::kOver);
    }
    return true;
}

bool ScrollBar::onWheelEvent(WheelEvent& event) {
    // Before the build there is neither track length nor thumb range, so the turn is left
    // unhandled.
    if (!m_partsBuilt) {
        return false;
    }
    // One unit of delta is worth 2.5 content units, scaled to the track. A delta of 10 with track
    // 168 and content 400 moves 10.5 towards the start: offset 42 becomes 31.5, cut to 31.
    const double moved = double(trackLength()) * (event.delta() * 2.5) / double(divisor());
    setThumbOffset(std::int32_t(std::trunc(double(m_thumbOffset) - moved)));
    wheelScrolled.emitArgs<ScrollBar*, double>(this, m_position);
    return true;
}

// m_draggingThumb is left as it is, so a final release that comes later still ends the drag and
// emits thumbReleased.
bool ScrollBar::onLeave() {
    if (m_hotPart == nullptr) {
        return false;
    }
    setPartState(m_hotPart, WindowLayoutItemRep::kNormal);
    m_hotPart = nullptr;
    return true;
}

bool ScrollBar::mapToLocal(omLinear::Point2d& point) const {
    if (m_window == nullptr) {
        return false;
    }
    omLinear::Point2d origin(0, 0);
    // On failure point is left unchanged. A bar that is itself the root layout is not found
    // either, as only items below the root are searched.
    if (!originBelow(m_window->rootLayout(), this, origin)) {
        return false;
    }
    point.x -= origin.x;
    point.y -= origin.y;
    return true;
}

}  // namespace omUI
