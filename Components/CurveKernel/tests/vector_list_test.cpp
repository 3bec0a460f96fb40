// Vector lists, value pairs and object chains: creation by class id, node chains and rings, sorted
// values, duplicates, the longest pair and chains of kernel objects.
#include <vector>

#include "KernelFixture.h"
#include "CurveKernel/Objects/OgVectorList.h"

namespace {

// Fixture for lists, nodes and chains. Its helpers build small inputs whose first values identify
// the nodes, so order can be checked by comparing plain vectors.
class VectorListTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        // Comes after the base SetUp, because initialising the class table later would drop these
        // records, and creating a list would then return null.
        og_register_vec_list_classes();
    }

    // Starts from an empty list of vector length 2 and appends a copy of each entry, so every
    // entry must hold at least two numbers. The caller frees the list.
    static og_vec_list* points(const std::vector<std::vector<double>>& values) {
        og_vec_list* list = og_vec_list_new(nullptr, nullptr, 0, 2);
        for (const auto& v : values) {
            og_vec_list_append_copy(list, v.data(), 2);
        }
        return list;
    }

    static std::vector<double> firsts(const og_vec_list* list) {
        std::vector<double> out;
        const og_vec_node* p = list->first;
        // The count ends the walk on a ring, where next never becomes null; the null test ends it
        // on an open chain shorter than its count.
        for (int i = 0; i < list->count && p != nullptr; ++i, p = p->next) {
            out.push_back(p->v[0]);
        }
        return out;
    }

    // A chain of count one-value nodes holding 0, 1, ...; closed into a ring when asked.
    static og_vec_node* chain(int count, bool ring) {
        // The first node is made before the loop, so even a count of 0 gives one node.
        og_vec_node* first = og_vec_node_new(nullptr, nullptr, 1);
        first->v[0] = 0;
        og_vec_node* last = first;
        for (int i = 1; i < count; ++i) {
            last = og_vec_node_new(last, nullptr, 1);
            last->v[0] = i;
        }
        // Closing needs both links. With a single node, first and last are the same and the node
        // points to itself.
        if (ring) {
            last->next = first;
            first->prev = last;
        }
        return first;
    }
};

TEST_F(VectorListTest, WithoutRecordsNothingIsCreated) {
    // Clears the records that SetUp registered, so each creating function below has no class to
    // work with.
    og_init_class_table();
    EXPECT_EQ(og_create(OG_VEC_LIST), nullptr);
    EXPECT_EQ(og_vec_list_new(nullptr, nullptr, 3, 2), nullptr);
    EXPECT_EQ(og_value_pair_new(1, 2, 3), nullptr);
    og_vec_list* list = nullptr;
    EXPECT_EQ(og_value_list_add(1.0, &list), nullptr);
    // A failed add must leave the caller's pointer null and not half set.
    EXPECT_EQ(list, nullptr);
}

TEST_F(VectorListTest, NewListsAndPairs) {
    og_vec_list* a = og_vec_list_new(nullptr, nullptr, 3, 2);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(og_object_class(a), OG_VEC_LIST);
    // A list made without neighbours is a ring of one: both object links point to itself and are
    // never null.
    EXPECT_EQ(a->prev_obj, a);
    EXPECT_EQ(a->next_obj, a);
    EXPECT_EQ(a->count, 3);
    EXPECT_EQ(a->box, nullptr);
    int seen = 0;
    for (og_vec_node* p = a->first; p != nullptr; p = p->next, ++seen) {
        EXPECT_EQ(p->v[0], OG_VEC_UNSET);
        EXPECT_EQ(p->v[1], OG_VEC_UNSET);
        // Only the first node may lack a predecessor; the two conditions must agree at every node.
        EXPECT_EQ(p->prev == nullptr, p == a->first);
    }
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(a->last->next, nullptr);
    // The size covers the list and its nodes: three nodes, each with two doubles, or 16 bytes, on
    // top of the node struct.
    EXPECT_EQ(og_byte_size(a), static_cast<int64_t>(sizeof(og_vec_list) + 3 * (sizeof(og_vec_node) + 16)));

    // Lists link into a ring of their own; a freed list leaves it.
    og_vec_list* b = og_vec_list_new(a, nullptr, 0, 1);
    EXPECT_EQ(a->next_obj, b);
    EXPECT_EQ(b->next_obj, a);
    EXPECT_EQ(a->prev_obj, b);
    // Given both neighbours, the new list goes between them: the ring a, b becomes a, c, b.
    // Freeing c joins a and b again.
    og_vec_list* c = og_vec_list_new(a, b, 0, 1);
    EXPECT_EQ(a->next_obj, c);
    EXPECT_EQ(c->next_obj, b);
    og_free(&c);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(a->next_obj, b);
    EXPECT_EQ(b->prev_obj, a);
    og_free(&b);
    EXPECT_EQ(a->next_obj, a);
    og_free(&a);

    og_value_pair* pair = og_value_pair_new(4, 0.5, -2.0);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(og_object_class(pair), OG_VALUE_PAIR);
    EXPECT_EQ(pair->i, 4);
    EXPECT_EQ(pair->a, 0.5);
    EXPECT_EQ(pair->b, -2.0);
    EXPECT_EQ(pair->spare, 0);
    og_free(&pair);
}

