#pragma once
// The row accumulator of the least-squares fitter: the KKT system of an equality-constrained
// least-squares problem in n unknowns. Soft rows (weighted residuals) add 2 w a a^T to the lower
// triangle of the normal block in rows and columns 0..n-1 and 2 w a b to its right-hand sides; hard rows
// (exact constraints) are appended as rows n, n + 1, ... with their targets. One row is built at a time
// (coefficients per unknown, per symbolic parameter, a right-hand side of rhs_len doubles) and then
// committed hard or soft.
#include <cstdint>

struct og_row_matrix;

struct og_lsq_system {
    int rhs_len;
    int capacity;  // 2n: the most matrix rows
    int nunknown;  // n
    int rows;      // n plus one per committed hard row
    og_row_matrix* matrix;
    double** rhs;                 // 2n pointers into one block of 2n * rhs_len doubles
    og_row_matrix* param_matrix;  // with parameters: row r holds the parameter coefficients of row r
    int row_len;                  // unknowns in the current row
    int* row_pos;                 // per unknown its place in the current row, -1 when absent
    int* row_unknowns;
    double* row_coefs;
    double* row_rhs;
    og_row_matrix* row_params;  // with parameters: one tree row of the current row's parameter coefficients
};

// Commit statuses; 0 when the row was taken.
constexpr int OG_ROW_EMPTY = 1;          // no coefficient left and a zero right-hand side
constexpr int OG_ROW_INCONSISTENT = 2;   // no coefficient left but a nonzero right-hand side
constexpr int OG_ROW_NO_ROOM = 3;        // no room for another hard row
constexpr int OG_ROW_INTERRUPTED = 911;  // the interrupt hook asked to stop

// A system of n >= 1 unknowns with an empty current row (parameter rows when with_params is set):
// matrix storage packed for 2n <= 50, tree rows above. Null with status 1 for n < 1.
og_lsq_system* og_lsq_new(int n, int rhs_len, int with_params, int* status);
// Both commit the current row and leave it empty; the status tells what happened.
void og_lsq_commit_hard(og_lsq_system* sys, int* status);
void og_lsq_commit_soft(og_lsq_system* sys, double w, int* status);
// Adds x to unknown u's coefficient in the current row, entering u on its first term.
inline void og_lsq_add_term(og_lsq_system* sys, int u, double x) {
    int pos = sys->row_pos[u];
    if (pos < 0) {
        pos = sys->row_len++;
        sys->row_pos[u] = pos;
        sys->row_unknowns[pos] = u;
        sys->row_coefs[pos] = 0.0;
    }
    sys->row_coefs[pos] += x;
}
// og_lsq_commit_soft of the current row with these terms (coefficient coefs[l] on unknown unknowns[l],
// zero coefficients left out) and right-hand side (rhs_len doubles) added to it first, in fewer steps
// where the current row is empty and the row goes into a packed normal block. -1 for a missing array or
// an unknown outside 0..n-1.
void og_lsq_commit_soft_terms(og_lsq_system* sys, int count, const int* unknowns, const double* coefs,
                              const double* rhs, double w, int* status);
// Empties the system: rows = n, every matrix row and right-hand side cleared, the current row empty.
void og_lsq_reset(og_lsq_system* sys, int* status);
// With exactly n hard rows and nothing else, moves them into rows 0..n-1 (the square system of the
// constraints, no multipliers): 1, else 0 (nothing moved).
int og_lsq_make_square(og_lsq_system* sys);
// Empties the current row without committing it.
void og_lsq_clear_row(og_lsq_system* sys, int* status);
void og_lsq_free_contents(og_lsq_system* sys, int* status);
void og_lsq_free(og_lsq_system** sys, int* status);
// Soft rows committed by this process so far (never reset).
int64_t og_lsq_soft_row_count();
// Releases the process-wide index buffer of the soft commits.
void og_lsq_release_buffer();

// The k + 1 weights of a k-th difference, normalised to unit length: divided differences on chord
// parameters when points (k + 1 point pointers of dim coordinates) or dist (k distances) are given,
// else (-1)^i C(k, i).
void og_difference_weights(const double* const* points, int k, double* out, const double* dist, int dim);
