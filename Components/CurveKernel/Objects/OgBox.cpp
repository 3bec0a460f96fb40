/*
 * Handles axis-aligned boxes held as two separately allocated corner arrays: building and merging
 * them, testing them against points, segments, planes and each other, and storing them in a
 * stream. A box does not know its dimension, so callers must pass the same dim for it throughout.
 * An unset box is marked by min above max in the first coordinate; creation and invalidation set
 * this mark and og_box_is_valid reads it. Distances are returned and compared as squares. Most
 * geometric tests read the corners without a null check.
 */
#include "CurveKernel/Objects/OgBox.h"

#include <cmath>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgLimits.h"
#include "CurveKernel/Objects/OgStream.h"
#include "CurveKernel/Math/OgVector.h"

og_box* og_box_create(int dim) {
    if (dim <= 0) {
        return nullptr;
    }
    auto* box = static_cast<og_box*>(og_alloc(sizeof(og_box)));
    box->min = og_alloc_doubles(dim);
    box->max = og_alloc_doubles(dim);
    // A new box is inverted on every axis, so it counts as invalid until real corners are stored.
    for (int i = 0; i < dim; ++i) {
        box->min[i] = 1.0;
        box->max[i] = -1.0;
    }
    return box;
}

// dim must be the one the box was created with, because it gives the sizes of the released arrays.
// The arrays go first, as they are reached through the box.
void og_box_free(og_box** box, int dim) {
    if (box == nullptr || *box == nullptr) {
        return;
    }
    og_free_doubles(&(*box)->min, dim);
    og_free_doubles(&(*box)->max, dim);
    og_release_ptr(box, sizeof(og_box));
}

void og_box_copy(const og_box* from, og_box* to, int dim) {
    if (from == nullptr || to == nullptr || dim <= 0) {
        return;
    }
    for (int i = 0; i < dim; ++i) {
        to->min[i] = from->min[i];
        to->max[i] = from->max[i];
    }
}

// Looks at the first coordinate alone. A box shrunk to a point is valid, and a NaN there makes the
// box invalid.
int og_box_is_valid(const og_box* box) {
    return box != nullptr && box->max[0] >= box->min[0] ? 1 : 0;
}

// Only the first coordinate is overwritten; the others keep their old values, so the box must be
// refilled on every axis before use.
void og_box_invalidate(og_box* box) {
    if (box != nullptr && box->min != nullptr && box->max != nullptr) {
        box->min[0] = 1.0;
        box->max[0] = -1.0;
    }
}

int64_t og_box_byte_size(const og_box* box, int dim) {
    if (box == nullptr) {
        return 0;
    }
    // Uses fixed sizes: a complete box of dimension 3 gives 16 + 24 + 24 = 64.
    int64_t size = 16;
    if (box->min != nullptr) {
        size += 8 * static_cast<int64_t>(dim);
    }
    if (box->max != nullptr) {
        size += 8 * static_cast<int64_t>(dim);
    }
    return size;
}

// Pass a null box to start a new one from the first point, and a null point for a plain copy. With
// both given, result may be the box itself, since the old bounds are read before they are
// replaced.
void og_box_add_point(const og_box* box, const double* point, og_box* result, int dim) {
    if (result == nullptr || (box == nullptr && point == nullptr)) {
        return;
    }
    if (box == nullptr) {
        for (int i = 0; i < dim; ++i) {
            result->min[i] = point[i];
            result->max[i] = point[i];
        }
    } else if (point == nullptr) {
        og_box_copy(box, result, dim);
    } else {
        for (int i = 0; i < dim; ++i) {
            double lo = box->min[i], hi = box->max[i];
            result->min[i] = point[i] < lo ? point[i] : lo;
            result->max[i] = point[i] > hi ? point[i] : hi;
        }
    }
}

// A null operand counts as empty, so the other one is copied. result may be either operand,
// because both bounds of an axis are computed before being stored.
void og_box_union(const og_box* a, const og_box* b, og_box* result, int dim) {
    if (result == nullptr || (a == nullptr && b == nullptr)) {
        return;
    }
    if (a == nullptr || b == nullptr) {
        og_box_copy(a != nullptr ? a : b, result, dim);
        return;
    }
    for (int i = 0; i < dim; ++i) {
        double lo = a->min[i] < b->min[i] ? a->min[i] : b->min[i];
        double hi = a->max[i] > b->max[i] ? a->max[i] : b->max[i];
        result->min[i] = lo;
        result->max[i] = hi;
    }
}

