#pragma once
// Vector lists (class OG_VEC_LIST): a chain, or ring, of nodes each holding one vector of a fixed
// length, for sequences of points or sorted scalar values; value pairs (class OG_VALUE_PAIR); and two
// helpers for list records over kernel objects chained through their next and prev fields. Both
// classes have minimal records (create, free, byte size), so og_create answers their objects.
#include <cstdint>

struct og_box;

struct og_vec_node {
    og_vec_node* next;  // towards last
    og_vec_node* prev;  // towards first
    double* v;          // len doubles
};

struct og_vec_list {
    int32_t class_id;  // OG_VEC_LIST
    og_vec_list* prev_obj;  // neighbouring lists when lists are chained; a lone list is its own neighbour
    og_vec_list* next_obj;
    int32_t len;    // doubles per vector
    int32_t count;  // nodes
    og_vec_node* first;
    og_vec_node* last;
    og_box* box;  // null on creation
};

struct og_value_pair {
    int32_t class_id;  // OG_VALUE_PAIR
    int32_t i;
    double a;
    double b;
    int64_t spare;  // 0 on creation
};

// A kernel object linked into a chain through the two pointers after its class id (as splines are).
struct og_chain_object {
    int32_t class_id;
    og_chain_object* next;
    og_chain_object* prev;
};

// A list record over such objects; its box, if its class keeps one, is invalidated by every change.
struct og_obj_chain {
    int32_t class_id;
    int32_t count;
    og_chain_object* first;
    og_chain_object* last;
};

// Registers OG_VEC_LIST and OG_VALUE_PAIR under OG_OB; 0.
int og_register_vec_list_classes();

// Unset values of new vectors.
constexpr double OG_VEC_UNSET = 999.0;

// n nodes of len values 999, the list linked between the two lists (either may be null; neither: a
// lone list). Null when the class is not registered.
og_vec_list* og_vec_list_new(og_vec_list* prev_obj, og_vec_list* next_obj, int n, int len);
// Wraps the chain (or ring) from chain in a new lone list: count its length, last its final node.
og_vec_list* og_vec_list_from_chain(og_vec_node* chain, int len);
// A node of len values 999 linked between after and before (either may be null).
og_vec_node* og_vec_node_new(og_vec_node* after, og_vec_node* before, int len);
// n new nodes between after and before; the last of them. n <= 0 links after and before directly, null.
og_vec_node* og_vec_nodes_insert(og_vec_node* after, og_vec_node* before, int n, int len);
// A new node at the end holding a copy of v's len values; the node.
og_vec_node* og_vec_list_append_copy(og_vec_list* list, const double* v, int len);
// Appends the chain; the ring closes again only when both the chain and the list were rings. The
// list's new count.
int og_vec_list_append_chain(og_vec_list* list, og_vec_node* chain);
// Copies src's vectors into dst (a new list of src's count when null), min(len, src len) values each,
// zeros for the rest; dst.
og_vec_list* og_vec_list_copy(const og_vec_list* src, og_vec_list* dst, int len);
// Inserts x into the sorted one-value list at *list, creating the list when *list is null; the node.
og_vec_node* og_value_list_add(double x, og_vec_list** list);
// Keeps the one-value list non-decreasing; the new node, null for a null list or one without values.
og_vec_node* og_value_list_insert_sorted(double x, og_vec_list* list);
// Removes every node that coincides (squared distance within 1e-12) with the previous kept one; the
// number removed.
int og_vec_list_remove_duplicates(og_vec_list* list);
// Reads the points as pairs: the pair of the largest squared distance into a and b (the first on ties,
// nothing written when every pair is degenerate). 1 when x is not above the last pair's squared
// length, else 0; 0 for a list of an odd or too small count.
int og_vec_list_longest_pair(const og_vec_list* list, double* a, double* b, double x);
// Recounts the nodes from first (until null or back at first) into count.
int og_vec_list_count(og_vec_list* list);
// Unlinks the node from its neighbours, releases it with its len values and clears the pointer.
void og_vec_node_free(og_vec_node** node, int len);
// Releases every node of the chain or ring and clears the pointer.
void og_vec_chain_free(og_vec_node** first, int len);

// Appends the chain (a ring is opened) to the list record; 0, or 1 for a null argument.
int og_obj_chain_append(og_obj_chain* list, og_chain_object* chain);
// Unlinks and frees a member; 0 removed, 1 null argument, 2 not a member.
int og_obj_chain_remove(og_obj_chain* list, og_chain_object* member);

og_value_pair* og_value_pair_new(int i, double a, double b);
