#pragma once
// The least-squares fitter: it changes the control values of one or more objects (splines, as patches)
// so that they satisfy linear conditions, some exactly (hard rows), the rest in the weighted
// least-squares sense (soft rows). Every control value is a slot: free (an unknown), fixed, tied to a
// smaller slot, or a symbolic parameter. Life cycle: create; fix, free, tie, close and mark parameters;
// prepare (numbers the unknowns and builds the system); add rows (OgFitRows.h); solve; possibly reset the
// rows and add again; destroy.
//
// Slot order: objects in order, control points row-major within an object, and in coordinates mode the
// coordinates of a point as consecutive slots. multi_c arguments hold a multi-index followed (coordinates
// mode) by a coordinate number.
struct og_patch;
struct og_lsq_system;

constexpr int OG_FIT_COORDS = 0;  // every coordinate its own slot
constexpr int OG_FIT_POINTS = 1;  // every control point one point-valued slot

constexpr int OG_SLOT_FREE = -2;
constexpr int OG_SLOT_FIXED = -1;
// State of symbolic parameter k.
constexpr int og_param_state(int k) {
    return -3 - k;
}

struct og_fit {
    int mode;
    int nobj;
    int nparam;
    int dim;      // of the first object
    int rhs_len;  // dim in points mode, 1 in coordinates mode
    int nslot;
    int nunknown;
    int* state;
    og_patch** objects;
    int* owned;  // per object: nonzero when the fit made the patch and frees it
    int* slot_count;
    int* first_slot;
    og_lsq_system* system;
    int plain_ends;  // set by a driver that gives no end conditions
};

// Creation: status 0; 3 for n <= 0 or a bad mode; 1 when an object is not a spline (or cannot become a
// patch); 2 in points mode for objects of different dimensions. Null on failure.
og_fit* og_fit_new(void* const* objects, int n, int mode, int* status);
// Statuses above 1 are reported as 2.
og_fit* og_fit_new_one(void* object, int mode, int* status);
// kinds[i]: 1 a spline to convert, 2 an og_patch used as it is (not freed by the fit); others status 1.
og_fit* og_fit_new_mixed(void* const* objects, const int* kinds, int n, int mode, int* status);

int og_fit_mode(const og_fit* fit);
int og_fit_dim(const og_fit* fit, int i);
// The spline object i was made from, or null; the index of the object made from source (the last), or -1.
void* og_fit_object(const og_fit* fit, int i);
int og_fit_object_index(const og_fit* fit, const void* source);
int og_fit_point_index(const og_fit* fit, int i, const int* multi);
double* og_fit_point_ptr(const og_fit* fit, int i, const int* multi);
int og_fit_point_slot(const og_fit* fit, int i, const int* multi);
int og_fit_coord_slot(const og_fit* fit, int i, const int* multi_c);
// The storage of a slot: its control point (points mode) or the coordinate inside it.
double* og_fit_slot_value(const og_fit* fit, int slot);

// Fixing and freeing; each answers 0.
int og_fit_fix_point(og_fit* fit, int i, const int* multi);
int og_fit_fix_coord(og_fit* fit, int i, const int* multi_c);
int og_fit_fix_all(og_fit* fit, int i);
int og_fit_fix_curve_ends(og_fit* fit, int i, int a, int b);
int og_fit_fix_layers(og_fit* fit, int i, const int* widths);
int og_fit_fix_border(og_fit* fit, int i, int first1, int last0, int last1, int first0);
int og_fit_fix_border1(og_fit* fit, int i);
int og_fit_free_point(og_fit* fit, int i, const int* multi);
// Frees the control points that influence curve object i at t; their number, 0 on error.
int og_fit_free_near(og_fit* fit, int i, int order, double t, int want);

// Ties. Conflicts: status -1 (free to tied/numbered), -2 (two fixed), -3 (fixed to tied or parameter),
// -5 (tied or parameter to fixed), -6 (tied or parameter to tied or parameter); nothing changes.
void og_fit_tie_slots(og_fit* fit, int a, int b, int* status);
void og_fit_tie_points(og_fit* fit, int i, const int* multi_c, int j, const int* multi_c2, int* status);
// Ties the first k points of direction d to the last k; status 1 (nothing tied) when k exceeds the degree.
void og_fit_close(og_fit* fit, int i, int d, int k, int* status);
void og_fit_close_periodic(og_fit* fit, int i, int d, int* status);
// The face index_d = 0 (side 0) or N_d - 1 (side 1) collapses onto its first point.
void og_fit_collapse_edge(og_fit* fit, int i, int d, int side, int* status);

// Each slot of the point (or the one slot) becomes a new symbolic parameter.
int og_fit_param_point(og_fit* fit, int i, const int* multi);
int og_fit_param_coord(og_fit* fit, int i, const int* multi_c);

// The system. Prepare: status 1 for a tie to a larger slot, no unknowns, or a second preparation.
void og_fit_prepare(og_fit* fit, int* status);
// Solve and write the unknowns into their control values; status 1 (control values unchanged) when the
// system is singular or the solve was interrupted.
void og_fit_solve(og_fit* fit, int* status);
void og_fit_solve_natural(og_fit* fit, int* status);
struct og_param_map;
// The solve with parameters: the unknowns as at parameter value 0 (whose slots are set to 0), and the
// map of how each parameter moves them (null without parameters).
void og_fit_solve_params(og_fit* fit, og_param_map** map_out, int* status);
void og_fit_reset_rows(og_fit* fit, int* status);
int og_fit_hard_room(const og_fit* fit);
int og_fit_hard_count(const og_fit* fit);
void og_fit_destroy(og_fit** fit, int* status);

// How control values follow the symbolic parameters: value += factor * delta for every target.
struct og_param_map {
    int mode;    // the fit's mode, -1 in a fresh map
    int nparam;  // P
    int* count;
    double** coefs;
    double*** targets;  // a point (points mode) or one double (coordinates mode) per target
    int nvalue;
    double* values;
    int ngroup;
    int* group_size;
    int* group_start;
    int dim;
    int nsource;
    void** sources;  // the objects whose points the targets are, told of every move
};

// Value storage of nparam * d zeroed doubles (d = 0 keeps the map's dimension; in points mode d must be
// the dimension, else status 1). Returns the dimension.
int og_param_map_values(og_param_map* map, int d, int* status);
// Coordinates mode only: n groups of scalar parameters of the given sizes.
void og_param_map_groups(og_param_map* map, int n, const int* sizes, int* status);
void og_param_map_get(og_param_map* map, int k, double* out, int* status);
void og_param_map_move(og_param_map* map, int k, const double* delta, int* status);
// Moves parameter (group) k to value; value receives the new current value.
void og_param_map_set(og_param_map* map, int k, double* value, int* status);
void og_param_map_free(og_param_map** map, int* status);
