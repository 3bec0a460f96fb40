/*
 * Sets up and solves least-squares fits for the control points of splines and patches, writing the
 * results straight into those points. Each control value is a slot: a coordinate in OG_FIT_COORDS
 * mode, a whole point in OG_FIT_POINTS mode. The calls that fix, free, tie or parametrise slots
 * have to come before og_fit_prepare, which turns the slot states into unknown numbers and creates
 * the system. Once the system has its rows, one of the solves eliminates it and copies each
 * unknown into its slots. With parameters, og_fit_solve_params can also return a map that later
 * moves the control points linearly, without another solve.
 */
#include "CurveKernel/Fit/OgFit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Fit/OgLsq.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Fit/OgPatch.h"
#include "CurveKernel/Fit/OgRowMatrix.h"
#include "CurveKernel/Fit/OgSparseElimination.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// Companion coefficients below this do not make a control value follow a parameter.
constexpr double MAP_FACTOR_MIN = 1e-10;

// Status pointers are optional throughout, so results go through this null check.
void set_status(int* status, int value) {
    if (status != nullptr) {
        *status = value;
    }
}

// A count of 0 or less still allocates one element, so an empty array has a real pointer. The
// memory is not cleared here; callers fill it themselves.
template <class T>
T* alloc_array(int n) {
    return static_cast<T*>(og_alloc(sizeof(T) * static_cast<size_t>(n > 0 ? n : 1)));
}

// n has to be the count given to alloc_array, because the byte size passed to og_release_ptr is
// worked out from it again.
template <class T>
void free_array(T** p, int n) {
    if (*p != nullptr) {
        og_release_ptr(p, sizeof(T) * static_cast<size_t>(n > 0 ? n : 1));
    }
}

bool valid_object(const og_fit* fit, int i) {
    return fit != nullptr && i >= 0 && i < fit->nobj;
}

// Slots per control point of object i.
int slots_per_point(const og_fit* fit, int i) {
    // With dim 3 in coordinate mode, point 4 of an object owns its local slots 12 to 14; in point
    // mode it owns just local slot 4.
    return fit->mode == OG_FIT_COORDS ? fit->objects[i]->dim : 1;
}

// The object that holds slot s.
int object_of_slot(const og_fit* fit, int s) {
    // The first slots ascend, so going backwards the first object that starts at or before s holds
    // it. With first slots 0, 12 and 20, slot 15 belongs to object 1.
    for (int i = fit->nobj - 1; i >= 0; --i) {
        if (s >= fit->first_slot[i]) {
            return i;
        }
    }
    return 0;
}

// Doubles a slot's value occupies.
int slot_width(const og_fit* fit) {
    // A slot has as many doubles as a right-hand side: dim in point mode, 1 in coordinate mode.
    return fit->rhs_len;
}

void set_point_state(og_fit* fit, int i, const int* multi, int state) {
    int first = og_fit_point_slot(fit, i, multi);
    int per = slots_per_point(fit, i);
    for (int c = 0; c < per; ++c) {
        fit->state[first + c] = state;
    }
}

// Takes the row-major point index directly, which for a curve is simply the control point number.
void set_point_index_state(og_fit* fit, int i, int index, int state) {
    int per = slots_per_point(fit, i);
    int first = fit->first_slot[i] + index * per;
    for (int c = 0; c < per; ++c) {
        fit->state[first + c] = state;
    }
}

// Calls f(multi) for every control point of object i in row-major order.
template <class F>
void for_each_point(og_fit* fit, int i, F&& f) {
    const og_patch* patch = fit->objects[i];
    int ndir = patch->ndir;
    // The index arrays below hold OG_PATCH_MAX_DIRS directions; a patch with more gets no calls at
    // all, so the callers then change nothing.
    if (ndir > OG_PATCH_MAX_DIRS) {
        return;
    }
    int multi[OG_PATCH_MAX_DIRS + 1] = {};
    int mask[OG_PATCH_MAX_DIRS] = {1, 1, 1, 1};
    do {
        f(multi);
    } while (og_index_next(ndir, patch->ncp, multi, mask) != 0);
}

// Needs n of at least 1, since patches[0] gives the dimension. The pointers and ownership flags
// are copied, so the caller keeps its two arrays.
og_fit* create(og_patch** patches, const int* owned, int n, int mode, int* status) {
    auto* fit = static_cast<og_fit*>(og_alloc(sizeof(og_fit)));
    std::memset(fit, 0, sizeof(og_fit));
    fit->mode = mode;
    fit->nobj = n;
    fit->objects = alloc_array<og_patch*>(n);
    fit->owned = alloc_array<int>(n);
    fit->slot_count = alloc_array<int>(n);
    fit->first_slot = alloc_array<int>(n);
    fit->dim = patches[0]->dim;
    fit->rhs_len = mode == OG_FIT_POINTS ? fit->dim : 1;
    int total = 0;
    for (int i = 0; i < n; ++i) {
        fit->objects[i] = patches[i];
        fit->owned[i] = owned[i];
        // Slots of all objects form one run. Objects of 4 and 5 points with dim 3 start at 0 and
        // 12 in coordinate mode (27 slots), and at 0 and 4 in point mode (9 slots).
        fit->first_slot[i] = total;
        fit->slot_count[i] = og_patch_point_count(patches[i]) * (mode == OG_FIT_COORDS ? patches[i]->dim : 1);
        total += fit->slot_count[i];
    }
    fit->nslot = total;
    fit->state = alloc_array<int>(total);
    for (int s = 0; s < total; ++s) {
        fit->state[s] = OG_SLOT_FREE;
    }
    set_status(status, 0);
    return fit;
}

// Patches handed in by the caller have the flag 0 and stay alive; those built here from splines
// are released.
void free_patches(og_patch** patches, const int* owned, int n) {
    for (int i = 0; i < n; ++i) {
        if (owned[i] != 0 && patches[i] != nullptr) {
            og_patch_free(&patches[i], nullptr);
        }
    }
}

