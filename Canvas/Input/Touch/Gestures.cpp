/*
 * Two state machines turn finger samples into view commands. The double tap waits in turn for two
 * fingers to land, lift, land and lift again, then reports to the notification center. The free
 * transform goes from no finger to one and then two, where TransformTracker turns the finger
 * positions into translation, scale and angle. Time comes from the samples' own stamps, so a
 * timeout is noticed only when another sample arrives.
 */
#include "Canvas/Input/Touch/Gestures.h"

#include <cmath>

#include "Canvas/Input/Touch/GestureNotification.h"
#include "Canvas/Input/Touch/TouchViewServices.h"

namespace tfdts {

namespace helper {

const TouchData* _InternalState::tracked(int contactId) const {
    for (const TouchData& f : fingers) {
        if (f.contactId == contactId) {
            return &f;
        }
    }
    return nullptr;
}

int _WaitForDownState::processSample(const TouchData& sample) {
    if (started()) {
        if (sample.time - startTime > timeout()) {
            return kFailed;
        }
        // Further samples of a finger already counted, its lift included, neither add a finger nor
        // fail the wait.
        if (tracked(sample.contactId) != nullptr) {
            return kWaiting;
        }
        if (sample.phase != kTouchBegan) {
            return kFailed;
        }
        fingers.push_back(sample);
        return fingers.size() == 2 ? kComplete : kWaiting;
    }
    if (sample.phase != kTouchBegan) {
        return kFailed;
    }
    fingers.push_back(sample);
    startTime = sample.time;
    return kWaiting;
}

int _WaitForUpState::processSample(const TouchData& sample) {
    if (sample.time - startTime > timeout()) {
        return kFailed;
    }
    const TouchData* down = tracked(sample.contactId);
    if (down == nullptr) {
        return kFailed;
    }
    if (sample.phase == kTouchEnded) {
        // Drift is judged only at the lift: a contact 20 wide may end up to 10 from where it
        // landed. An unknown size is -1 and skips the test.
        const float w = down->contactWidth;
        const float h = down->contactHeight;
        if (w > 0.0f && h > 0.0f &&
            (std::fabs(sample.x - down->x) > w / 2 || std::fabs(sample.y - down->y) > h / 2)) {
            return kFailed;
        }
        for (auto it = fingers.begin(); it != fingers.end(); ++it) {
            if (it->contactId == sample.contactId) {
                fingers.erase(it);
                break;
            }
        }
    }
    return fingers.empty() ? kComplete : kWaiting;
}

}  // namespace helper

Context::Context() {
    go(idle);
}

void StateIdle::handle(Context& context, const TouchData& sample) {
    switch (wait.processSample(sample)) {
    case helper::kComplete: {
        const std::vector<TouchData> fingers = wait.fingers;
        // go() clears the wait data of the state it enters, so the fingers and the new start time
        // can be set only afterwards. Both fingers now have 0.12 s from the second down to lift.
        StateDown1& next = context.go(context.down1);
        next.wait.fingers = fingers;
        next.wait.startTime = sample.time;
        break;
    }
    case helper::kFailed:
        // The failing sample is dropped too: a down that came too late does not become the first
        // finger of a new pair.
        wait.clear();
        break;
    default:
        break;
    }
}

void StateDown1::handle(Context& context, const TouchData& sample) {
    switch (wait.processSample(sample)) {
    case helper::kComplete:
        context.go(context.up1).wait.startTime = sample.time;
        break;
    case helper::kFailed:
        context.go(context.idle);
        break;
    default:
        break;
    }
}

void StateUp1::handle(Context& context, const TouchData& sample) {
    switch (wait.processSample(sample)) {
    case helper::kComplete: {
        const std::vector<TouchData> fingers = wait.fingers;
        StateDown2& next = context.go(context.down2);
        next.wait.fingers = fingers;
        next.wait.startTime = sample.time;
        break;
    }
    case helper::kFailed:
        context.go(context.idle);
        break;
    default:
        break;
    }
}

void StateDown2::handle(Context& context, const TouchData& sample) {
    switch (wait.processSample(sample)) {
    case helper::kComplete:
        TpWinGestureNotificationCenter::instance().gestureDoubleTap();
        context.go(context.idle);
        break;
    case helper::kFailed:
        context.go(context.idle);
        break;
    default:
        break;
    }
}

}  // namespace tfdts

bool TpTwoFingerDblTapGes::feed(const TouchData& sample) {
    m_context.handle(sample);
    return false;
}

void TpTwoFingerDblTapGes::reset() {
    m_context.go(m_context.idle);
}

