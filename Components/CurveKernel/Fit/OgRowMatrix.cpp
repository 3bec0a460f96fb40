/*
 * Stores a square matrix by rows, each row being a sorted list, a height-balanced tree or a dense
 * array depending on the matrix kind; the packed kind has triangular dense rows in its first half
 * and trees in the second. Sparse entries come from a pool owned by the matrix, and released
 * entries return to it until the matrix itself is freed. The next field serves as list link and as
 * right child, so lists and trees turn into each other by relinking. Columns rise strictly along a
 * sparse row, and searches, merges and copies depend on that.
 */
#include "CurveKernel/Fit/OgRowMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Objects/OgHooks.h"

namespace {

bool valid_kind(int kind) {
    return kind >= OG_ROWS_LIST && kind <= OG_KKT_PACKED;
}

// Rows of a KKT matrix below this index are packed.
int packed_rows(const og_row_matrix* m) {
    // Integer division: size 5 gives 2 packed rows, 0 and 1, and 3 tree rows.
    return m->kind == OG_KKT_PACKED ? m->size / 2 : 0;
}

bool row_in_range(const og_row_matrix* m, int i) {
    return m != nullptr && i >= 0 && i < m->size;
}

bool is_sparse_row(const og_row_matrix* m, int i) {
    return m->kind == OG_ROWS_LIST || m->kind == OG_ROWS_TREE || (m->kind == OG_KKT_PACKED && i >= packed_rows(m));
}

bool is_tree_row(const og_row_matrix* m, int i) {
    return m->kind == OG_ROWS_TREE || (m->kind == OG_KKT_PACKED && i >= packed_rows(m));
}

bool is_list_row(const og_row_matrix* m, int i) {
    return row_in_range(m, i) && m->kind == OG_ROWS_LIST;
}

bool is_triangular(int kind) {
    return kind == OG_DENSE_LOWER || kind == OG_ROWS_LOWER || kind == OG_KKT_PACKED;
}

// Doubles stored in dense row i (packed rows of kind 7 included); 0 for sparse rows.
int dense_row_length(const og_row_matrix* m, int i) {
    switch (m->kind) {
        case OG_DENSE_FULL:
        case OG_ROWS_FULL:
            return m->size;
        case OG_DENSE_LOWER:
        case OG_ROWS_LOWER:
            return i + 1;
        case OG_KKT_PACKED:
            return i < packed_rows(m) ? i + 1 : 0;
        default:
            return 0;
    }
}

// Also the place where row n starts in a packed lower triangle: rows 0 to 3 start at 0, 1, 3 and
// 6.
size_t triangle(size_t n) {
    return n * (n + 1) / 2;
}

// Doubles in the dense block of kinds 3, 4 and 7.
size_t block_doubles(int kind, int n) {
    size_t s = static_cast<size_t>(n);
    switch (kind) {
        case OG_DENSE_FULL:
            return s * s;
        case OG_DENSE_LOWER:
            return triangle(s);
        case OG_KKT_PACKED:
            return triangle(s / 2);
        default:
            return 0;
    }
}

double* zeroed_doubles(size_t count) {
    auto* p = static_cast<double*>(og_alloc(count * sizeof(double)));
    std::memset(p, 0, count * sizeof(double));
    return p;
}

int entry_height(const og_row_entry* e) {
    return e != nullptr ? e->height : 0;
}

// --- pool ---

void add_pool_block(og_row_matrix* m) {
    // Slot 0 of a block is its header: height holds the slot count including the header, next
    // links the blocks, and left is used in the first header alone, as the head of the free list.
    int entries = m->block_size > 0 ? m->block_size : (m->size > 0 ? m->size : 1);
    auto* block = static_cast<og_row_entry*>(og_alloc(sizeof(og_row_entry) * static_cast<size_t>(entries + 1)));
    og_row_entry* header = block;
    header->height = entries + 1;
    header->column = 0;
    header->value = 0.0;
    for (int i = 1; i <= entries; ++i) {
        block[i].left = i < entries ? &block[i + 1] : nullptr;
    }
    if (m->pool == nullptr) {
        header->next = nullptr;
        header->left = &block[1];
        m->pool = header;
    } else {
        // A later block goes in second place so that the head of the pool, and with it the free
        // list, stays put. Setting left replaces the old free list, so this may run only when that
        // list is empty, as og_row_entry_alloc ensures.
        header->next = m->pool->next;
        header->left = nullptr;
        m->pool->next = header;
        m->pool->left = &block[1];
    }
}

// Chains every non-header entry of every block into the free list.
void rebuild_free_list(og_row_matrix* m) {
    og_row_entry* free_list = nullptr;
    for (og_row_entry* header = m->pool; header != nullptr; header = header->next) {
        // Runs backwards so that entries are handed out in rising address order within a block.
        // Entries still linked in a row would be given out twice, so the rows have to be emptied
        // first.
        for (int i = header->height - 1; i >= 1; --i) {
            header[i].left = free_list;
            free_list = &header[i];
        }
        header->left = nullptr;
    }
    if (m->pool != nullptr) {
        m->pool->left = free_list;
    }
}

void release_list(og_row_matrix* m, og_row_entry* e) {
    while (e != nullptr) {
        og_row_entry* next = e->next;
        og_row_entry_release(m, e);
        e = next;
    }
}

void release_tree(og_row_matrix* m, og_row_entry* e) {
    while (e != nullptr) {
        release_tree(m, e->left);
        og_row_entry* right = e->next;
        og_row_entry_release(m, e);
        e = right;
    }
}

void release_row(og_row_matrix* m, int i) {
    if (is_tree_row(m, i)) {
        release_tree(m, m->rows[i].first);
    } else {
        release_list(m, m->rows[i].first);
    }
    m->rows[i].first = nullptr;
}

// --- trees ---

void update_height(og_row_entry* e) {
    int l = entry_height(e->left);
    int r = entry_height(e->next);
    e->height = 1 + (l > r ? l : r);
}

// Turns the left child into the subtree's root; its right subtree moves under e, which keeps the
// column order. e is updated before top because it is now top's child and top's height builds on
// it. rotate_left is the mirror image.
og_row_entry* rotate_right(og_row_entry* e) {
    og_row_entry* top = e->left;
    e->left = top->next;
    top->next = e;
    update_height(e);
    update_height(top);
    return top;
}

og_row_entry* rotate_left(og_row_entry* e) {
    og_row_entry* top = e->next;
    e->next = top->left;
    top->left = e;
    update_height(e);
    update_height(top);
    return top;
}

// Restores the height balance at e after an insertion below it. A child that is taller on its inner side
// is first turned outward: a single rotation alone would leave that zig-zag as unbalanced as before.
og_row_entry* rebalance(og_row_entry* e) {
    update_height(e);
    int balance = entry_height(e->left) - entry_height(e->next);
    if (balance >= 2) {
        if (entry_height(e->left->next) > entry_height(e->left->left)) {
            e->left = rotate_left(e->left);
        }
        return rotate_right(e);
    }
    if (balance <= -2) {
        // Columns 1, 3, 2 inserted in that order leave 1 with right child 3, and 3 with left child
        // 2. The inner turn puts 1, 2, 3 in a line, and the outer one brings 2 to the top.
        if (entry_height(e->next->left) > entry_height(e->next->next)) {
            e->next = rotate_right(e->next);
        }
        return rotate_left(e);
    }
    return e;
}

// Returns the root of the changed subtree, which the caller must store, and reports the entry for
// column through found. Rotations relink entries without moving them, so found stays valid. A new
// entry starts with value 0.
og_row_entry* tree_insert(og_row_matrix* m, og_row_entry* node, int column, og_row_entry** found) {
    if (node == nullptr) {
        og_row_entry* e = og_row_entry_alloc(m);
        e->column = column;
        *found = e;
        return e;
    }
    if (column < node->column) {
        node->left = tree_insert(m, node->left, column, found);
    } else if (column > node->column) {
        node->next = tree_insert(m, node->next, column, found);
    } else {
        *found = node;
        return node;
    }
    return rebalance(node);
}

og_row_entry* tree_find(og_row_entry* node, int column) {
    while (node != nullptr && node->column != column) {
        node = column < node->column ? node->left : node->next;
    }
    return node;
}

// Builds a balanced tree of count entries taken from *cursor, advancing it.
og_row_entry* build_tree(og_row_entry** cursor, int count) {
    if (count <= 0) {
        return nullptr;
    }
    // Half the entries go left, so five split into 2, a root and 2. The left part must be built
    // first, as it moves the cursor to the root, and root->next must be read as list link before
    // it becomes the right child.
    int before = count / 2;
    og_row_entry* left = build_tree(cursor, before);
    og_row_entry* root = *cursor;
    *cursor = root->next;
    root->left = left;
    root->next = build_tree(cursor, count - before - 1);
    update_height(root);
    return root;
}

// Relinks the subtree as a list in column order followed by rest; returns its first entry.
og_row_entry* flatten(og_row_entry* node, og_row_entry* rest) {
    while (node != nullptr) {
        // Works from the largest column down: the right subtree goes in front of rest, node in
        // front of that, and the loop goes on to the left. Heights keep their old values until
        // build_tree sets them again.
        node->next = flatten(node->next, rest);
        og_row_entry* left = node->left;
        node->left = nullptr;
        rest = node;
        node = left;
    }
    return rest;
}

int list_length(const og_row_entry* e) {
    int n = 0;
    for (; e != nullptr; e = e->next) {
        ++n;
    }
    return n;
}

// Calls f(column, value) for every entry of the tree in increasing column order.
template <class F>
void visit_tree(const og_row_entry* e, F& f) {
    while (e != nullptr) {
        visit_tree(e->left, f);
        f(e->column, e->value);
        e = e->next;
    }
}

// Calls f(column, value) for every stored element of row i in increasing column order.
template <class F>
void visit_row(const og_row_matrix* m, int i, F&& f) {
    if (m->rows == nullptr) {
        return;
    }
    // A dense row without values is skipped, which amounts to a row of zeros; the stored zeros of
    // an allocated row are passed on, so f has to cope with them.
    if (is_tree_row(m, i)) {
        visit_tree(m->rows[i].first, f);
    } else if (is_sparse_row(m, i)) {
        for (const og_row_entry* e = m->rows[i].first; e != nullptr; e = e->next) {
            f(e->column, e->value);
        }
    } else if (const double* values = m->rows[i].values) {
        int length = dense_row_length(m, i);
        for (int j = 0; j < length; ++j) {
            f(j, values[j]);
        }
    }
}

// --- dense storage ---

void release_dense(og_row_matrix* m) {
    // Frees rows one by one only for the kinds that allocate them so; in the block kinds the row
    // pointers lead into the block. Kind and size must still be those of the allocation, because
    // the lengths come from them.
    if (m->kind == OG_ROWS_FULL || m->kind == OG_ROWS_LOWER) {
        for (int i = 0; i < m->size; ++i) {
            if (m->rows[i].values != nullptr) {
                og_free_doubles(&m->rows[i].values, dense_row_length(m, i));
            }
        }
    }
    if (m->block != nullptr) {
        og_release_ptr(&m->block, block_doubles(m->kind, m->size) * sizeof(double));
    }
}

void release_pool(og_row_matrix* m) {
    while (m->pool != nullptr) {
        og_row_entry* header = m->pool;
        m->pool = header->next;
        og_release_ptr(&header, sizeof(og_row_entry) * static_cast<size_t>(header->height));
    }
}

// Swaps the whole contents of two records.
void swap_contents(og_row_matrix* a, og_row_matrix* b) {
    og_row_matrix t = *a;
    *a = *b;
    *b = t;
}

}  // namespace

