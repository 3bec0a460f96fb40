#include "CurveKernel/Fit/OgSparseElimination.h"

#include <algorithm>
#include <cmath>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Fit/OgRowMatrix.h"
#include "CurveKernel/Math/OgVector.h"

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

// The rows waiting at each column: every row from the current column on sits in the bucket of its first
// entry's column, so a column visits only the rows that start there instead of scanning all later rows.
// Rows keep an identity through exchanges (their bucket stays valid when they move); the buckets are
// linked lists through those identities. Workspace: five ints per unknown.
class ColumnIndex {
public:
    explicit ColumnIndex(const og_row_matrix* m) : n_(m->used) {
        if (n_ == 0) {
            return;
        }
        block_ = static_cast<int*>(og_alloc(bytes()));
        head_ = block_;
        link_ = head_ + n_;
        position_ = link_ + n_;
        identity_ = position_ + n_;
        waiting_ = identity_ + n_;
        for (int c = 0; c < n_; ++c) {
            head_[c] = -1;
        }
        for (int i = n_ - 1; i >= 0; --i) {
            position_[i] = i;
            identity_[i] = i;
            file(m, i);
        }
    }
    ~ColumnIndex() {
        if (block_ != nullptr) {
            og_release_ptr(&block_, bytes());
        }
    }
    ColumnIndex(const ColumnIndex&) = delete;
    ColumnIndex& operator=(const ColumnIndex&) = delete;

    // Takes out the rows starting in column j (all at positions >= j); their positions, in increasing
    // order, are then waiting()[0 .. count - 1].
    int take(int j) {
        int count = 0;
        for (int id = head_[j]; id >= 0; id = link_[id]) {
            waiting_[count++] = position_[id];
        }
        head_[j] = -1;
        std::sort(waiting_, waiting_ + count);
        return count;
    }
    const int* waiting() const { return waiting_; }

    // Follows an exchange of the rows at positions a and b.
    void exchange(int a, int b) {
        int t = identity_[a];
        identity_[a] = identity_[b];
        identity_[b] = t;
        position_[identity_[a]] = a;
        position_[identity_[b]] = b;
    }

    // Puts the row at position i into the bucket of its first column (nowhere when it is empty).
    void file(const og_row_matrix* m, int i) {
        const og_row_entry* e = m->rows[i].first;
        if (e != nullptr) {
            int id = identity_[i];
            link_[id] = head_[e->column];
            head_[e->column] = id;
        }
    }

private:
    size_t bytes() const { return sizeof(int) * 5 * static_cast<size_t>(n_); }

    int n_;
    int* block_ = nullptr;
    int* head_ = nullptr;      // per column: first row identity, -1 for none
    int* link_ = nullptr;      // per identity: next in its bucket
    int* position_ = nullptr;  // per identity: its row
    int* identity_ = nullptr;  // per row: its identity
    int* waiting_ = nullptr;   // the positions taken out for one column
};

// The pivot for column j among the rows that start there (positions in increasing order), or -1 when
// the column has no usable pivot. Rows starting elsewhere have no quality, so the choice is the one a
// scan of all rows j..n-1 makes: the best quality, the earlier row on ties.
int choose_pivot(const og_row_matrix* m, int j, const int* rows, int count, Pivoting pivoting) {
    if (pivoting == Pivoting::Scaled) {
        int best = -1;
        double best_quality = 0.0;
        for (int r = 0; r < count; ++r) {
            double q = og_row_pivot_ratio(m->rows[rows[r]].first, j);
            if (q > best_quality) {
                best = rows[r];
                best_quality = q;
            }
        }
        return best_quality > OG_EPS ? best : -1;
    }
    for (int r = 0; r < count; ++r) {
        const og_row_entry* e = first_in_column(m, rows[r], j);
        if (e != nullptr && e->value != 0.0) {
            return std::fabs(e->value) > OG_EPS ? rows[r] : -1;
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
    ColumnIndex index(m);
    for (int j = 0; j < n; ++j) {
        bool poll = companion != nullptr || (j + 1) % POLL_INTERVAL == 0;
        if (poll && og_poll_interrupt() != 0) {
            return;
        }
        int count = index.take(j);
        const int* rows = index.waiting();
        int p = choose_pivot(m, j, rows, count, pivoting);
        if (p < 0) {
            return;
        }
        if (p != j) {
            exchange_rows(m, p, j);
            index.exchange(p, j);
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
        // Later rows in increasing order, as a scan would meet them. The pivot row has left position p; when
        // row j also started here, it now sits at p and only position j drops out.
        int gone = rows[0] == j ? j : p;
        for (int r = 0; r < count; ++r) {
            int i = rows[r];
            if (i == gone) {
                continue;
            }
            const og_row_entry* e = m->rows[i].first;
            double h = e->value;
            og_row_matrix_pop_first(m, i);
            // Written as the skip so that a NaN multiplier still goes through the update.
            if (!(pivoting == Pivoting::Natural && std::fabs(h) < OG_EPS)) {
                og_vec_sub_scaled_in_place(h, rhs[j], rhs[i], k);
                og_row_matrix_add_row(m, -h, j, i);
                if (companion != nullptr) {
                    og_row_matrix_add_row(companion, -h, j, i);
                }
            }
            index.file(m, i);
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
