#pragma once
// Recognition of one-span quadratics as conics: which conic a span is, with the quantities of that
// analysis kept in a record that callers may reuse while it belongs to the same spline and span, and the
// conic's geometry derived from it. In the other direction, implicit conics
// a x^2 + b x y + c y^2 + d x + e y + f = 0 classified, built as spline segments between two points, and
// the implicit coefficients of a conic from its geometry.
//
// Derived points have the spline's dim coordinates; normals always three.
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

// The recognised type, through a temporary record.
int og_conic_type(og_spline* spline);

// A recognised conic's geometry; which fields hold data depends on the type.
struct og_conic {
    int type;
    int dim;
    og_spline* spline;
    og_snode* span;
    double normal[3];
    double centre[3];     // circle, ellipse, hyperbola
    double vertex[3];     // parabola, hyperbola
    double focus[3];      // parabola, hyperbola; the ellipse's first focus
    double focus2[3];     // ellipse
    double major_end[3];  // ellipse: ends of the semi-axes
    double minor_end[3];
    double side[2][3];    // hyperbola: the vertex plus and minus b times the conjugate direction
    double r1;            // circle radius, ellipse major radius, hyperbola semi-axis a
    double r2;            // ellipse minor radius
};

// Recognition and then the type's data; the stored and returned type is 0 (status 1) when the data
// could not be derived.
int og_conic_describe(og_spline* spline, og_conic* conic, int* status);
// The data of one type: 1, or 0 when the span is another type. info may be null; it is refilled when
// it belongs to another spline or span.
int og_conic_circle(og_spline* spline, og_conic_info* info, double* centre, double* radius, double* normal);
int og_conic_ellipse(og_spline* spline, og_conic_info* info, double* centre, double* focus1, double* focus2,
                     double* major_end, double* minor_end, double* r1, double* r2, double* normal);
int og_conic_hyperbola(og_spline* spline, og_conic_info* info, double* centre, double* focus, double* vertex,
                       double* a, double* side1, double* side2, double* normal);
int og_conic_parabola(og_spline* spline, og_conic_info* info, double* focus, double* vertex, double* normal);
// The coefficients of the unit axis direction alpha A + beta B of the eigenvalue lambda.
void og_conic_axis_dir(double AA, double AB, double BB, double v, double G, double lambda, double* alpha,
                       double* beta);

// The type of the implicit conic with its centre (the vertex of a parabola, a point of a line), axis
// directions and radii: ellipses and hyperbolas have dir1 along the larger radius (the transverse axis);
// a parabola has dir1 along its axis towards the focus, r1 its focal length; a line has dir1 along it.
int og_implicit_conic_classify(double a, double b, double c, double d, double e, double f, int dim,
                               double* centre, double* dir1, double* r1, double* dir2, double* r2);
// The segment of the implicit conic from p to q; null when it is degenerate (or, status -1, when the
// construction failed). status is the built segment's recognised type when it differs from the
// classification, else 0.
og_spline* og_conic_from_implicit(double a, double b, double c, double d, double e, double f, const double* p,
                                  const double* q, int dim, int* status);
// Implicit coefficients of an ellipse (hyperbola 0) or a hyperbola (1) with semi-axes r1, r2 along the
// axes (2-D): 0; 1 with all coefficients 0 for an axis or radius below 1e-6; 1 leaving them untouched
// when the axes are not perpendicular within half a degree.
int og_implicit_from_central(const double* centre, const double* axis1, double r1, const double* axis2, double r2,
                             int hyperbola, int dim, double* a, double* b, double* c, double* d, double* e,
                             double* f);
// Implicit coefficients of the parabola with the vertex, opening along axis at the focal length: 0; 1 for
// an axis shorter than 1e-6; 2 for a focal length below 1e-6, the line through the vertex along axis.
int og_implicit_from_parabola(const double* axis, const double* vertex, double focal, int dim, double* a, double* b,
                              double* c, double* d, double* e, double* f);
// The control polygon of a one-span quadratic as an arc: start = P0, unit chord and apex directions,
// chord length, sagitta and normal (chord x apex; (0, 0, 1) in 2-D): 1, or 0 when degenerate.
int og_arc_from_polygon(og_spline* spline, double* start, double* chord_dir, double* apex_dir, double* chord_len,
                        double* sagitta, double* normal);