// Takes the first free entry, adding a block when none is left, and resets its fields because a
// released entry still carries old contents. Blocks do not move, so an entry's address holds until
// its release.
og_row_entry* og_row_entry_alloc(og_row_matrix* m) {
    if (m->pool == nullptr || m->pool->left == nullptr) {
        add_pool_block(m);
    }
    og_row_entry* e = m->pool->left;
    m->pool->left = e->left;
    e->height = 1;
    e->column = 0;
    e->left = nullptr;
    e->next = nullptr;
    e->value = 0.0;
    return e;
}

// The entry must already be unlinked from its row and must come from this matrix's pool, since its
// memory goes when that pool is freed.
void og_row_entry_release(og_row_matrix* m, og_row_entry* e) {
    if (m == nullptr || m->pool == nullptr || e == nullptr) {
        return;
    }
    e->next = nullptr;
    e->left = m->pool->left;
    m->pool->left = e;
}

og_row_entry* og_row_tree_from_list(og_row_entry* first, int count) {
    return build_tree(&first, count);
}

og_row_entry* og_row_tree_to_list(og_row_entry* root) {
    return flatten(root, nullptr);
}

og_row_matrix* og_row_matrix_new(int n, int kind) {
    if (!valid_kind(kind) || n < 0) {
        return nullptr;
    }
    size_t doubles = block_doubles(kind, n);
    if (doubles > static_cast<size_t>(-1) / sizeof(double) / 2) {
        return nullptr;
    }
    auto* m = static_cast<og_row_matrix*>(og_alloc(sizeof(og_row_matrix)));
    m->kind = kind;
    m->used = 0;
    m->size = n;
    m->rows = nullptr;
    m->pool = nullptr;
    m->block_size = 0;
    m->block = nullptr;
    if (n > 0) {
        m->rows = static_cast<og_row*>(og_alloc(sizeof(og_row) * static_cast<size_t>(n)));
        for (int i = 0; i < n; ++i) {
            m->rows[i].values = nullptr;
        }
    }
    if (doubles > 0) {
        m->block = zeroed_doubles(doubles);
        // Full row i starts at i * n, a lower row at triangle(i). Kinds with separately allocated
        // rows have no block, and their rows stay null until first accessed for writing.
        int dense_rows = kind == OG_KKT_PACKED ? n / 2 : n;
        for (int i = 0; i < dense_rows; ++i) {
            size_t start = kind == OG_DENSE_FULL ? static_cast<size_t>(i) * static_cast<size_t>(n)
                                                 : triangle(static_cast<size_t>(i));
            m->rows[i].values = m->block + start;
        }
    }
    return m;
}

