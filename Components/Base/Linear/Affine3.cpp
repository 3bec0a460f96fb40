/*
 * Applies, inverts and modifies affine transforms held as four column vectors. The general
 * modifiers build a separate transform and hand it to prepend(), which runs concatenate() with the
 * object as both input and output; the coordinate-axis rotations mix two columns directly instead.
 * Normals take their own path: normalMatrix() inverts a copy and transposes it, and the plane
 * functions multiply by that result. Both inversion routines write the members only after their
 * singularity tests have passed.
 */
#include "Base/Linear/Affine3.h"

#include <utility>

namespace omLinear {

// The result is built completely in a temporary before it is assigned, so out may be this or m.
// operator*= and prepend() rely on that; writing out column by column would corrupt the later
// products.
void Affine3d::concatenate(const Affine3d& m, Affine3d& out) const {
    // L_out = L_this * L_m, T_out = L_this * T_m + T_this.
    out = Affine3d(transformVector(m.T_) + T_, transformVector(m.X_), transformVector(m.Y_),
                   transformVector(m.Z_));
}

Plane3d Affine3d::transformPlane(const Plane3d& plane) const {
    bool ok = false;
    const Affine3d n = normalMatrix(ok);
    // The inverse transpose keeps the normal perpendicular to the mapped plane under uneven
    // scaling. With x scaled by 2, the normal (1, 1, 0) becomes (0.5, 1, 0) before normalising,
    // while the in-plane vector (1, -1, 0) becomes (2, -1, 0); their dot product stays 0.
    return {transformPoint(plane.point), UnitVector3d(n.transformVector(plane.normal))};
}

PlaneFrame3d Affine3d::transformPlaneFrame(const PlaneFrame3d& frame) const {
    bool ok = false;
    const Affine3d n = normalMatrix(ok);
    // u and v lie in the plane and map as plain vectors; only the normal needs the inverse
    // transpose.
    return PlaneFrame3d(transformPoint(frame.origin()), UnitVector3d(n.transformVector(frame.normal())),
                        transformVector(frame.u()), transformVector(frame.v()), false);
}

Box3d Affine3d::transformBox(const Box3d& box) const {
    if (box.isUnset()) {
        return box;
    }
    // Seeded with a mapped corner because extend() does nothing on an unset box. All eight corners
    // are needed: under a rotation any of them can become an extreme, not just min and max.
    Box3d result(transformPoint(box.corner(0)));
    for (int i = 1; i < 8; ++i) {
        result.extend(transformPoint(box.corner(i)));
    }
    return result;
}

double Affine3d::determinant4x4() const {
    // Rows of the 4x4 matrix; column j holds X, Y, Z, T.
    const double m[4][4] = {
        {X_.x, Y_.x, Z_.x, T_.x}, {X_.y, Y_.y, Z_.y, T_.y}, {X_.z, Y_.z, Z_.z, T_.z}, {0, 0, 0, 1}};
    // Laplace expansion by 2x2 minors of the top two and bottom two rows.
    const double s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    const double s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    const double s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    const double s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    const double s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    const double s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    const double c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    const double c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    const double c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    const double c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    const double c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    const double c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    // With the bottom row (0, 0, 0, 1), c3, c1 and c0 are 0, which removes s2, s4 and s5, the
    // minors that contain T. What remains is s0*Z.z - s1*Y.z + s3*X.z, the determinant of L.
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

bool Affine3d::invert() {
    // The columns X, Y, Z serve as the rows of the working matrix: that inverts the transpose, which
    // stored back the same way is the inverse of L. Ties in the pivot search keep the upper row.
    double left[3][3] = {{X_.x, X_.y, X_.z}, {Y_.x, Y_.y, Y_.z}, {Z_.x, Z_.y, Z_.z}};
    double right[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; ++k) {
        int pivotRow = k;
        for (int i = k + 1; i < 3; ++i) {
            if (std::fabs(left[i][k]) > std::fabs(left[pivotRow][k])) {
                pivotRow = i;
            }
        }
        if (pivotRow != k) {
            std::swap(left[pivotRow], left[k]);
            std::swap(right[pivotRow], right[k]);
        }
        // Saved first, because the division loop overwrites left[k][k] with 1 at j == k. The same
        // holds for factor below, whose source entry becomes 0 during its own loop.
        const double pivot = left[k][k];
        if (std::fabs(pivot) < kEpsilon) {
            return false;
        }
        for (int j = 0; j < 3; ++j) {
            left[k][j] /= pivot;
            right[k][j] /= pivot;
        }
        // Clears column k above the pivot as well as below it, so no back substitution is needed
        // and right holds the inverse when k reaches 3.
        for (int i = 0; i < 3; ++i) {
            if (i == k) {
                continue;
            }
            const double factor = left[i][k];
            for (int j = 0; j < 3; ++j) {
                left[i][j] -= factor * left[k][j];
                right[i][j] -= factor * right[k][j];
            }
        }
    }
    X_ = {right[0][0], right[0][1], right[0][2]};
    Y_ = {right[1][0], right[1][1], right[1][2]};
    Z_ = {right[2][0], right[2][1], right[2][2]};
    // Must follow the three column assignments: the new translation is -(inverse L)*T. For a
    // uniform scale by 2 with T = (4, 0, 0), X becomes (0.5, 0, 0) and T becomes (-2, 0, 0).
    T_ = -transformVector(T_);
    return true;
}

bool Affine3d::invertByCofactors() {
    // L has the columns X, Y, Z; its entry (row r, column c) is column c's component r.
    const double a = X_.x, b = Y_.x, c = Z_.x;
    const double d = X_.y, e = Y_.y, f = Z_.y;
    const double g = X_.z, h = Y_.z, i = Z_.z;
    const double c00 = e * i - f * h;
    const double c10 = -(b * i - c * h);
    const double c20 = b * f - c * e;
    const double det = a * c00 + d * c10 + g * c20;
    // The threshold applies to the determinant, not to single pivots as in invert(), so the two
    // can disagree on small scales: a uniform scale by 0.001 has pivots of 0.001 but a determinant
    // of 1e-9.
    if (std::fabs(det) < kEpsilon) {
        return false;
    }
    const double c01 = -(d * i - f * g);
    const double c11 = a * i - c * g;
    const double c21 = -(a * f - c * d);
    const double c02 = d * h - e * g;
    const double c12 = -(a * h - b * g);
    const double c22 = a * e - b * d;
    // The inverse is the transposed cofactor matrix over det: its column j is row j of the cofactors.
    const double inv = 1.0 / det;
    X_ = inv * Vector3d(c00, c01, c02);
    Y_ = inv * Vector3d(c10, c11, c12);
    Z_ = inv * Vector3d(c20, c21, c22);
    T_ = -transformVector(T_);
    return true;
}

Affine3d Affine3d::normalMatrix(bool& ok) const {
    Affine3d copy = *this;
    ok = copy.invert();
    // A failed invert() leaves copy equal to this transform, T included. The plane functions
    // ignore ok, since transformVector() does not read T.
    return ok ? copy.transposedLinear() : copy;
}

// For tangents u and v, (L*u) x (L*v) equals det L times the inverse transpose applied to u x v.
// Negating for a negative determinant therefore keeps the mapped normal on the side given by the
// mapped tangents.
Affine3d Affine3d::orientedNormalMatrix(bool& ok) const {
    Affine3d n = normalMatrix(ok);
    if (ok && determinant() < 0) {
        n *= -1.0;
    }
    return n;
}

Affine3d Affine3d::transposedLinear() const {
    return {Vector3d(), Vector3d(X_.x, Y_.x, Z_.x), Vector3d(X_.y, Y_.y, Z_.y), Vector3d(X_.z, Y_.z, Z_.z)};
}

void Affine3d::rotateX(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    // Held in a temporary because the next line still needs the old Y_. A quarter turn sends Y to
    // the old Z and Z to the negated old Y.
    const Vector3d y = c * Y_ + s * Z_;
    Z_ = -s * Y_ + c * Z_;
    Y_ = y;
}

void Affine3d::rotateY(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const Vector3d x = c * X_ - s * Z_;
    Z_ = s * X_ + c * Z_;
    X_ = x;
}

void Affine3d::rotateZ(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const Vector3d x = c * X_ + s * Y_;
    Y_ = -s * X_ + c * Y_;
    X_ = x;
}

namespace {

// R = cos*I + (1 - cos)*(n n^T) - sin*[n]x, so R*w = cos*w + (1 - cos)(n.w)n + sin*(n x w).
Affine3d rotationAbout(const UnitVector3d& n, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    // The three terms all have T = 0, so the sum does too, and prepending it leaves the existing
    // translation unchanged.
    return c * Affine3d::identity + (1 - c) * Affine3d::outerProduct(n, n) -
           s * Affine3d::crossProductMatrix(n);
}

}  // namespace

void Affine3d::rotate(double angle, const UnitVector3d& axis) {
    if (!axis.isValid()) {
        return;
    }
    prepend(rotationAbout(axis, angle));
}

void Affine3d::rotateBetween(const UnitVector3d& from, const UnitVector3d& to) {
    UnitVector3d axis(cross(from, to));
    double angle = from.angleTo(to);
    if (!axis.isValid()) {
        // Parallel directions have no usable cross product. An angle up to a right angle here
        // means they coincide; the negated comparison also returns for a NaN angle.
        if (!(angle > kHalfPi)) {
            return;
        }
        // For opposite directions, a half turn about any perpendicular axis maps one onto the
        // other.
        axis = from.vector().perpendicular();
        angle = degreesToRadians(180);
    }
    rotate(angle, axis);
}

void Affine3d::rotateAboutLine(const Line3d& line, double angle) {
    if (!line.isValid()) {
        return;
    }
    Affine3d r = rotationAbout(line.direction, angle);
    const Vector3d p(line.origin);
    // Chosen so that p maps to itself. For a half turn about the vertical line through (1, 0, 0),
    // r takes p to (-1, 0, 0), so T is (2, 0, 0) and the origin lands on (2, 0, 0).
    r.T_ = p - r.transformVector(p);
    prepend(r);
}

void Affine3d::reflect(const Plane3d& plane) {
    const UnitVector3d& n = plane.normal;
    // The factor 2 is right only for a normal of length 1. For the plane z = 3, q takes p = (0, 0,
    // 3) to (0, 0, -3), so T is (0, 0, 6) and a point at z = 5 maps to z = 1.
    Affine3d q = Affine3d::identity - 2.0 * Affine3d::outerProduct(n, n);
    const Vector3d p(plane.point);
    q.T_ = p - q.transformVector(p);
    prepend(q);
}

}  // namespace omLinear
