/*
 * Implements the round on-screen controls that follow the pen and tell which operation a press
 * would start. TpPuck keeps the centre, the pen point and the part under the pen: engage shows the
 * puck, track lets the pen pull it along, and disengage hides it but remembers how it stood to the
 * pen. After a change, hitPart finds the part, and updateImage of the particular puck picks its
 * picture and has the area redrawn. Part -1 is the close button, 0 means suppressed, and higher
 * numbers are operations. A flash of a part's image fades through one timer state shared by all
 * pucks, so starting one flash ends another.
 */
#include "Tools/Transform/Puck.h"

#include <cmath>

#include "Canvas/View/PindleViewController.h"
#include "Canvas/View/ToolManagerSeam.h"
#include "Image/Base/Image.h"
#include "Tools/Framework/Tool.h"
#include "Tools/Framework/ToolTimer.h"
#include "Tools/Transform/TransformViewServices.h"

namespace {

TpTransformViewServices& puckServices() {
    return TpTransformViewServices::current();
}

// The one fade of the program. A stopped timer is deleted at the next start (never inside its own
// tick); the last one is left alone at exit, when the event loop it belongs to is gone.
struct FadeState {
    CallbackList trackingCallbacks;
    TpToolTimer* timer = nullptr;
    TpToolTimer* stopped = nullptr;
    bool running = false;
    float step = 0.0f;
    TpPuck* puck = nullptr;
    void onTick(TpToolTimer*) { TpPuck::fadeTick(); }
};
FadeState& fade() {
    static FadeState state;
    return state;
}

}  // namespace

// ---- TpPuck ------------------------------------------------------------------------------------------

TpPuck::TpPuck(int32_t ringCount, int32_t outlineRadius, const int32_t* ringRadii, const int32_t* closeZone)
    : m_outlineRadius(outlineRadius) {
    setRings(ringCount, ringRadii);
    if (closeZone != nullptr) {
        m_hasCloseZone = true;
        m_closeEnabled = true;
        for (int i = 0; i < 4; ++i) {
            m_closeZone[i] = closeZone[i];
        }
    }
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        // A reset drops the loaded images; the loadImages functions then load them again at the
        // next use.
        m_viewConnection = omRTB::connect(view->imageResetCallbacks, this, &TpPuck::releaseImages);
    }
}

TpPuck::~TpPuck() {
    // Stopped whether or not a view exists: the fade timer would otherwise reach a deleted puck.
    if (fade().puck == this) {
        stopFlash();
    }
    // Also takes away a flash image that the shared fade no longer refers to, so that no overlay
    // outlives the puck.
    removeFlash();
    trackingCallbacks.clear();
}

float TpPuck::radius() const { return float(m_outlineRadius) * scale(); }

float TpPuck::scale() {
    return puckServices().uiScaleFactor();
}

void TpPuck::clearViewImages() {
    puckServices().setPuckImage(nullptr);
    puckServices().setPuckOutlineImage(nullptr);
}

// Truncates after scaling: a radius of 39 at scale 1.5 is 58.5 and becomes 58. Hit test and
// tracking both go through here, so they agree on the edge.
int32_t TpPuck::ringRadius(int32_t i) const { return int32_t(float(m_ringRadii[size_t(i)]) * scale()); }
int32_t TpPuck::zoneLow() const { return int32_t(float(m_closeZone[0]) * scale()); }
int32_t TpPuck::zoneHigh() const { return int32_t(float(m_closeZone[1]) * scale()); }
int32_t TpPuck::closeCentre() const { return int32_t(float(m_closeZone[2]) * scale()); }
int32_t TpPuck::closeRadius() const { return int32_t(float(m_closeZone[3]) * scale()); }

void TpPuck::setPart(int32_t part) {
    // Values outside -1..7 are ignored and the old part stays.
    if (part >= -1 && part <= 7) {
        m_part = part;
    }
}

void TpPuck::setRings(int32_t count, const int32_t* radii) {
    // A negative count gives an empty list, for which hitPart reports part 0.
    m_ringRadii.assign(radii, radii + (count > 0 ? count : 0));
}