// Kind 1 is a spline that gets a patch of its own, kind 2 a patch used as it is; null kinds means
// splines throughout. Status 3 stands for bad arguments, 1 for an unusable object or a failed
// conversion, 2 for differing dimensions in point mode.
og_fit* create_from(void* const* objects, const int* kinds, int n, int mode, int* status) {
    if (objects == nullptr || n <= 0 || (mode != OG_FIT_COORDS && mode != OG_FIT_POINTS)) {
        set_status(status, 3);
        return nullptr;
    }
    for (int i = 0; i < n; ++i) {
        int kind = kinds != nullptr ? kinds[i] : 1;
        bool ok =
            objects[i] != nullptr && (kind == 2 || (kind == 1 && og_object_class(objects[i]) == OG_SPLINE));
        if (!ok) {
            set_status(status, 1);
            return nullptr;
        }
    }
    auto** patches = alloc_array<og_patch*>(n);
    int* owned = alloc_array<int>(n);
    int result = 0;
    // Preset so that free_patches finds null and 0 for the objects not reached when a conversion
    // fails midway.
    for (int i = 0; i < n; ++i) {
        patches[i] = nullptr;
        owned[i] = 0;
    }
    for (int i = 0; i < n && result == 0; ++i) {
        if (kinds != nullptr && kinds[i] == 2) {
            patches[i] = static_cast<og_patch*>(objects[i]);
            continue;
        }
        auto* patch = static_cast<og_patch*>(og_alloc(sizeof(og_patch)));
        int st = 0;
        if (og_patch_from_spline(patch, static_cast<og_spline*>(objects[i]), &st) != 0) {
            // The failed patch is not yet in patches, so free_patches would not see it; its memory
            // is released here.
            og_release_ptr(&patch, sizeof(og_patch));
            result = 1;
            break;
        }
        patches[i] = patch;
        owned[i] = 1;
    }
    // In point mode one right-hand side of dim doubles serves every object, so the dimensions must
    // agree. In coordinate mode each slot is a single double and they may differ.
    if (result == 0 && mode == OG_FIT_POINTS) {
        for (int i = 1; i < n; ++i) {
            if (patches[i]->dim != patches[0]->dim) {
                result = 2;
            }
        }
    }
    og_fit* fit = nullptr;
    if (result == 0) {
        fit = create(patches, owned, n, mode, status);
    } else {
        free_patches(patches, owned, n);
        set_status(status, result);
    }
    free_array(&patches, n);
    free_array(&owned, n);
    return fit;
}

// Slot numbering: free slots become unknowns in order, a tied slot takes the final state of its smaller
// partner. False for a tie to a slot that is not smaller.
bool number_slots(og_fit* fit) {
    // With the states free, tied to 0, free, tied to 2, the result is 0, 0, 1, 1 and two unknowns.
    // From then on a state of 0 or more is an unknown's number and no longer a partner slot.
    int u = 0;
    for (int s = 0; s < fit->nslot; ++s) {
        int st = fit->state[s];
        if (st == OG_SLOT_FREE) {
            fit->state[s] = u++;
        } else if (st >= 0) {
            // The partner must already carry its final state, which a single ascending pass
            // guarantees only for smaller slots.
            if (st >= s) {
                return false;
            }
            // The partner may also be fixed or a parameter; the negative state is then passed on
            // and no unknown is made.
            fit->state[s] = fit->state[st];
        }
    }
    fit->nunknown = u;
    return true;
}

// Control points are written directly through the patches, so the source's cached box has to be
// invalidated after each change.
void invalidate_sources(og_fit* fit) {
    for (int i = 0; i < fit->nobj; ++i) {
        const og_patch* patch = fit->objects[i];
        if (patch->source != nullptr && (patch->ndir == 1 || patch->ndir == 2)) {
            og_invalidate_box(patch->source);
        }
    }
}

// Copies every unknown's solution (rhs[u]) into its slots.
void write_unknowns(og_fit* fit, double* const* solution) {
    for (int s = 0; s < fit->nslot; ++s) {
        int u = fit->state[s];
        // Tied slots share one unknown number, so each of them receives the same solution. Fixed
        // and parameter slots are negative and keep their values.
        if (u >= 0) {
            og_vec_copy(solution[u], og_fit_slot_value(fit, s), slot_width(fit));
        }
    }
}

// Scaled is the usual solve and the one with a dense variant, Natural keeps the system's own row
// order, and Tracked carries the parameter companion matrix through the elimination.
enum class Solver { Scaled, Natural, Tracked };

// The elimination order of a KKT system with hard rows: every multiplier right after the last unknown its
// hard row touches (hard rows that touch the same last unknown in their own order). A spline's normal
// block is a band; with the multipliers at the end each hard row would travel through every later column
// and gather the coupling to all the others, n^2 work. Among the band it is eliminated within it. Null
// without hard rows.
// last_column(r): the last unknown hard row r touches.
template <class LastColumn>
int* kkt_order(const og_lsq_system* sys, LastColumn last_column) {
    // The result gives the new position of each old row, and the caller releases it with the count
    // rows. With 3 unknowns, hard row 3 ending at unknown 1 and hard row 4 ending at unknown 0, it
    // is 0, 2, 4, 3, 1.
    const int n = sys->nunknown, rows = sys->rows;
    if (rows <= n) {
        return nullptr;
    }
    int* order = alloc_array<int>(rows);
    // First the multipliers after each unknown, then (as a running start) their first place.
    int* after = alloc_array<int>(n);
    for (int j = 0; j < n; ++j) {
        after[j] = 0;
    }
    for (int r = n; r < rows; ++r) {
        const int last = last_column(r);
        // Until the last loop, order[r] holds the unknown the multiplier follows, not yet its
        // position.
        order[r] = last;
        ++after[last];
    }
    int place = 0;
    for (int j = 0; j < n; ++j) {
        order[j] = place++;
        const int count = after[j];
        // The count has been read, so the cell now holds the first position after unknown j. In
        // the example the counts 1, 1, 0 become the positions 1, 3, 5.
        after[j] = place;
        place += count;
    }
    for (int r = n; r < rows; ++r) {
        // The position is taken and then advanced, so the next hard row with the same last unknown
        // lands right behind.
        order[r] = after[order[r]]++;
    }
    free_array(&after, n);
    return order;
}

