/*
 * Turns tables of control points into kernel splines that can be scaled, turned, mirrored, sampled
 * as an outline and asked for their nearest point. setDataProvider() comes first: it builds an
 * untransformed spline, measures it and then applies the scale, angle and flip. From then on
 * m_scale and m_angle record what the spline has already been through, and the setters apply just
 * the difference, so a change to one without the other would put them out of step. Outline and
 * nearest point are read from the transformed spline, while the handles are computed from the
 * measured base size.
 */
#include "Tools/Guides/CurveDefinition.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Objects/OgProgramApi.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Control points x, y and weight; the first and last points are the same, so each curve is a loop.
const double kShape1[65 * 3] = {
    20.363,   0.2269,  1, 20.0951,  0.1119,  1, 19.3971,  -0.3004, 1, 19.774,   -2.1066, 1,
    21.9684,  -3.0959, 1, 24.6025,  -3.5272, 1, 27.1929,  -2.376,  1, 27.7451,  0.3688,  1,
    26.0488,  2.0914,  1, 21.759,   4.0354,  1, 14.3502,  6.7469,  1, 3.9529,   8.8423,  1,
    -7.4451,  9.9633,  1, -16.6577, 8.624,   1, -23.1199, 4.8732,  1, -26.24,   0.8933,  1,
    -26.4937, -2.3045, 1, -25.8834, -4.3145, 1, -24.6835, -6.2812, 1, -20.961,  -7.9158, 1,
    -15.8295, -7.9994, 1, -11.4601, -7.0714, 1, -7.8055,  -5.5119, 1, -6.5036,  -3.3561, 1,
    -6.8494,  -1.6541, 1, -7.4937,  -0.7342, 1, -8.8553,  0.2045,  1, -10.2604, 0.4249,  1,
    -11.0624, 0.4838,  1, -11.3848, 0.5075,  1, -11.5207, 0.9299,  1, -11.2668, 1.1338,  1,
    -10.8769, 1.4509,  1, -9.7924,  2.0713,  1, -7.8404,  2.4564,  1, -5.6333,  2.3906,  1,
    -4.1525,  2.1758,  1, -3.1341,  1.6702,  1, -3.0776,  1.0529,  1, -3.8777,  0.645,   1,
    -4.6502,  -0.0942, 1, -4.8271,  -1.1226, 1, -4.5501,  -1.9757, 1, -3.6752,  -2.5838, 1,
    -1.775,   -2.9807, 1, 0.6188,   -2.9731, 1, 3.2276,   -2.6608, 1, 4.8788,   -1.4741, 1,
    4.6797,   -0.1251, 1, 3.4029,   -0.0587, 1, 3.0299,   -0.0192, 1, 2.5974,   0.0265,  1,
    2.471,    0.5926,  1, 2.8289,   0.821,   1, 3.9717,   1.5615,  1, 7.6834,   2.5216,  1,
    13.6427,  2.8879,  1, 18.6766,  1.893,   1, 21.0704,  0.9494,  1, 21.3553,  0.8371,  1,
    21.2946,  0.4181,  1, 20.9974,  0.3854,  1, 20.9974,  0.3854,  1, 20.6309,  0.3419,  1,
    20.363,   0.2269,  1,
};

// Handed on as a bare pointer without a length, so the provider's point count has to agree with
// the number of rows here.
const double kShape2[59 * 3] = {
    18.6767,  -3.7517,  1, 18.7923,  -3.8967,  1, 19.1159,  -4.3035,  1, 19.5745,  -5.3175,  1,
    18.7828,  -7.0637,  1, 15.48,    -6.1109,  1, 14.1532,  -3.2601,  1, 14.4529,  0.208,    1,
    16.3696,  3.4888,   1, 20.0078,  5.8356,   1, 24.9164,  6.8728,   1, 29.5593,  6.4072,   1,
    34.1222,  6.8088,   1, 35.1354,  9.253,    1, 33.8772,  11.0078,  1, 32.0322,  12.2432,  1,
    25.5276,  14.5181,  1, 13.9225,  16.0308,  1, 1.0515,   16.653,   1, -10.5696, 15.868,   1,
    -19.2187, 14.4076,  1, -27.1639, 10.7486,  1, -32.0169, 6.3221,   1, -34.6865, 0.9244,   1,
    -34.7194, -3.5687,  1, -33.0748, -7.7905,  1, -30.9196, -10.5873, 1, -28.0322, -12.5985, 1,
    -25.4583, -13.543,  1, -23.0217, -13.794,  1, -21.1225, -13.5457, 1, -20.17,   -13.3343, 1,
    -19.8885, -13.2737, 1, -19.5397, -12.8265, 1, -19.7175, -12.2844, 1, -19.9627, -12.1308, 1,
    -20.8052, -11.6031, 1, -21.775,  -10.6075, 1, -22.1651, -8.5831,  1, -21.582,  -6.6762,  1,
    -19.9215, -4.9882,  1, -17.3131, -3.9703,  1, -13.6196, -4.033,   1, -9.062,   -5.4889,  1,
    -4.3721,  -8.0467,  1, 1.8673,   -12.2809, 1, 9.9507,   -16.2049, 1, 19.9982,  -16.9119, 1,
    25.7511,  -13.7213, 1, 27.949,   -8.2951,  1, 27.4207,  -4.4295,  1, 25.809,   -1.7362,  1,
    23.2946,  -0.5856,  1, 20.6278,  -0.6855,  1, 19.0021,  -1.6603,  1, 18.4366,  -2.7259,  1,
    18.4267,  -3.441,   1, 18.4598,  -3.4796,  1, 18.6767,  -3.7517,  1,
};

