#pragma once
// Kcurve: the free curve, the last answer of stroke-to-shape fitting. The stroke is resampled with the
// neighbourhoods of sharp corners kept about one unit apart, then smoothed by one linear least-squares
// problem that keeps its first differences and penalises its third differences, both ends held:
//   minimise lambda sum |t_k X|^2 + mu sum |e_k X - (P_k - P_(k-1))|^2
// with t_k the third difference (1, -3, 3, -1) and e_k the first difference at point k. Third
// differences of a smooth curve shrink with the cube of the spacing, so dense corners stay sharp.

#include "Tools/Fitting/ConfigurablePath.h"

namespace PredictedPath {

class Kcurve final : public ConfigurablePath {
public:
    // lambda: the weight of the third-difference penalty (the level's smoothingFactor x 200).
    Kcurve(const std::vector<PathPoint>& input, float spacing, double lambda);

    void resample(const std::vector<PathPoint>& input, float spacing) override;
    bool regularize() override { return false; }
    double fit() override;
    double generatePoints() override { return kRejected; }

    // The arms of input point c when it is a sharp corner (under 100 degrees between the tangents fitted
    // to up to 10 units of stroke on either side): the backward indices from c - 1 down, then the forward
    // ones from c + 1 up. Empty when c is an end or no sharp corner.
    static std::vector<int> cornerArms(const std::vector<PathPoint>& points, int c);
    // The split points between i and j farther than tol from their chord that are sharp corners, each
    // followed by its arms, in the order of a depth-first split (left part, point, arms, right part).
    static std::vector<int> cornerKeys(const std::vector<PathPoint>& points, int i, int j, float tol);

    // Strokes that resample to fewer or more points are returned unsmoothed.
    static constexpr std::size_t kMinPoints = 6;
    static constexpr std::size_t kMaxPoints = 1000;

private:
    double m_lambda;
    double m_mu = 10;
};

}  // namespace PredictedPath