TEST_F(VectorListTest, NodesChainsAndRings) {
    og_vec_node* a = og_vec_node_new(nullptr, nullptr, 1);
    og_vec_node* b = og_vec_node_new(a, nullptr, 1);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    // Puts two new nodes between a and b and returns the later one, so the chain runs a, new,
    // last, b.
    og_vec_node* last = og_vec_nodes_insert(a, b, 2, 1);
    EXPECT_EQ(last->next, b);
    EXPECT_EQ(a->next->next, last);
    EXPECT_EQ(og_vec_nodes_insert(a, b, 0, 1), nullptr);  // drops the two from the chain
    EXPECT_EQ(a->next, b);
    // The dropped nodes are unlinked from a and b but not freed, so they are still reachable
    // through last. The other one has to be fetched before last->prev is cleared.
    og_vec_node* orphan = last->prev;
    // The dropped nodes still point to each other and to a and b. Their links are cleared so that
    // each can be freed alone, without a path back into the live chain.
    last->prev = nullptr;
    orphan->prev = nullptr;
    orphan->next = nullptr;
    last->next = nullptr;
    og_vec_node_free(&orphan, 1);
    og_vec_node_free(&last, 1);
    EXPECT_EQ(last, nullptr);

    // The list takes over the nodes: a and b are released by og_free on the list and have no free
    // of their own.
    og_vec_list* open = og_vec_list_from_chain(a, 1);
    EXPECT_EQ(open->count, 2);
    EXPECT_EQ(open->last, b);
    EXPECT_EQ(open->prev_obj, open);
    og_free(&open);

    og_vec_list* ring = og_vec_list_from_chain(chain(4, true), 1);
    // On a ring the count has to stop on coming back to the first node, and the last node is the
    // one before it, with the value 3.
    EXPECT_EQ(ring->count, 4);
    EXPECT_EQ(ring->last->v[0], 3);
    EXPECT_EQ(og_vec_list_count(ring), 4);
    // Appending keeps a ring closed.
    double five = 5;
    og_vec_list_append_copy(ring, &five, 1);
    EXPECT_EQ(ring->last->v[0], 5);
    EXPECT_EQ(ring->last->next, ring->first);
    EXPECT_EQ(ring->first->prev, ring->last);
    EXPECT_EQ(og_vec_list_count(ring), 5);
    og_free(&ring);
}

TEST_F(VectorListTest, AppendChainClosesOnlyRingToRing) {
    // All four combinations of open and closed inputs. The result is a ring only when both were
    // rings; otherwise a closed input has to be opened at the join, or the walk would miss nodes
    // or never end.
    struct Case {
        bool list_ring;
        bool chain_ring;
        bool closed;
    };
    for (const Case& c : {Case{false, false, false}, Case{false, true, false}, Case{true, false, false},
                          Case{true, true, true}}) {
        og_vec_list* list = og_vec_list_from_chain(chain(2, c.list_ring), 1);
        // The return value is the new total, 2 + 3 = 5, and not the number of nodes appended.
        EXPECT_EQ(og_vec_list_append_chain(list, chain(3, c.chain_ring)), 5);
        EXPECT_EQ(firsts(list), (std::vector<double>{0, 1, 0, 1, 2}));
        EXPECT_EQ(list->last->next == list->first, c.closed);
        EXPECT_EQ(list->first->prev == list->last, c.closed);
        if (!c.closed) {
            EXPECT_EQ(list->last->next, nullptr);
            EXPECT_EQ(list->first->prev, nullptr);
        }
        EXPECT_EQ(og_vec_list_count(list), 5);
        og_free(&list);
    }
    og_vec_list* empty = og_vec_list_new(nullptr, nullptr, 0, 1);
    // An empty list has no shape of its own, so it takes the chain as it is, ring included.
    EXPECT_EQ(og_vec_list_append_chain(empty, chain(3, true)), 3);
    EXPECT_EQ(empty->last->next, empty->first);
    EXPECT_EQ(og_vec_list_append_chain(nullptr, nullptr), 0);
    og_free(&empty);
}