const double kShape3[92 * 3] = {
    5.5877,   11.8726,  1, 5.6656,   12.2847,  1, 5.8461,   13.5302,  1, 5.6322,   15.4126,  1,
    4.405,    16.9567,  1, 2.7446,   18.0931,  1, 0.4257,   18.9638,  1, -3.9183,  19.691,   1,
    -10.3762, 18.9441,  1, -17.2661, 17.0165,  1, -22.8338, 14.1583,  1, -27.9729, 10.1602,  1,
    -31.7928, 5.5482,   1, -34.2072, 0.3154,   1, -34.9236, -4.3416,  1, -34.0542, -9.1818,  1,
    -31.8589, -12.8095, 1, -28.1821, -14.7437, 1, -24.2814, -14.4013, 1, -21.6589, -11.9275, 1,
    -20.9333, -10.0474, 1, -20.7029, -8.362,   1, -21.1578, -6.2226,  1, -22.2433, -4.4306,  1,
    -22.7839, -3.6657,  1, -23.0819, -3.2463,  1, -22.9267, -2.6419,  1, -22.4659, -2.415,   1,
    -21.7844, -2.0795,  1, -20.2925, -1.6073,  1, -17.8539, -1.4547,  1, -15.2855, -1.8932,  1,
    -13.3831, -2.9144,  1, -11.9607, -4.4591,  1, -11.4634, -5.5497,  1, -11.8041, -6.462,   1,
    -12.5994, -6.9389,  1, -13.4213, -6.9821,  1, -13.8128, -6.9251,  1, -14.2825, -6.8508,  1,
    -14.7632, -7.1042,  1, -14.9802, -7.5244,  1, -16.0804, -9.6494,  1, -15.8253, -12.8749, 1,
    -13.0924, -16.1347, 1, -10.0785, -17.9071, 1, -5.4343,  -19.5181, 1, 0.3461,   -20.1382, 1,
    7.2544,   -19.9014, 1, 13.6796,  -18.552,  1, 19.493,   -15.8702, 1, 25.8218,  -11.2488, 1,
    30.8221,  -5.6175,  1, 33.8092,  0.6655,   1, 34.9554,  5.7737,   1, 34.453,   10.8364,  1,
    32.5511,  14.9242,  1, 29.9318,  17.7227,  1, 27.0574,  19.3853,  1, 24.0517,  20.2346,  1,
    22.1507,  20.3783,  1, 21.1301,  20.3493,  1, 20.0023,  20.3177,  1, 18.2519,  20.048,   1,
    15.8399,  19.1198,  1, 13.689,   17.627,   1, 11.8205,  15.1656,  1, 10.8738,  12.0599,  1,
    11.0779,  9.0596,   1, 12.3408,  6.1202,   1, 14.0035,  4.5836,   1, 15.3656,  3.9244,   1,
    15.9675,  3.6366,   1, 15.9973,  2.7636,   1, 15.4243,  2.4285,   1, 14.6822,  1.9945,   1,
    13.1279,  1.4618,   1, 9.9206,   1.2059,   1, 6.9441,   1.7112,   1, 4.2592,   2.9849,   1,
    2.3713,   4.4393,   1, 1.0282,   6.3209,   1, 1.0212,   7.7988,   1, 1.914,    8.9638,   1,
    2.8479,   9.2877,   1, 3.9565,   9.0947,   1, 4.3427,   9.027,    1, 4.7332,   9.241,    1,
    4.8847,   9.6032,   1, 4.8847,   9.6032,   1, 5.3849,   10.7998,  1, 5.5877,   11.8726,  1,
};

