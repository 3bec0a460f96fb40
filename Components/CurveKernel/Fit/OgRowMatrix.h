#pragma once
// Square row matrices of the least-squares fitter: one record whose storage kind is dense, packed
// triangular, allocated row by row, or sparse, and can be changed in place. Sparse rows are column-sorted
// linked lists (for the merges of elimination) or height-balanced search trees (for random insertion
// during assembly); their entries come from a node pool owned by the matrix, are reused after clearing
// and go back to the allocator only with the matrix. Dense rows hold columns 0..size-1, triangular
// storage (kinds 4, 6 and the packed rows of kind 7) only columns 0..i of row i; sparse rows take any
// column >= 0, so that a matrix of one row can collect coefficients of many variables. Functions answer
// 0, or -1 for a bad argument.

// Storage kinds.
constexpr int OG_ROWS_LIST = 1;    // each row a linked list in increasing column order
constexpr int OG_ROWS_TREE = 2;    // each row a balanced search tree keyed by column
constexpr int OG_DENSE_FULL = 3;   // one zeroed block of n x n doubles
constexpr int OG_DENSE_LOWER = 4;  // one zeroed packed lower triangle of n(n+1)/2 doubles
constexpr int OG_ROWS_FULL = 5;    // row i allocated on first access as n zeroed doubles
constexpr int OG_ROWS_LOWER = 6;   // row i allocated on first access as i + 1 zeroed doubles
// With h = n / 2: rows 0..h-1 a packed lower triangle, rows h..n-1 tree rows.
constexpr int OG_KKT_PACKED = 7;

// One sparse entry. In a pool block's first entry (its header) height counts the block's entries and
// next links the following block; the first block's header keeps the head of the free list in left,
// through which free entries are chained.
struct og_row_entry {
    int height;  // height of the subtree rooted here, 1 for a leaf
    int column;
    og_row_entry* left;  // left child in a tree row
    og_row_entry* next;  // next entry in a list row, right child in a tree row
    double value;
};

union og_row {
    double* values;       // dense kinds and the packed rows of kind 7; null while unallocated
    og_row_entry* first;  // sparse rows: first entry or tree root; null when empty
};

struct og_row_matrix {
    int kind;
    int used;  // rows in use, 0..used-1; set by the owner
    int size;  // rows and columns allocated
    og_row* rows;
    og_row_entry* pool;  // first pool block, or null
    int block_size;      // entries per pool block; 0 takes size
    double* block;       // the dense block of kinds 3, 4 and 7, or null
};

// Null for a kind outside 1..7, a negative n, or a dense block whose size overflows.
og_row_matrix* og_row_matrix_new(int n, int kind);
// Releases everything the matrix holds and clears the pointer; null does nothing.
void og_row_matrix_free(og_row_matrix** m);
// Zeroes every value and empties every sparse row, all entries returning to the pool; used is kept.
void og_row_matrix_clear(og_row_matrix* m);
// Returns the entries of sparse row i to the pool and empties it; -1 for dense rows.
int og_row_matrix_clear_row(og_row_matrix* m, int i);

// Element (i, j), created with value 0 when absent. Null outside the matrix or the row's storage.
double* og_row_matrix_at(og_row_matrix* m, int i, int j);
// Row i at columns[0..count-1] (increasing) += x * values[k], each element created when absent. -1
// (nothing changed) outside the matrix, for a column out of order or outside the row's storage.
int og_row_matrix_add_to_row(og_row_matrix* m, int i, double x, const int* columns, const double* values,
                             int count);
// Element (i, j) or null when it is not stored; never creates.
double* og_row_matrix_find(og_row_matrix* m, int i, int j);
// Rows and columns 0..n-1 as stored (zero where nothing is) into out, n x n doubles row after row;
// -1 for n outside 0..size or no output.
int og_row_matrix_read_block(const og_row_matrix* m, int n, double* out);

// List-row operations (kind 1 only).
// Removes the first entry of row i; -1 also when the row is empty.
int og_row_matrix_pop_first(og_row_matrix* m, int i);
// Row dst += x * row src by a sorted merge; nothing when |x| < 2^-52.
int og_row_matrix_add_row(og_row_matrix* m, double x, int src, int dst);
// Row dst of b += x * row src of a.
int og_row_matrix_add_row_from(double x, const og_row_matrix* a, int src, og_row_matrix* b, int dst);
// Row dst of b becomes a copy of row src of a.
int og_row_matrix_copy_row(const og_row_matrix* a, int src, og_row_matrix* b, int dst);

// Clears b and writes every nonzero stored element of a's rows 0..a->used-1 into it: the lower triangle
// when either kind is triangular or KKT (the constraint rows of a KKT side only up to its column h - 1),
// otherwise columns 0..used-1. 1 with b->used = 0 and nothing copied when b has fewer rows than a uses.
int og_row_matrix_copy(const og_row_matrix* a, og_row_matrix* b);
// Changes the storage kind in place, keeping every element the target kind can hold.
int og_row_matrix_convert(og_row_matrix* m, int kind);
// Turns list rows holding the lower triangle of a symmetric matrix into full rows; -1 (nothing changed)
// when a row holds a column above its diagonal.
int og_row_matrix_mirror_lower(og_row_matrix* m);
// Sparse rows 0..count-1 move to order[i] (a permutation of 0..count-1); their entries stay as they are.
// -1 (nothing changed) for dense kinds, count outside 0..size or order not a permutation.
int og_row_matrix_permute_rows(og_row_matrix* m, const int* order, int count);
// The symmetric permutation of list rows 0..used-1: row i moves to order[i] and every column c becomes
// order[c], each row kept in column order. -1 (nothing changed) for other kinds, a column at or beyond
// used, or order not a permutation of 0..used-1.
int og_row_matrix_permute(og_row_matrix* m, const int* order);

// For a list row whose first entry sits in column j: |first value| / largest |value| of the row (0 when
// that is 0); 0 for an empty row or one that starts at another column.
double og_row_pivot_ratio(const og_row_entry* row, int j);

// Pool entries: a fresh entry (height 1, column 0, value 0, no links), and its return to the free list.
og_row_entry* og_row_entry_alloc(og_row_matrix* m);
void og_row_entry_release(og_row_matrix* m, og_row_entry* e);

// A list of count entries relinked as a balanced tree (the middle entry at the root); returns the root.
og_row_entry* og_row_tree_from_list(og_row_entry* first, int count);
// A tree relinked through next in increasing column order; returns the first entry.
og_row_entry* og_row_tree_to_list(og_row_entry* root);