void og_row_matrix_free(og_row_matrix** m) {
    if (m == nullptr || *m == nullptr) {
        return;
    }
    og_row_matrix* r = *m;
    release_dense(r);
    release_pool(r);
    if (r->rows != nullptr) {
        og_release_ptr(&r->rows, sizeof(og_row) * static_cast<size_t>(r->size));
    }
    og_release_ptr(m, sizeof(og_row_matrix));
}

void og_row_matrix_clear(og_row_matrix* m) {
    if (m == nullptr) {
        return;
    }
    // First sparse row: the half for the packed kind, 0 for lists and trees, and size for dense
    // kinds, which skips the loop. Dropping the heads is enough, because rebuild_free_list then
    // reclaims the entries block by block. Storage is kept for reuse, and used is not changed.
    int sparse_from = m->kind == OG_KKT_PACKED ? packed_rows(m) : (is_sparse_row(m, 0) ? 0 : m->size);
    for (int i = sparse_from; i < m->size; ++i) {
        m->rows[i].first = nullptr;
    }
    rebuild_free_list(m);
    if (m->block != nullptr) {
        std::memset(m->block, 0, block_doubles(m->kind, m->size) * sizeof(double));
    } else if (m->kind == OG_ROWS_FULL || m->kind == OG_ROWS_LOWER) {
        for (int i = 0; i < m->size; ++i) {
            if (m->rows[i].values != nullptr) {
                std::memset(m->rows[i].values, 0, sizeof(double) * static_cast<size_t>(dense_row_length(m, i)));
            }
        }
    }
}

