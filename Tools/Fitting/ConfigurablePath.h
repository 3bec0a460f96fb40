#pragma once
// ConfigurablePath: the base of every candidate shape of stroke-to-shape fitting, with the resampling
// four of the shapes share and the geometric helpers they use. A shape is fitted by its constructor
// (resample, then fit); afterwards error() and points() hold the result. The shapes expect finite
// coordinates and a stroke of sensible length: fitStrokeToShape refuses the others before any is built.

#include <iosfwd>
#include <limits>
#include <optional>
#include <vector>

#include "Tools/Fitting/PathPoint.h"

namespace PredictedPath {

// The error of a shape that was not fitted or was rejected; it never passes a threshold.
inline constexpr double kRejected = std::numeric_limits<double>::max();

struct Vec2f {
    float x = 0;
    float y = 0;
};

class ConfigurablePath {
public:
    virtual ~ConfigurablePath() = default;

    // Fills points from the input: the first and last input points are kept, points within spacing of
    // the last kept point are dropped, and longer gaps are filled with interpolated points (positions and
    // attributes), so that consecutive points are between spacing / 2 and spacing apart.
    virtual void resample(const std::vector<PathPoint>& input, float spacing);
    // Replaces the fitted shape by its idealised form; false rejects the shape.
    virtual bool regularize() = 0;
    // The whole fitting procedure of the shape; stores and returns the error.
    virtual double fit() = 0;
    virtual void extensionHook() {}
    // Writes the output points of the fitted shape into points.
    virtual double generatePoints() = 0;
    virtual bool extensionFlag() const { return false; }
    virtual int extensionIndex() const { return -1; }

    double error() const { return m_error; }
    std::vector<PathPoint> points() const { return m_points; }

protected:
    explicit ConfigurablePath(bool angleSnap) : m_angleSnap(angleSnap) {}

    // Rotates every point by angle (radians) about (cx, cy) in 32-bit float; an angle of 0 leaves them.
    void rotatePoints(float angle, float cx, float cy);
    // Moves every point by (dx, dy).
    void translatePoints(float dx, float dy);

    std::vector<PathPoint> m_points;
    double m_error = kRejected;
    float m_snapRotation = 0;  // radians, applied by a shape that aligns itself with the axes
    bool m_angleSnap;
};

// (max x - min x)^2 + (max y - min y)^2 over the points, in 32-bit float. The minima start at 1e9 and
// the maxima at 0, so for negative coordinates the extent is measured from 0.
float boundingDiagonalSquared(const std::vector<PathPoint>& points);

// sum / (n x diagonalSquared): the product in 32-bit float, the quotient in 64-bit. A sum of squared
// distances made independent of the number of points and of the size of the drawing.
double normalizedError(double sum, std::size_t n, float diagonalSquared);

// Distance from p to the segment from a to b, in 32-bit float (|p - a| for a segment of length 0).
float segmentDistance(Vec2f p, Vec2f a, Vec2f b);

struct FarthestPoint {
    int index = -1;  // -1: every candidate lies on the chord
    float distance = 0;
};
// Among the points strictly between i and j, the one farthest from the segment from point i to point j;
// the first of equally far points wins and a point on the chord never does.
FarthestPoint farthestFromChord(const std::vector<PathPoint>& points, int i, int j);

// The intersection of the line through p0 and a with the line through p1 and b, in 32-bit float; none
// when the lines are nearly parallel (|determinant| < 0.001).
std::optional<Vec2f> lineIntersection(Vec2f p0, Vec2f a, Vec2f p1, Vec2f b);

// The polyline length of the points, summed in 32-bit float.
float polylineLength(const std::vector<PathPoint>& points);

// The point at t between a and b with every attribute of a interpolated towards b's.
PathPoint interpolatePoint(const PathPoint& a, const PathPoint& b, float t);

// Where the one-line diagnostics go ("line error 0.00012" and the like); std::cout unless changed,
// nothing when set to null.
void setFitTrace(std::ostream* stream);
void writeFitTrace(const char* label, double value);
void writeFitTrace(const char* text);

inline Vec2f position(const PathPoint& p) { return {p.x, p.y}; }

}  // namespace PredictedPath
