#pragma once
// Argument helpers of the plane and space constructors: optional status words, the dimensions they
// take, and points padded to three coordinates.
#include "CurveKernel/Math/OgVector.h"

// The caller's status word, or the local one when the caller passed none.
inline int* og_status_word(int* status, int* local) {
    return status != nullptr ? status : local;
}

// Plane and space constructors take 2 or 3 coordinates.
inline bool og_plane_dim(int dim) {
    return dim == 2 || dim == 3;
}

// The point's first dim coordinates, the rest zero.
inline void og_pad3(const double* p, int dim, double* out) {
    og_vec_zero(out, 3);
    og_vec_copy(p, out, dim < 3 ? dim : 3);
}