// Scaling, turning and mirroring share this fixed point, so the curve stays around the origin
// through any sequence of them.
const double kOrigin[3] = {0.0, 0.0, 0.0};

// The point P + offset N and N = (-T.y, T.x) / |T|; a tangent of no length adds nothing.
TpGuidePoint offsetPoint(const double* P, const double* T, float offset) {
    double x = P[0], y = P[1];
    if (offset != 0.0f) {
        const double length = std::hypot(T[0], T[1]);
        if (length > 0.0) {
            // The shift goes to the left of the tangent. With T = (3, 4) and offset 10 the length
            // is 5, and the point moves by (-8, 6).
            x += double(offset) * -T[1] / length;
            y += double(offset) * T[0] / length;
        }
    }
    return {float(x), float(y)};
}

}  // namespace

const double* TpFrenchCurve1DataProvider::controlPoints() const {
    return kShape1;
}
const double* TpFrenchCurve2DataProvider::controlPoints() const {
    return kShape2;
}
const double* TpFrenchCurve3DataProvider::controlPoints() const {
    return kShape3;
}

TpBSplineCurveDefinition::TpBSplineCurveDefinition() {
    // The kernel's classes are registered once per process; the shapes need them.
    og_init();
    // The scale the first curve gets: with no base height known yet, setDataProvider() has no
    // shown size to keep and falls back on this value.
    m_scale = 12.0f;
}

TpBSplineCurveDefinition::~TpBSplineCurveDefinition() {
    m_spline = nullptr;
}

void TpBSplineCurveDefinition::buildSpline(const TpBSplineDataProvider& provider) {
    int status = 0;
    const int degree = provider.degree();
    // A table row is the coordinates followed by the weight, hence the stride of dimension() + 1:
    // three doubles for a plane curve.
    og_spline* s = og_spline_from_data(degree, provider.controlPointCount() - degree, nullptr,
                                       provider.dimension() + 1, provider.controlPoints(),
                                       provider.dimension(), provider.isRational() ? 1 : 0, &status);
    m_spline = s != nullptr ? new OgSplineRef(s) : nullptr;
    // -1 marks the size as unknown. It is set before the box is asked for, so a failure cannot
    // leave the previous curve's size behind.
    m_baseWidth = m_baseHeight = -1.0f;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    if (s != nullptr && og_get_box_corners(s, lo, hi) == 0) {
        // Twice the farthest reach from the origin, not the width of the box: from -20 to 30 this
        // gives 60, not 50. Half of it therefore clears the curve on both sides.
        m_baseWidth = float(2.0 * std::max(std::fabs(lo[0]), std::fabs(hi[0])));
        m_baseHeight = float(2.0 * std::max(std::fabs(lo[1]), std::fabs(hi[1])));
    }
}

void TpBSplineCurveDefinition::setDataProvider(TpBSplineDataProvider* provider) {
    if (provider == nullptr) {
        return;
    }
    // Read before buildSpline() overwrites the base height. It keeps the shown height across a
    // change of curve: base 20 at scale 12 shows 240, so a new base of 30 gets scale 8.
    const float shownHeight = m_baseHeight > 0.0f ? m_baseHeight * m_scale : -1.0f;
    m_dataProvider = provider;
    m_spline = nullptr;
    buildSpline(*provider);
    const float scale = shownHeight > 0.0f && m_baseHeight > 0.0f ? shownHeight / m_baseHeight : m_scale;
    const float angle = m_angle;
    // The new spline is untransformed.
    m_scale = 1.0f;
    m_angle = 0.0f;
    // The angle has to be set before the mirroring below, which takes its axis from m_angle.
    setScale(scale);
    setAngle(angle);
    if (provider->isFlipped() != 0) {
        // mirror() and not flip(), which would also toggle the provider's flag that is being
        // followed here.
        mirror();
    }
    m_pictureName = provider->pictureName();
    m_pictureScale = provider->pictureScale();
}