// Systems of the packed storage (2n <= 50) are solved in a dense copy: at that size the list rows' upkeep
// costs more than the arithmetic.
constexpr int kDenseMaxRows = 50;

// og_row_solve on a dense copy of the system in the same order, operation for operation: the same
// candidates (rows with an entry in the column), the same scaled pivot (earlier row on ties), the same
// updates, skipped where a row update would be (|multiplier| < 2^-52), and the same back-substitution.
// Each row's envelope (its last nonzero column) bounds the work to the band, and the right-hand sides'
// few columns are updated inline. The stored matrix is left as it is. On success the unknowns are written.
bool solve_dense(og_fit* fit, int* status) {
    og_lsq_system* sys = fit->system;
    og_row_matrix* m = sys->matrix;
    const int rows = sys->rows, k = sys->rhs_len;
    double a[kDenseMaxRows * kDenseMaxRows];
    int last[kDenseMaxRows];
    int place[kDenseMaxRows];
    double* rhs[kDenseMaxRows];
    const auto at = [&a, rows](int i, int j) -> double& { return a[i * rows + j]; };
    // The stored lower triangle, read once; the mirror and the order are applied from it.
    double lower[kDenseMaxRows * kDenseMaxRows];
    og_row_matrix_read_block(m, rows, lower);
    const int n = sys->nunknown;
    int* order = kkt_order(sys, [&lower, rows, n](int r) {
        int lastj = 0;
        for (int j = 0; j < n; ++j) {
            // Only columns of unknowns count. A hard row without a nonzero entry gives 0 and is
            // placed after the first unknown.
            lastj = lower[r * rows + j] != 0.0 ? j : lastj;
        }
        return lastj;
    });
    // Only the pointers are rearranged. The elimination works in the system's own right-hand
    // sides, so their contents are overwritten even though the matrix is a copy.
    for (int r = 0; r < rows; ++r) {
        place[r] = order != nullptr ? order[r] : r;
        rhs[place[r]] = sys->rhs[r];
    }
    for (int i = 0; i < rows; ++i) {
        const int pi = place[i];
        for (int j = 0; j <= i; ++j) {
            const double v = lower[i * rows + j];
            // The new order can put an entry on either side of the diagonal, so both mirror places
            // are written from the one stored value.
            at(pi, place[j]) = v;
            at(place[j], pi) = v;
        }
    }
    // The rows are banded: each envelope is found from the row's far end.
    for (int i = 0; i < rows; ++i) {
        // An empty row ends at -1, which makes the loops over its envelope run zero times.
        int c = rows - 1;
        while (c >= 0 && at(i, c) == 0.0) {
            --c;
        }
        last[i] = c;
    }
    bool solved = true;
    for (int j = 0; j < rows && solved; ++j) {
        int p = -1;
        double best = 0.0;
        for (int i = j; i < rows; ++i) {
            if (at(i, j) == 0.0) {
                continue;
            }
            double largest = 0.0;
            // The pivot is judged relative to the largest entry of its row from column j on. A row
            // 2, 8 scores 0.25 and a row 1, 1 scores 1, so the second wins despite its smaller
            // entry.
            for (int c = j; c <= last[i]; ++c) {
                const double v = std::fabs(at(i, c));
                largest = v > largest ? v : largest;
            }
            const double q = largest > 0.0 ? std::fabs(at(i, j)) / largest : 0.0;
            // The strict comparison keeps the earlier row when two score the same.
            if (q > best) {
                p = i;
                best = q;
            }
        }
        // Without a candidate best is still 0 and p still -1, so this test also keeps p from being
        // used as an index.
        if (!(best > OG_EPS)) {
            solved = false;
            break;
        }
        if (p != j) {
            std::swap_ranges(&at(p, 0), &at(p, 0) + rows, &at(j, 0));
            // The envelope and the right-hand side belong to the row and must move with it.
            std::swap(last[p], last[j]);
            std::swap(rhs[p], rhs[j]);
        }
        const double inv = 1.0 / at(j, j);
        // The pivot row is scaled to a pivot of 1, which is implied and stored as 0.
        // Back-substitution therefore starts right of the diagonal and never divides.
        at(j, j) = 0.0;
        for (int c = j + 1; c <= last[j]; ++c) {
            at(j, c) *= inv;
        }
        for (int c = 0; c < k; ++c) {
            rhs[j][c] = inv * rhs[j][c];
        }
        for (int i = j + 1; i < rows; ++i) {
            const double h = at(i, j);
            if (h == 0.0) {
                continue;
            }
            at(i, j) = 0.0;
            for (int c = 0; c < k; ++c) {
                // The right-hand side is updated before the test for a tiny multiplier, so it
                // changes even where the row update is skipped.
                rhs[i][c] -= h * rhs[j][c];
            }
            const double x = -h;
            if (std::fabs(x) < OG_EPS) {
                continue;
            }
            for (int c = j + 1; c <= last[j]; ++c) {
                at(i, c) += x * at(j, c);
            }
            // Subtracting a longer pivot row fills the shorter one: an envelope ending at column 4
            // reaches 6 when the pivot row ends there. Without this the later loops would miss the
            // new entries.
            last[i] = std::max(last[i], last[j]);
        }
    }
    if (solved) {
        // From the bottom up, every rhs[c] with c greater than i is already a solution when row i
        // uses it.
        for (int i = rows - 1; i >= 0; --i) {
            for (int c = i + 1; c <= last[i]; ++c) {
                const double x = at(i, c);
                if (x != 0.0) {
                    for (int r = 0; r < k; ++r) {
                        rhs[i][r] -= x * rhs[c][r];
                    }
                }
            }
        }
        // Back to the system's order: unknown r's solution sits at its place.
        double* placed[kDenseMaxRows] = {};
        for (int r = 0; r < rows; ++r) {
            placed[r] = rhs[place[r]];
        }
        // The entries from nunknown on are multipliers; slot states never refer to them, so they
        // are not written anywhere.
        write_unknowns(fit, placed);
    }
    if (order != nullptr) {
        free_array(&order, rows);
    }
    set_status(status, solved ? 0 : 1);
    return solved;
}

