#include "CurveKernel/Length/OgIntegrate.h"

#include <algorithm>
#include <cmath>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

constexpr int kMaxDims = 5;
constexpr int kMaxComponents = 15;
constexpr int kMaxLevels = 24;

int64_t s_integration_calls = 0;

// The 15-point Kronrod rule on [-1, 1] and the 7-point Gauss rule whose nodes it extends, from the
// middle out: odd entries of kNodes are the Gauss nodes (kNodes[0] = 0 is one too). Exact for
// polynomials of degree 22 (Kronrod) and 13 (Gauss).
constexpr int kHalf = 8;
constexpr double kNodes[kHalf] = {
    0.0,
    0.2077849550078984676006894,
    0.4058451513773971669066064,
    0.5860872354676911302941448,
    0.7415311855993944398638648,
    0.8648644233597690727897128,
    0.9491079123427585245261897,
    0.9914553711208126392068547,
};
constexpr double kKronrod[kHalf] = {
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
constexpr double kNull[3][kHalf] = {
    {-0.2084770425887415597421, 0.2044329400752988924142, -0.1914794724403335350371, 0.1690047266392679028266,
     -0.1390521317737507491563, 0.1047900103222501838399, -0.06639287353889113997991, 0.02293532201052922496373},
    {0.2081729504094845813654, -0.1688703893762859998032, 0.06519167158268734165675, 0.06318426060448829856536,
     -0.1666381596151969762351, 0.2085275751312721822931, -0.1726553567584169815537, 0.06717392322670984439421},
    {-0.2095426930773476535409, 0.1054724553602074414472, 0.103639340827458993671, -0.2093101070501484726087,
     0.1075172356584116924684, 0.09996658576277142129518, -0.20867919277256267364, 0.1061650287525354241373},
};
// A null rule of degree 15 on the same nodes and the ends of the piece (last weight, on both ends).
constexpr double kEndNull[kHalf + 1] = {
    0.04467590349871515758035,  -0.04578606071318831040267, 0.04912473220233463106437,
    -0.05516683489920914752998, 0.06619929302170326681499,  -0.08910827299389360159467,
    0.1434334422744120540378,   -0.2888392214207095860255,  0.1978049707791931148455,
};
constexpr int kRulePoints = 2 * kHalf - 1;
// How far both null rules of degree 11 and 13 must fall below the one of degree 9 for the integrand to
// count as resolved. An unresolved one's fall that far only rarely, by chance; at a fifth, kinks
// slipped through.
constexpr double kFall = 0.1;

// Bounds of the splitting: pieces at most kIntegrateMaxDepth halvings deep, at most about kMaxEvaluations
// integrand values in all.
constexpr int kIntegrateMaxDepth = 30;
constexpr int64_t kMaxEvaluations = int64_t(1) << 19;

struct IntegrationRun {
    og_integrand f;
    void* user;
    int64_t evaluations;
};

// The Kronrod value on [a, b]. Its error is far below the Gauss rule's, which the gap between the two
// bounds when the integrand is resolved: then the null rules of degree 11 and 13 lie far below the one
// of degree 9. Where they do not (a kink, a peak between the nodes), two values can agree by chance,
// and error is the largest of the null rules instead. In magnitude the rule applied to |f|, the scale
// of the rounding in the sums.
double kronrod_piece(IntegrationRun& run, double a, double b, double fa, double fb, double* error,
                     double* magnitude) {
    const double centre = 0.5 * (a + b), half = 0.5 * (b - a);
    const double f0 = run.f(centre, run.user);
    double kronrod = kKronrod[0] * f0, absolute = kKronrod[0] * std::fabs(f0);
    double null[3] = {kNull[0][0] * f0, kNull[1][0] * f0, kNull[2][0] * f0};
    double end_null = kEndNull[0] * f0 + kEndNull[kHalf] * (fa + fb);
    for (int i = 1; i < kHalf; ++i) {
        const double dx = half * kNodes[i];
        const double left = run.f(centre - dx, run.user), right = run.f(centre + dx, run.user);
        const double pair = left + right;
        kronrod += kKronrod[i] * pair;
        absolute += kKronrod[i] * (std::fabs(left) + std::fabs(right));
        for (int r = 0; r < 3; ++r) {
            null[r] += kNull[r][i] * pair;
        }
        end_null += kEndNull[i] * pair;
    }
    run.evaluations += kRulePoints;
    const double e13 = std::fabs(null[0]), e11 = std::fabs(null[1]), e9 = std::fabs(null[2]);
    const bool resolved = std::fmax(e13, e11) <= kFall * e9;
    double estimate = resolved ? e13 : std::fmax(e13, std::fmax(e11, e9));
    // A kink between the outer nodes and an end leaves every node on one smooth branch: only the ends
    // see it.
    estimate = std::fmax(estimate, std::fabs(end_null));
    *error = std::fabs(half) * estimate;
    *magnitude = std::fabs(half) * absolute;
    return half * kronrod;
}

struct Piece {
    double a, b, fa, fb;
    double value, error;
    int depth;
};

bool less_error(const Piece& p, const Piece& q) {
    return p.error < q.error;
}

// The pieces still open, a heap on their error: on the stack for the common few, through the
// allocation hooks beyond.
class PieceHeap {
public:
    ~PieceHeap() {
        if (data_ != local_) {
            og_release_ptr(&data_, sizeof(Piece) * static_cast<size_t>(capacity_));
        }
    }
    int size() const { return size_; }
    const Piece& top() const { return data_[0]; }
    const Piece& operator[](int i) const { return data_[i]; }
    void push(const Piece& piece) {
        if (size_ == capacity_) {
            grow();
        }
        data_[size_++] = piece;
        std::push_heap(data_, data_ + size_, less_error);
    }
    Piece pop() {
        std::pop_heap(data_, data_ + size_, less_error);
        return data_[--size_];
    }

private:
    void grow() {
        const int capacity = 2 * capacity_;
        auto* data = static_cast<Piece*>(og_alloc(sizeof(Piece) * static_cast<size_t>(capacity)));
        std::copy(data_, data_ + size_, data);
        if (data_ != local_) {
            og_release_ptr(&data_, sizeof(Piece) * static_cast<size_t>(capacity_));
        }
        data_ = data;
        capacity_ = capacity;
    }
    static constexpr int kLocal = 32;
    Piece local_[kLocal];
    Piece* data_ = local_;
    int size_ = 0;
    int capacity_ = kLocal;
};

Piece measure(IntegrationRun& run, double a, double b, double fa, double fb, int depth) {
    Piece piece{a, b, fa, fb, 0.0, 0.0, depth};
    double magnitude = 0.0;
    piece.value = kronrod_piece(run, a, b, fa, fb, &piece.error, &magnitude);
    // Below the rounding of the sums halving gains nothing: such a piece is as good as it gets.
    if (piece.error <= 64.0 * OG_EPS * magnitude) {
        piece.depth = -1;
    }
    return piece;
}

}  // namespace