bool TpBSplineCurveDefinition::setScale(float scale) {
    // A ratio of a degenerate drag must never reach the spline.
    if (!std::isfinite(scale) || scale <= 0.0f || std::fabs(scale - m_scale) < 0.02f) {
        return false;
    }
    if (m_spline != nullptr) {
        // The argument is an absolute scale, so the spline gets the ratio: going from 12 to 6
        // scales it by 0.5. Changes below 0.02 leave m_scale alone, so small steps add up until
        // they count.
        og_scale(m_spline->get(), kOrigin, double(scale) / double(m_scale));
    }
    m_scale = scale;
    return true;
}

bool TpBSplineCurveDefinition::setAngle(float radians) {
    if (!std::isfinite(radians) || std::fabs(m_angle - radians) < 0.017f) {
        return false;
    }
    if (m_spline != nullptr) {
        const double axis[3] = {0.0, 0.0, 1.0};
        // The kernel takes degrees, and only the difference: from 0 to pi / 2 it turns by 90.
        // Angles are not wrapped, so 0 and 2 pi count as different.
        og_rotate(m_spline->get(), kOrigin, axis, (double(radians) - double(m_angle)) * 180.0 / kPi);
    }
    m_angle = radians;
    return true;
}

int32_t TpBSplineCurveDefinition::mirror() {
    if (m_spline == nullptr) {
        return -1;
    }
    // The normal is the curve's own x axis after turning. Mirroring across it equals mirroring
    // first and turning afterwards, so m_angle stays valid.
    const double normal[3] = {std::cos(double(m_angle)), std::sin(double(m_angle)), 0.0};
    return og_reflect(m_spline->get(), kOrigin, normal);
}

int32_t TpBSplineCurveDefinition::flip() {
    if (m_dataProvider != nullptr) {
        // Remembered in the provider, so setDataProvider() can mirror the rebuilt curve again. The
        // flag changes even when there is no spline and -1 is returned.
        m_dataProvider->setFlipped(m_dataProvider->isFlipped() != 0 ? 0 : 1);
    }
    return mirror();
}

bool TpBSplineCurveDefinition::closestPoint(float& x, float& y, float offset) {
    if (m_spline == nullptr) {
        return false;
    }
    og_spline* s = m_spline->get();
    // The point is relative to the origin the curve turns about. The nearest place is found on the
    // curve itself and the offset added afterwards; x and y stay untouched on failure.
    const double point[3] = {x, y, 0.0};
    double t = 0.0;
    if (og_closest_parameter(s, point, &t) != 0) {
        return false;
    }
    double P[3] = {0, 0, 0}, T[3] = {0, 0, 0};
    if (og_point_tangent(t, s, P, T) != 0) {
        return false;
    }
    const TpGuidePoint p = offsetPoint(P, T, offset);
    x = p.x, y = p.y;
    return true;
}

void TpBSplineCurveDefinition::buildOutline(std::vector<TpGuidePoint>& points, float offset, bool coarse) {
    points.clear();
    if (m_spline == nullptr) {
        return;
    }
    og_spline* s = m_spline->get();
    double range[2] = {0.0, 0.0};
    if (og_domain(s, range) != 0) {
        return;
    }
    // Gives 101 or 201 points, both ends included. A parameter that fails to evaluate is skipped,
    // so callers must not count on that number.
    const int n = coarse ? 100 : 200;
    points.reserve(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        // The last parameter exactly, so the loop closes on its first point.
        const double t = i == n ? range[1] : range[0] + (range[1] - range[0]) / n * i;
        double P[3] = {0, 0, 0}, T[3] = {0, 0, 0};
        // The end of the domain has no curve beyond it, so the last point is evaluated from below.
        const int side = i == n ? -1 : 1;
        double* out[2] = {P, T};
        if (og_evaluate(t, s, side, 1, out) != 0) {
            continue;
        }
        points.push_back(offsetPoint(P, T, offset));
    }
}

void TpBSplineCurveDefinition::handlePoints(int32_t margin, TpGuidePoint out[4]) {
    // The margin is added after scaling and so keeps its size. Base 40 wide and 20 high at scale 2
    // with margin 5 gives 25 and 45; at angle 0 the points are (0, 25), (-45, 0), (45, 0) and (0,
    // -25).
    const double e = double(m_baseHeight) / 2.0 * m_scale + margin;
    const double f = double(m_baseWidth) / 2.0 * m_scale + margin;
    const double a = m_angle;
    const auto at = [](double r, double angle) {
        return TpGuidePoint{float(r * std::cos(angle)), float(r * std::sin(angle))};
    };
    out[0] = at(e, a + kPi / 2);
    out[1] = at(f, a + kPi);
    out[2] = at(f, a);
    out[3] = at(e, a + 3 * kPi / 2);
}