// Boxes that merely touch do intersect. On 0, result may already hold the axes before the
// separating one, so it has a meaning only when 1 is returned.
int og_box_intersection(const og_box* a, const og_box* b, og_box* result, int dim) {
    if (a == nullptr || b == nullptr) {
        return 0;
    }
    for (int i = 0; i < dim; ++i) {
        double lo = a->min[i] > b->min[i] ? a->min[i] : b->min[i];
        double hi = a->max[i] < b->max[i] ? a->max[i] : b->max[i];
        if (lo > hi) {
            return 0;
        }
        if (result != nullptr) {
            result->min[i] = lo;
            result->max[i] = hi;
        }
    }
    return 1;
}

double og_axis_distance(double x, double lo, double hi) {
    if (x < lo) {
        return lo - x;
    }
    if (x > hi) {
        return x - hi;
    }
    return 0.0;
}

// Zero when the intervals touch or overlap; at most one of the two differences can be positive for
// ordered intervals.
double og_interval_gap(double a_lo, double a_hi, double b_lo, double b_hi) {
    if (b_lo > a_hi) {
        return b_lo - a_hi;
    }
    if (a_lo > b_hi) {
        return a_lo - b_hi;
    }
    return 0.0;
}

// The longest distance between a point of one interval and a point of the other: 0 to 2 against 5
// to 6 gives the larger of 6 and -3, so 6.
double og_interval_span(double a_lo, double a_hi, double b_lo, double b_hi) {
    double x = b_hi - a_lo, y = a_hi - b_lo;
    return x > y ? x : y;
}

int og_box_contains_point(const double* point, const og_box* box, int dim) {
    for (int i = dim - 1; i >= 0; --i) {
        // Points on the boundary are inside. The negated form also turns away NaN coordinates.
        if (!(box->min[i] <= point[i] && point[i] <= box->max[i])) {
            return 0;
        }
    }
    return 1;
}

// d2 is a squared distance. The sum can only grow, so the loop stops once it passes the limit; a
// distance exactly at the limit still counts as near.
int og_box_near_point(const og_box* box, const double* point, double d2, int dim) {
    double s = 0.0;
    for (int i = 0; i < dim; ++i) {
        double d = og_axis_distance(point[i], box->min[i], box->max[i]);
        s += d * d;
        if (s > d2) {
            return 0;
        }
    }
    return 1;
}

double og_box_distance_sq(const og_box* box, const double* point, int dim) {
    double s = 0.0;
    for (int i = 0; i < dim; ++i) {
        double d = og_axis_distance(point[i], box->min[i], box->max[i]);
        s += d * d;
    }
    return s;
}

double og_box_box_distance_sq(const og_box* a, const og_box* b, int dim) {
    double s = 0.0;
    for (int i = 0; i < dim; ++i) {
        double d = og_interval_gap(a->min[i], a->max[i], b->min[i], b->max[i]);
        s += d * d;
    }
    return s;
}

// Adds up the longest span of each axis, which is the squared distance of the two corners farthest
// apart.
double og_box_box_max_distance_sq(const og_box* a, const og_box* b, int dim) {
    double s = 0.0;
    for (int i = 0; i < dim; ++i) {
        double d = og_interval_span(a->min[i], a->max[i], b->min[i], b->max[i]);
        s += d * d;
    }
    return s;
}

// Tests whether a lies in b, not the reverse; shared faces are allowed.
int og_box_inside(const og_box* a, const og_box* b, int dim) {
    for (int i = dim - 1; i >= 0; --i) {
        if (!(b->min[i] <= a->min[i] && a->max[i] <= b->max[i])) {
            return 0;
        }
    }
    return 1;
}

// The margin applies to each axis separately, not to the straight-line distance: with a margin of
// 1, boxes 1 apart in both x and y overlap although their corners are about 1.41 apart.
int og_boxes_overlap(const og_box* a, const og_box* b, double margin, int dim) {
    for (int i = 0; i < dim; ++i) {
        if (!(b->min[i] - a->max[i] <= margin && a->min[i] - b->max[i] <= margin)) {
            return 0;
        }
    }
    return 1;
}

// The tolerance limits the sum of the differences over all axes, taken separately for the two
// corners.
int og_box_equal(const og_box* a, const og_box* b, double tolerance, int dim) {
    double dmin = 0.0, dmax = 0.0;
    for (int i = 0; i < dim; ++i) {
        dmin += std::fabs(a->min[i] - b->min[i]);
        dmax += std::fabs(a->max[i] - b->max[i]);
    }
    return dmin <= tolerance && dmax <= tolerance ? 1 : 0;
}

