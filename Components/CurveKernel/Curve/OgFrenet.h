#pragma once
// Differential geometry of splines and curves: the Frenet frame with curvature and torsion, the
// curvature vector from one side of a parameter, the signed curvature of a plane curve (or of a space
// curve about a normal), and a cheap length estimate of a spline from chords.
struct og_spline;
struct og_curve;

// From the first three derivatives of a 3-D curve (each output may alias its derivative, and may be
// null): 0 frame computed; 2 zero curvature (T set, N, B and torsion zero); 1 speed at most tol, -1 the
// tangent could not be formed (every output zero).
int og_frenet(const double* D1, const double* D2, const double* D3, double tol, double* T, double* N, double* B,
              double* curvature, double* torsion);
// The frame of a 3-D curve at x: 0, 1 zero curvature, -1 failure, another dimension or a null curve.
int og_curve_frenet(double x, og_curve* curve, double* T, double* curvature, double* N, double* B, double* torsion);
int og_spline_frenet(double x, og_spline* spline, double* T, double* curvature, double* N, double* B,
                     double* torsion);
// The curvature vector K at x from the left (left nonzero) or the right, and its length; the frame
// evaluation's result (K zero when it failed), -1 for a null object.
int og_curvature_from_side(double x, void* object, int left, double* curvature, double* K);
// ((D1 x D2) . normal) / |D1|^3 with a normal (3-D), else the plane cross product over |D1|^3; negated
// when asked. -1e10 when |D1| is below epsilon.
double og_signed_curvature(const double* D1, const double* D2, const double* normal, int negate);
// Sum over the spans of the two chords through each span's midpoint; 0 for a null spline.
double og_spline_chord_length(og_spline* spline);
