#pragma once
// One B-spline (class OG_SPLINE), polynomial or rational, of any dimension and degree, stored as a doubly
// linked list of nodes. With degree m and n node intervals the list holds m - 1 nodes left of node0, node0
// and n further nodes up to noden, and m - 1 nodes right of noden: n + 2m - 1 knots and n + m control
// points (node0 to the last node). The two outermost knots of the textbook clamped vector are not stored.
// A multiple knot is one value shared by consecutive nodes through the same pointer; equal values in
// separate doubles are two knots too close together, which the check refuses.
#include <cstdint>
#include <cstdio>

struct og_box;
struct og_attachment;

struct og_snode {
    og_snode* next;
    og_snode* prev;
    double* Pw;  // dim doubles plus the weight when rational; null left of node0
    double* t;   // the knot value, shared along a run of a multiple knot
};

struct og_spline {
    int32_t class_id;  // OG_SPLINE
    og_spline* next;   // loop neighbours; a lone spline points to itself
    og_spline* prev;
    int32_t ctype;  // curve-type code, see below
    int32_t dim;
    int32_t m;     // degree
    int32_t n;     // node intervals from node0 to noden, empty ones included
    int32_t rat;   // 0 polynomial, 1 rational (x, w), -1 homogeneous (w x, w)
    int32_t form;  // -2 undetermined, 0 open, 1 closed, 2 closed with periodic control data
    og_snode* node0;
    og_snode* noden;
    og_snode* node;  // span of the last evaluation or search: a hint, null or one of the nodes
    og_box* box;     // cached box or null; stale when min[0] > max[0]
    og_attachment* data;
    // Changes with every edit of the nodes, knots, control points or shape fields, to a value no spline
    // held before; 0 on a record not made by the kernel. Lets a form made from the spline be matched by
    // (spline, revision) instead of by value.
    uint64_t revision;
};

// ctype codes; 0 is a general B-spline.
enum : int32_t {
    OG_LINE = 1,
    OG_PARABOLA = 2,
    OG_CIRCLE = 3,
    OG_ELLIPSE = 4,
    OG_HYPERBOLA = 5,
    OG_C2_CUBIC = 10,
    OG_POWER = 101,      // power-basis coefficients over the knot domain
    OG_POWER01 = 102,    // power-basis coefficients over [0, 1]
    OG_BEZIER = 103,     // one Bezier span over the knot domain
    OG_BEZIER01 = 104,   // one Bezier span over [0, 1]
    OG_POWER_STD = 105,  // power-basis coefficients in the global parameter; has no box
};

// Doubles per control point: dim, plus one for the weight of a rational spline.
int og_spline_width(const og_spline* spline);

// Stores parent OG_POB1 and the record under OG_SPLINE, every slot filled (the geometric and split slots
// are in OgSplineGeometry.h).
int og_register_spline_class();

// Object-level slots. check answers the first failing rule (0 valid), report prints every failing rule
// and answers 100 when any failed, compare answers the first difference (0 equal).
int og_spline_check(og_spline* spline);
int og_spline_report(og_spline* spline, int indent);
int og_spline_compare(og_spline* a, og_spline* b);
og_spline* og_spline_copy(const og_spline* spline);  // a lone copy without attachments
og_spline* og_spline_create();                      // empty: no nodes, form -2, its own neighbour
int og_spline_free(og_spline** spline);              // unlinks from its loop; clears the pointer
int og_spline_dump(og_spline* spline, int level);
int og_spline_read(FILE* file, og_spline* spline);  // fills an empty spline; 0, or -1
int og_spline_write(og_spline* spline, FILE* file);  // 0, or -1
og_spline* og_spline_next(const og_spline* spline);
og_spline* og_spline_prev(const og_spline* spline);
int og_spline_count(const og_spline* spline);  // n + m
int64_t og_spline_byte_size(const og_spline* spline);
int og_spline_dimension(const og_spline* spline);
// One-parameter slots: [t0, t1] ([0, 1] for the *01 types), 0 or -1; the non-empty spans; the distinct
// knots from node0 to noden into out, their number.
int og_spline_domain(const og_spline* spline, double* t);
int og_spline_span_count(const og_spline* spline);
int og_spline_breakpoints(const og_spline* spline, double* out);

// Gives the spline a new revision. Every kernel operation that edits a spline calls it when done; code
// that writes a spline's nodes or points directly must call it too.
void og_spline_touch(og_spline* spline);

// Touches the spline when the edit's scope ends, on every return.
struct og_spline_edit_scope {
    og_spline* spline;
    explicit og_spline_edit_scope(og_spline* s) : spline(s) {}
    og_spline_edit_scope(const og_spline_edit_scope&) = delete;
    og_spline_edit_scope& operator=(const og_spline_edit_scope&) = delete;
    ~og_spline_edit_scope() { og_spline_touch(spline); }
};

// Releases every node of the spline's list (each shared knot once) and clears node0, noden and node.
void og_spline_free_nodes(og_spline* spline);
