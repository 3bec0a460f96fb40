#pragma once
// Heap sorts (ascending, in place; equal keys keep no particular order) and the result chains through
// which evaluation returns a position and its derivatives.

// One link of an open chain: the first node's prev and the last node's next are null.
struct og_result_node {
    og_result_node* next;
    og_result_node* prev;
    double* data;  // receives one result, e.g. the position or one derivative
};

// Link the given nodes in order over the given buffers; return the first node.
og_result_node* og_chain2(og_result_node* a, og_result_node* b, double* buf_a, double* buf_b);
og_result_node* og_chain3(og_result_node* a, og_result_node* b, og_result_node* c, double* buf_a,
                          double* buf_b, double* buf_c);
og_result_node* og_chain4(og_result_node* a, og_result_node* b, og_result_node* c, og_result_node* d,
                          double* buf_a, double* buf_b, double* buf_c, double* buf_d);
// Links nodes[0..count] (count + 1 nodes) with nodes[i].data = base + i * stride.
og_result_node* og_chain_array(og_result_node* nodes, double* base, int count, int stride);
// The same, then moves both cursors past what was used, so that calls carve consecutive chains.
og_result_node* og_chain_array_next(og_result_node** nodes, double** base, int count, int stride);

using og_sort_swap = void (*)(int i, int j);
using og_sort_greater = int (*)(int i, int j);  // nonzero when element i belongs above element j
using og_sort_swap_user = void (*)(int i, int j, void* user);
using og_sort_greater_user = int (*)(int i, int j, void* user);

void og_sort_doubles(double* values, int n);
void og_sort_ints(int* values, int n);
// idx is set to 0..n-1 and sorted by keys[idx[i]].
void og_sort_indices(const double* keys, int* idx, int n);
void og_sort_indices_by_int(const int* keys, int* idx, int n);
void og_heap_sort_cb(og_sort_swap swap, og_sort_greater greater, int n);
void og_heap_sort_cb_user(og_sort_swap_user swap, og_sort_greater_user greater, int n, void* user);

// Sift-down of element start within a heap of the given size.
void og_sift_doubles(int size, int start, double* values);
void og_sift_ints(int size, int start, int* values);
void og_sift_indices(int size, int start, const double* keys, int* idx);
void og_sift_indices_by_int(int size, int start, const int* keys, int* idx);
void og_heap_sift_cb(int size, int start, og_sort_swap swap, og_sort_greater greater);
void og_heap_sift_cb_user(int size, int start, og_sort_swap_user swap, og_sort_greater_user greater,
                          void* user);