// Eliminates the system; on success writes the unknowns. False on failure.
bool solve_system(og_fit* fit, Solver solver, int* status) {
    // Fails with status 1 when og_fit_prepare has not created a system.
    og_lsq_system* sys = fit != nullptr ? fit->system : nullptr;
    if (sys == nullptr) {
        set_status(status, 1);
        return false;
    }
    // A tracked solve never asks for the square form. A square system needs neither the multiplier
    // order nor the mirroring below.
    bool square = solver != Solver::Tracked && og_lsq_make_square(sys) == 1;
    // The dense copy reproduces og_row_solve alone, so the natural and tracked solves go through
    // the row lists whatever the size.
    if (!square && solver == Solver::Scaled && sys->matrix->kind == OG_KKT_PACKED &&
        sys->rows <= kDenseMaxRows) {
        return solve_dense(fit, status);
    }
    int rows = sys->rows;
    sys->matrix->used = rows;
    int* order = nullptr;
    og_row_matrix* companion = solver == Solver::Tracked ? sys->param_matrix : nullptr;
    if (!square) {
        // The order is found by walking the entry lists of the rows, so the conversion has to come
        // first.
        og_row_matrix_convert(sys->matrix, OG_ROWS_LIST);
        // The natural solve keeps the system's own order by definition. The order keeps the lower
        // triangle lower (unknowns stay in order, each multiplier comes after its columns), so it is
        // applied before the mirroring, where no row needs sorting.
        order = solver != Solver::Natural ? kkt_order(sys, [sys, n = sys->nunknown](int r) {
            int last = 0;
            for (const og_row_entry* e = sys->matrix->rows[r].first; e != nullptr; e = e->next) {
                // Columns from n on belong to multipliers and are ignored when looking for the
                // last unknown.
                last = e->column < n && e->column > last ? e->column : last;
            }
            return last;
        })
                                          : nullptr;
        // The companion's rows describe the same equations as the matrix rows and have to be moved
        // with them. Here || means that the first failure stops the work.
        if (order != nullptr &&
            (og_row_matrix_permute(sys->matrix, order) != 0 ||
             (companion != nullptr && og_row_matrix_permute_rows(companion, order, rows) != 0))) {
            free_array(&order, rows);
            set_status(status, 1);
            return false;
        }
        // The system stores only its lower triangle, while the elimination exchanges and updates
        // full rows.
        og_row_matrix_mirror_lower(sys->matrix);
    }
    // Elimination exchanges right-hand sides with their rows; a copy of the pointers keeps the system's
    // own array in block order.
    auto** solution = alloc_array<double*>(rows);
    for (int r = 0; r < rows; ++r) {
        solution[order != nullptr ? order[r] : r] = sys->rhs[r];
    }
    // Starts as a failure, so only a solver that reports 0 lets the unknowns be written.
    int st = 1;
    switch (solver) {
        case Solver::Scaled:
            og_row_solve(sys->matrix, solution, sys->rhs_len, &st);
            break;
        case Solver::Natural:
            og_row_solve_natural(sys->matrix, solution, sys->rhs_len, &st);
            break;
        case Solver::Tracked:
            og_row_solve_tracked(sys->matrix, solution, sys->rhs_len, sys->param_matrix, &st);
            break;
    }
    if (order != nullptr) {
        // Back to the system's order: unknown r's solution and companion row sit at order[r].
        auto** placed = alloc_array<double*>(rows);
        for (int r = 0; r < rows; ++r) {
            // With the order 0, 2, 4, 3, 1, the solution of unknown 1 is read from position 2 and
            // that of unknown 2 from position 4.
            placed[r] = solution[order[r]];
        }
        free_array(&solution, rows);
        solution = placed;
        if (companion != nullptr) {
            // The inverse order returns the companion rows to their unknowns, for the example 0,
            // 4, 1, 3, 2. build_map depends on it, since it looks up row u for unknown u.
            int* back = alloc_array<int>(rows);
            for (int r = 0; r < rows; ++r) {
                back[order[r]] = r;
            }
            og_row_matrix_permute_rows(companion, back, rows);
            free_array(&back, rows);
        }
        free_array(&order, rows);
    }
    if (st == 0) {
        write_unknowns(fit, solution);
    }
    free_array(&solution, rows);
    set_status(status, st == 0 ? 0 : 1);
    return st == 0;
}

// Turns the companion matrix into one list per parameter, holding the control values that follow
// it and their coefficients. It must run after the tracked solve, when row u tells how unknown u
// depends on the parameters.
og_param_map* build_map(og_fit* fit) {
    og_lsq_system* sys = fit->system;
    og_row_matrix* pm = sys->param_matrix;
    int n = fit->nunknown;
    int P = fit->nparam;
    for (int u = 0; u < n; ++u) {
        for (const og_row_entry* e = pm->rows[u].first; e != nullptr; e = e->next) {
            // The companion can have columns beyond the parameters counted in the fit; the map is
            // widened to the last column in use.
            if (e->column + 1 > P) {
                P = e->column + 1;
            }
        }
    }
    if (P == 0) {
        return nullptr;
    }
    auto* map = static_cast<og_param_map*>(og_alloc(sizeof(og_param_map)));
    std::memset(map, 0, sizeof(og_param_map));
    map->mode = fit->mode;
    map->nparam = P;
    map->dim = fit->dim;
    map->count = alloc_array<int>(P);
    map->coefs = alloc_array<double*>(P);
    map->targets = alloc_array<double**>(P);
    // First pass only counts, to size the array; nsource is then reset and counts again while the
    // array is filled.
    for (int i = 0; i < fit->nobj; ++i) {
        map->nsource += fit->objects[i]->source != nullptr ? 1 : 0;
    }
    map->sources = alloc_array<void*>(map->nsource);
    map->nsource = 0;
    for (int i = 0; i < fit->nobj; ++i) {
        if (fit->objects[i]->source != nullptr) {
            map->sources[map->nsource++] = fit->objects[i]->source;
        }
    }
    for (int k = 0; k < P; ++k) {
        map->count[k] = 0;
    }
    // Goes over slots and not unknowns, so tied slots each become a target. An unknown shared by
    // two slots adds 2 to the count of a parameter it depends on.
    for (int s = 0; s < fit->nslot; ++s) {
        int u = fit->state[s];
        if (u < 0) {
            continue;
        }
        for (og_row_entry* e = pm->rows[u].first; e != nullptr; e = e->next) {
            // A negligible entry is zeroed in the companion itself, so the filling pass, which
            // tests for nonzero, takes exactly the entries counted here.
            if (std::fabs(e->value) < MAP_FACTOR_MIN) {
                e->value = 0.0;
            } else {
                ++map->count[e->column];
            }
        }
    }
    for (int k = 0; k < P; ++k) {
        map->coefs[k] = alloc_array<double>(map->count[k]);
        map->targets[k] = alloc_array<double*>(map->count[k]);
        // The count is reused as the fill position and ends at its former value, which
        // og_param_map_free needs as the array size.
        map->count[k] = 0;
    }
    for (int s = 0; s < fit->nslot; ++s) {
        int u = fit->state[s];
        if (u < 0) {
            continue;
        }
        for (const og_row_entry* e = pm->rows[u].first; e != nullptr; e = e->next) {
            if (e->value != 0.0) {
                int k = e->column;
                map->coefs[k][map->count[k]] = e->value;
                // The target is a pointer into the patch's control points, so the map is usable
                // only while those arrays stay in place.
                map->targets[k][map->count[k]] = og_fit_slot_value(fit, s);
                ++map->count[k];
            }
        }
    }
    return map;
}