// 0 means equal, or nothing to compare when a box is null. 3 is a negative dimension, 4 a
// differing min corner and 5 a differing max corner.
int og_box_compare(const og_box* a, const og_box* b, int dim) {
    if (a == nullptr || b == nullptr || dim == 0) {
        return 0;
    }
    if (dim < 0) {
        return 3;
    }
    double diagonal2 = 0.0, dmin = 0.0, dmax = 0.0;
    for (int i = 0; i < dim; ++i) {
        double d = a->max[i] - a->min[i];
        diagonal2 += d * d;
        double e = a->min[i] - b->min[i];
        dmin += e * e;
        double f = a->max[i] - b->max[i];
        dmax += f * f;
    }
    // All values are squared, so 1e-4 allows a corner to move by one hundredth of a's diagonal:
    // with a diagonal of 10, by 0.1. Only a sets the scale, so swapping the boxes can change the
    // answer.
    double tol = 1e-4 * diagonal2;
    if (dmin > tol) {
        return 4;
    }
    if (dmax > tol) {
        return 5;
    }
    return 0;
}

// Returns 0 for a consistent or absent box, else a code naming the first problem found. A box that
// is still marked invalid gives 6.
int og_box_check(const og_box* box, int dim) {
    if (box == nullptr) {
        return 0;
    }
    if (dim < 0) {
        return 1;
    }
    if (dim == 0) {
        if (box->min != nullptr) {
            return 2;
        }
        return box->max != nullptr ? 3 : 0;
    }
    if (box->min == nullptr) {
        return 4;
    }
    if (box->max == nullptr) {
        return 5;
    }
    for (int i = 0; i < dim; ++i) {
        if (box->min[i] > box->max[i]) {
            return 6;
        }
    }
    return 0;
}

void og_box_center(const og_box* box, double* out, int dim) {
    for (int i = 0; i < dim; ++i) {
        out[i] = (box->min[i] + box->max[i]) * 0.5;
    }
}

// Dimensions outside 1 to 3 leave corner untouched, as the candidate array holds three
// coordinates.
void og_box_farthest_corner(const og_box* box, const double* point, double* corner, int dim) {
    if (dim < 1 || dim > 3) {
        return;
    }
    // Corner c has bit (dim - 1 - i) set when coordinate i takes min: max comes first in each
    // coordinate and the first coordinate varies slowest.
    double best = -1.0;
    // In two dimensions c = 1 picks max in x and min in y.
    for (int c = 0; c < (1 << dim); ++c) {
        double candidate[3];
        double d2 = 0.0;
        for (int i = 0; i < dim; ++i) {
            bool use_min = (c >> (dim - 1 - i)) & 1;
            candidate[i] = use_min ? box->min[i] : box->max[i];
            double d = candidate[i] - point[i];
            d2 += d * d;
        }
        // The strict comparison keeps the earlier corner on a tie, so a point at the centre gets
        // the all-max corner. The start value of -1 lets the first corner in even at distance 0.
        if (d2 > best) {
            best = d2;
            for (int i = 0; i < dim; ++i) {
                corner[i] = candidate[i];
            }
        }
    }
}

// Clips the segment's parameter range 0 to 1 against the slab of each axis and reports a miss as
// soon as nothing is left.
int og_box_hits_segment(const og_box* box, const double* p0, const double* p1, int dim, double margin) {
    double t_in = 0.0, t_out = 1.0;
    for (int i = 0; i < dim; ++i) {
        double lo = box->min[i] - margin;
        double hi = box->max[i] + margin;
        // A segment lying entirely on or beyond one face of the enlarged box is a miss, so running
        // along a face does not count as a hit.
        if (p0[i] <= lo && p1[i] <= lo) {
            return 0;
        }
        if (p0[i] >= hi && p1[i] >= hi) {
            return 0;
        }
        double d = p1[i] - p0[i];
        // Division by a tiny d is avoided. Having passed the two tests above, such a segment does
        // not limit the range on this axis.
        if (std::fabs(d) < OG_ROOT_EPS) {
            continue;
        }
        double t_a = (hi - p0[i]) / d;  // exit
        double t_b = (lo - p0[i]) / d;  // entry
        // Going in the negative direction the segment enters at hi and leaves at lo, so the two
        // parameters change places.
        if (d < 0.0) {
            double t = t_a;
            t_a = t_b;
            t_b = t;
        }
        // For the unit square and a segment from (-1, 0) to (1, 4), x leaves 0.5 to 1 while y is
        // left at 0.25, so the segment misses.
        if (t_out < t_b || t_in > t_a) {
            return 0;
        }
        t_out = t_a < t_out ? t_a : t_out;
        t_in = t_b > t_in ? t_b : t_in;
    }
    return 1;
}

// Compares the plane's offset from the box centre with the half extents projected on the normal,
// plus the margin. The margin is a true distance only for a normal of unit length. Works on three
// coordinates.
int og_box_near_plane(const double* point, const double* normal, const og_box* box, double margin) {
    double a = 0.0, r = margin;
    for (int i = 0; i < 3; ++i) {
        double c = (box->min[i] + box->max[i]) * 0.5;
        double h = (box->max[i] - box->min[i]) * 0.5;
        a += (point[i] - c) * normal[i];
        r += std::fabs(normal[i]) * h;
    }
    return -r <= a && a <= r ? 1 : 0;
}

