#include "Tools/Fitting/Kcurve.h"

#include <Eigen/SparseCholesky>
#include <algorithm>
#include <array>
#include <cmath>

#include "Tools/Fitting/ConfigurableLine.h"

namespace PredictedPath {

namespace {

// Width and height of the points' box, the minima from 1e9 and the maxima from 0 as in
// boundingDiagonalSquared.
void boxExtent(const std::vector<PathPoint>& points, float& width, float& height) {
    float minX = 1e9f;
    float minY = 1e9f;
    float maxX = 0;
    float maxY = 0;
    for (const PathPoint& p : points) {
        if (p.x < minX) minX = p.x;
        if (p.y < minY) minY = p.y;
        if (p.x > maxX) maxX = p.x;
        if (p.y > maxY) maxY = p.y;
    }
    width = maxX - minX;
    height = maxY - minY;
}

float kcurveDistance(const PathPoint& a, const PathPoint& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The arm from c towards the end in direction step: c + step first, then further points while the path
// walked from c to the previously added point is below 10 units.
std::vector<int> arm(const std::vector<PathPoint>& points, int c, int step) {
    std::vector<int> indices;
    const int n = static_cast<int>(points.size());
    float walked = 0;
    int previous = c;
    for (int k = c + step; k >= 0 && k < n && walked < 10; k += step) {
        indices.push_back(k);
        walked += kcurveDistance(points[previous], points[k]);
        previous = k;
    }
    return indices;
}

// The offset from c to the projection of point far onto the line through c fitted to the points
// between them.
Eigen::Vector2d tangentReach(const std::vector<PathPoint>& points, int c, int far) {
    double normal[2];
    const double cx = points[c].x;
    const double cy = points[c].y;
    fitLineNormal(points, static_cast<std::size_t>(std::min(c, far)), static_cast<std::size_t>(std::max(c, far)), cx,
                  cy, normal);
    const Eigen::Vector2d d(-normal[1], normal[0]);
    const Eigen::Vector2d offset(points[far].x - cx, points[far].y - cy);
    return (offset.dot(d) / d.squaredNorm()) * d;
}

}  // namespace

std::vector<int> Kcurve::cornerArms(const std::vector<PathPoint>& points, int c) {
    const int n = static_cast<int>(points.size());
    if (c <= 0 || c >= n - 1) {
        return {};
    }
    std::vector<int> backward = arm(points, c, -1);
    const std::vector<int> forward = arm(points, c, 1);
    const Eigen::Vector2d a1 = tangentReach(points, c, backward.back());
    const Eigen::Vector2d a2 = tangentReach(points, c, forward.back());
    // An arm that does not leave c has no direction (NaN in the plain formula): no corner.
    if (a1.norm() == 0 || a2.norm() == 0) {
        return {};
    }
    const double cosine = std::clamp(a1.normalized().dot(a2.normalized()), -1.0, 1.0);
    if (!(static_cast<float>(std::acos(cosine)) * 57.29578f < 100)) {
        return {};
    }
    backward.insert(backward.end(), forward.begin(), forward.end());
    return backward;
}

std::vector<int> Kcurve::cornerKeys(const std::vector<PathPoint>& points, int i, int j, float tol) {
    // Depth-first with a stack of our own (a stroke can split as deep as it is long): a piece to split,
    // or a split point to emit with its arms once the piece before it is done.
    struct Item {
        int from;
        int to;
        bool emit;
        std::vector<int> arms;
    };
    std::vector<int> keys;
    std::vector<Item> pending;
    pending.push_back({i, j, false, {}});
    while (!pending.empty()) {
        Item item = std::move(pending.back());
        pending.pop_back();
        if (item.emit) {
            keys.push_back(item.from);
            keys.insert(keys.end(), item.arms.begin(), item.arms.end());
            continue;
        }
        if (item.to - item.from <= 1) {
            continue;
        }
        const FarthestPoint b = farthestFromChord(points, item.from, item.to);
        if (b.index < 0 || !(b.distance > tol)) {
            continue;
        }
        std::vector<int> arms = cornerArms(points, b.index);
        const bool corner = !arms.empty();
        pending.push_back({b.index, item.to, false, {}});
        if (corner) {
            pending.push_back({b.index, b.index, true, std::move(arms)});
        }
        pending.push_back({item.from, b.index, false, {}});
    }
    return keys;
}

Kcurve::Kcurve(const std::vector<PathPoint>& input, float spacing, double lambda)
    : ConfigurablePath(false), m_lambda(lambda) {
    resample(input, spacing);
    fit();
}

void Kcurve::resample(const std::vector<PathPoint>& input, float spacing) {
    const std::size_t n = input.size();
    if (n <= 1) {
        m_points = input;
        return;
    }
    float width;
    float height;
    boxExtent(input, width, height);
    const float tol = std::max(10.0f, 0.1f * std::min(width, height));
    std::vector<int> keys = cornerKeys(input, 0, static_cast<int>(n) - 1, tol);
    if (keys.size() == n) {
        m_points = input;
        return;
    }
    std::vector<bool> isKey(n, false);
    for (int k : keys) {
        isKey[static_cast<std::size_t>(k)] = true;
    }

    m_points.clear();
    m_points.reserve(n);
    m_points.push_back(input.front());
    std::size_t last = 0;
    const auto fill = [this, &input](std::size_t from, std::size_t to, int k) {
        for (int j = 1; j <= k; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(k + 1);
            m_points.push_back(interpolatePoint(input[from], input[to], t));
        }
        m_points.push_back(input[to]);
    };
    for (std::size_t i = 1; i < n; ++i) {
        const float d = kcurveDistance(input[last], input[i]);
        if (i + 1 == n) {
            m_points.push_back(input[i]);
            break;
        }
        if (isKey[last] && isKey[i]) {
            fill(last, i, static_cast<int>(d));  // about one unit apart between keys
            last = i;
        } else if (d > spacing) {
            fill(last, i, static_cast<int>(d / spacing));
            last = i;
        } else if (isKey[i]) {
            m_points.push_back(input[i]);
            last = i;
        }
    }
}

double Kcurve::fit() {
    const std::size_t n = m_points.size();
    if (n < kMinPoints || n > kMaxPoints) {
        return kRejected;
    }
    float width;
    float height;
    boxExtent(m_points, width, height);

    // The normal equations A X = R. A is a symmetric band of half-width 3: only its lower part is kept,
    // band[i][o] = A(i + o, i).
    const auto count = static_cast<Eigen::Index>(n);
    std::vector<std::array<double, 4>> band(n, {0, 0, 0, 0});
    Eigen::MatrixX2d rhs = Eigen::MatrixX2d::Zero(count, 2);
    Eigen::MatrixX2d original(count, 2);
    for (std::size_t i = 0; i < n; ++i) {
        original(static_cast<Eigen::Index>(i), 0) = m_points[i].x;
        original(static_cast<Eigen::Index>(i), 1) = m_points[i].y;
    }
    constexpr double kThird[4] = {1, -3, 3, -1};
    for (std::size_t k = 0; k + 3 < n; ++k) {
        for (int p = 0; p < 4; ++p) {
            for (int q = 0; q <= p; ++q) {
                band[k + q][p - q] += 2 * m_lambda * kThird[p] * kThird[q];
            }
        }
    }
    for (std::size_t k = 1; k < n; ++k) {
        const double w = 2 * m_mu;
        band[k - 1][0] += w;
        band[k][0] += w;
        band[k - 1][1] -= w;
        const Eigen::RowVector2d step = original.row(static_cast<Eigen::Index>(k)) -
                                        original.row(static_cast<Eigen::Index>(k - 1));
        rhs.row(static_cast<Eigen::Index>(k - 1)) -= w * step;
        rhs.row(static_cast<Eigen::Index>(k)) += w * step;
    }
    // Hold both ends: move their columns to the right side, and make their rows unit rows.
    const auto at = [&band](std::size_t row, std::size_t column) -> double& {
        return row >= column ? band[column][row - column] : band[row][column - row];
    };
    for (const std::size_t r : {std::size_t{0}, n - 1}) {
        const std::size_t from = r >= 3 ? r - 3 : 0;
        const std::size_t to = std::min(n - 1, r + 3);
        for (std::size_t i = from; i <= to; ++i) {
            if (i != r) {
                rhs.row(static_cast<Eigen::Index>(i)) -= at(i, r) * original.row(static_cast<Eigen::Index>(r));
                at(i, r) = 0;
            }
        }
        at(r, r) = 1;
        rhs.row(static_cast<Eigen::Index>(r)) = original.row(static_cast<Eigen::Index>(r));
    }

    // Solve for the correction, A delta = R - A P, with a sparse LDLT in the natural order: the band
    // factors without fill-in in linear time.
    Eigen::SparseMatrix<double> matrix(count, count);
    matrix.reserve(Eigen::VectorXi::Constant(count, 4));
    for (std::size_t column = 0; column < n; ++column) {
        for (std::size_t o = 0; o < 4 && column + o < n; ++o) {
            if (band[column][o] != 0 || o == 0) {
                matrix.insert(static_cast<Eigen::Index>(column + o), static_cast<Eigen::Index>(column)) =
                    band[column][o];
            }
        }
    }
    matrix.makeCompressed();
    const Eigen::MatrixX2d residual =
        rhs - matrix.selfadjointView<Eigen::Lower>() * original;
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Lower, Eigen::NaturalOrdering<int>> ldlt(matrix);
    if (ldlt.info() != Eigen::Success) {
        return kRejected;
    }
    const Eigen::MatrixX2d delta = ldlt.solve(residual);
    if (ldlt.info() != Eigen::Success || !delta.allFinite()) {
        return kRejected;
    }

    const Eigen::MatrixX2d smoothed = original + delta;
    const double sum = delta.squaredNorm();
    m_error = normalizedError(sum, n, width * width + height * height);
    for (std::size_t i = 0; i < n; ++i) {
        m_points[i].x = static_cast<float>(smoothed(static_cast<Eigen::Index>(i), 0));
        m_points[i].y = static_cast<float>(smoothed(static_cast<Eigen::Index>(i), 1));
    }
    writeFitTrace("kcurve error ", m_error);
    return m_error;
}

}  // namespace PredictedPath
