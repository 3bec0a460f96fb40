#include "CurveKernel/Fit/OgLsq.h"

#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Fit/OgRowMatrix.h"
#include "CurveKernel/Objects/OgSort.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// Systems of at most this many matrix rows keep their normal block packed.
constexpr int PACKED_MAX_ROWS = 50;
// Entries per pool block of the current row's parameter coefficients.
constexpr int PARAM_ROW_BLOCK = 25;
// Soft commits poll the interrupt hook once per this many rows.
constexpr int SOFT_POLL_INTERVAL = 100;

// Process-wide state of the soft commits: the sort buffer (grown to the longest row seen) and the row
// counter.
int* s_index = nullptr;
int s_index_capacity = 0;
int64_t s_soft_rows = 0;

void set_lsq_status(int* status, int value) {
    if (status != nullptr) {
        *status = value;
    }
}

int* index_buffer(int count) {
    if (count > s_index_capacity) {
        og_lsq_release_buffer();
        s_index = static_cast<int*>(og_alloc(sizeof(int) * static_cast<size_t>(count)));
        s_index_capacity = count;
    }
    return s_index;
}

// og_vec_norm_l1 and og_vec_zero in this file: every row calls them on a few doubles, where the call
// costs more than the loop.
double l1(const double* a, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        s += std::fabs(a[i]);
    }
    return s;
}

void zero(double* a, int n) {
    for (int i = 0; i < n; ++i) {
        a[i] = 0.0;
    }
}

// Indices of the row's unknowns in increasing order. A row has no unknown twice, so every sort gives
// the same order; the few unknowns of a curve's row sort fastest by insertion.
constexpr int INSERTION_SORT_MAX = 16;

void sort_unknowns(const int* unknowns, int* order, int count) {
    if (count > INSERTION_SORT_MAX) {
        og_sort_indices_by_int(unknowns, order, count);
        return;
    }
    for (int l = 0; l < count; ++l) {
        int k = l;
        for (; k > 0 && unknowns[order[k - 1]] > unknowns[l]; --k) {
            order[k] = order[k - 1];
        }
        order[k] = l;
    }
}

// Drops the negligible coefficients of the current row and packs the rest to its front; returns their
// number. Every unknown leaves the row's position table.
int clean_row(og_lsq_system* sys) {
    for (int l = 0; l < sys->row_len; ++l) {
        sys->row_pos[sys->row_unknowns[l]] = -1;
    }
    double c =
        100 * OG_EPS *
        (l1(sys->row_coefs, sys->row_len) + l1(sys->row_rhs, sys->rhs_len) / (100.0 * sys->rhs_len) + OG_EPS);
    int j = 0;
    for (int l = 0; l < sys->row_len; ++l) {
        double a = sys->row_coefs[l];
        if (std::fabs(a) > c) {
            sys->row_coefs[j] = a;
            sys->row_unknowns[j] = sys->row_unknowns[l];
            ++j;
        }
    }
    if (sys->row_params != nullptr) {
        og_row_matrix_convert(sys->row_params, OG_ROWS_LIST);
    }
    return j;
}

// The current row after a commit: no coefficients, zero right-hand side, parameters back in tree form.
void finish_row(og_lsq_system* sys) {
    if (sys->row_params != nullptr) {
        og_row_matrix_clear(sys->row_params);
        og_row_matrix_convert(sys->row_params, OG_ROWS_TREE);
    }
    zero(sys->row_rhs, sys->rhs_len);
    zero(sys->row_coefs, sys->row_len);
    sys->row_len = 0;
}

int empty_row_status(const og_lsq_system* sys) {
    return l1(sys->row_rhs, sys->rhs_len) > OG_EPS ? OG_ROW_INCONSISTENT : OG_ROW_EMPTY;
}

// A soft row's outer product added straight into the rows of a packed normal block, with the same
// operations as og_row_matrix_add_to_row and og_vec_add_scaled_in_place: a small fit's many soft rows
// spend more on the calls and their checks than on the few products. The row is count cleaned terms
// (unknowns, coefs) and its right-hand side. False, nothing changed, where the row does not fit this
// form (parameters, sparse rows, more than a curve's few unknowns).
constexpr int PACKED_PRODUCT_MAX = 16;