// Compares squared distances with the rings from the inside out; the part is the ring's index plus
// one. With radii 39 and 62, a distance of 30 is part 1 and 50 is part 2, and exactly 39 already
// counts as part 2.
int32_t TpPuck::hitPart() {
    if (isSuppressed() || m_ringRadii.empty()) {
        m_part = 0;
        return m_part;
    }
    // 64 bits, so that the squares of large pen distances do not overflow.
    const int64_t dx = m_penPoint[0] - m_centre[0], dy = m_penPoint[1] - m_centre[1];
    const int64_t d2 = dx * dx + dy * dy;
    const int32_t count = int32_t(m_ringRadii.size());
    int32_t i = 0;
    // Stops at the last ring without testing it, so a pen beyond the outer edge still belongs to
    // the outermost part.
    while (i < count - 1 && !(d2 < int64_t(ringRadius(i)) * ringRadius(i))) {
        ++i;
    }
    m_part = i + 1;
    if (m_part == count && m_hasCloseZone && m_closeEnabled) {
        const float r = radius();
        // Turns the button's box position into one relative to the puck's centre. For the pan/zoom
        // puck at scale 1 that is 117 - 70 = 47 on both axes with radius 8; a pen at (50, 45) is
        // off by (-3, 2), and 13 <= 64 makes it part -1.
        const int64_t ex = int64_t(float(closeCentre()) - r - float(dx));
        const int64_t ey = int64_t(float(closeCentre()) - r - float(dy));
        const int64_t cr = closeRadius();
        if (cr * cr >= ex * ex + ey * ey) {
            m_part = -1;
        }
    }
    return m_part;
}

void TpPuck::engage(int32_t x, int32_t y) {
    // A running flash ends even if the puck is already engaged; the rest applies only to a hidden
    // puck.
    stopFlash();
    if (m_engaged) {
        return;
    }
    // The offset is the one stored by the last disengage or set from outside, so the pen can come
    // back to the same part.
    m_centre[0] = x + m_offset[0], m_centre[1] = y + m_offset[1];
    m_engaged = true;
    m_penPoint[0] = x, m_penPoint[1] = y;
    hitPart();
    updateImage(m_part);
}

void TpPuck::disengage() {
    if (!m_engaged) {
        return;
    }
    m_engaged = false;
    clearViewImages();
    // Centre minus pen, the reverse of what engage adds. m_part is left alone, because a drag goes
    // on using it while the puck is hidden.
    m_offset[0] = m_centre[0] - m_penPoint[0];
    m_offset[1] = m_centre[1] - m_penPoint[1];
    updateRegion(true);
}

// Lets the pen drag the puck along. Inside the outer ring the puck stands still; beyond it the
// centre moves just far enough to bring the pen back to the edge. Near the close button the edge
// bulges outwards, so the pen can reach the button without pushing the puck away.
void TpPuck::track(int32_t x, int32_t y) {
    const double dx = double(x - m_centre[0]), dy = double(y - m_centre[1]);
    const double R = ringRadius(int32_t(m_ringRadii.size()) - 1);
    int32_t cx = m_centre[0], cy = m_centre[1];
    if (dx * dx + dy * dy > R * R && m_hasCloseZone) {
        const int32_t L = zoneLow(), H = zoneHigh(), C = closeCentre();
        const float r = radius();
        // Pen position in the puck's box, the same coordinates as the close zone.
        const int32_t bx = int32_t(r + float(dx)), by = int32_t(r + float(dy));
        if (L <= bx && bx <= C && by >= H) {
            // Past the zone's high edge in y, the pen is held at that edge. With r = 70, H = 125,
            // centre (100, 100) and pen (130, 160), by is 130; cy becomes 160 - 125 + 70 = 105,
            // which puts by back at 125.
            cy = int32_t(float(y - H) + r);
        } else if (L <= by && by <= C && bx >= H) {
            cx = int32_t(float(x - H) + r);
        } else if (bx >= C && by >= C) {
            // The bulge has a round corner of radius H - C about (C, C). The puck moves by the
            // part of the distance beyond it: with a corner of 8 and q = 10, k is 0.2 and the move
            // is 2 pixels.
            const double qx = bx - C, qy = by - C, corner = H - C;
            const double q2 = qx * qx + qy * qy;
            if (q2 > corner * corner) {
                const double q = std::sqrt(q2);
                const double k = (q - corner) / q;
                cx += int32_t(qx * k), cy += int32_t(qy * k);
            }
        } else if (L <= bx && bx <= H && L <= by && by <= H) {
            // Over the close-button area: the puck stays.
        } else {
            // Elsewhere the puck is pulled straight towards the pen. At d = 72 and R = 62 it moves
            // 10 pixels. d is greater than R here, so the division is never by zero.
            const double d = std::sqrt(dx * dx + dy * dy);
            const double k = (d - R) / d;
            cx += int32_t(dx * k), cy += int32_t(dy * k);
        }
    }
    const bool moved = cx != m_centre[0] || cy != m_centre[1];
    if (moved) {
        // Notes the old place while the centre still has its old value. updateImage then adds the
        // new place and redraws both; without this step the puck would leave a trace behind.
        updateRegion(false);
        m_centre[0] = cx, m_centre[1] = cy;
    }
    m_penPoint[0] = x, m_penPoint[1] = y;
    const int32_t oldPart = m_part;
    hitPart();
    // A pen moving within one part of a resting puck changes nothing on screen, so nothing is
    // redrawn.
    if (moved || oldPart != m_part) {
        updateImage(m_part);
    }
}

