#include "BrushRendering/SymmetryStrokeRenderer.h"

#include <cmath>

#include "Base/Linear/Affine2.h"
#include "BrushRendering/EngineMath.h"
#include "BrushRendering/StampRenderer.h"
#include "BrushRendering/StrokeSymmetry.h"

namespace npc {

namespace {

constexpr float kTwoPi = 6.2831855f;

}  // namespace

// ---- Copy math ---------------------------------------------------------------------------------------------

uint32_t SymmetryCopies::normalisedCopies(int32_t kind, uint32_t copies) {
    if (kind == 0) {
        copies &= ~1u;
    }
    return copies < 2 ? 2 : copies;
}

SymmetryCopies::SymmetryCopies(int32_t kind_, uint32_t copies_, float centerX_, float centerY_, float axisX,
                               float axisY)
    : kind(kind_),
      copies(normalisedCopies(kind_, copies_)),
      centerX(centerX_),
      centerY(centerY_),
      axisAngle(std::atan2(axisY, axisX)),
      sectorAngle(kTwoPi / static_cast<float>(copies)) {}

namespace {

// Sine and cosine taken in double and snapped to 0 and 1 at quarter turns: a copy mirrored across a
// multiple of 45 degrees or turned by quarter turns then lands exactly where the mirrored pen would
// have painted, instead of a float sine's few millionths of a pixel off, which tips edge pixels by a level.
void quarterExactSinCos(float angle, float& s, float& c) {
    const auto snap = [](double v) {
        constexpr double kNear = 1e-6;
        if (std::fabs(v) < kNear) {
            return 0.0f;
        }
        if (std::fabs(std::fabs(v) - 1.0) < kNear) {
            return v < 0.0 ? -1.0f : 1.0f;
        }
        return static_cast<float>(v);
    };
    s = snap(std::sin(static_cast<double>(angle)));
    c = snap(std::cos(static_cast<double>(angle)));
}

// A copy's turn in degrees, to within a thousandth of a degree a whole degree when it is one: the stamp's
// angle is floored to whole degrees, so a sector's 239.99998 would draw the stamp a degree off.
float copyDegrees(float radians) {
    const double degrees = static_cast<double>(radians) * (180.0 / 3.14159265358979323846);
    const double whole = std::round(degrees);
    return static_cast<float>(std::fabs(degrees - whole) < 1e-3 ? whole : degrees);
}

}  // namespace

// Odd copies of kind 0 reflect across the axis turned by (k - 1) sectors: T(c) R(θ) R((k-1)σ) S(1,-1)
// R(-θ) T(-c) = T(c) M T(-c), M the reflection across the line at θ + (k-1)σ/2, with the stamp mirrored;
// the others rotate by k sectors about the centre.
DrawStampParams SymmetryCopies::copy(const DrawStampParams& base, uint32_t k) const {
    DrawStampParams d = base;
    const float turn = static_cast<float>(k) * sectorAngle;
    float s = 0.0f, c = 1.0f;
    omLinear::Affine2f m;
    if (kind == 0 && (k & 1u) != 0) {
        const float previous = static_cast<float>(k - 1) * sectorAngle;
        quarterExactSinCos(2.0f * axisAngle + previous, s, c);
        m = omLinear::Affine2f(c, s, s, -c, 0.0f, 0.0f);
        d.scaleX = -base.scaleX;
        d.angle = copyDegrees(2.0f * axisAngle + previous) + 180.0f - base.angle;
    } else {
        quarterExactSinCos(turn, s, c);
        m = omLinear::Affine2f(c, s, -s, c, 0.0f, 0.0f);
        d.angle = copyDegrees(turn) + base.angle;
    }
    m.tx = centerX - (m.a * centerX + m.c * centerY);
    m.ty = centerY - (m.b * centerX + m.d * centerY);
    const omLinear::Point2f p = m.transformPoint(omLinear::Point2f{base.x, base.y});
    d.x = p.x;
    d.y = p.y;
    return d;
}

int32_t SymmetryCopies::sectorOf(float x, float y) const {
    float w = std::atan2(y - centerY, x - centerX) - axisAngle;
    if (w < 0.0f) {
        w += kTwoPi;
    }
    return static_cast<int32_t>(std::floor(w / sectorAngle));
}

// ---- Interpolator ------------------------------------------------------------------------------------------

SymmetryStrokeInterpolator::SymmetryStrokeInterpolator(int32_t kind, uint32_t copies, float centerX, float centerY,
                                                       float axisX, float axisY, uint8_t sectorLock)
    : m_symmetry(kind, copies, centerX, centerY, axisX, axisY), m_sectorLock(sectorLock) {}

SymmetryStrokeInterpolator::~SymmetryStrokeInterpolator() = default;

void SymmetryStrokeInterpolator::begin(const StrokeSettings* settings) {
    StrokeInterpolator::begin(settings);
    m_copyCounter = 0;
    m_pointAdded = false;
}

void SymmetryStrokeInterpolator::addPoint(DrawStampParams& p) {
    if (!m_pointAdded && m_sectorLock) {
        m_firstSector = m_symmetry.sectorOf(p.x, p.y);
    }
    m_pointAdded = true;
    StrokeInterpolator::addPoint(p);
    m_copyCounter = 0;
}

template <class NextBase>
bool SymmetryStrokeInterpolator::nextBaseOrCopy(DrawStampParams& d, NextBase nextBase) {
    if (m_copyCounter == 0 || m_copyCounter >= m_symmetry.copies) {
        m_copyCounter = 0;
        do {
            if (!nextBase(d)) {
                return false;
            }
        } while (m_sectorLock && m_symmetry.sectorOf(d.x, d.y) != m_firstSector);
        m_copyCounter = 1;
        return true;
    }
    d = m_symmetry.copy(lastDab(), m_copyCounter);
    ++m_copyCounter;
    return true;
}

bool SymmetryStrokeInterpolator::nextDab(DrawStampParams& d) {
    return nextBaseOrCopy(d, [this](DrawStampParams& base) { return StrokeInterpolator::nextDab(base); });
}

bool SymmetryStrokeInterpolator::nextClosingDab(DrawStampParams& d) {
    return nextBaseOrCopy(d, [this](DrawStampParams& base) { return StrokeInterpolator::nextClosingDab(base); });
}

// ---- Renderer ----------------------------------------------------------------------------------------------

SymmetryStrokeRenderer::SymmetryStrokeRenderer(std::shared_ptr<StrokeRenderer> strokeTemplate)
    : StrokeRenderer(nullptr, nullptr),
      m_template(strokeTemplate ? std::move(strokeTemplate) : std::make_shared<StrokeRenderer>(nullptr, nullptr)) {}

SymmetryStrokeRenderer::SymmetryStrokeRenderer(const SymmetryStrokeRenderer& o)
    : StrokeRenderer(o),
      m_kind(o.m_kind),
      m_copies(o.m_copies),
      m_centerX(o.m_centerX),
      m_centerY(o.m_centerY),
      m_axisX(o.m_axisX),
      m_axisY(o.m_axisY),
      m_sectorLock(o.m_sectorLock),
      m_template(o.m_template) {}

SymmetryStrokeRenderer::~SymmetryStrokeRenderer() = default;

void SymmetryStrokeRenderer::setSymmetry(int32_t kind, uint32_t copies, float centerX, float centerY, float axisX,
                                         float axisY, uint8_t sectorLock) {
    m_kind = kind;
    m_copies = SymmetryCopies::normalisedCopies(kind, copies);
    m_centerX = centerX;
    m_centerY = centerY;
    m_axisX = axisX;
    m_axisY = axisY;
    m_sectorLock = sectorLock;
}

bool SymmetryStrokeRenderer::setSymmetry(const Symmetry& s, float layerX, float layerY) {
    const float cx = s.centerX - layerX;
    const float cy = s.centerY - layerY;
    const uint8_t lock = s.lock != 0 ? 1 : 0;
    const uint32_t n = s.copies > 0 ? static_cast<uint32_t>(s.copies) : 1u;
    // The first rule that holds wins: the mirror bits combine, free and radial apply only without them.
    if ((s.mode & Symmetry::kX) && (s.mode & Symmetry::kY)) {
        setSymmetry(0, 4, cx, cy, 1.0f, 0.0f, lock);
    } else if (s.mode & Symmetry::kX) {
        setSymmetry(0, 2, cx, cy, 1.0f, 0.0f, lock);
    } else if (s.mode & Symmetry::kY) {
        setSymmetry(0, 2, cx, cy, 0.0f, 1.0f, lock);
    } else if (s.mode & Symmetry::kFree) {
        setSymmetry(0, 2, cx, cy, std::cos(s.freeAngle), std::sin(s.freeAngle), lock);
    } else if (s.mode & Symmetry::kRadial) {
        setSymmetry(1, n, cx, cy, std::cos(s.angle), std::sin(s.angle), lock);
    } else if (s.mode & Symmetry::kRadialMirror) {
        setSymmetry(0, 2 * n, cx, cy, std::cos(s.angle), std::sin(s.angle), lock);
    } else {
        return false;
    }
    return true;
}

std::shared_ptr<StrokeRenderer> SymmetryStrokeRenderer::clone() const {
    return std::make_shared<SymmetryStrokeRenderer>(*this);
}

bool SymmetryStrokeRenderer::setStampRenderer(std::shared_ptr<StampRenderer> stampRenderer) {
    StrokeRenderer::setStampRenderer(stampRenderer);
    if (m_template->getStampRenderer() != stampRenderer) {
        m_template->setStampRenderer(std::move(stampRenderer));
    }
    return true;
}

std::shared_ptr<StampRenderer> SymmetryStrokeRenderer::getStampRenderer() const {
    return m_template->getStampRenderer();
}

void SymmetryStrokeRenderer::setSettings(const StrokeSettings& settings, const PaintParams* params) {
    StrokeRenderer::setSettings(settings, params);
    m_template->setSettings(settings, params);
}

const StrokeSettings& SymmetryStrokeRenderer::getSettings() const {
    return m_template->getSettings();
}

void SymmetryStrokeRenderer::resetSettings() {
    m_template->resetSettings();
}

void SymmetryStrokeRenderer::setTileCallback(TileCallback callback) {
    StrokeRenderer::setTileCallback(std::move(callback));
    for (const std::shared_ptr<StrokeRenderer>& child : m_children) {
        child->setTileCallback([this](const ilTile& tile) { reportTile(tile); });
    }
}

void SymmetryStrokeRenderer::clearTileCallback() {
    for (const std::shared_ptr<StrokeRenderer>& child : m_children) {
        child->clearTileCallback();
    }
}

// One child, a clone of the template, walking the copies. The stroke timer stays with this renderer,
// whose resting dabs reach every copy (drawDab), so a symmetric stroke rests with one timer.
void SymmetryStrokeRenderer::onBeginStroke() {
    m_children.clear();
    std::shared_ptr<StrokeRenderer> child = m_template->clone();
    child->setInterpolator(std::make_shared<SymmetryStrokeInterpolator>(m_kind, m_copies, m_centerX, m_centerY,
                                                                        m_axisX, m_axisY, m_sectorLock));
    child->setStrokeTimerEnabled(false);
    child->beginStroke(isLiveStroke());
    m_children.push_back(std::move(child));
}

void SymmetryStrokeRenderer::onEndStroke() {
    for (const std::shared_ptr<StrokeRenderer>& child : m_children) {
        child->flush();
    }
}

bool SymmetryStrokeRenderer::drawSegment(const DrawStampParams& p) {
    bool all = !m_children.empty();
    for (const std::shared_ptr<StrokeRenderer>& child : m_children) {
        if (!child->addPoint(p)) {
            all = false;
        }
    }
    return all;
}

bool SymmetryStrokeRenderer::drawDab(const DrawStampParams& p) {
    const SymmetryCopies copies(m_kind, m_copies, m_centerX, m_centerY, m_axisX, m_axisY);
    StrokeRenderer::drawDab(p);
    for (uint32_t k = 1; k < copies.copies; ++k) {
        StrokeRenderer::drawDab(copies.copy(p, k));
    }
    return true;
}

}  // namespace npc