int og_integrate(og_integrand f, void* user, double a, double b, double tol, double* result) {
    return og_integrate_ends(f, user, a, b, f(a, user), f(b, user), tol, result);
}

int og_integrate_ends(og_integrand f, void* user, double a, double b, double fa, double fb, double tol,
                      double* result) {
    ++s_integration_calls;
    IntegrationRun run{f, user, 0};
    const double limit = tol > OG_EPS ? tol : OG_EPS;
    // Globally adaptive: the piece of largest error is halved until the errors sum below the
    // tolerance. A kink draws all the halvings it needs, noise is refined evenly to the end. Pieces at
    // the rounding level, or too small or too deep to halve, are set aside with their estimates.
    PieceHeap open;
    double kept_value = 0.0, kept_error = 0.0;
    bool unsettled = false;
    open.push(measure(run, a, b, fa, fb, 0));
    double error = open.top().error;
    for (;;) {
        if (error < limit) {
            // The running sum may drift: decide on a fresh one.
            error = kept_error;
            for (int i = 0; i < open.size(); ++i) {
                error += open[i].error;
            }
            if (error < limit) {
                break;
            }
        }
        if (open.size() == 0 || run.evaluations + 2 * kRulePoints + 1 > kMaxEvaluations) {
            unsettled = true;
            break;
        }
        const Piece worst = open.pop();
        const double mid = 0.5 * (worst.a + worst.b);
        if (worst.depth < 0 || worst.depth >= kIntegrateMaxDepth || mid == worst.a || mid == worst.b) {
            kept_value += worst.value;
            kept_error += worst.error;
            continue;
        }
        const double fm = f(mid, user);
        ++run.evaluations;
        const Piece left = measure(run, worst.a, mid, worst.fa, fm, worst.depth + 1);
        const Piece right = measure(run, mid, worst.b, fm, worst.fb, worst.depth + 1);
        error += left.error + right.error - worst.error;
        open.push(left);
        open.push(right);
    }
    double value = kept_value;
    for (int i = 0; i < open.size(); ++i) {
        value += open[i].value;
    }
    // Not converged: the best estimate reached still serves callers that need a length.
    if (result != nullptr) {
        *result = value;
    }
    return unsettled ? 1 : 0;
}