TEST_F(VectorListTest, CopyPadsAndTruncates) {
    og_vec_list* src = points({{1, 2}, {3, 4}});
    og_vec_list* wide = og_vec_list_copy(src, nullptr, 3);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->count, 2);
    EXPECT_EQ(wide->len, 3);
    // A longer target vector is padded with zeros: (3, 4) becomes (3, 4, 0).
    EXPECT_EQ(std::vector<double>(wide->last->v, wide->last->v + 3), (std::vector<double>{3, 4, 0}));
    og_vec_list* narrow = og_vec_list_new(nullptr, nullptr, 2, 1);
    // A target that is passed in is filled and returned, and no new list is made. Its vector
    // length of 1 keeps only the first coordinate.
    EXPECT_EQ(og_vec_list_copy(src, narrow, 1), narrow);
    EXPECT_EQ(firsts(narrow), (std::vector<double>{1, 3}));
    EXPECT_EQ(og_vec_list_copy(nullptr, narrow, 1), narrow);
    og_free(&src);
    og_free(&wide);
    og_free(&narrow);
}

TEST_F(VectorListTest, SortedValues) {
    og_vec_list* list = nullptr;
    for (double x : {3.0, 1.0, 2.0, 2.0, 5.0, 0.0, 3.0, 5.0}) {
        // The first call finds a null list and creates it; the later ones insert into it.
        // og_value_list_insert_sorted, used below, creates nothing and returns null without a
        // list.
        og_vec_node* node = og_value_list_add(x, &list);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->v[0], x);
    }
    EXPECT_EQ(list->count, 8);
    // Equal values are all kept, side by side, so the eight inputs give eight nodes.
    EXPECT_EQ(firsts(list), (std::vector<double>{0, 1, 2, 2, 3, 3, 5, 5}));
    EXPECT_EQ(list->last->v[0], 5);
    EXPECT_EQ(list->last->next, nullptr);
    // A value equal to the first goes behind it.
    og_vec_node* second = og_value_list_insert_sorted(0.0, list);
    EXPECT_EQ(list->first->next, second);
    EXPECT_EQ(og_value_list_insert_sorted(1.0, nullptr), nullptr);
    og_free(&list);
}