namespace tffxs {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Angle from u to w in [0, 2 pi).
double angleTo(double ux, double uy, double wx, double wy) {
    double a = std::atan2(ux * wy - uy * wx, ux * wx + uy * wy);
    if (a < 0.0) {
        a += 2.0 * kPi;
    }
    // A tiny negative angle plus 2 pi can round to 2 pi itself, which lies outside the range.
    return a >= 2.0 * kPi ? 0.0 : a;
}

// (cos t a + sin t b, cos t b - sin t a); unchanged for |t| below 1e-6.
void rotate(double a, double b, double t, double& ra, double& rb) {
    if (std::fabs(t) < 1e-6) {
        ra = a;
        rb = b;
        return;
    }
    ra = std::cos(t) * a + std::sin(t) * b;
    rb = std::cos(t) * b - std::sin(t) * a;
}

double radians(double degrees) {
    return degrees * kPi / 180.0;
}

float squaredDistance(float ax, float ay, float bx, float by) {
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

}  // namespace

void TransformTracker::begin(const GestureTransform& start, Point a, Point b, bool rotationAllowed) {
    m_start = start;
    m_proposed = start;
    m_lastSent = start;
    m_a0 = a;
    m_b0 = b;
    m_distance = std::sqrt(squaredDistance(a.x, a.y, b.x, b.y));
    m_rotationAllowed = rotationAllowed;
}

// Compares the fingers with the last step that counted. A false return leaves m_lastSent, m_a0,
// m_b0 and m_distance alone, and a true one moves all four together; updating only some would lose
// part of a movement or apply it twice.
bool TransformTracker::step(Point a, Point b) {
    const GestureTransform& s = m_lastSent;
    const double ux = a.x - m_a0.x, uy = a.y - m_a0.y;
    const double wx = b.x - m_b0.x, wy = b.y - m_b0.y;
    // True when the fingers head more than 90 degrees apart, or one has not moved: a pinch or a
    // twist. Otherwise it is a pan, in which small turns and scale changes are ignored.
    bool opposite = (ux == 0.0 && uy == 0.0) || (wx == 0.0 && wy == 0.0);
    if (!opposite) {
        const double between = angleTo(ux, uy, wx, wy);
        opposite = between > kPi / 2 && between < 3 * kPi / 2;
    }

    double g = s.angle;
    if (m_rotationAllowed) {
        const double phi = angleTo(m_b0.x - m_a0.x, m_b0.y - m_a0.y, b.x - a.x, b.y - a.y);
        // In a pan the line between the fingers must turn by more than 9 degrees (0.157 rad)
        // either way to count. An angle of 350 and a turn of 20 give 370, wrapped to 10; results
        // within 1 degree of 0 or 180 snap there.
        if (opposite || (std::fabs(phi) > 0.15707963 && std::fabs(phi) < 6.126105672)) {
            g = s.angle + phi * 180.0 / kPi;
            if (g >= 360.0) {
                g -= 360.0;
            }
            if (std::fabs(g) < 1.0 || std::fabs(g - 360.0) < 1.0) {
                g = 0.0;
            } else if (std::fabs(g - 180.0) < 1.0) {
                g = 180.0;
            }
        }
    }

    const double l = std::sqrt(squaredDistance(a.x, a.y, b.x, b.y));
    // Fingers that met at the last step give no scale to divide by.
    double h = m_distance > 1e-6f ? l / m_distance : 1.0;
    if (!opposite && std::fabs(h - 1.0) < 0.01) {
        h = 1.0;
    }
    TpTouchViewServices* services = currentTouchViewServices();
    float scale = static_cast<float>(h * s.scale);
    if (services != nullptr) {
        scale = services->clampZoom(scale);
    }
    if (!std::isfinite(scale) || !std::isfinite(h)) {
        return false;
    }

    // The point that was under finger A is scaled by h about q and turned to the new angle; its
    // offset from A's present place, turned back by g, is added to x and y. With angle 0, x 0 and
    // h 1, A going from 100 to 110 gives x = -10; with h 2 and A still at 100, x = 100.
    double r1x, r1y;
    rotate(-s.x - s.centreX, -s.y - s.centreY, radians(-s.angle), r1x, r1y);
    const double qx = s.centreX + r1x, qy = s.centreY + r1y;
    double r2x, r2y;
    rotate((m_a0.x - qx) * h + qx - s.centreX, (m_a0.y - qy) * h + qy - s.centreY, radians(s.angle - g), r2x, r2y);
    double r3x, r3y;
    rotate(s.centreX + r2x - a.x, s.centreY + r2y - a.y, radians(g), r3x, r3y);

    m_proposed = s;
    m_proposed.x = static_cast<float>(s.x + r3x);
    m_proposed.y = static_cast<float>(s.y + r3y);
    m_proposed.scale = scale;
    m_proposed.angle = static_cast<float>(g);
    const bool counts = std::fabs(m_proposed.x - s.x) > 2.0f || std::fabs(m_proposed.y - s.y) > 2.0f ||
                        std::fabs(m_proposed.scale - s.scale) > 0.01f * s.scale ||
                        std::fabs(m_proposed.angle - s.angle) > 1.0f;
    if (!counts || !std::isfinite(m_proposed.x) || !std::isfinite(m_proposed.y)) {
        return false;
    }
    // s refers to m_lastSent, so this must come after the last use of s.
    m_lastSent = m_proposed;
    m_distance = static_cast<float>(l);
    m_a0 = a;
    m_b0 = b;
    return true;
}

void State::reset(Context& context) {
    context.go(context.idle);
}

bool IdleState::handle(Context& context, const TouchData& sample) {
    // Moves start a hold too, since a finger may become confident only some time after its down.
    if (sample.confident != 0 && sample.phase != kTouchEnded) {
        static_cast<OneFingerHoldState&>(context.go(context.oneFinger)).held = sample;
    }
    return false;
}

bool OneFingerHoldState::handle(Context& context, const TouchData& sample) {
    if (sample.contactId == held.contactId) {
        if (sample.phase == kTouchEnded || sample.confident == 0) {
            context.go(context.idle);
        } else if (sample.phase == kTouchMoved) {
            held = sample;
        }
        return false;
    }
    if (sample.confident != 0 && sample.phase != kTouchEnded &&
        squaredDistance(sample.x, sample.y, held.x, held.y) >= 625.0f) {
        const TouchData a = held;
        TwoFingersHoldState& two = static_cast<TwoFingersHoldState&>(context.go(context.twoFingers));
        if (!two.transforming) {
            two.firstA = two.latestA = a;
            two.firstB = two.latestB = sample;
            two.transforming = false;
            // Fingers no more than 10 mm apart on the device get no transform while both stay
            // down.
            two.fingersApart = squaredDistance(a.physX, a.physY, sample.physX, sample.physY) > 100.0f;
        }
    }
    return false;
}

bool TwoFingersHoldState::handle(Context& context, const TouchData& sample) {
    const bool isA = sample.contactId == firstA.contactId;
    const bool isB = sample.contactId == firstB.contactId;
    if (!isA && !isB) {
        return true;  // a third finger is swallowed
    }
    TpWinGestureNotificationCenter& center = TpWinGestureNotificationCenter::instance();
    if (sample.phase == kTouchEnded) {
        if (transforming) {
            center.finishGesture(false);
            transforming = false;
        }
        // The finger that stays becomes the held one, so a new second finger can start another
        // transform.
        const TouchData other = isA ? latestB : latestA;
        static_cast<OneFingerHoldState&>(context.go(context.oneFinger)).held = other;
        return false;
    }
    if (!transforming) {
        if (!fingersApart) {
            return false;
        }
        (isA ? latestA : latestB) = sample;
        const TouchData& first = isA ? firstA : firstB;
        if (std::fabs(sample.physX - first.physX) <= 8.0f && std::fabs(sample.physY - first.physY) <= 8.0f) {
            return false;
        }
        center.startNotifier();
        transforming = true;
        GestureTransform start;
        bool rotation = false;
        if (TpTouchViewServices* services = currentTouchViewServices()) {
            services->getViewParameters(start.scale, start.angle, start.x, start.y);
            start.centreX = static_cast<float>(services->canvasAreaWidth()) / 2.0f;
            start.centreY = static_cast<float>(services->canvasAreaHeight()) / 2.0f;
            rotation = services->isOpenGLCanvasUsable();
        }
        // Begins from the latest positions, not the first, so the view does not jump by the 8 mm
        // that led here. Without services the start is the default transform and rotation is off.
        tracker.begin(start, Point{latestA.x, latestA.y}, Point{latestB.x, latestB.y}, rotation);
        return true;
    }
    if (sample.phase != kTouchMoved) {
        return true;
    }
    // A's move is only stored; the step waits for B's next move and uses both positions.
    if (isA) {
        latestA = sample;
        return true;
    }
    latestB = sample;
    if (tracker.step(Point{latestA.x, latestA.y}, Point{latestB.x, latestB.y})) {
        center.postTransform(tracker.lastSent());
    }
    return true;
}

void TwoFingersHoldState::reset(Context& context) {
    if (transforming) {
        // Suspension (a pen-down) ends the transform; the main thread may have ended it already.
        TpWinGestureNotificationCenter::instance().finishGesture(false);
        // Left set, it would make OneFingerHoldState skip setting up the next pair of fingers.
        transforming = false;
    }
    context.go(context.idle);
}

}  // namespace tffxs

bool TpTwoFingerFreeXformGes::feed(const TouchData& sample) {
    return m_context.current->handle(m_context, sample);
}

void TpTwoFingerFreeXformGes::reset() {
    m_context.current->reset(m_context);
}
