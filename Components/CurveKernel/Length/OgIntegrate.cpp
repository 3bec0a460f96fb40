#include "CurveKernel/Length/OgIntegrate.h"

#include <cmath>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

constexpr int kMaxDims = 5;
constexpr int kMaxComponents = 15;
constexpr int kMaxLevels = 24;

int64_t s_romberg_calls = 0;

// Romberg rows on one piece before it is split, the least rows a stop test may pass at, and the bounds
// of the splitting: pieces at most kMaxDepth halvings deep, at most about kMaxEvaluations integrand
// values in all.
constexpr int kPieceRows = 7;
constexpr int kMinRows = 4;
constexpr int kMaxDepth = 30;
constexpr int64_t kMaxEvaluations = int64_t(1) << 19;

struct RombergRun {
    og_integrand f;
    void* user;
    int64_t evaluations;
    bool short_of_tolerance;  // some piece settled only at the rounding level, above its tolerance
};

// The samples of a piece that did not settle, at the 2^(kPieceRows - 1) + 1 points of its finest level:
// a half reads the points it shares with it instead of evaluating them again.
constexpr int kSamples = (1 << (kPieceRows - 1)) + 1;
struct PieceSamples {
    double x[kSamples];
    double f[kSamples];
};

// The integrand at x, the point at position p (of kSamples - 1 steps) of the piece; taken from the
// parent's samples when it holds the very same point, so the values are those a fresh evaluation gives.
double sample(RombergRun& run, double x, int p, const PieceSamples* parent, int offset, PieceSamples* own) {
    double value;
    const int q = offset + p;
    if (parent != nullptr && (q & 1) == 0 && parent->x[q / 2] == x) {
        value = parent->f[q / 2];
    } else {
        value = run.f(x, run.user);
    }
    own->x[p] = x;
    own->f[p] = value;
    return value;
}

// Romberg on [a, b] from its end values: true with the estimate when the last two changes of the
// diagonal and the last two values of the row agree within tol (or within rounding), from row kMinRows
// on; false with Simpson's value on the finest level, which unlike the extrapolated ones does not
// amplify noise. One small change alone proves little: a pole of the integrand near the interval lets
// the coarse rows settle on a wrong value. The points are kept in own; parent holds the samples of the
// piece this one is the half of (offset 0 for the left half, kSamples - 1 for the right), or is null.
bool romberg_piece(RombergRun& run, double a, double b, double fa, double fb, double tol, double* estimate,
                   const PieceSamples* parent, int offset, PieceSamples* own) {
    double prev[kPieceRows], row[kPieceRows];
    double h = b - a;
    prev[0] = 0.5 * (fa + fb) * h;
    double last_change = HUGE_VAL;
    for (int i = 1; i < kPieceRows; ++i) {
        // The 2^(i-1) midpoints of the previous level.
        const int count = 1 << (i - 1);
        const int step = (kSamples - 1) >> (i - 1);
        double sum = 0.0;
        for (int k = 0; k < count; ++k) {
            sum += sample(run, a + (k + 0.5) * h, step * k + step / 2, parent, offset, own);
        }
        run.evaluations += count;
        row[0] = 0.5 * (prev[0] + h * sum);
        double factor = 1.0;
        for (int k = 1; k <= i; ++k) {
            factor *= 4.0;
            row[k] = (factor * row[k - 1] - prev[k - 1]) / (factor - 1.0);
        }
        *estimate = row[i];
        const double change = std::fmax(std::fabs(row[i] - prev[i - 1]), std::fabs(row[i] - row[i - 1]));
        const double worst = std::fmax(change, last_change);
        last_change = change;
        if (i + 1 >= kMinRows) {
            if (worst < tol) {
                return true;
            }
            if (worst <= 64.0 * OG_EPS * std::fabs(row[i])) {
                run.short_of_tolerance = true;
                return true;
            }
        }
        for (int k = 0; k <= i; ++k) {
            prev[k] = row[k];
        }
        h *= 0.5;
    }
    *estimate = prev[1];
    return false;
}

// The piece [a, b] to tol within budget integrand values, halved with half the tolerance and half the
// budget left each while it does not settle; false when a piece could not be split further. The even
// split of the budget keeps an integrand that never settles (noise) sampled evenly to the end.
bool romberg_adaptive(RombergRun& run, double a, double b, double fa, double fb, double tol, int64_t budget,
                      int depth, double* result, const PieceSamples* parent, int offset) {
    const int64_t start = run.evaluations;
    double estimate = 0.0;
    PieceSamples own;
    if (romberg_piece(run, a, b, fa, fb, tol, &estimate, parent, offset, &own)) {
        *result = estimate;
        return true;
    }
    const int64_t left_over = budget - (run.evaluations - start) - 1;
    const double mid = 0.5 * (a + b);
    if (depth >= kMaxDepth || left_over < 2 * (int64_t(1) << (kPieceRows - 1)) || mid == a || mid == b) {
        *result = estimate;
        return false;
    }
    // The ends are not among the samples; the middle, when it is the same point, is.
    const double fm = own.x[(kSamples - 1) / 2] == mid ? own.f[(kSamples - 1) / 2] : run.f(mid, run.user);
    ++run.evaluations;
    double left = 0.0, right = 0.0;
    const bool ok_left =
        romberg_adaptive(run, a, mid, fa, fm, 0.5 * tol, left_over / 2, depth + 1, &left, &own, 0);
    const bool ok_right =
        romberg_adaptive(run, mid, b, fm, fb, 0.5 * tol, left_over / 2, depth + 1, &right, &own, kSamples - 1);
    *result = left + right;
    return ok_left && ok_right;
}

}  // namespace

int og_romberg(og_integrand f, void* user, double a, double b, double tol, double* result) {
    ++s_romberg_calls;
    RombergRun run{f, user, 2, false};
    const double limit = tol > OG_EPS ? tol : OG_EPS;
    double value = 0.0;
    const bool settled = romberg_adaptive(run, a, b, f(a, user), f(b, user), limit, kMaxEvaluations, 0, &value,
                                          nullptr, 0);
    // Not converged: the best estimate reached still serves callers that need a length.
    if (result != nullptr) {
        *result = value;
    }
    return settled && !run.short_of_tolerance ? 0 : 1;
}

int64_t og_romberg_count() {
    return s_romberg_calls;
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