void og_note_integration() {
    ++s_integration_calls;
}

int64_t og_integration_count() {
    return s_integration_calls;
}

int og_cubature(og_vector_integrand f, void* user, const double* lo, const double* hi, int n, int m,
                const double* abs_tol, const double* rel_tol, int max_levels, double* result, double* err) {
    if (f == nullptr || lo == nullptr || hi == nullptr || n < 1 || n > kMaxDims || m < 1 || m > kMaxComponents ||
        abs_tol == nullptr || rel_tol == nullptr || result == nullptr || err == nullptr) {
        return -1;
    }
    if (max_levels < 2) {
        max_levels = 2;
    }
    if (max_levels > kMaxLevels) {
        max_levels = kMaxLevels;
    }
    double rel[kMaxComponents], values[kMaxComponents], sum[kMaxComponents], point[kMaxDims];
    for (int j = 0; j < m; ++j) {
        rel[j] = rel_tol[j] > OG_TEN_EPS ? rel_tol[j] : OG_TEN_EPS;
    }
    double volume = 1.0;
    for (int d = 0; d < n; ++d) {
        volume *= hi[d] - lo[d];
    }
    // Rows of the extrapolation table, (max_levels + 1) x m values each.
    og_work_array prev((max_levels + 1) * m), row((max_levels + 1) * m);
    double last_err[kMaxComponents];
    // The running weighted sum of the product trapezoid rule: every grid point weighted by 1/2 per
    // coordinate on the box's boundary. Level 0 holds the 2^n corners.
    for (int j = 0; j < m; ++j) {
        sum[j] = 0.0;
    }
    for (int corner = 0; corner < (1 << n); ++corner) {
        for (int d = 0; d < n; ++d) {
            point[d] = (corner >> d & 1) != 0 ? hi[d] : lo[d];
        }
        f(point, user, values);
        for (int j = 0; j < m; ++j) {
            sum[j] += values[j] / (1 << n);
        }
    }
    for (int j = 0; j < m; ++j) {
        prev[j] = sum[j] * volume;
        result[j] = prev[j];
        err[j] = HUGE_VAL;
        last_err[j] = HUGE_VAL;
    }
    int index[kMaxDims];
    for (int level = 1; level <= max_levels; ++level) {
        const int intervals = 1 << level;
        volume /= 1 << n;
        // Every point of the finer grid with at least one odd index is new at this level.
        for (int d = 0; d < n; ++d) {
            index[d] = 0;
        }
        for (;;) {
            bool fresh = false;
            double weight = 1.0;
            for (int d = 0; d < n; ++d) {
                fresh = fresh || (index[d] & 1) != 0;
                if (index[d] == 0 || index[d] == intervals) {
                    weight *= 0.5;
                }
            }
            if (fresh) {
                for (int d = 0; d < n; ++d) {
                    point[d] = lo[d] + (hi[d] - lo[d]) * index[d] / intervals;
                }
                f(point, user, values);
                for (int j = 0; j < m; ++j) {
                    sum[j] += weight * values[j];
                }
            }
            int d = n - 1;
            while (d >= 0 && index[d] == intervals) {
                index[d] = 0;
                --d;
            }
            if (d < 0) {
                break;
            }
            ++index[d];
        }
        for (int j = 0; j < m; ++j) {
            row[j] = sum[j] * volume;
        }
        double factor = 1.0;
        for (int k = 1; k <= level; ++k) {
            factor *= 4.0;
            for (int j = 0; j < m; ++j) {
                row[k * m + j] = (factor * row[(k - 1) * m + j] - prev[(k - 1) * m + j]) / (factor - 1.0);
            }
        }
        bool converged = true, stalled = true;
        for (int j = 0; j < m; ++j) {
            const double value = row[level * m + j];
            err[j] = std::fabs(value - result[j]);
            result[j] = value;
            if (!(err[j] <= abs_tol[j] || err[j] <= std::fabs(value) * rel[j])) {
                converged = false;
            }
            if (!(err[j] <= std::fabs(value) * 1e-6) || err[j] < 0.5 * last_err[j]) {
                stalled = false;
            }
            last_err[j] = err[j];
        }
        if (level >= 2 && converged) {
            return 0;
        }
        if (level >= 5 && stalled) {
            return 1;
        }
        for (int k = 0; k <= level; ++k) {
            for (int j = 0; j < m; ++j) {
                prev[k * m + j] = row[k * m + j];
            }
        }
    }
    return 1;
}
