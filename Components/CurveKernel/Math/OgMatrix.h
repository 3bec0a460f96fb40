#pragma once
// Small dense matrices of the kernel: arrays of row pointers whose storage the caller owns. A homogeneous
// transform of an n-dimensional space has n + 1 rows and columns: the linear part in rows and columns
// 0..n-1, the translation in column n, and the row (0, ..., 0, 1). Nothing here allocates. Missing rows
// and null arguments answer -1.

// Builders: 0, or -1.
int og_mat_identity(double* const* rows, int n);
int og_mat_reflection(const double* point, const double* normal, double* const* rows, int n);
int og_mat_rotation(const double* axis, double angle, double* const* rows);
int og_mat_rotation_about_point(const double* centre, const double* axis, double angle, double* const* rows);
int og_mat_scaling(const double* centre, double factor, double* const* rows, int n);
int og_mat_scaling_3d(const double* centre, double factor, double* const* rows);
int og_mat_translation(const double* vector, double* const* rows, int n);

// Applying and combining. The output must not overlap the input point or vector.
int og_mat_apply_affine(const double* const* rows, const double* point, double* out, int n, int m);
// -1 also when the homogeneous weight is 0.
int og_mat_apply_projective(const double* const* rows, const double* point, double* out, int n, int m);
int og_mat_vec_mul(const double* const* rows, const double* v, double* out, int m, int n);
int og_mat_vec_mul_nm(const double* const* rows, const double* v, double* out, int n, int m);
// C = A B (m x k times k x n); C must not share rows with A or B.
int og_mat_mul(const double* const* a, const double* const* b, double* const* c, int m, int k, int n);
int og_mat_copy(const double* const* from, double* const* to, int m, int n);
int og_mat_transpose(const double* const* a, int m, int n, double* const* b);
void og_mat_rows_from_block(double** rows, double* block, int m, int stride);

// Inverse by Gauss-Jordan elimination with row scaling and partial pivoting: 0 with the inverse and its
// determinant, 1 with det 0 when a is numerically singular, -1 for null arguments. a is destroyed.
int og_mat_invert(double* const* a, int n, double* const* inverse, double* det);
// Diagonalises the symmetric a in place by Jacobi rotations, accumulated into v (set to the identity
// first). status 0 when converged, 1 after more than max_rotations rotations. -1 for null arguments.
int og_jacobi_eigen(double* const* a, double* const* v, int n, int max_rotations, double tol, int* status);
// One rotation that zeroes a[p][q] and a[q][p].
void og_jacobi_rotate(double* const* v, double* const* a, int p, int q, int n);
// Unit axis, sine and cosine of the angle of a 3 x 3 rotation.
void og_mat_axis_angle(const double* const* r, double* axis, double* sine, double* cosine);
// The signed axis permutation nearest to the 3 x 3 matrix r: P[perm[c]][c] = signs[c].
void og_mat_nearest_axis_permutation(const double* const* r, int* perm, int* signs);
// Rotates a 3-D point about the unit axis through the origin.
void og_point_rotate_axis(const double* point, double angle, const double* axis, double* out);