int og_box_scale(og_box* box, const double* centre, double factor, int dim) {
    if (box == nullptr || centre == nullptr || box->min == nullptr || box->max == nullptr || dim <= 0) {
        return -1;
    }
    for (int i = 0; i < dim; ++i) {
        // With centre 1 and factor 2, an axis from 2 to 3 becomes 3 to 5. The factor must not be
        // negative, or min would end up above max.
        box->min[i] = factor * box->min[i] + (1.0 - factor) * centre[i];
        box->max[i] = factor * box->max[i] + (1.0 - factor) * centre[i];
    }
    return 0;
}

int og_box_translate(og_box* box, const double* vector, int dim) {
    if (box == nullptr || vector == nullptr || box->min == nullptr || box->max == nullptr || dim <= 0) {
        return -1;
    }
    for (int i = 0; i < dim; ++i) {
        box->min[i] += vector[i];
        box->max[i] += vector[i];
    }
    return 0;
}

namespace {

void dump_corner(const double* values, int dim) {
    if (values == nullptr) {
        og_print(" is NULL");
    } else {
        for (int i = 0; i < dim; ++i) {
            char text[64];
            std::snprintf(text, sizeof text, " %10g", values[i]);
            og_print(text);
        }
    }
    og_print("\n");
}

}  // namespace

int og_box_dump(const og_box* box, int dim) {
    if (box == nullptr) {
        og_print("bounding box is NULL\n");
        return 0;
    }
    og_print("bounding box min");
    dump_corner(box->min, dim);
    og_print("             max");
    dump_corner(box->max, dim);
    return 0;
}

int og_box_write(const og_box* box, int dim, FILE* file) {
    if (file == nullptr) {
        return -1;
    }
    int32_t count = dim;
    // An absent or incomplete box is stored as a bare count of 0, which og_box_read_dim accepts as
    // a valid record without a box.
    if (dim < 0 || box == nullptr || box->min == nullptr || box->max == nullptr) {
        count = 0;
    }
    if (og_write_ints(&count, 1, file) != 1) {
        return -1;
    }
    if (count == 0) {
        return 0;
    }
    // All min values come before all max values; read_corners expects this order.
    if (og_write_doubles(box->min, count, file) != count ||
        og_write_doubles(box->max, count, file) != count) {
        return -1;
    }
    return 0;
}

namespace {

// The coordinates of a box record whose count was read; null on a short read. The count is outside data:
// it is held to the stream limit and to the bytes the stream still has before anything is allocated.
og_box* read_corners(FILE* file, int32_t count) {
    int64_t left = og_stream_bytes_left(file);
    // Each coordinate takes 16 bytes, a min and a max, so a count of 3 needs 48. A negative value
    // of left skips the length test, and the reads below then catch a short stream.
    if (count > OG_STREAM_MAX_DIM || (left >= 0 && 16 * static_cast<int64_t>(count) > left)) {
        return nullptr;
    }
    og_box* box = og_box_create(count);
    // Short reads and non-finite values discard the whole box. The order of min and max is not
    // tested, so a box written while marked invalid comes back still marked.
    if (og_read_doubles(box->min, count, file) != count || og_read_doubles(box->max, count, file) != count ||
        og_vec_is_finite(box->min, count) == 0 || og_vec_is_finite(box->max, count) == 0) {
        og_box_free(&box, count);
        return nullptr;
    }
    return box;
}

}  // namespace

// Null stands for both a stored absent box and a failed read; og_box_read_dim tells the two apart
// through its status.
og_box* og_box_read(FILE* file) {
    if (file == nullptr) {
        return nullptr;
    }
    int32_t count = 0;
    if (og_read_ints(&count, 1, file) != 1 || count <= 0) {
        return nullptr;
    }
    return read_corners(file, count);
}

// The status starts as failure, so each early return needs no code of its own. A null result with
// status 0 means that the record holds no box.
og_box* og_box_read_dim(FILE* file, int dim, int* status) {
    *status = -1;
    int32_t count = 0;
    if (file == nullptr || og_read_ints(&count, 1, file) != 1) {
        return nullptr;
    }
    if (count == 0) {
        *status = 0;
        return nullptr;
    }
    // A count that differs from the expected dimension is refused before any corner is read, which
    // leaves the stream just after the count.
    if (count != dim) {
        return nullptr;
    }
    og_box* box = read_corners(file, count);
    if (box != nullptr) {
        *status = 0;
    }
    return box;
}
