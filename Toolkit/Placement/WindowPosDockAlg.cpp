/*
 * Turns a window's dock style into a list of snap zones and uses it in three ways: to bend a move
 * before it happens, to force the window onto a chosen target, and to find which targets it
 * touches after a move. buildZones is the common source, so its order decides which zone wins. The
 * after-move step drops the old docking, records the new one on both sides, then moves the windows
 * docked to this one. Those moves name their leader in the follower's movingWindow, and m_busy
 * stops re-entry on the same object.
 */
#include "Toolkit/Placement/WindowPosDockAlg.h"

#include "Toolkit/Docking/DockAttribute.h"
#include "Toolkit/Docking/WindowDockStyle.h"
#include "Toolkit/Docking/WindowDockTargets.h"
#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Platform/Factory.h"
#include "Toolkit/Windows/FakeMainWindow.h"
#include "Toolkit/Windows/Window.h"

namespace omUI {

namespace {

// adjustMove stops at the first zone that snaps, so within one target the edges are tried before
// the corners.
constexpr std::int32_t kZoneEdgeOrder[] = {kDockTop,     kDockBottom,     kDockLeft,     kDockRight,
                                           kDockTopLeft, kDockBottomLeft, kDockTopRight, kDockBottomRight};

// The zone of one place around the target's rectangle, f the snap distance and g = 2f.
Rectangle zoneRectangle(const Rectangle& t, std::int32_t edge, double f) {
    const double g = 2 * f;
    const double x = t.x();
    const double y = t.y();
    const double w = t.width();
    const double h = t.height();
    switch (edge) {
    case kDockTop:
        // The band is centred on the edge line. For a target at (100, 100) sized 200 by 50 and f =
        // 10 it is (100, 140, 200, 20), reaching 10 to either side of the top edge at y = 150.
        return Rectangle(x, y + h - f, w, g);
    case kDockBottom:
        return Rectangle(x, y - f, w, g);
    case kDockLeft:
        return Rectangle(x - f, y, g, h);
    case kDockRight:
        return Rectangle(x + w - f, y, g, h);
    case kDockTopLeft:
        return Rectangle(x - f, y + h - f, g, g);
    case kDockBottomLeft:
        return Rectangle(x - f, y - f, g, g);
    case kDockTopRight:
        return Rectangle(x + w - f, y + h - f, g, g);
    default:  // bottom-right
        return Rectangle(x + w - f, y - f, g, g);
    }
}

bool hasEdge(std::int32_t edges, std::int32_t bit) {
    return edges == bit || (edges & bit) != 0;
}

// Sets a follower's frame on behalf of the window it follows: while the pointer names that window, the
// follower's own after-move keeps its docking.
void moveFollower(Window* follower, Window* leader, const Rectangle& frame) {
    WindowPosAlgs& algorithms = follower->positionAlgorithms();
    Window* const previous = algorithms.movingWindow();
    algorithms.setMovingWindow(leader);
    follower->setPixelFrame(frame);
    // The earlier value is put back rather than null, so a move nested in another one leaves the
    // outer leader in place.
    algorithms.setMovingWindow(previous);
}

}  // namespace

bool WindowPosDockAlg::mainWindowDockArea(Rectangle& area) {
    Factory* factory = Factory::instance();
    Window* main = factory != nullptr ? factory->mainWindow() : nullptr;
    if (main == nullptr) {
        return false;
    }
    const Rectangle frame = main->pixelFrame();
    if (frame.height() < main->toPixels(51)) {
        return false;
    }
    // These insets serve when the main window is not a FakeMainWindow: only the top is then cut
    // off.
    std::int32_t top = FakeMainWindow::kDefaultTopInset;
    std::int32_t side = 0;
    std::int32_t bottom = 0;
    if (const auto* fake = dynamic_cast<const FakeMainWindow*>(main)) {
        top = fake->topInset();
        side = fake->sideInset();
        bottom = fake->bottomInset();
    }
    const int t = main->toPixels(top);
    const int s = main->toPixels(side);
    const int b = main->toPixels(bottom);
    // With a frame (0, 0, 800, 600), t = 30 and s = b = 8, the area is (8, 8, 784, 563).
    area.set(frame.x() + s, frame.y() + b, frame.width() - 2 * s, frame.height() - t - b + 1);
    return true;
}

bool WindowPosDockAlg::targetFrame(Window* target, std::int32_t mode, std::int32_t, Rectangle& frame) {
    Factory* factory = Factory::instance();
    if (factory != nullptr && target == factory->mainWindow()) {
        // buildZones passes the entry's own mode, so an entry that allows either mode gets no
        // zones from the main window.
        return mode == kDockAligned && mainWindowDockArea(frame);
    }
    if (factory != nullptr && target == factory->secondWindow()) {
        return false;
    }
    frame = target->pixelFrame();
    return true;
}

void WindowPosDockAlg::buildZones(Window* window, std::vector<DockZone>& zones) {
    const WindowDockStyle* style = window->dockStyle();
    // The distance is scaled by the moving window, not by the target, so the zones of one call
    // share the same f.
    const double f = window->toPixels(style->snapDistance());
    for (const auto& [target, attribute] : style->targets()) {
        if (target == nullptr || target == window) {
            continue;
        }
        const std::int32_t mode = attribute->mode();
        const std::int32_t edges = attribute->edges();
        Rectangle frame;
        if (mode == kDockAligned || mode == kDockEither) {
            for (std::int32_t bit : kZoneEdgeOrder) {
                if (hasEdge(edges, bit) && targetFrame(target, mode, bit, frame)) {
                    zones.push_back(DockZone{zoneRectangle(frame, bit, f), bit, kDockAligned, target});
                }
            }
        }
        // An entry of either mode gets its stacked zones after its aligned ones. Their top and
        // bottom bands are the same rectangles, so the aligned zone is offered first.
        if (mode == kDockStacked || mode == kDockEither) {
            for (std::int32_t bit : {std::int32_t(kDockTop), std::int32_t(kDockBottom)}) {
                if (hasEdge(edges, bit) && targetFrame(target, mode, bit, frame)) {
                    zones.push_back(DockZone{zoneRectangle(frame, bit, f), bit, kDockStacked, target});
                }
            }
        }
    }
}

bool WindowPosDockAlg::adjustMove(Window* window, double& dx, double& dy) {
    // A refusal here also ends the list's adjustMove, so later algorithms are not asked.
    if (window == nullptr || window->isMinimized() || !window->isVisible()) {
        return false;
    }
    std::vector<DockZone> zones;
    buildZones(window, zones);
    const Rectangle frame = window->pixelFrame();
    for (const DockZone& zone : zones) {
        // Each zone works on copies of the proposed offsets, so one that does not snap cannot
        // alter the move for the next.
        double zx = dx;
        double zy = dy;
        if (zone.snap(frame, zx, zy, false)) {
            dx = zx;
            dy = zy;
            break;
        }
    }
    return true;
}

bool WindowPosDockAlg::dockTo(Window* window, Window* target, std::int32_t edgeMask, std::int32_t mode) {
    if (window == nullptr || window->isMinimized()) {
        return false;
    }
    // Having nothing to dock to counts as success, and the window stays where it is.
    if (!window->dockStyle()->hasTargets()) {
        return true;
    }
    std::vector<DockZone> zones;
    buildZones(window, zones);
    for (const DockZone& zone : zones) {
        if (zone.target != target || (zone.edge & edgeMask) == 0 || zone.mode != mode) {
            continue;
        }
        Rectangle frame = window->pixelFrame();
        double dx = 0;
        double dy = 0;
        // The first matching zone decides: if it does not snap, later matches are not tried and
        // the frame is left unchanged.
        if (!zone.snap(frame, dx, dy, true)) {
            return false;
        }
        frame.setOrigin(omLinear::Point2d(frame.x() + dx, frame.y() + dy));
        window->setPixelFrame(frame);
        return true;
    }
    return false;
}

bool WindowPosDockAlg::afterMove(Window* window) {
    // The flag belongs to the algorithm object, so a nested call on the same object returns here,
    // while one on another object runs.
    if (window == nullptr || window->isMinimized() || m_busy) {
        return false;
    }
    // Cleared on every way out, a throwing listener included.
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(m_busy);
    Window* const mover = window->positionAlgorithms().movingWindow();
    WindowDockStyle* style = window->dockStyle();
    // When another window is moving this one, its docking records stay as they are and only its
    // followers are updated below.
    if (style->hasTargets() && (mover == nullptr || mover == window)) {
        std::vector<Window*> oldTargets;
        std::vector<DockAttribute*> oldAttributes;
        window->dockTargets()->listTargets(oldTargets, oldAttributes);
        for (Window* target : oldTargets) {
            // The old targets must forget the window before the new zones are recorded, or one it
            // has moved away from would go on pulling it along.
            target->dockedWindows()->undockFrom(window);
        }
        // Only what the window touches counts: the zones of a 1-unit snap distance.
        std::vector<DockZone> zones;
        const std::int32_t snapDistance = style->snapDistance();
        style->setSnapDistance(1);
        buildZones(window, zones);
        // The style also feeds adjustMove and dockTo, so its own distance has to be back before
        // they run again; otherwise dragging would snap only at 1 unit.
        style->setSnapDistance(snapDistance);

        std::vector<Window*> targets;
        std::vector<std::int32_t> modes;
        std::vector<std::int32_t> edges;
        const Rectangle frame = window->pixelFrame();
        double dx = 0;
        double dy = 0;
        for (const DockZone& zone : zones) {
            if (!zone.snap(frame, dx, dy, false)) {
                continue;
            }
            // The three lists run parallel by index. A target appears once for each of its zones
            // that snaps, so it can be listed more than once.
            targets.push_back(zone.target);
            modes.push_back(zone.mode);
            edges.push_back(zone.edge);
            if (DockAttribute* attribute = zone.target->dockedWindows()->dockTo(window, zone.mode, zone.edge)) {
                attribute->rememberOffset(frame, zone.target->pixelFrame());
            }
        }
        window->dockTargets()->setTargets(targets, modes, edges);
    }

    std::vector<Window*> followers;
    std::vector<DockAttribute*> attributes;
    window->dockedWindows()->listTargets(followers, attributes);
    // Moving a follower can undock others. The references keep the attributes alive, so the
    // pointer comparison below cannot match a new attribute at a reused address.
    std::vector<om::RefPtr<DockAttribute>> held(attributes.begin(), attributes.end());
    for (std::size_t i = 0; i < followers.size(); ++i) {
        Window* follower = followers[i];
        // A follower that an earlier follower's move undocked is left alone.
        if (window->dockedWindows()->attributeFor(follower) != held[i].get()) {
            continue;
        }
        Rectangle frame = follower->pixelFrame();
        held[i]->followTarget(window->pixelFrame(), frame);
        // An unchanged follower is not set again, which spares it and its own followers a needless
        // round of moves.
        if (frame != follower->pixelFrame()) {
            moveFollower(follower, window, frame);
        }
    }
    // True ends the list's afterMove, so algorithms placed after this one do not run.
    return true;
}

}  // namespace omUI