bool add_packed_product(og_lsq_system* sys, double w, int count, const int* unknowns, const double* row_coefs,
                        const double* row_rhs) {
    og_row_matrix* m = sys->matrix;
    if (sys->row_params != nullptr || m->kind != OG_KKT_PACKED || count > PACKED_PRODUCT_MAX) {
        return false;
    }
    int order[PACKED_PRODUCT_MAX];
    sort_unknowns(unknowns, order, count);
    int columns[PACKED_PRODUCT_MAX];
    double coefs[PACKED_PRODUCT_MAX];
    for (int l = 0; l < count; ++l) {
        columns[l] = unknowns[order[l]];
        coefs[l] = row_coefs[order[l]];
    }
    // Packed rows are 0..size/2 - 1, each holding its columns up to the diagonal.
    if (columns[0] < 0 || columns[count - 1] >= m->size / 2) {
        return false;
    }
    for (int l = 0; l < count; ++l) {
        if (m->rows[columns[l]].values == nullptr || (l > 0 && columns[l] == columns[l - 1])) {
            return false;
        }
    }
    const int k = sys->rhs_len;
    for (int l = 0; l < count; ++l) {
        const int e = columns[l];
        const double f = 2 * w * coefs[l];
        double* row = m->rows[e].values;
        // All loads before the stores: the next row's terms land on the same few entries.
        double sums[PACKED_PRODUCT_MAX];
        for (int c = 0; c <= l; ++c) {
            sums[c] = row[columns[c]] + f * coefs[c];
        }
        for (int c = 0; c <= l; ++c) {
            row[columns[c]] = sums[c];
        }
        double* rhs = sys->rhs[e];
        for (int c = 0; c < k; ++c) {
            rhs[c] += f * row_rhs[c];
        }
    }
    return true;
}

// The soft commits' count and their poll of the interrupt hook.
int count_soft_row(int result) {
    ++s_soft_rows;
    if (s_soft_rows % SOFT_POLL_INTERVAL == 0 && og_poll_interrupt() != 0) {
        return OG_ROW_INTERRUPTED;
    }
    return result;
}

bool row_is_empty(const og_row_matrix* m, int i) {
    return m->rows[i].first == nullptr;
}

}  // namespace

og_lsq_system* og_lsq_new(int n, int rhs_len, int with_params, int* status) {
    if (n < 1 || rhs_len < 1) {
        set_lsq_status(status, 1);
        return nullptr;
    }
    auto* sys = static_cast<og_lsq_system*>(og_alloc(sizeof(og_lsq_system)));
    int capacity = 2 * n;
    sys->rhs_len = rhs_len;
    sys->capacity = capacity;
    sys->nunknown = n;
    sys->rows = n;
    sys->matrix = og_row_matrix_new(capacity, capacity <= PACKED_MAX_ROWS ? OG_KKT_PACKED : OG_ROWS_LIST);
    sys->rhs = static_cast<double**>(og_alloc(sizeof(double*) * static_cast<size_t>(capacity)));
    double* block = og_alloc_doubles(capacity * rhs_len);
    for (int i = 0; i < capacity; ++i) {
        sys->rhs[i] = block + static_cast<size_t>(i) * rhs_len;
    }
    sys->param_matrix = nullptr;
    sys->row_params = nullptr;
    if (with_params != 0) {
        sys->param_matrix = og_row_matrix_new(capacity, OG_ROWS_LIST);
        sys->param_matrix->used = capacity;
        sys->row_params = og_row_matrix_new(1, OG_ROWS_TREE);
        sys->row_params->block_size = PARAM_ROW_BLOCK;
        sys->row_params->used = 1;
    }
    sys->row_len = 0;
    sys->row_pos = static_cast<int*>(og_alloc(sizeof(int) * static_cast<size_t>(n)));
    sys->row_unknowns = static_cast<int*>(og_alloc(sizeof(int) * static_cast<size_t>(n)));
    sys->row_coefs = og_alloc_doubles(n);
    sys->row_rhs = og_alloc_doubles(rhs_len);
    og_vec_zero(sys->row_coefs, n);
    og_lsq_reset(sys, nullptr);
    set_lsq_status(status, 0);
    return sys;
}

void og_lsq_commit_hard(og_lsq_system* sys, int* status) {
    if (sys == nullptr) {
        set_lsq_status(status, -1);
        return;
    }
    int result = 0;
    int j = clean_row(sys);
    if (j == 0) {
        result = empty_row_status(sys);
    } else if (sys->rows < sys->capacity) {
        int d = sys->rows;
        sys->rows = d + 1;
        sys->matrix->used = d + 1;
        for (int l = 0; l < j; ++l) {
            *og_row_matrix_at(sys->matrix, d, sys->row_unknowns[l]) = sys->row_coefs[l];
        }
        og_vec_copy(sys->row_rhs, sys->rhs[d], sys->rhs_len);
        if (sys->row_params != nullptr) {
            og_row_matrix_copy_row(sys->row_params, 0, sys->param_matrix, d);
        }
    } else {
        result = OG_ROW_NO_ROOM;
    }
    finish_row(sys);
    if (og_poll_interrupt() != 0) {
        result = OG_ROW_INTERRUPTED;
    }
    set_lsq_status(status, result);
}

