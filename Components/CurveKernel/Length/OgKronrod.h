#pragma once
// The 15-point Gauss-Kronrod piece behind og_integrate, for callers that integrate an inlined integrand
// with the same arithmetic.
#include <cmath>

namespace og_kronrod {

// The 15-point Kronrod rule on [-1, 1] and the 7-point Gauss rule whose nodes it extends, from the
// middle out: odd entries of kNodes are the Gauss nodes (kNodes[0] = 0 is one too). Exact for
// polynomials of degree 22 (Kronrod) and 13 (Gauss).
inline constexpr int kHalf = 8;
inline constexpr double kNodes[kHalf] = {
    0.0,
    0.2077849550078984676006894,
    0.4058451513773971669066064,
    0.5860872354676911302941448,
    0.7415311855993944398638648,
    0.8648644233597690727897128,
    0.9491079123427585245261897,
    0.9914553711208126392068547,
};
inline constexpr double kKronrod[kHalf] = {
    0.2094821410847278280129992,
    0.2044329400752988924141620,
    0.1903505780647854099132564,
    0.1690047266392679028265834,
    0.1406532597155259187451896,
    0.1047900103222501838398763,
    0.06309209262997855329070066,
    0.02293532201052922496373201,
};
// Null rules on the same nodes, weights from the middle out as kNodes (the outer ones apply to both
// nodes of a pair): they integrate every polynomial of degree 13, 11 and 9 to zero, are orthogonal and
// of one norm; the first is the Kronrod rule less the Gauss rule.
inline constexpr double kNull[3][kHalf] = {
    {-0.2084770425887415597421, 0.2044329400752988924142, -0.1914794724403335350371, 0.1690047266392679028266,
     -0.1390521317737507491563, 0.1047900103222501838399, -0.06639287353889113997991, 0.02293532201052922496373},
    {0.2081729504094845813654, -0.1688703893762859998032, 0.06519167158268734165675, 0.06318426060448829856536,
     -0.1666381596151969762351, 0.2085275751312721822931, -0.1726553567584169815537, 0.06717392322670984439421},
    {-0.2095426930773476535409, 0.1054724553602074414472, 0.103639340827458993671, -0.2093101070501484726087,
     0.1075172356584116924684, 0.09996658576277142129518, -0.20867919277256267364, 0.1061650287525354241373},
};
// A null rule of degree 15 on the same nodes and the ends of the piece (last weight, on both ends).
inline constexpr double kEndNull[kHalf + 1] = {
    0.04467590349871515758035,  -0.04578606071318831040267, 0.04912473220233463106437,
    -0.05516683489920914752998, 0.06619929302170326681499,  -0.08910827299389360159467,
    0.1434334422744120540378,   -0.2888392214207095860255,  0.1978049707791931148455,
};
// How far both null rules of degree 11 and 13 must fall below the one of degree 9 for the integrand to
// count as resolved. An unresolved one's fall that far only rarely, by chance; at a fifth, kinks
// slipped through.
inline constexpr double kFall = 0.1;

}  // namespace og_kronrod

// The Kronrod value on [a, b]. Its error is far below the Gauss rule's, which the gap between the two
// bounds when the integrand is resolved: then the null rules of degree 11 and 13 lie far below the one
// of degree 9. Where they do not (a kink, a peak between the nodes), two values can agree by chance,
// and error is the largest of the null rules instead. In magnitude the rule applied to |f|, the scale
// of the rounding in the sums.
// The rule's sums from the integrand's values: f0 at the centre, left[i] and right[i] at the centre -/+
// the half width times kNodes[i] (entry 0 unused), fa and fb at the ends.
inline double og_kronrod_sums(double half, double f0, const double* left, const double* right, double fa, double fb,
                              double* error, double* magnitude) {
    double kronrod = og_kronrod::kKronrod[0] * f0, absolute = og_kronrod::kKronrod[0] * std::fabs(f0);
    double null[3] = {og_kronrod::kNull[0][0] * f0, og_kronrod::kNull[1][0] * f0, og_kronrod::kNull[2][0] * f0};
    double end_null = og_kronrod::kEndNull[0] * f0 + og_kronrod::kEndNull[og_kronrod::kHalf] * (fa + fb);
    for (int i = 1; i < og_kronrod::kHalf; ++i) {
        const double pair = left[i] + right[i];
        kronrod += og_kronrod::kKronrod[i] * pair;
        absolute += og_kronrod::kKronrod[i] * (std::fabs(left[i]) + std::fabs(right[i]));
        for (int r = 0; r < 3; ++r) {
            null[r] += og_kronrod::kNull[r][i] * pair;
        }
        end_null += og_kronrod::kEndNull[i] * pair;
    }
    const double e13 = std::fabs(null[0]), e11 = std::fabs(null[1]), e9 = std::fabs(null[2]);
    const bool resolved = std::fmax(e13, e11) <= og_kronrod::kFall * e9;
    double estimate = resolved ? e13 : std::fmax(e13, std::fmax(e11, e9));
    // A kink between the outer nodes and an end leaves every node on one smooth branch: only the ends
    // see it.
    estimate = std::fmax(estimate, std::fabs(end_null));
    *error = std::fabs(half) * estimate;
    *magnitude = std::fabs(half) * absolute;
    return half * kronrod;
}

// The piece of f on [a, b], f(x) called at the rule's nodes from the centre out.
template <class F>
inline double og_kronrod_piece(F&& f, double a, double b, double fa, double fb, double* error, double* magnitude) {
    const double centre = 0.5 * (a + b), half = 0.5 * (b - a);
    const double f0 = f(centre);
    double left[og_kronrod::kHalf], right[og_kronrod::kHalf];
    for (int i = 1; i < og_kronrod::kHalf; ++i) {
        const double dx = half * og_kronrod::kNodes[i];
        left[i] = f(centre - dx);
        right[i] = f(centre + dx);
    }
    return og_kronrod_sums(half, f0, left, right, fa, fb, error, magnitude);
}
