#include "CurveKernel/OgSparseElimination.h"

#include <cmath>

#include "CurveKernel/OgConstants.h"
#include "CurveKernel/OgHooks.h"
#include "CurveKernel/OgRowMatrix.h"
#include "CurveKernel/OgVector.h"

namespace {

enum class Pivoting { Scaled, Natural };

// The untracked variants poll the interrupt hook only every this many columns.
constexpr int POLL_INTERVAL = 100;

og_row_entry* first_in_column(const og_row_matrix* m, int i, int j) {
    og_row_entry* e = m->rows[i].first;
    return e != nullptr && e->column == j ? e : nullptr;
}

void scale_row(og_row_matrix* m, int i, double x) {
    for (og_row_entry* e = m->rows[i].first; e != nullptr; e = e->next) {
        e->value *= x;
    }
}

void exchange_rows(og_row_matrix* m, int a, int b) {
    og_row t = m->rows[a];
    m->rows[a] = m->rows[b];
    m->rows[b] = t;
}

// Back-substitution reads right-hand side c for every column c left in a row, so every column must name
// an equation of the system.
bool columns_within(const og_row_matrix* m, int n) {
    for (int i = 0; i < n; ++i) {
        for (const og_row_entry* e = m->rows[i].first; e != nullptr; e = e->next) {
            if (e->column >= n) {
                return false;
            }
        }
    }
    return true;
}

bool usable(og_row_matrix* m, double** rhs, int k, og_row_matrix* companion) {
    if (m == nullptr || m->used < 0 || m->used > m->size || k < 0 || companion == m) {
        return false;
    }
    int n = m->used;
    if (n > 0 && rhs == nullptr) {
        return false;
    }
    for (int i = 0; i < n && k > 0; ++i) {
        if (rhs[i] == nullptr) {
            return false;
        }
    }
    if (companion != nullptr && companion->size < n) {
        return false;
    }
    if (og_row_matrix_convert(m, OG_ROWS_LIST) != 0) {
        return false;
    }
    if (companion != nullptr && og_row_matrix_convert(companion, OG_ROWS_LIST) != 0) {
        return false;
    }
    return columns_within(m, n);
}

// The pivot row for column j, or -1 when the column has no usable pivot.
int choose_pivot(const og_row_matrix* m, int j, int n, Pivoting pivoting) {
    if (pivoting == Pivoting::Scaled) {
        int best = -1;
        double best_quality = 0.0;
        for (int i = j; i < n; ++i) {
            double q = og_row_pivot_ratio(m->rows[i].first, j);
            if (q > best_quality) {
                best = i;
                best_quality = q;
            }
        }
        return best_quality > OG_EPS ? best : -1;
    }
    for (int i = j; i < n; ++i) {
        const og_row_entry* e = first_in_column(m, i, j);
        if (e != nullptr && e->value != 0.0) {
            return std::fabs(e->value) > OG_EPS ? i : -1;
        }
    }
    return -1;
}

void eliminate(og_row_matrix* m, double** rhs, int k, og_row_matrix* companion, Pivoting pivoting,
               int* status) {
    int local_status = 1;
    int* st = status != nullptr ? status : &local_status;
    *st = 1;
    if (!usable(m, rhs, k, companion)) {
        return;
    }
    int n = m->used;
    for (int j = 0; j < n; ++j) {
        bool poll = companion != nullptr || (j + 1) % POLL_INTERVAL == 0;
        if (poll && og_poll_interrupt() != 0) {
            return;
        }
        int p = choose_pivot(m, j, n, pivoting);
        if (p < 0) {
            return;
        }
        if (p != j) {
            exchange_rows(m, p, j);
            double* t = rhs[p];
            rhs[p] = rhs[j];
            rhs[j] = t;
            if (companion != nullptr) {
                exchange_rows(companion, p, j);
            }
        }
        double inv = 1.0 / m->rows[j].first->value;
        og_row_matrix_pop_first(m, j);
        scale_row(m, j, inv);
        og_vec_scale(inv, rhs[j], rhs[j], k);
        if (companion != nullptr) {
            scale_row(companion, j, inv);
        }
        for (int i = j + 1; i < n; ++i) {
            const og_row_entry* e = first_in_column(m, i, j);
            if (e == nullptr) {
                continue;
            }
            double h = e->value;
            og_row_matrix_pop_first(m, i);
            if (pivoting == Pivoting::Natural && std::fabs(h) < OG_EPS) {
                continue;
            }
            og_vec_sub_scaled_in_place(h, rhs[j], rhs[i], k);
            og_row_matrix_add_row(m, -h, j, i);
            if (companion != nullptr) {
                og_row_matrix_add_row(companion, -h, j, i);
            }
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        for (const og_row_entry* e = m->rows[i].first; e != nullptr; e = e->next) {
            og_vec_sub_scaled_in_place(e->value, rhs[e->column], rhs[i], k);
            if (companion != nullptr) {
                og_row_matrix_add_row(companion, -e->value, e->column, i);
            }
        }
    }
    *st = 0;
}

}  // namespace

void og_row_solve(og_row_matrix* m, double** rhs, int k, int* status) {
    eliminate(m, rhs, k, nullptr, Pivoting::Scaled, status);
}

void og_row_solve_tracked(og_row_matrix* m, double** rhs, int k, og_row_matrix* companion, int* status) {
    eliminate(m, rhs, k, companion, Pivoting::Scaled, status);
}

void og_row_solve_natural(og_row_matrix* m, double** rhs, int k, int* status) {
    eliminate(m, rhs, k, nullptr, Pivoting::Natural, status);
}
