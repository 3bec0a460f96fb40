#include "PaintKernels/QuadSolver.h"

#include <cmath>

namespace {

struct V {
    float x, y;
};

V sub(QuadPoint a, QuadPoint b) {
    return {a.x - b.x, a.y - b.y};
}
float cross(V u, V v) {
    return u.x * v.y - u.y * v.x;
}
float dot(V u, V v) {
    return u.x * v.x + u.y * v.y;
}

}  // namespace

QuadSolver::QuadSolver(float w, float h, double px, double py, const float c[8])
    : width(w), height(h), powerX(px), powerY(py) {
    for (int i = 0; i < 4; ++i)
        corners[i] = {c[2 * i], c[2 * i + 1]};
}

void QuadSolver::quadFromRect(float x, float y, float w, float h, float c[8]) {
    const float q[8] = {x, y, x, y + h, x + w, y + h, x + w, y};
    for (int i = 0; i < 8; ++i)
        c[i] = q[i];
}

bool QuadSolver::isParallelogram(const float c[8]) {
    return std::fabs(double{c[4] - c[2] + c[0] - c[6]}) < 1e-9 && std::fabs(double{c[5] - c[3] + c[1] - c[7]}) < 1e-9;
}

CornerWarpSolver::CornerWarpSolver(float w, float h, double px, double py, const float c[8])
    : QuadSolver(w, h, px, py, c) {
    reordered[0] = corners[0];
    reordered[1] = corners[3];
    reordered[2] = corners[2];
    reordered[3] = corners[1];
}

// Q = p0 + s·A + t·B + s·t·C with A = p3 − p0, B = p1 − p0, C = p0 − p1 + p2 − p3 and E = Q − p0. Crossing
// with A and C eliminates terms: when p0p3 ∥ p1p2 (A ∥ C) t is linear, when p0p1 ∥ p3p2 (B ∥ C) s is;
// otherwise each coordinate solves a quadratic.
bool CornerWarpSolver::solve(float& x, float& y) const {
    const QuadPoint p0 = corners[0], p1 = corners[1], p2 = corners[2], p3 = corners[3];
    const V a = sub(p3, p0), b = sub(p1, p0);
    const V c{p0.x - p1.x + p2.x - p3.x, p0.y - p1.y + p2.y - p3.y};
    const V e{x - p0.x, y - p0.y};
    const V d = sub(p2, p1), g = sub(p2, p3);
    const float ad = dot(a, d), bg = dot(b, g);
    const double o = ad == 0.0f ? 1.0 : double{2.0f * cross(a, d) / -ad};
    const double u = bg == 0.0f ? 1.0 : double{2.0f * cross(b, g) / bg};
    const float axb = cross(a, b), bxa = cross(b, a), exc = cross(e, c);
    float s, t;
    if (std::fabs(o) < 1e-4) {
        const float ds = axb - exc;
        if (ds == 0.0f || bxa == 0.0f)
            return false;
        s = cross(e, b) / ds;
        t = cross(e, a) / bxa;
    } else if (std::fabs(u) < 1e-4) {
        const float dt = bxa - exc;
        if (axb == 0.0f || dt == 0.0f)
            return false;
        s = cross(e, b) / axb;
        t = cross(e, a) / dt;
    } else {
        const float bxc = cross(b, c), axc = cross(a, c);
        // Both vanish only when neighbouring corners coincide: no position to give.
        if (axc == 0.0f || bxc == 0.0f)
            return false;
        const float kt = bxa - exc, ks = axb - exc;
        const float discT = kt * kt + 4.0f * bxc * cross(e, a);
        const float discS = ks * ks + 4.0f * axc * cross(e, b);
        if (!(discT >= 0.0f) || !(discS >= 0.0f))
            return false;
        s = (std::sqrt(discS) + exc - axb) / (2.0f * axc);
        t = (std::sqrt(discT) + bxa - exc) / (-2.0f * bxc);
    }
    if (!std::isfinite(s) || !std::isfinite(t))
        return false;
    x = s;
    y = t;
    return true;
}

// Heckbert's square-to-quadrilateral construction with p3 at the square's (1, 0) and p1 at its (0, 1);
// the adjoint inverts it up to a common factor, which the division cancels.
PerspectiveWarpSolver::PerspectiveWarpSolver(float w, float h, double px, double py, const float c[8])
    : QuadSolver(w, h, px, py, c) {
    const double x0 = c[0], y0 = c[1], x1 = c[2], y1 = c[3], x2 = c[4], y2 = c[5], x3 = c[6], y3 = c[7];
    const double sx = x0 - x3 + x2 - x1, sy = y0 - y3 + y2 - y1;
    double a, b, d, e, g, hh;
    if (sx == 0.0 && sy == 0.0) {
        g = hh = 0.0;
        a = x3 - x0;
        b = x2 - x3;
        d = y3 - y0;
        e = y2 - y3;
    } else {
        const double dx1 = x3 - x2, dx2 = x1 - x2, dy1 = y3 - y2, dy2 = y1 - y2;
        const double den = dx1 * dy2 - dx2 * dy1;
        g = (sx * dy2 - dx2 * sy) / den;
        hh = (dx1 * sy - sx * dy1) / den;
        a = x3 - x0 + g * x3;
        b = x1 - x0 + hh * x1;
        d = y3 - y0 + g * y3;
        e = y1 - y0 + hh * y1;
    }
    const double cc = x0, f = y0;
    const double adj[9] = {e - f * hh, cc * hh - b,  b * f - cc * e,
                           f * g - d,  a - cc * g,   cc * d - a * f,
                           d * hh - e * g, b * g - a * hh, a * e - b * d};
    for (int i = 0; i < 9; ++i)
        adjoint[i] = adj[i];
    // A quad without area (or one that overflowed) has no inverse: every point would land on one spot.
    const double det = a * adj[0] + b * adj[3] + cc * adj[6];
    singular = !std::isfinite(det) || det == 0.0;
}

bool PerspectiveWarpSolver::solve(float& x, float& y) const {
    if (singular)
        return false;
    const double S = adjoint[0] * x + adjoint[1] * y + adjoint[2];
    const double T = adjoint[3] * x + adjoint[4] * y + adjoint[5];
    double W = adjoint[6] * x + adjoint[7] * y + adjoint[8];
    if (std::fabs(W) < 1e-4)
        W = W < 0 ? -1e-4 : 1e-4;
    double s = S / W, t = T / W;
    if (s > width || s < -width / 2.0)
        s = width + 1.0;
    if (t > height || t < -height / 2.0)
        t = height + 1.0;
    x = static_cast<float>(s);
    y = static_cast<float>(t);
    return true;
}