int og_row_matrix_clear_row(og_row_matrix* m, int i) {
    if (!row_in_range(m, i) || !is_sparse_row(m, i)) {
        return -1;
    }
    release_row(m, i);
    return 0;
}

// Returns the place of element (i, j) for writing, creating it with value 0 if need be. A sparse
// row takes any column from 0 up, a dense one only those it stores.
double* og_row_matrix_at(og_row_matrix* m, int i, int j) {
    if (!row_in_range(m, i) || j < 0) {
        return nullptr;
    }
    og_row& row = m->rows[i];
    if (is_tree_row(m, i)) {
        // Assembly mostly adds to entries that are there already: a plain search spares the rebalancing
        // walk back up.
        og_row_entry* found = tree_find(row.first, j);
        if (found == nullptr) {
            row.first = tree_insert(m, row.first, j, &found);
        }
        return &found->value;
    }
    if (is_sparse_row(m, i)) {
        // link is the address of the pointer that leads to the current entry, so inserting at the
        // front, in the middle or at the end takes the same two assignments.
        og_row_entry** link = &row.first;
        while (*link != nullptr && (*link)->column < j) {
            link = &(*link)->next;
        }
        if (*link == nullptr || (*link)->column != j) {
            og_row_entry* e = og_row_entry_alloc(m);
            e->column = j;
            e->next = *link;
            *link = e;
        }
        return &(*link)->value;
    }
    int length = dense_row_length(m, i);
    if (j >= length) {
        return nullptr;  // above the diagonal of triangular storage
    }
    if (row.values == nullptr) {
        row.values = zeroed_doubles(static_cast<size_t>(length));
    }
    return row.values + j;
}

