/*
 * Links caller-supplied result nodes to their data buffers as doubly linked chains, and sorts in
 * ascending order with one in-place heap sort. The sorts differ mainly in the small access object
 * they build, which compares and swaps two positions in a value array, in an index array beside
 * its keys, or through callbacks. Nothing here allocates memory; nodes and arrays belong to the
 * caller.
 */
#include "CurveKernel/Objects/OgSort.h"

og_result_node* og_chain2(og_result_node* a, og_result_node* b, double* buf_a, double* buf_b) {
    a->prev = nullptr;
    a->next = b;
    a->data = buf_a;
    b->prev = a;
    b->next = nullptr;
    b->data = buf_b;
    return a;
}

og_result_node* og_chain3(og_result_node* a, og_result_node* b, og_result_node* c, double* buf_a,
                          double* buf_b, double* buf_c) {
    og_chain2(a, b, buf_a, buf_b);
    b->next = c;
    c->prev = b;
    c->next = nullptr;
    c->data = buf_c;
    return a;
}

og_result_node* og_chain4(og_result_node* a, og_result_node* b, og_result_node* c, og_result_node* d,
                          double* buf_a, double* buf_b, double* buf_c, double* buf_d) {
    og_chain3(a, b, c, buf_a, buf_b, buf_c);
    c->next = d;
    d->prev = c;
    d->next = nullptr;
    d->data = buf_d;
    return a;
}

// count is the last index, not the number of nodes: count = 3 with stride 2 links four nodes with
// data at base + 0, 2, 4 and 6.
og_result_node* og_chain_array(og_result_node* nodes, double* base, int count, int stride) {
    for (int i = 0; i <= count; ++i) {
        nodes[i].prev = i > 0 ? &nodes[i - 1] : nullptr;
        nodes[i].next = i < count ? &nodes[i + 1] : nullptr;
        nodes[i].data = base + static_cast<long>(i) * stride;
    }
    return nodes;
}

// Moves both cursors past what was just used, so repeated calls carve successive chains out of the
// same two arrays; with count = 3 and stride 2 that is 4 nodes and 8 doubles.
og_result_node* og_chain_array_next(og_result_node** nodes, double** base, int count, int stride) {
    og_result_node* first = og_chain_array(*nodes, *base, count, stride);
    *nodes += count + 1;
    *base += static_cast<long>(count + 1) * stride;
    return first;
}

namespace {

// The heap sort of every flavour: build a max-heap, then move its top behind the shrinking heap.
// Access supplies greater(i, j) (strict) and swap(i, j).
template <class Access>
void sift(int size, int start, Access& access) {
    // The subtrees below start must already be heaps. The entry sinks, trading places with its
    // larger child, until no child is greater; equal keys stop it.
    int i = start;
    for (;;) {
        int c = 2 * i + 1;
        if (c >= size) {
            return;
        }
        if (c + 1 < size && access.greater(c + 1, c)) {
            ++c;
        }
        if (!access.greater(c, i)) {
            return;
        }
        access.swap(i, c);
        i = c;
    }
}

template <class Access>
void heap_sort(int n, Access& access) {
    if (n < 2) {
        return;
    }
    // Starts at the last position with a child: for n = 5 that is 1, whose children are 3 and 4.
    // Going down to 0 gives each sift finished subtrees.
    for (int i = (n - 2) / 2; i >= 0; --i) {
        sift(n, i, access);
    }
    // The largest entry goes to k and is out of the heap from then on: 3, 1, 2 becomes 2, 1, 3 and
    // then 1, 2, 3. Equal keys may change their order.
    for (int k = n - 1; k >= 1; --k) {
        access.swap(0, k);
        sift(k, 0, access);
    }
}

template <class T>
struct ValueAccess {
    T* v;
    bool greater(int i, int j) const { return v[i] > v[j]; }
    void swap(int i, int j) {
        T t = v[i];
        v[i] = v[j];
        v[j] = t;
    }
};

template <class K>
struct IndexAccess {
    // The keys stay put and only idx moves: keys 5, 1, 3 end with idx 1, 2, 0.
    const K* keys;
    int* idx;
    bool greater(int i, int j) const { return keys[idx[i]] > keys[idx[j]]; }
    void swap(int i, int j) {
        int t = idx[i];
        idx[i] = idx[j];
        idx[j] = t;
    }
};

// The callbacks get positions, not values, and swap_fn must have exchanged the two entries before
// it returns, since the next comparison relies on it.
struct CallbackAccess {
    og_sort_swap swap_fn;
    og_sort_greater greater_fn;
    bool greater(int i, int j) const { return greater_fn(i, j) != 0; }
    void swap(int i, int j) { swap_fn(i, j); }
};

struct CallbackUserAccess {
    og_sort_swap_user swap_fn;
    og_sort_greater_user greater_fn;
    void* user;
    bool greater(int i, int j) const { return greater_fn(i, j, user) != 0; }
    void swap(int i, int j) { swap_fn(i, j, user); }
};

void fill_indices(int* idx, int n) {
    for (int i = 0; i < n; ++i) {
        idx[i] = i;
    }
}

}  // namespace

void og_sort_doubles(double* values, int n) {
    ValueAccess<double> access{values};
    heap_sort(n, access);
}

void og_sort_ints(int* values, int n) {
    ValueAccess<int> access{values};
    heap_sort(n, access);
}

void og_sort_indices(const double* keys, int* idx, int n) {
    fill_indices(idx, n);
    IndexAccess<double> access{keys, idx};
    heap_sort(n, access);
}

void og_sort_indices_by_int(const int* keys, int* idx, int n) {
    fill_indices(idx, n);
    IndexAccess<int> access{keys, idx};
    heap_sort(n, access);
}

void og_heap_sort_cb(og_sort_swap swap, og_sort_greater greater, int n) {
    CallbackAccess access{swap, greater};
    heap_sort(n, access);
}

void og_heap_sort_cb_user(og_sort_swap_user swap, og_sort_greater_user greater, int n, void* user) {
    CallbackUserAccess access{swap, greater, user};
    heap_sort(n, access);
}

void og_sift_doubles(int size, int start, double* values) {
    ValueAccess<double> access{values};
    sift(size, start, access);
}

void og_sift_ints(int size, int start, int* values) {
    ValueAccess<int> access{values};
    sift(size, start, access);
}

// Unlike in og_sort_indices, idx is not filled here: it must already hold valid indices into keys.
void og_sift_indices(int size, int start, const double* keys, int* idx) {
    IndexAccess<double> access{keys, idx};
    sift(size, start, access);
}

void og_sift_indices_by_int(int size, int start, const int* keys, int* idx) {
    IndexAccess<int> access{keys, idx};
    sift(size, start, access);
}

void og_heap_sift_cb(int size, int start, og_sort_swap swap, og_sort_greater greater) {
    CallbackAccess access{swap, greater};
    sift(size, start, access);
}

void og_heap_sift_cb_user(int size, int start, og_sort_swap_user swap, og_sort_greater_user greater,
                          void* user) {
    CallbackUserAccess access{swap, greater, user};
    sift(size, start, access);
}