void og_lsq_commit_soft(og_lsq_system* sys, double w, int* status) {
    if (sys == nullptr) {
        set_lsq_status(status, -1);
        return;
    }
    int result = 0;
    int j = clean_row(sys);
    if (j == 0) {
        result = empty_row_status(sys);
    } else if (!add_packed_product(sys, w, j, sys->row_unknowns, sys->row_coefs, sys->row_rhs)) {
        int* order = index_buffer(j);
        sort_unknowns(sys->row_unknowns, order, j);
        og_local_array<int, 16> columns(j);
        og_local_array<double, 16> coefs(j);
        for (int l = 0; l < j; ++l) {
            columns[l] = sys->row_unknowns[order[l]];
            coefs[l] = sys->row_coefs[order[l]];
        }
        for (int l = 0; l < j; ++l) {
            int e = columns[l];
            double f = 2 * w * coefs[l];
            // Unknowns rise along the order, so every column is at or left of the diagonal.
            og_row_matrix_add_to_row(sys->matrix, e, f, columns.get(), coefs.get(), l + 1);
            og_vec_add_scaled_in_place(f, sys->row_rhs, sys->rhs[e], sys->rhs_len);
            if (sys->row_params != nullptr) {
                og_row_matrix_add_row_from(f, sys->row_params, 0, sys->param_matrix, e);
            }
        }
    }
    finish_row(sys);
    set_lsq_status(status, count_soft_row(result));
}

void og_lsq_commit_soft_terms(og_lsq_system* sys, int count, const int* unknowns, const double* coefs,
                              const double* rhs, double w, int* status) {
    if (sys == nullptr || count < 0 || (count > 0 && (unknowns == nullptr || coefs == nullptr)) || rhs == nullptr) {
        set_lsq_status(status, -1);
        return;
    }
    const int k = sys->rhs_len;
    // The fast form needs an empty current row; the terms as the current row would hold them: the
    // right-hand side added to zero, zero terms left out, with clean_row's threshold.
    bool fast = sys->matrix->kind == OG_KKT_PACKED && sys->row_len == 0 && sys->row_params == nullptr &&
                count <= PACKED_PRODUCT_MAX && k <= PACKED_PRODUCT_MAX && l1(sys->row_rhs, k) == 0.0;
    for (int l = 0; l < count && fast; ++l) {
        fast = unknowns[l] >= 0 && unknowns[l] < sys->nunknown;
    }
    if (fast) {
        double row_rhs[PACKED_PRODUCT_MAX];
        for (int c = 0; c < k; ++c) {
            row_rhs[c] = 0.0 + rhs[c];
        }
        const double limit = 100 * OG_EPS * (l1(coefs, count) + l1(row_rhs, k) / (100.0 * k) + OG_EPS);
        int kept_unknowns[PACKED_PRODUCT_MAX];
        double kept_coefs[PACKED_PRODUCT_MAX];
        int j = 0;
        for (int l = 0; l < count; ++l) {
            if (std::fabs(coefs[l]) > limit) {
                kept_unknowns[j] = unknowns[l];
                kept_coefs[j] = coefs[l];
                ++j;
            }
        }
        if (j == 0) {
            set_lsq_status(status, count_soft_row(l1(row_rhs, k) > OG_EPS ? OG_ROW_INCONSISTENT : OG_ROW_EMPTY));
            return;
        }
        if (add_packed_product(sys, w, j, kept_unknowns, kept_coefs, row_rhs)) {
            set_lsq_status(status, count_soft_row(0));
            return;
        }
    }
    // Otherwise through the current row, as the slot and right-hand side calls would enter them.
    for (int l = 0; l < count; ++l) {
        const int u = unknowns[l];
        if (coefs[l] == 0.0) {
            continue;
        }
        if (u < 0 || u >= sys->nunknown) {
            set_lsq_status(status, -1);
            return;
        }
        og_lsq_add_term(sys, u, coefs[l]);
    }
    og_vec_add(sys->row_rhs, rhs, sys->row_rhs, k);
    og_lsq_commit_soft(sys, w, status);
}

void og_lsq_reset(og_lsq_system* sys, int* status) {
    set_lsq_status(status, 0);
    if (sys == nullptr) {
        return;
    }
    int n = sys->nunknown;
    sys->rows = n;
    og_row_matrix_clear(sys->matrix);
    if (sys->matrix->kind == OG_ROWS_LIST) {
        og_row_matrix_convert(sys->matrix, OG_ROWS_TREE);
    }
    sys->matrix->used = n;
    for (int i = 0; i < sys->capacity; ++i) {
        og_vec_zero(sys->rhs[i], sys->rhs_len);
    }
    if (sys->param_matrix != nullptr) {
        og_row_matrix_clear(sys->param_matrix);
    }
    sys->row_len = 0;
    for (int i = 0; i < n; ++i) {
        sys->row_pos[i] = -1;
    }
    og_vec_zero(sys->row_coefs, n);
    og_vec_zero(sys->row_rhs, sys->rhs_len);
    if (sys->row_params != nullptr) {
        og_row_matrix_clear(sys->row_params);
        og_row_matrix_convert(sys->row_params, OG_ROWS_TREE);
    }
}