int og_row_matrix_add_to_row(og_row_matrix* m, int i, double x, const int* columns, const double* values,
                             int count) {
    if (!row_in_range(m, i) || count < 0 || (count > 0 && (columns == nullptr || values == nullptr))) {
        return -1;
    }
    // The whole column list is checked before the first write, so a rejected call leaves the row
    // as it was. Equal columns are refused too, since the list walk below moves past each entry it
    // has used.
    for (int k = 0; k < count; ++k) {
        if (columns[k] < 0 || (k > 0 && !(columns[k] > columns[k - 1]))) {
            return -1;
        }
    }
    if (count == 0) {
        return 0;
    }
    og_row& row = m->rows[i];
    if (is_tree_row(m, i)) {
        for (int k = 0; k < count; ++k) {
            og_row_entry* found = tree_find(row.first, columns[k]);
            if (found == nullptr) {
                row.first = tree_insert(m, row.first, columns[k], &found);
            }
            found->value += x * values[k];
        }
        return 0;
    }
    if (is_sparse_row(m, i)) {
        // One walk along the list: the columns rise.
        og_row_entry** link = &row.first;
        for (int k = 0; k < count; ++k) {
            while (*link != nullptr && (*link)->column < columns[k]) {
                link = &(*link)->next;
            }
            if (*link == nullptr || (*link)->column != columns[k]) {
                og_row_entry* e = og_row_entry_alloc(m);
                e->column = columns[k];
                e->next = *link;
                *link = e;
            }
            (*link)->value += x * values[k];
            link = &(*link)->next;
        }
        return 0;
    }
    const int length = dense_row_length(m, i);
    if (columns[count - 1] >= length) {
        return -1;
    }
    if (row.values == nullptr) {
        row.values = zeroed_doubles(static_cast<size_t>(length));
    }
    for (int k = 0; k < count; ++k) {
        row.values[columns[k]] += x * values[k];
    }
    return 0;
}

// Looks up without inserting: null means the element is not stored, which includes a dense row
// that has not been allocated.
double* og_row_matrix_find(og_row_matrix* m, int i, int j) {
    if (!row_in_range(m, i) || j < 0) {
        return nullptr;
    }
    og_row& row = m->rows[i];
    if (is_tree_row(m, i)) {
        og_row_entry* e = tree_find(row.first, j);
        return e != nullptr ? &e->value : nullptr;
    }
    if (is_sparse_row(m, i)) {
        og_row_entry* e = row.first;
        while (e != nullptr && e->column < j) {
            e = e->next;
        }
        return e != nullptr && e->column == j ? &e->value : nullptr;
    }
    if (row.values == nullptr || j >= dense_row_length(m, i)) {
        return nullptr;
    }
    return row.values + j;
}

namespace {

// The entries of a tree row in column order.
template <class Fn>
void for_each_in_tree(const og_row_entry* e, Fn& fn) {
    while (e != nullptr) {
        for_each_in_tree(e->left, fn);
        fn(e->column, e->value);
        e = e->next;
    }
}

}  // namespace

int og_row_matrix_read_block(const og_row_matrix* m, int n, double* out) {
    if (m == nullptr || out == nullptr || n < 0 || n > m->size) {
        return -1;
    }
    // Elements that are not stored read as 0. Triangular kinds therefore leave the part above the
    // diagonal at 0; nothing is mirrored.
    std::fill(out, out + static_cast<size_t>(n) * static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        double* row = out + static_cast<size_t>(i) * static_cast<size_t>(n);
        auto put = [row, n](int column, double value) {
            if (column < n) {
                row[column] = value;
            }
        };
        if (is_tree_row(m, i)) {
            for_each_in_tree(m->rows[i].first, put);
        } else if (is_sparse_row(m, i)) {
            for (const og_row_entry* e = m->rows[i].first; e != nullptr; e = e->next) {
                put(e->column, e->value);
            }
        } else if (const double* values = m->rows[i].values) {
            const int length = dense_row_length(m, i);
            for (int j = 0; j < length; ++j) {
                put(j, values[j]);
            }
        }
    }
    return 0;
}

// Removes the entry with the lowest column and returns it to the pool; an empty row or a kind
// other than lists gives -1.
int og_row_matrix_pop_first(og_row_matrix* m, int i) {
    if (!is_list_row(m, i) || m->rows[i].first == nullptr) {
        return -1;
    }
    og_row_entry* e = m->rows[i].first;
    m->rows[i].first = e->next;
    og_row_entry_release(m, e);
    return 0;
}