void TpPuck::updateRegion(bool invalidateNow) {
    const float r = radius();
    const ilTile box{int32_t(float(m_centre[0]) - r), int32_t(float(m_centre[1]) - r), 0, int32_t(2 * r),
                     int32_t(2 * r), 1};
    puckServices().setPuckPosition(box.x, box.y);
    // Boxes gather here until a call with invalidateNow redraws them together and empties the
    // collection.
    m_dirtyBox = ilTile::unionBox(m_dirtyBox, box);
    if (invalidateNow) {
        puckServices().invalidateBox(m_dirtyBox);
        m_dirtyBox = ilTile{0, 0, 0, 0, 0, 1};
    }
}

void TpPuck::flash(int32_t x, int32_t y) {
    stopFlash();
    // An engaged puck already shows its part, so it does not flash.
    if (m_engaged) {
        return;
    }
    ilImage* image = flashImageForPart();
    if (image == nullptr) {
        return;
    }
    const int32_t w = image->getWidth(), h = image->getHeight();
    // Overlays are placed by their corner; half the size is taken off to centre the image on the
    // given point.
    puckServices().addOverlay(image, x - w / 2, y - h / 2, 1.0f);
    m_flashImage = image;
    m_flashOpacity = 1.0f;
    // From opacity 1 in steps of -0.125 the fade reaches 0 on the eighth tick.
    startFade(-0.125f, this);
}

void TpPuck::setFlashOpacity(float opacity) {
    if (m_flashImage) {
        puckServices().setOverlayOpacity(m_flashImage.get(), opacity);
        m_flashOpacity = opacity;
    }
}

void TpPuck::removeFlash() {
    if (m_flashImage) {
        puckServices().removeOverlay(m_flashImage.get());
        m_flashImage = nullptr;
    }
    // Back to full, so that the next flash does not start from a faded value.
    m_flashOpacity = 1.0f;
}

void TpPuck::startFade(float step, TpPuck* puck) {
    // A step this close to zero would hardly change the opacity and keep the timer running, so no
    // fade is started.
    if (step > -0.001f && step < 0.001f) {
        return;
    }
    FadeState& f = fade();
    if (f.timer != nullptr) {
        f.timer->stop();
        delete f.stopped;
        f.stopped = f.timer;
    }
    // The timer parked by an earlier stop is deleted here, at the start of a new fade, where its
    // tick is over.
    delete f.stopped;
    f.stopped = nullptr;
    f.timer = TpToolTimer::create(0.017).release();
    omRTB::connect(f.timer->firedCallbacks, &f, &FadeState::onTick);
    f.step = step;
    f.puck = puck;
    f.running = true;
    f.timer->start();
}

void TpPuck::fadeTick() {
    FadeState& f = fade();
    if (f.puck == nullptr) {
        stopFlash();
        return;
    }
    float o = f.puck->flashOpacity() + f.step;
    // Clamping lands on exactly 0 or 1, which is what makes the equality test for the end of the
    // fade reliable.
    o = o < 0.0f ? 0.0f : (o > 1.0f ? 1.0f : o);
    f.puck->setFlashOpacity(o);
    if (f.puck->flashOpacity() == 0.0f || f.puck->flashOpacity() == 1.0f) {
        stopFlash();
    }
}

void TpPuck::stopFlash() {
    FadeState& f = fade();
    if (f.timer != nullptr) {
        f.timer->stop();
        // fadeTick calls this from inside the timer's own callback, so the current timer is only
        // stopped and parked. What is deleted is the one parked before it.
        delete f.stopped;
        f.stopped = f.timer;
        f.timer = nullptr;
    }
    f.running = false;
    if (TpPuck* puck = f.puck) {
        // Cleared before the overlay goes, so the shared state no longer points to the puck when
        // removeFlash runs.
        f.puck = nullptr;
        puck->removeFlash();
    }
}