// The scalar parameters of group k: the first, how many, and where its values start. False when k is
// not a group of the map.
bool map_group(const og_param_map* map, int k, int* first, int* size, int* value_at) {
    // The outputs may be filled even when the result is false, so callers must check it before
    // using them.
    if (k < 0) {
        return false;
    }
    // A parameter is a whole point here: with dim 3, group 2 is parameter 2 and its value starts
    // at double 6.
    if (map->mode == OG_FIT_POINTS) {
        *first = k;
        *size = 1;
        *value_at = k * map->dim;
        return k < map->nparam;
    }
    if (map->ngroup > 0) {
        if (k >= map->ngroup) {
            return false;
        }
        *first = map->group_start[k];
        *size = map->group_size[k];
    } else {
        // Without explicit groups, dim consecutive scalars form one group. With dim 3 and 7
        // parameters, group 1 covers 3 to 5, while group 2 would end at 9 and is refused.
        int d = map->dim > 0 ? map->dim : 1;
        *first = k * d;
        *size = d;
    }
    *value_at = *first;
    return *first + *size <= map->nparam;
}

// Doubles of one group's value.
int group_width(const og_param_map* map, int size) {
    return map->mode == OG_FIT_POINTS ? map->dim : size;
}

// Values are allocated on first use, all zero; passing 0 takes the map's own dimension.
bool ensure_values(og_param_map* map) {
    if (map->values == nullptr) {
        int st = 0;
        og_param_map_values(map, 0, &st);
    }
    return map->values != nullptr;
}

// The old nvalue and ngroup give the sizes to release, so they are cleared afterwards. The
// explicit groups go as well, which means that og_param_map_values returns a grouped map to
// uniform groups.
void free_values(og_param_map* map) {
    og_free_doubles(&map->values, map->nvalue);
    map->nvalue = 0;
    free_array(&map->group_size, map->ngroup);
    free_array(&map->group_start, map->ngroup);
    map->ngroup = 0;
}

}  // namespace

og_fit* og_fit_new(void* const* objects, int n, int mode, int* status) {
    return create_from(objects, nullptr, n, mode, status);
}

og_fit* og_fit_new_one(void* object, int mode, int* status) {
    void* objects[1] = {object};
    int st = 0;
    og_fit* fit = og_fit_new(objects, 1, mode, &st);
    // One object cannot disagree with itself on dimension, so the only status above 1 here is the
    // one for an unknown mode; it is reported as 2.
    set_status(status, st > 1 ? 2 : st);
    return fit;
}

og_fit* og_fit_new_mixed(void* const* objects, const int* kinds, int n, int mode, int* status) {
    // create_from would read null kinds as splines throughout; a mixed fit insists on being told.
    if (kinds == nullptr) {
        set_status(status, 1);
        return nullptr;
    }
    return create_from(objects, kinds, n, mode, status);
}

int og_fit_mode(const og_fit* fit) {
    return fit != nullptr ? fit->mode : -1;
}

int og_fit_dim(const og_fit* fit, int i) {
    return valid_object(fit, i) ? fit->objects[i]->dim : -1;
}

void* og_fit_object(const og_fit* fit, int i) {
    // Null means either an index out of range or a patch that has no source object.
    return valid_object(fit, i) ? fit->objects[i]->source : nullptr;
}

int og_fit_object_index(const og_fit* fit, const void* source) {
    if (fit == nullptr) {
        return -1;
    }
    // Searched from the end, so for a source used more than once the last index is returned. A
    // null source finds the last patch without one.
    for (int i = fit->nobj - 1; i >= 0; --i) {
        if (fit->objects[i]->source == source) {
            return i;
        }
    }
    return -1;
}

// Row-major with the last direction running fastest: with 4 by 5 points, the indices 2, 3 give 2 *
// 5 + 3 = 13. Neither the object nor the indices are checked.
int og_fit_point_index(const og_fit* fit, int i, const int* multi) {
    const og_patch* patch = fit->objects[i];
    int index = 0;
    for (int d = 0; d < patch->ndir; ++d) {
        index = index * patch->ncp[d] + multi[d];
    }
    return index;
}

double* og_fit_point_ptr(const og_fit* fit, int i, const int* multi) {
    return fit->objects[i]->points[og_fit_point_index(fit, i, multi)];
}

// For an object starting at slot 12 with dim 3 in coordinate mode, point 13 begins at 12 + 3 * 13
// = 51.
int og_fit_point_slot(const og_fit* fit, int i, const int* multi) {
    return fit->first_slot[i] + slots_per_point(fit, i) * og_fit_point_index(fit, i, multi);
}

// In coordinate mode multi_c has one more entry than there are directions, the coordinate. It is
// not read in point mode, where the slot is the whole point.
int og_fit_coord_slot(const og_fit* fit, int i, const int* multi_c) {
    int slot = og_fit_point_slot(fit, i, multi_c);
    return fit->mode == OG_FIT_COORDS ? slot + multi_c[fit->objects[i]->ndir] : slot;
}