int og_row_matrix_add_row_from(double x, const og_row_matrix* a, int src, og_row_matrix* b, int dst) {
    if (!is_list_row(a, src) || !is_list_row(b, dst)) {
        return -1;
    }
    if (std::fabs(x) < OG_EPS) {
        return 0;
    }
    // With a == b and src == dst every column matches and each value is read before it is written.
    og_row_entry** link = &b->rows[dst].first;
    for (const og_row_entry* s = a->rows[src].first; s != nullptr; s = s->next) {
        // Both rows are sorted, so one pass merges them. Adding source columns 1 and 3 to a row
        // with 0 and 3 inserts 1 and updates 3. A sum that cancels to 0 stays as an entry.
        while (*link != nullptr && (*link)->column < s->column) {
            link = &(*link)->next;
        }
        if (*link != nullptr && (*link)->column == s->column) {
            (*link)->value += x * s->value;
        } else {
            og_row_entry* e = og_row_entry_alloc(b);
            e->column = s->column;
            e->value = x * s->value;
            e->next = *link;
            *link = e;
        }
        link = &(*link)->next;
    }
    return 0;
}

int og_row_matrix_add_row(og_row_matrix* m, double x, int src, int dst) {
    return og_row_matrix_add_row_from(x, m, src, m, dst);
}

int og_row_matrix_copy_row(const og_row_matrix* a, int src, og_row_matrix* b, int dst) {
    if (!is_list_row(a, src) || !is_list_row(b, dst)) {
        return -1;
    }
    // Copying a row onto itself must stop here, because releasing the target would empty the
    // source.
    if (a == b && src == dst) {
        return 0;
    }
    release_row(b, dst);
    og_row_entry** tail = &b->rows[dst].first;
    for (const og_row_entry* s = a->rows[src].first; s != nullptr; s = s->next) {
        og_row_entry* e = og_row_entry_alloc(b);
        e->column = s->column;
        e->value = s->value;
        *tail = e;
        tail = &e->next;
    }
    return 0;
}

int og_row_matrix_copy(const og_row_matrix* a, og_row_matrix* b) {
    if (a == nullptr || b == nullptr || a->used < 0 || a->used > a->size) {
        return -1;
    }
    if (a == b) {
        return 0;
    }
    // b is emptied before the size test, so a return of 1 leaves it cleared with no rows in use.
    og_row_matrix_clear(b);
    if (b->size < a->used) {
        b->used = 0;
        return 1;
    }
    b->used = a->used;
    bool lower = is_triangular(a->kind) || is_triangular(b->kind);
    int ha = packed_rows(a);
    int hb = packed_rows(b);
    for (int i = 0; i < a->used; ++i) {
        // If either side is triangular, only columns up to i are copied. For a packed side the
        // later rows are also cut to the columns of the first half: with size 4, rows 2 and 3 keep
        // columns 0 and 1.
        int limit = lower ? i : a->used - 1;
        if (a->kind == OG_KKT_PACKED && i >= ha && limit > ha - 1) {
            limit = ha - 1;
        }
        if (b->kind == OG_KKT_PACKED && i >= hb && limit > hb - 1) {
            limit = hb - 1;
        }
        // Columns arrive in increasing order, so an empty list row of b is filled at its tail.
        og_row_entry** tail = b->kind == OG_ROWS_LIST ? &b->rows[i].first : nullptr;
        visit_row(a, i, [&](int j, double v) {
            // Zeros are dropped, so copying a dense matrix into a sparse one creates entries for
            // nonzero values only.
            if (j > limit || v == 0.0) {
                return;
            }
            if (tail != nullptr) {
                og_row_entry* e = og_row_entry_alloc(b);
                e->column = j;
                e->value = v;
                *tail = e;
                tail = &e->next;
            } else if (double* p = og_row_matrix_at(b, i, j)) {
                *p = v;
            }
        });
    }
    return 0;
}