void TpPuck::resetFlashState() {
    stopFlash();
    FadeState& f = fade();
    // Deletes the parked timer at once, so this must not be called from a fade tick.
    delete f.stopped;
    f.stopped = nullptr;
}

// ---- suppression -----------------------------------------------------------------------------------------

bool puckToolOverLagoon(std::initializer_list<int32_t> ids) {
    // No manager, or one that is not an omToolManager, counts as not over the lagoon.
    auto* manager = dynamic_cast<omToolManager*>(TpCanvasToolManager::current());
    if (manager == nullptr) {
        return false;
    }
    for (int32_t id : ids) {
        // The first active tool in the list decides and later ids are not looked at. A tool
        // without the hover interface counts as not over the lagoon.
        if (manager->isToolActive(id)) {
            const auto* tool = dynamic_cast<const TpLagoonHoverTool*>(manager->getTool(id));
            return tool != nullptr && tool->penOverLagoon();
        }
    }
    return false;
}

// ---- TpPanZoomPuck ------------------------------------------------------------------------------------

namespace {
// Unscaled radii: zoom inside 39, pan outside it, with 62 as the edge at which the pen starts to
// pull the puck.
const int32_t kPanZoomRings[2] = {39, 62};
const int32_t kPanZoomClose[4] = {94, 125, 117, 8};
}  // namespace

TpPanZoomPuck::TpPanZoomPuck(bool rotationEnabled)
    : TpPuck(2, 70, kPanZoomRings, kPanZoomClose), m_rotationEnabled(rotationEnabled) {}

TpPanZoomPuck::~TpPanZoomPuck() = default;

void TpPanZoomPuck::setRotationEnabled(bool enabled) {
    if (enabled == m_rotationEnabled) {
        return;
    }
    setRings(2, kPanZoomRings);
    m_rotationEnabled = enabled;
    // The two modes use different image sets. Without this, loadImages would find the outline
    // still loaded and keep the old set.
    releaseImages();
}

void TpPanZoomPuck::loadImages() {
    // The outline stands for the whole set: while it is loaded nothing is loaded again, and
    // releaseImages clears it with the rest.
    if (m_outlineImage) {
        return;
    }
    TpTransformViewServices& s = puckServices();
    const float k = scale();
    if (m_rotationEnabled) {
        m_outlineImage = s.loadImage(u"Puck_PanZoom_Outline.png", k);
        m_zoomImage = s.loadImage(u"Puck_PanZoom_Zoom.png", k);
        m_panImage = s.loadImage(u"Puck_PanZoom_Pan.png", k);
        m_rotateImage = s.loadImage(u"Puck_PanZoom_Rotate.png", k);
        m_closeImage = s.loadImage(u"Puck_PanZoom_Close.png", k);
        m_imageCount = 5;
    } else {
        m_outlineImage = s.loadImage(u"Puck_PanZoom_Outline_2R.png", k);
        m_zoomImage = s.loadImage(u"Puck_PanZoom_Zoom_2R.png", k);
        m_panImage = s.loadImage(u"Puck_PanZoom_Pan_2R.png", k);
        m_closeImage = s.loadImage(u"Puck_PanZoom_Close_2R.png", k);
        m_imageCount = 4;
    }
}

void TpPanZoomPuck::updateImage(int32_t part) {
    loadImages();
    TpTransformViewServices& s = puckServices();
    ilImage* image = nullptr;
    switch (part) {
        case 0:
            // Part 0 shows the bare outline. The other parts replace the outline with an image
            // that has their segment marked.
            s.setPuckImage(nullptr);
            s.setPuckOutlineImage(m_outlineImage.get());
            updateRegion(true);
            return;
        case 1: image = m_zoomImage.get(); break;
        case 2: image = m_panImage.get(); break;
        case 3: image = m_rotateImage.get(); break;
        case -1: image = m_closeImage.get(); break;
        default: updateRegion(true); return;
    }
    s.setPuckImage(image);
    s.setPuckOutlineImage(nullptr);
    updateRegion(true);
}

int32_t TpPanZoomPuck::hitPart() {
    TpPuck::hitPart();
    if (m_rotationEnabled && part() == 1) {
        int32_t px, py, cx, cy;
        penPoint(px, py);
        centre(cx, cy);
        // Part of the zoom disc becomes rotate when the pen lies more than 17 scaled pixels from
        // the centre towards smaller y. At scale 1 a difference of -20 gives part 3, and -17 is
        // still zoom.
        if (py - cy < int32_t(-17.0f * scale())) {
            setPart(3);
        }
    }
    return part();
}