// The reverse of the slot numbering: slot 53 of an object starting at 12 with dim 3 is local slot
// 41, thus point 13, coordinate 2.
double* og_fit_slot_value(const og_fit* fit, int slot) {
    int i = object_of_slot(fit, slot);
    int local = slot - fit->first_slot[i];
    if (fit->mode == OG_FIT_POINTS) {
        return fit->objects[i]->points[local];
    }
    int dim = fit->objects[i]->dim;
    return fit->objects[i]->points[local / dim] + local % dim;
}

// A fixed point gets no unknown and stays at the value it has now, so the value should be in place
// before the solve.
int og_fit_fix_point(og_fit* fit, int i, const int* multi) {
    set_point_state(fit, i, multi, OG_SLOT_FIXED);
    return 0;
}

int og_fit_fix_coord(og_fit* fit, int i, const int* multi_c) {
    fit->state[og_fit_coord_slot(fit, i, multi_c)] = OG_SLOT_FIXED;
    return 0;
}

int og_fit_fix_all(og_fit* fit, int i) {
    for (int s = 0; s < fit->slot_count[i]; ++s) {
        fit->state[fit->first_slot[i] + s] = OG_SLOT_FIXED;
    }
    return 0;
}

int og_fit_fix_curve_ends(og_fit* fit, int i, int a, int b) {
    int N = fit->objects[i]->ncp[0];
    for (int k = 0; k < N; ++k) {
        // With 6 points, a = 1 and b = 2, points 0, 4 and 5 are fixed. When the two ends meet or
        // overlap, every point is.
        if (a + b >= N || k < a || k >= N - b) {
            set_point_index_state(fit, i, k, OG_SLOT_FIXED);
        }
    }
    return 0;
}

int og_fit_fix_layers(og_fit* fit, int i, const int* widths) {
    const og_patch* patch = fit->objects[i];
    for_each_point(fit, i, [&](const int* multi) {
        for (int d = 0; d < patch->ndir; ++d) {
            // One width serves both ends of a direction: 6 points and width 2 fix the indices 0,
            // 1, 4 and 5. One direction is enough to fix the point, and the return only ends the
            // visit to that point.
            if (multi[d] < widths[d] || multi[d] >= patch->ncp[d] - widths[d]) {
                og_fit_fix_point(fit, i, multi);
                return;
            }
        }
    });
    return 0;
}

// The widths go round the border: low side of direction 1, high side of direction 0, high side of
// direction 1, low side of direction 0. When opposite widths cover a direction, all points are
// fixed. Patches without exactly two directions give -1.
int og_fit_fix_border(og_fit* fit, int i, int first1, int last0, int last1, int first0) {
    const og_patch* patch = fit->objects[i];
    if (patch->ndir != 2) {
        return -1;
    }
    int N0 = patch->ncp[0];
    int N1 = patch->ncp[1];
    bool all = first1 + last1 >= N1 || last0 + first0 >= N0;
    for_each_point(fit, i, [&](const int* multi) {
        if (all || multi[1] < first1 || multi[0] >= N0 - last0 || multi[1] >= N1 - last1 ||
            multi[0] < first0) {
            og_fit_fix_point(fit, i, multi);
        }
    });
    return 0;
}

int og_fit_fix_border1(og_fit* fit, int i) {
    return og_fit_fix_border(fit, i, 1, 1, 1, 1);
}

int og_fit_free_point(og_fit* fit, int i, const int* multi) {
    set_point_state(fit, i, multi, OG_SLOT_FREE);
    return 0;
}

// Frees the control points from range[0] to range[2], both included, as og_patch_influence finds
// them around t. Returns how many, or 0 for a bad object or a failed search.
int og_fit_free_near(og_fit* fit, int i, int order, double t, int want) {
    if (!valid_object(fit, i)) {
        return 0;
    }
    int range[3] = {};
    int st = 0;
    og_patch_influence(fit->objects[i], t, order, want, range, &st, 0);
    if (st < 0) {
        return 0;
    }
    for (int k = range[0]; k <= range[2]; ++k) {
        set_point_index_state(fit, i, k, OG_SLOT_FREE);
    }
    return range[2] - range[0] + 1;
}

void og_fit_tie_slots(og_fit* fit, int a, int b, int* status) {
    set_status(status, 0);
    if (a == b) {
        return;
    }
    // A tie is always recorded in the higher slot and points to the lower one, as number_slots
    // requires.
    int lo = a < b ? a : b;
    int hi = a < b ? b : a;
    int s = fit->state[lo];
    int t = fit->state[hi];
    int w = slot_width(fit);
    if (s == OG_SLOT_FREE) {
        if (t == OG_SLOT_FREE) {
            fit->state[hi] = lo;
        } else if (t == OG_SLOT_FIXED) {
            // The free slot takes over the fixed value and becomes fixed as well. A control point
            // has changed at once, before any solve, hence the invalidation.
            og_vec_copy(og_fit_slot_value(fit, hi), og_fit_slot_value(fit, lo), w);
            fit->state[lo] = OG_SLOT_FIXED;
            invalidate_sources(fit);
        } else if (t <= -3) {
            // States from -3 down are parameters: the free lower slot joins the parameter of the
            // higher one.
            fit->state[lo] = t;
        } else {
            // The higher slot is already tied to another slot, and redirecting it would lose that
            // tie.
            set_status(status, -1);
        }
    } else if (s == OG_SLOT_FIXED) {
        if (t == OG_SLOT_FREE) {
            og_vec_copy(og_fit_slot_value(fit, lo), og_fit_slot_value(fit, hi), w);
            fit->state[hi] = OG_SLOT_FIXED;
            invalidate_sources(fit);
        } else {
            // A fixed lower slot accepts only a free partner: -2 means that both are fixed, -3
            // that the higher one is tied or a parameter. The states stay as they were.
            set_status(status, t == OG_SLOT_FIXED ? -2 : -3);
        }
    } else if (t == OG_SLOT_FREE) {
        // The higher slot copies the lower one's tie or parameter instead of pointing to it. If 5
        // is tied to 2, tying 9 to 5 records 2 for slot 9.
        fit->state[hi] = s;
    } else {
        set_status(status, t == OG_SLOT_FIXED ? -5 : -6);
    }
}