// Lists and trees change in place by relinking, and the packed kind becomes lists while keeping
// its tree entries; other pairs go through a new matrix, which carries over only the rows below
// used. The caller's record stays at its address, but pointers to elements may no longer hold.
int og_row_matrix_convert(og_row_matrix* m, int kind) {
    if (m == nullptr || !valid_kind(kind)) {
        return -1;
    }
    if (m->kind == kind) {
        return 0;
    }
    bool list_or_tree = m->kind == OG_ROWS_LIST || m->kind == OG_ROWS_TREE;
    if (list_or_tree && (kind == OG_ROWS_LIST || kind == OG_ROWS_TREE)) {
        // Every row, not only those in use, so that no row is left in the other form.
        for (int i = 0; i < m->size; ++i) {
            og_row_entry*& first = m->rows[i].first;
            first = kind == OG_ROWS_TREE ? og_row_tree_from_list(first, list_length(first))
                                         : og_row_tree_to_list(first);
        }
        m->kind = kind;
        return 0;
    }
    if (m->kind == OG_KKT_PACKED && kind == OG_ROWS_LIST) {
        // The row count depends on kind, so it is read before kind changes. The block is detached
        // here and freed at the end, once its values have been moved into entries.
        int h = packed_rows(m);
        double* packed = m->block;
        m->block = nullptr;
        for (int i = 0; i < h; ++i) {
            m->rows[i].first = nullptr;
        }
        for (int i = h; i < m->size; ++i) {
            m->rows[i].first = og_row_tree_to_list(m->rows[i].first);
        }
        m->kind = OG_ROWS_LIST;
        // Inserting from the diagonal down puts each entry at the front of its row.
        for (int i = 0; i < h; ++i) {
            const double* values = packed + triangle(static_cast<size_t>(i));
            for (int c = i; c >= 0; --c) {
                if (std::fabs(values[c]) > OG_ZERO_LENGTH2) {
                    og_row_entry* e = og_row_entry_alloc(m);
                    e->column = c;
                    e->value = values[c];
                    e->next = m->rows[i].first;
                    m->rows[i].first = e;
                }
            }
        }
        if (packed != nullptr) {
            og_release_ptr(&packed, block_doubles(OG_KKT_PACKED, m->size) * sizeof(double));
        }
        return 0;
    }
    og_row_matrix* fresh = og_row_matrix_new(m->size, kind);
    if (fresh == nullptr) {
        return -1;
    }
    // Set before copying, since the first insertion sizes its pool block from it.
    fresh->block_size = m->block_size;
    if (og_row_matrix_copy(m, fresh) != 0) {
        og_row_matrix_free(&fresh);
        return -1;
    }
    // After the swap fresh holds the old storage, and freeing it completes the change. On the
    // failures above m is untouched.
    swap_contents(m, fresh);
    og_row_matrix_free(&fresh);
    return 0;
}

int og_row_matrix_mirror_lower(og_row_matrix* m) {
    if (m == nullptr || m->kind != OG_ROWS_LIST) {
        return -1;
    }
    int n = m->size;
    // Checked in full before anything is added: an entry above the diagonal would break the column
    // order when mirrored ones are appended.
    for (int i = 0; i < n; ++i) {
        for (const og_row_entry* e = m->rows[i].first; e != nullptr; e = e->next) {
            if (e->column > i) {
                return -1;
            }
        }
    }
    if (n == 0) {
        return 0;
    }
    auto* tails = static_cast<og_row_entry**>(og_alloc(sizeof(og_row_entry*) * static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i) {
        // Remembering each row's last entry lets a mirrored one be appended without another walk;
        // null stands for an empty row.
        og_row_entry* last = m->rows[i].first;
        while (last != nullptr && last->next != nullptr) {
            last = last->next;
        }
        tails[i] = last;
    }
    // Row i appends (j, i) to each row j < i; rows are visited in increasing i, so every row stays sorted.
    for (int i = 0; i < n; ++i) {
        // Stops at the diagonal, which has no counterpart. An entry (2, 0) with value 5 adds (0,
        // 2) with value 5 to row 0.
        for (const og_row_entry* e = m->rows[i].first; e != nullptr && e->column < i; e = e->next) {
            og_row_entry* mirrored = og_row_entry_alloc(m);
            mirrored->column = i;
            mirrored->value = e->value;
            int j = e->column;
            if (tails[j] != nullptr) {
                tails[j]->next = mirrored;
            } else {
                m->rows[j].first = mirrored;
            }
            tails[j] = mirrored;
        }
    }
    og_release_ptr(&tails, sizeof(og_row_entry*) * static_cast<size_t>(n));
    return 0;
}

namespace {

bool is_permutation(const int* order, int count) {
    if (count == 0) {
        return true;
    }
    if (order == nullptr) {
        return false;
    }
    auto* seen = static_cast<unsigned char*>(og_alloc(static_cast<size_t>(count)));
    std::memset(seen, 0, static_cast<size_t>(count));
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        // The range test comes first, as it guards the index into seen. With count distinct values
        // in range, each position occurs exactly once.
        ok = order[i] >= 0 && order[i] < count && seen[order[i]] == 0;
        if (ok) {
            seen[order[i]] = 1;
        }
    }
    og_release_ptr(&seen, static_cast<size_t>(count));
    return ok;
}

og_row_entry* merge_lists(og_row_entry* a, og_row_entry* b) {
    og_row_entry head{};
    og_row_entry* tail = &head;
    while (a != nullptr && b != nullptr) {
        // smaller refers to a or b itself, so advancing it advances that list. On equal columns a
        // goes first, which keeps their order.
        og_row_entry*& smaller = a->column <= b->column ? a : b;
        tail->next = smaller;
        tail = smaller;
        smaller = smaller->next;
    }
    tail->next = a != nullptr ? a : b;
    return head.next;
}

// Merge sort by column; the depth is the logarithm of the row's length. A row that is in order already
// is only walked.
og_row_entry* sort_list(og_row_entry* first) {
    const og_row_entry* e = first;
    while (e != nullptr && e->next != nullptr && e->column < e->next->column) {
        e = e->next;
    }
    if (e == nullptr || e->next == nullptr) {
        return first;
    }
    og_row_entry* slow = first;
    // fast starts one entry ahead so that two entries split into 1 and 1; starting level, the
    // first half would keep both and the recursion would not end. Five entries split into 3 and 2.
    for (const og_row_entry* fast = first->next; fast != nullptr && fast->next != nullptr; fast = fast->next->next) {
        slow = slow->next;
    }
    og_row_entry* second = slow->next;
    slow->next = nullptr;
    return merge_lists(sort_list(first), sort_list(second));
}

}  // namespace

