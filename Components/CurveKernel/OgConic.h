#pragma once
// Recognition of one-span quadratics as conics: which conic a span is, with the quantities of that
// analysis kept in a record that callers may reuse while it belongs to the same spline and span.
struct og_spline;
struct og_snode;

// Conic type codes.
enum : int {
    OG_CONIC_NONE = 0,  // not a conic, or degenerate
    OG_CONIC_LINE = 1,
    OG_CONIC_PARABOLA = 2,
    OG_CONIC_CIRCLE = 3,
    OG_CONIC_ELLIPSE = 4,
    OG_CONIC_HYPERBOLA = 5,
};

struct og_conic_info {
    int type;
    int dim;
    og_spline* spline;  // the spline and its current span the analysis belongs to
    og_snode* span;
    double normal[3];            // unit normal of the conic's plane
    double P0[3], P1[3], P2[3];  // control points; coordinates beyond dim are 0
    double A[3], B[3];           // P0 - P1, P2 - P1
    double w0, w1, w2;
    double AA, AB, BB;
    double D2, S2;  // |A - B|^2, |A + B|^2
    double v;       // w0 w2 / (4 w1^2)
    double k;       // 4 v - 1
    double G;       // AA BB - AB^2
    double a_half;  // v D2 + AB
    double b_prod;  // k G
    double t0, t1;
    double G_neg;  // AB^2 - AA BB
};

// Fills info for the span at the spline's current node; returns the type code.
int og_conic_recognize(og_spline* spline, og_conic_info* info);
// 1 when info was filled for this spline and its current span.
int og_conic_info_current(const og_conic_info* info, const og_spline* spline);