void og_fit_tie_points(og_fit* fit, int i, const int* multi_c, int j, const int* multi_c2, int* status) {
    og_fit_tie_slots(fit, og_fit_coord_slot(fit, i, multi_c), og_fit_coord_slot(fit, j, multi_c2), status);
}

void og_fit_close(og_fit* fit, int i, int d, int k, int* status) {
    set_status(status, 0);
    if (!valid_object(fit, i) || d < 0 || d >= fit->objects[i]->ndir) {
        set_status(status, -1);
        return;
    }
    const og_patch* patch = fit->objects[i];
    int N = patch->ncp[d];
    // Closing leaves N - k distinct layers in direction d; fewer than the number of spans is
    // refused with status 1.
    if (N - k < patch->spans[d]) {
        set_status(status, 1);
        return;
    }
    int per = slots_per_point(fit, i);
    int result = 0;
    for_each_point(fit, i, [&](const int* multi) {
        if (multi[d] >= k) {
            return;
        }
        int other[OG_PATCH_MAX_DIRS];
        for (int e = 0; e < patch->ndir; ++e) {
            other[e] = multi[e];
        }
        // The first k layers meet the last k: with 8 points and k = 3, the pairs are 0 and 5, 1
        // and 6, 2 and 7.
        other[d] = multi[d] + N - k;
        int a = og_fit_point_slot(fit, i, multi);
        int b = og_fit_point_slot(fit, i, other);
        for (int c = 0; c < per; ++c) {
            int st = 0;
            og_fit_tie_slots(fit, a + c, b + c, &st);
            // The first error is the one reported, but the remaining ties are still made.
            if (st != 0 && result == 0) {
                result = st;
            }
        }
    });
    set_status(status, result);
}

void og_fit_close_periodic(og_fit* fit, int i, int d, int* status) {
    if (!valid_object(fit, i) || d < 0 || d >= fit->objects[i]->ndir) {
        set_status(status, -1);
        return;
    }
    // A periodic direction repeats as many control points as its degree, so cubic means three tied
    // layers.
    og_fit_close(fit, i, d, fit->objects[i]->degree[d], status);
}

void og_fit_collapse_edge(og_fit* fit, int i, int d, int side, int* status) {
    set_status(status, 0);
    if (!valid_object(fit, i) || d < 0 || d >= fit->objects[i]->ndir) {
        set_status(status, -1);
        return;
    }
    const og_patch* patch = fit->objects[i];
    int at = side == 0 ? 0 : patch->ncp[d] - 1;
    int first_multi[OG_PATCH_MAX_DIRS] = {};
    first_multi[d] = at;
    // The edge point whose other indices are all 0 has the lowest slot on the edge, so it is the
    // lower partner in each tie and the whole edge ends up as one point.
    int first = og_fit_point_slot(fit, i, first_multi);
    int per = slots_per_point(fit, i);
    int result = 0;
    for_each_point(fit, i, [&](const int* multi) {
        if (multi[d] != at) {
            return;
        }
        int slot = og_fit_point_slot(fit, i, multi);
        for (int c = 0; c < per && slot != first; ++c) {
            int st = 0;
            og_fit_tie_slots(fit, first + c, slot + c, &st);
            if (st != 0 && result == 0) {
                result = st;
            }
        }
    });
    set_status(status, result);
}

int og_fit_param_point(og_fit* fit, int i, const int* multi) {
    int first = og_fit_point_slot(fit, i, multi);
    // Every slot gets a parameter number of its own: a point with dim 3 uses three in coordinate
    // mode and one in point mode.
    for (int c = 0; c < slots_per_point(fit, i); ++c) {
        fit->state[first + c] = og_param_state(fit->nparam++);
    }
    return 0;
}

int og_fit_param_coord(og_fit* fit, int i, const int* multi_c) {
    fit->state[og_fit_coord_slot(fit, i, multi_c)] = og_param_state(fit->nparam++);
    return 0;
}

void og_fit_prepare(og_fit* fit, int* status) {
    // A second call is refused before number_slots runs, which would otherwise read unknown
    // numbers as ties. A fit with nothing free also gives 1, as there is nothing to solve.
    if (fit == nullptr || fit->system != nullptr || !number_slots(fit) || fit->nunknown == 0) {
        set_status(status, 1);
        return;
    }
    int st = 0;
    // The companion matrix is requested only when the fit has parameters.
    fit->system = og_lsq_new(fit->nunknown, fit->rhs_len, fit->nparam > 0 ? 1 : 0, &st);
    set_status(status, st == 0 ? 0 : 1);
}

void og_fit_solve(og_fit* fit, int* status) {
    if (solve_system(fit, Solver::Scaled, status)) {
        invalidate_sources(fit);
    }
}

void og_fit_solve_natural(og_fit* fit, int* status) {
    if (solve_system(fit, Solver::Natural, status)) {
        invalidate_sources(fit);
    }
}

void og_fit_solve_params(og_fit* fit, og_param_map** map_out, int* status) {
    if (map_out != nullptr) {
        *map_out = nullptr;
    }
    // After a failed solve the caller's map pointer is already null and no control point has been
    // written.
    if (!solve_system(fit, Solver::Tracked, status)) {
        return;
    }
    // A parameter slot has no unknown, so the solve leaves its old value. It is set to 0, the
    // value at which a new map starts its parameters.
    for (int s = 0; s < fit->nslot; ++s) {
        if (fit->state[s] <= -3) {
            og_vec_zero(og_fit_slot_value(fit, s), slot_width(fit));
        }
    }
    invalidate_sources(fit);
    if (map_out != nullptr && fit->system->param_matrix != nullptr) {
        *map_out = build_map(fit);
    }
}

void og_fit_reset_rows(og_fit* fit, int* status) {
    if (fit == nullptr || fit->system == nullptr) {
        set_status(status, 1);
        return;
    }
    og_lsq_reset(fit->system, status);
}