// Without a query the puck is never suppressed.
bool TpPanZoomPuck::isSuppressed() const { return m_query != nullptr && m_query(m_queryContext); }

void TpPanZoomPuck::releaseImages() {
    m_outlineImage = m_zoomImage = m_panImage = m_closeImage = m_rotateImage = nullptr;
}

// ---- TpTransformPuck ----------------------------------------------------------------------------------

namespace {
// Unscaled radii for scaling (part 1), rotating (2) and moving (3), from the inside out; the
// selection puck uses the same rings with its own meaning for the middle one.
const int32_t kThreeRings[3] = {23, 47, 62};
const int32_t kTransformClose[4] = {99, 126, 118, 8};
const int32_t kSelectionClose[4] = {99, 126, 115, 8};
}  // namespace

TpTransformPuck::TpTransformPuck() : TpPuck(3, 70, kThreeRings, kTransformClose) {}

TpTransformPuck::~TpTransformPuck() { releaseImages(); }

void TpTransformPuck::loadImages() {
    // The close image marks the set as loaded, so releaseImages has to clear it for a reload to
    // happen.
    if (m_closeImage) {
        return;
    }
    TpTransformViewServices& s = puckServices();
    const float k = scale();
    m_closeImage = s.loadImage(u"Puck_Transform_Close.png", k);
    m_moveImage = s.loadImage(u"Puck_Transform_Move.png", k);
    m_outlineImage = s.loadImage(u"Puck_Transform_Outline.png", k);
    m_rotateImage = s.loadImage(u"Puck_Transform_Rotate.png", k);
    m_scaleImage = s.loadImage(u"Puck_Transform_Scale.png", k);
    m_scaleFreeImage = s.loadImage(u"Puck_Transform_Scale_NP.png", k);
}

void TpTransformPuck::updateImage(int32_t part) {
    loadImages();
    TpTransformViewServices& s = puckServices();
    ilImage* image = nullptr;
    ilImage* outline = nullptr;
    switch (part) {
        case 0: outline = m_outlineImage.get(); break;
        case 1: image = m_scaleImage.get(); break;
        case 2: image = m_rotateImage.get(); break;
        case 3: image = m_moveImage.get(); break;
        case 4: image = m_scaleFreeImage.get(); break;
        case -1: image = m_closeImage.get(); break;
        // An unknown part leaves both pointers null and so clears the puck's picture.
        default: break;
    }
    s.setPuckImage(image);
    s.setPuckOutlineImage(outline);
    updateRegion(true);
}

// Splits the rotate ring: the sector around the +y direction, from 44 to 136 degrees, becomes free
// scaling (part 4).
int32_t TpTransformPuck::hitPart() {
    TpPuck::hitPart();
    int32_t px, py, cx, cy;
    penPoint(px, py);
    centre(cx, cy);
    if (part() == 2 && py > cy) {
        // Straight along +y is 90 degrees and inside the sector; handled apart because the
        // division below would be by zero.
        if (px == cx) {
            setPart(4);
        } else {
            double a = std::atan(double(py - cy) / double(px - cx)) * 180.0 * 0.31830987;
            if (a < 0) {
                // atan covers only -90..90. Since py > cy here, a negative angle means the pen is
                // on the -x side: (-10, 10) gives -45, then 135, which is part 4.
                a += 180.0;
            }
            if (a > 44.0 && a < 136.0) {
                setPart(4);
            }
        }
    }
    return part();
}

bool TpTransformPuck::isSuppressed() const { return puckToolOverLagoon({4, 2, 6}); }

ilImage* TpTransformPuck::flashImageForPart() {
    loadImages();
    switch (part()) {
        case 1: return m_scaleImage.get();
        case 2: return m_rotateImage.get();
        case 4: return m_scaleFreeImage.get();
        // Moving stands in for every part without a flash image of its own, including 0 and -1.
        default: return m_moveImage.get();
    }
}

void TpTransformPuck::releaseImages() {
    m_closeImage = m_moveImage = m_outlineImage = m_scaleImage = m_rotateImage = m_scaleFreeImage = nullptr;
}

// ---- TpSelectionPuck -----------------------------------------------------------------------------------

TpSelectionPuck::TpSelectionPuck() : TpPuck(3, 70, kThreeRings, kSelectionClose) {}

TpSelectionPuck::~TpSelectionPuck() { releaseImages(); }