int og_lsq_make_square(og_lsq_system* sys) {
    if (sys == nullptr || sys->rows != sys->capacity) {
        return 0;
    }
    int n = sys->nunknown;
    og_row_matrix* m = sys->matrix;
    og_row_matrix* pm = sys->param_matrix;
    og_row_matrix_convert(m, OG_ROWS_LIST);
    if (pm != nullptr) {
        og_row_matrix_convert(pm, OG_ROWS_LIST);
    }
    for (int i = 0; i < n; ++i) {
        if (!row_is_empty(m, i) || (pm != nullptr && !row_is_empty(pm, i)) ||
            l1(sys->rhs[i], sys->rhs_len) >= OG_EPS) {
            return 0;
        }
    }
    for (int j = 0; j < n; ++j) {
        m->rows[j] = m->rows[n + j];
        m->rows[n + j].first = nullptr;
        og_vec_swap(sys->rhs[j], sys->rhs[n + j], sys->rhs_len);
        if (pm != nullptr) {
            pm->rows[j] = pm->rows[n + j];
            pm->rows[n + j].first = nullptr;
        }
    }
    sys->rows = n;
    m->used = n;
    return 1;
}

void og_lsq_clear_row(og_lsq_system* sys, int* status) {
    set_lsq_status(status, 0);
    if (sys == nullptr) {
        return;
    }
    for (int l = 0; l < sys->row_len; ++l) {
        sys->row_pos[sys->row_unknowns[l]] = -1;
    }
    og_vec_zero(sys->row_coefs, sys->row_len);
    og_vec_zero(sys->row_rhs, sys->rhs_len);
    sys->row_len = 0;
    if (sys->row_params != nullptr) {
        og_row_matrix_clear(sys->row_params);
    }
}

void og_lsq_free_contents(og_lsq_system* sys, int* status) {
    set_lsq_status(status, 0);
    if (sys == nullptr) {
        return;
    }
    int n = sys->nunknown;
    og_row_matrix_free(&sys->matrix);
    og_row_matrix_free(&sys->param_matrix);
    og_row_matrix_free(&sys->row_params);
    if (sys->rhs != nullptr) {
        double* block = sys->rhs[0];
        og_free_doubles(&block, sys->capacity * sys->rhs_len);
        og_release_ptr(&sys->rhs, sizeof(double*) * static_cast<size_t>(sys->capacity));
    }
    og_release_ptr(&sys->row_pos, sizeof(int) * static_cast<size_t>(n));
    og_release_ptr(&sys->row_unknowns, sizeof(int) * static_cast<size_t>(n));
    og_free_doubles(&sys->row_coefs, n);
    og_free_doubles(&sys->row_rhs, sys->rhs_len);
    sys->rhs_len = sys->capacity = sys->nunknown = sys->rows = sys->row_len = 0;
}

void og_lsq_free(og_lsq_system** sys, int* status) {
    set_lsq_status(status, 0);
    if (sys == nullptr || *sys == nullptr) {
        return;
    }
    og_lsq_free_contents(*sys, status);
    og_release_ptr(sys, sizeof(og_lsq_system));
}

int64_t og_lsq_soft_row_count() {
    return s_soft_rows;
}

void og_lsq_release_buffer() {
    if (s_index != nullptr) {
        og_release_ptr(&s_index, sizeof(int) * static_cast<size_t>(s_index_capacity));
    }
    s_index_capacity = 0;
}

void og_difference_weights(const double* const* points, int k, double* out, const double* dist, int dim) {
    if (out == nullptr || k < 0) {
        return;
    }
    if (points != nullptr || dist != nullptr) {
        // Chord parameters; the small offset keeps coincident points apart.
        og_work_array parameters(k + 1);
        double* u = parameters.get();
        u[0] = 0.0;
        for (int i = 0; i < k; ++i) {
            double d = dist != nullptr ? dist[i] : og_vec_dist(points[i + 1], points[i], dim);
            u[i + 1] = u[i] + d + 1e-6;
        }
        for (int i = 0; i <= k; ++i) {
            double product = 1.0;
            for (int j = 0; j <= k; ++j) {
                if (j != i) {
                    product *= u[i] - u[j];
                }
            }
            out[i] = 1.0 / product;
        }
    } else {
        for (int i = 0; i <= k; ++i) {
            out[i] = (i % 2 == 0 ? 1.0 : -1.0) * og_binomial(k, i);
        }
    }
    og_vec_normalize(out, k + 1);
}