int og_fit_hard_room(const og_fit* fit) {
    // How many more rows the system can take beyond those it has now; -1 before og_fit_prepare.
    return fit != nullptr && fit->system != nullptr ? fit->system->capacity - fit->system->rows : -1;
}

int og_fit_hard_count(const og_fit* fit) {
    // Rows beyond the unknowns are the hard ones, one multiplier each.
    return fit != nullptr && fit->system != nullptr ? fit->system->rows - fit->system->nunknown : -1;
}

void og_fit_destroy(og_fit** fit, int* status) {
    set_status(status, 0);
    if (fit == nullptr || *fit == nullptr) {
        return;
    }
    og_fit* f = *fit;
    // The patches go first, while the object and ownership arrays are still there. The fit itself
    // goes last, since its counts give the array sizes.
    free_patches(f->objects, f->owned, f->nobj);
    og_lsq_release_buffer();
    free_array(&f->objects, f->nobj);
    free_array(&f->owned, f->nobj);
    free_array(&f->slot_count, f->nobj);
    free_array(&f->first_slot, f->nobj);
    free_array(&f->state, f->nslot);
    og_lsq_free(&f->system, nullptr);
    og_release_ptr(fit, sizeof(og_fit));
}

int og_param_map_values(og_param_map* map, int d, int* status) {
    set_status(status, 0);
    if (map == nullptr) {
        set_status(status, 1);
        return 0;
    }
    if (d == 0) {
        d = map->dim;
    }
    // In point mode the dimension is set by the control points and cannot be changed; in
    // coordinate mode d becomes the size of the uniform groups. A refused d leaves the map as it
    // was.
    if (d <= 0 || (map->mode == OG_FIT_POINTS && d != map->dim)) {
        set_status(status, 1);
        return map->dim;
    }
    free_values(map);
    map->dim = d;
    // Four point parameters with dim 3 take 12 doubles. Earlier values are lost and start again at
    // zero, while the control points are not moved.
    map->nvalue = map->nparam * d;
    map->values = og_alloc_doubles(map->nvalue);
    og_vec_zero(map->values, map->nvalue);
    return d;
}

// Splits the scalar parameters into consecutive groups of chosen sizes: 3, 1, 2 start at 0, 3, 4
// and take 6 doubles. Whether a group fits within the parameters is checked when it is used.
void og_param_map_groups(og_param_map* map, int n, const int* sizes, int* status) {
    if (map == nullptr || map->mode != OG_FIT_COORDS || n <= 0 || sizes == nullptr) {
        set_status(status, 1);
        return;
    }
    free_values(map);
    map->ngroup = n;
    map->group_size = alloc_array<int>(n);
    map->group_start = alloc_array<int>(n);
    int total = 0;
    for (int k = 0; k < n; ++k) {
        map->group_size[k] = sizes[k];
        map->group_start[k] = total;
        total += sizes[k];
    }
    map->nvalue = total;
    map->values = og_alloc_doubles(total);
    og_vec_zero(map->values, total);
    set_status(status, 0);
}

void og_param_map_get(og_param_map* map, int k, double* out, int* status) {
    int first = 0, size = 0, at = 0;
    if (map == nullptr || out == nullptr || !map_group(map, k, &first, &size, &at) || !ensure_values(map)) {
        set_status(status, 1);
        return;
    }
    og_vec_copy(map->values + at, out, group_width(map, size));
    set_status(status, 0);
}

// The solution depends linearly on the parameters, so a move adds coefficient times delta to each
// following control value. With coefficient 0.5 and delta 2 the value rises by 1.
void og_param_map_move(og_param_map* map, int k, const double* delta, int* status) {
    int first = 0, size = 0, at = 0;
    if (map == nullptr || delta == nullptr || !map_group(map, k, &first, &size, &at) || !ensure_values(map)) {
        set_status(status, 1);
        return;
    }
    og_vec_add(map->values + at, delta, map->values + at, group_width(map, size));
    if (map->mode == OG_FIT_POINTS) {
        for (int t = 0; t < map->count[k]; ++t) {
            // One coefficient scales the whole delta vector, because the target is a complete
            // point.
            og_vec_add_scaled_in_place(map->coefs[k][t], delta, map->targets[k][t], map->dim);
        }
    } else {
        for (int i = 0; i < size; ++i) {
            // In coordinate mode each component of delta belongs to a scalar parameter with its
            // own list of targets.
            int p = first + i;
            for (int t = 0; t < map->count[p]; ++t) {
                *map->targets[p][t] += map->coefs[p][t] * delta[i];
            }
        }
    }
    // The targets are the sources' own control points: their boxes and revisions are stale now.
    for (int i = 0; i < map->nsource; ++i) {
        og_invalidate_box(map->sources[i]);
    }
    set_status(status, 0);
}

void og_param_map_set(og_param_map* map, int k, double* value, int* status) {
    int first = 0, size = 0, at = 0;
    if (map == nullptr || value == nullptr || !map_group(map, k, &first, &size, &at) || !ensure_values(map)) {
        set_status(status, 1);
        return;
    }
    int width = group_width(map, size);
    og_work_array delta(width);
    // Control points can only be shifted, so the new value is first turned into a difference from
    // the current one.
    og_vec_sub(value, map->values + at, delta.get(), width);
    og_param_map_move(map, k, delta.get(), status);
    // Adding the difference back may round, so the exact value is stored over the sum; later calls
    // then start from what the caller gave.
    og_vec_copy(map->values + at, value, width);
}

void og_param_map_free(og_param_map** map, int* status) {
    set_status(status, 0);
    if (map == nullptr || *map == nullptr) {
        return;
    }
    og_param_map* m = *map;
    // The counts are the sizes of the inner arrays and must outlive them. Only the list of sources
    // is released, not the sources.
    for (int k = 0; k < m->nparam; ++k) {
        free_array(&m->coefs[k], m->count[k]);
        free_array(&m->targets[k], m->count[k]);
    }
    free_array(&m->coefs, m->nparam);
    free_array(&m->targets, m->nparam);
    free_array(&m->count, m->nparam);
    free_array(&m->sources, m->nsource);
    free_values(m);
    og_release_ptr(map, sizeof(og_param_map));
}
