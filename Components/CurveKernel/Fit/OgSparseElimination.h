#pragma once
// Gaussian elimination on the sparse list rows of a row matrix (OgRowMatrix.h). The matrix's rows
// 0..used-1 form the square system; it is converted to list rows on entry (triangular kinds keep only
// their lower triangle: mirror a symmetric system first), and fill-in costs only the entries it creates,
// taken from the matrix's pool; beside it a solve holds one block of five ints per row, which files the
// rows by their first column. Each row has a right-hand side of k doubles, which moves with its row and
// on success holds the solution for that unknown. Pivot entries are removed as they are used, so an
// eliminated matrix is a unit upper triangle without its diagonal.
//
// status 0 on success; 1 when the matrix is singular, the interrupt hook asked to stop, or the input is
// unusable (no matrix, no right-hand sides, used outside 0..size, a column at or beyond used). After a
// status 1 from elimination itself the matrix, right-hand sides and companion are partly eliminated.

struct og_row_matrix;

// Scaled partial pivoting: the row whose leading entry is largest against the rest of its row wins;
// ties keep the earlier row.
void og_row_solve(og_row_matrix* m, double** rhs, int k, int* status);
// The same, applying every row operation also to the companion, whose row i holds the coefficients of
// symbolic variables in equation i; on success companion row i tells how each of them enters unknown i.
// A null companion solves as og_row_solve.
void og_row_solve_tracked(og_row_matrix* m, double** rhs, int k, og_row_matrix* companion, int* status);
// Natural order: a row's own nonzero leading entry is its pivot however small, else the first later row
// starting in that column is exchanged in.
void og_row_solve_natural(og_row_matrix* m, double** rhs, int k, int* status);