TEST_F(VectorListTest, RemoveDuplicates) {
    // Three neighbouring pairs, 0, 1e-7 and 5e-7 apart, each count as one point, while steps of 1
    // do not. The call returns the number of nodes removed.
    og_vec_list* list = points({{0, 0}, {0, 0}, {1, 0}, {1, 1e-7}, {2, 0}, {2, 5e-7}});
    EXPECT_EQ(og_vec_list_remove_duplicates(list), 3);
    EXPECT_EQ(list->count, 3);
    EXPECT_EQ(firsts(list), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(list->last->v[1], 0.0);  // the kept point, once the last one went
    EXPECT_EQ(list->last->next, nullptr);
    EXPECT_EQ(og_vec_list_count(list), 3);
    og_free(&list);
    og_vec_list* one = points({{0, 0}});
    EXPECT_EQ(og_vec_list_remove_duplicates(one), 0);
    EXPECT_EQ(og_vec_list_remove_duplicates(nullptr), 0);
    og_free(&one);
}

TEST_F(VectorListTest, LongestPair) {
    // Nodes are taken two by two, with lengths 1, 3, 7 and 0. The larger distance from (0, 0) to
    // (7, 7) does not count, as those points belong to different pairs.
    og_vec_list* list = points({{0, 0}, {1, 0}, {0, 0}, {0, 3}, {7, 7}, {0, 7}, {5, 5}, {5, 5}});
    double a[2] = {-1, -1}, b[2] = {-1, -1};
    EXPECT_EQ(og_vec_list_longest_pair(list, a, b, 0.0), 1);  // the last pair has length 0
    EXPECT_EQ(std::vector<double>(a, a + 2), (std::vector<double>{7, 7}));
    EXPECT_EQ(std::vector<double>(b, b + 2), (std::vector<double>{0, 7}));
    EXPECT_EQ(og_vec_list_longest_pair(list, a, b, 1.0), 0);
    og_free(&list);

    og_vec_list* tie = points({{0, 0}, {0, 2}, {1, 1}, {1, 3}});
    // The pairs have length 2 and still pass the limit 4.0, so the limit applies to the squared
    // length.
    EXPECT_EQ(og_vec_list_longest_pair(tie, a, b, 4.0), 1);
    EXPECT_EQ(std::vector<double>(a, a + 2), (std::vector<double>{0, 0}));  // the first on ties
    og_free(&tie);

    og_vec_list* flat = points({{2, 2}, {2, 2}});
    // A marker value: a pair of length 0 is never taken as the longest, so the outputs must keep
    // what they held.
    a[0] = -1;
    EXPECT_EQ(og_vec_list_longest_pair(flat, a, b, 0.0), 1);
    EXPECT_EQ(a[0], -1);  // nothing written
    // A third point leaves the last one without a partner.
    og_vec_list_append_copy(flat, a, 2);
    EXPECT_EQ(og_vec_list_longest_pair(flat, a, b, 0.0), 0);  // odd count
    og_free(&flat);
}

TEST_F(VectorListTest, ObjectChains) {
    // Splines chain through the two pointers after their class id.
    og_spline* s[3];
    for (og_spline*& p : s) {
        p = og_spline_create();
    }
    for (int i = 0; i < 3; ++i) {
        // Links the three splines into a ring; (i + 2) % 3 is the index before i without going
        // negative, so s[0] has s[2] as its previous.
        s[i]->next = s[(i + 1) % 3];
        s[i]->prev = s[(i + 2) % 3];
    }
    og_obj_chain list{0, 0, nullptr, nullptr};
    // The cast relies on both types starting with the class id followed by the two link pointers.
    // Reordering those fields would break the chain functions.
    auto* first = reinterpret_cast<og_chain_object*>(s[0]);
    // Appending one member of a ring brings in the whole ring, so the count rises to 3.
    EXPECT_EQ(og_obj_chain_append(&list, first), 0);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.first, first);
    EXPECT_EQ(list.last, reinterpret_cast<og_chain_object*>(s[2]));
    EXPECT_EQ(s[2]->next, nullptr);  // the ring is opened

    og_spline* extra = og_spline_create();
    // The results tell the cases apart: 2 for an object that is not in the chain, 1 for a null
    // argument and 0 for success.
    EXPECT_EQ(og_obj_chain_remove(&list, reinterpret_cast<og_chain_object*>(extra)), 2);
    EXPECT_EQ(og_obj_chain_remove(&list, nullptr), 1);
    EXPECT_EQ(og_obj_chain_append(nullptr, first), 1);
    EXPECT_EQ(og_obj_chain_append(&list, reinterpret_cast<og_chain_object*>(extra)), 0);
    EXPECT_EQ(list.count, 4);
    // The removals cover a middle node, the head, the tail and at last the only node. Each must
    // repair the neighbours' links or the ends of the chain, and the last must leave it empty.
    EXPECT_EQ(og_obj_chain_remove(&list, reinterpret_cast<og_chain_object*>(s[1])), 0);
    EXPECT_EQ(s[0]->next, s[2]);
    EXPECT_EQ(s[2]->prev, s[0]);
    EXPECT_EQ(og_obj_chain_remove(&list, first), 0);
    EXPECT_EQ(list.first, reinterpret_cast<og_chain_object*>(s[2]));
    EXPECT_EQ(og_obj_chain_remove(&list, reinterpret_cast<og_chain_object*>(extra)), 0);
    EXPECT_EQ(list.last, reinterpret_cast<og_chain_object*>(s[2]));
    EXPECT_EQ(og_obj_chain_remove(&list, list.first), 0);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
}

}  // namespace