void TpSelectionPuck::loadImages() {
    if (m_closeImage) {
        return;
    }
    TpTransformViewServices& s = puckServices();
    const float k = scale();
    m_closeImage = s.loadImage(u"Puck_Selection_Close.png", k);
    m_moveImage = s.loadImage(u"Puck_Selection_Move.png", k);
    m_outlineImage = s.loadImage(u"Puck_Selection_Outline.png", k);
    m_scaleImage = s.loadImage(u"Puck_Selection_Scale.png", k);
    m_resizeLeftImage = s.loadImage(u"Puck_Selection_Resize_Left.png", k);
    m_resizeRightImage = s.loadImage(u"Puck_Selection_Resize_Right.png", k);
    m_resizeTopImage = s.loadImage(u"Puck_Selection_Resize_Top.png", k);
    m_resizeBottomImage = s.loadImage(u"Puck_Selection_Resize_Bottom.png", k);
}

void TpSelectionPuck::updateImage(int32_t part) {
    loadImages();
    TpTransformViewServices& s = puckServices();
    ilImage* image = nullptr;
    ilImage* outline = nullptr;
    switch (part) {
        case 0: outline = m_outlineImage.get(); break;
        case 1: image = m_scaleImage.get(); break;
        // Part 2 has no case because hitPart replaces it with one of the sides 4 to 7.
        case 3: image = m_moveImage.get(); break;
        case 4: image = m_resizeTopImage.get(); break;
        case 5: image = m_resizeRightImage.get(); break;
        case 6: image = m_resizeBottomImage.get(); break;
        case 7: image = m_resizeLeftImage.get(); break;
        case -1: image = m_closeImage.get(); break;
        default: break;
    }
    s.setPuckImage(image);
    s.setPuckOutlineImage(outline);
    updateRegion(true);
}

int32_t TpSelectionPuck::sideOf(int32_t dx, int32_t dy) {
    // Both axes are settled first, which also keeps the division below from dividing by zero.
    if (dx == 0) {
        return dy > 0 ? 4 : 6;
    }
    if (dy == 0) {
        return dx > 0 ? 5 : 7;
    }
    // Single precision throughout, so that exact diagonals come out at exactly 45, 135, 225 or 315.
    const float q = float(dy) / float(dx);
    const float t = std::atan(q);
    const float degrees = t * 180.0f;
    float a = degrees * 0.31830987f;
    // Brings atan's result to 0..360. A negative angle belongs to the quadrant with dy > 0 (add
    // 180) or dy < 0 (add 360); a positive one with dy < 0 lies opposite and gets 180.
    if (a < 0.0f) {
        a = a + (dy > 0 ? 180.0f : 360.0f);
    } else if (dy <= 0) {
        a = a + 180.0f;
    }
    // Each range leaves out its lower end and includes its upper, so a diagonal has one owner:
    // (10, 10) is 45 and falls through to 5, (-10, 10) is 135 and gives 4, (-10, -10) is 225 and
    // gives 7, (10, -10) is 315 and gives 6.
    if (a > 45.0f && a <= 135.0f) {
        return 4;
    }
    if (a > 135.0f && a <= 225.0f) {
        return 7;
    }
    if (a > 225.0f && a <= 315.0f) {
        return 6;
    }
    return 5;
}

int32_t TpSelectionPuck::hitPart() {
    TpPuck::hitPart();
    // Only the middle ring is split into sides. Scaling, moving and the close button keep the part
    // found by the base class.
    if (part() == 2) {
        int32_t px, py, cx, cy;
        penPoint(px, py);
        centre(cx, cy);
        setPart(sideOf(px - cx, py - cy));
    }
    return part();
}

bool TpSelectionPuck::isSuppressed() const { return puckToolOverLagoon({4, 2, 6, 14}); }

ilImage* TpSelectionPuck::flashImageForPart() {
    // A flash can come before the puck was ever shown, so the images are loaded here as well.
    loadImages();
    switch (part()) {
        case 1: return m_scaleImage.get();
        case 4: return m_resizeTopImage.get();
        case 5: return m_resizeRightImage.get();
        case 6: return m_resizeBottomImage.get();
        case 7: return m_resizeLeftImage.get();
        default: return m_moveImage.get();
    }
}

void TpSelectionPuck::releaseImages() {
    m_closeImage = m_moveImage = m_outlineImage = m_scaleImage = m_resizeLeftImage = m_resizeRightImage =
        m_resizeTopImage = m_resizeBottomImage = nullptr;
}