// Row i moves to position order[i]: with order (2, 0, 1) the old row 0 becomes row 2. Only the row
// heads move, so entries keep their addresses and columns. A dense row among the first count gives
// -1 before anything has moved.
int og_row_matrix_permute_rows(og_row_matrix* m, const int* order, int count) {
    if (m == nullptr || count < 0 || count > m->size || !is_permutation(order, count)) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        if (!is_sparse_row(m, i)) {
            return -1;
        }
    }
    if (count == 0) {
        return 0;
    }
    auto* moved = static_cast<og_row*>(og_alloc(sizeof(og_row) * static_cast<size_t>(count)));
    for (int i = 0; i < count; ++i) {
        moved[order[i]] = m->rows[i];
    }
    std::memcpy(m->rows, moved, sizeof(og_row) * static_cast<size_t>(count));
    og_release_ptr(&moved, sizeof(og_row) * static_cast<size_t>(count));
    return 0;
}

// Renumbers rows and columns alike, so element (i, j) moves to (order[i], order[j]) and a
// symmetric matrix stays symmetric. The tests come before any change, so -1 leaves the matrix as
// it was.
int og_row_matrix_permute(og_row_matrix* m, const int* order) {
    if (m == nullptr || m->kind != OG_ROWS_LIST || m->used < 0 || m->used > m->size) {
        return -1;
    }
    const int n = m->used;
    for (int i = 0; i < n; ++i) {
        for (const og_row_entry* e = m->rows[i].first; e != nullptr; e = e->next) {
            if (e->column >= n) {
                return -1;
            }
        }
    }
    if (og_row_matrix_permute_rows(m, order, n) != 0) {
        return -1;
    }
    for (int i = 0; i < n; ++i) {
        for (og_row_entry* e = m->rows[i].first; e != nullptr; e = e->next) {
            // New numbers can break the rising order: with order (2, 0, 1) columns 0 and 1 become
            // 2 and 0, and sorting restores 0, 2.
            e->column = order[e->column];
        }
        m->rows[i].first = sort_list(m->rows[i].first);
    }
    return 0;
}

// Size of the leading entry relative to the largest in the row, between 0 and 1: values 2, -8, 4
// give 0.25. The result is 0 if the row is empty, does not start at column j, or holds only zeros.
double og_row_pivot_ratio(const og_row_entry* row, int j) {
    if (row == nullptr || row->column != j) {
        return 0.0;
    }
    double largest = 0.0;
    for (const og_row_entry* e = row; e != nullptr; e = e->next) {
        double a = std::fabs(e->value);
        if (a > largest) {
            largest = a;
        }
    }
    return largest > 0.0 ? std::fabs(row->value) / largest : 0.0;
}
