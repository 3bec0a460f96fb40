/*
 * Exercises omArrayOf and the untyped omTypedArray beneath it, reached through raw(). Plain int
 * arrays cover the growth of the storage and a long random comparison with std::vector. Two
 * further element types cover ownership: Tracked records copies and live objects and can make a
 * copy throw, and SelfPointing reveals elements moved as plain bytes. The closing tests cover
 * counts and sizes too large to serve, and the binary search omLowerBound.
 */
#include "Base/TypedArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <random>
#include <vector>

#include "ContainerTestSupport.h"

namespace {

std::vector<int> contents(const omArrayOf<int>& a) {
    return std::vector<int>(a.begin(), a.end());
}

TEST(TypedArray, AppendGrowsByEightBelowThirtyTwoThenDoubles) {
    omArrayOf<int> a;
    std::vector<int> capacities;
    for (int i = 0; i < 200; ++i) {
        a.append(i);
        // Records a capacity just when it changes, so the list shows each growth step once.
        if (capacities.empty() || capacities.back() != a.capacity())
            capacities.push_back(a.capacity());
    }
    // The 33rd element is the first to double the storage, from 32 to 64, and the 129th brings the
    // 256 that hold all 200.
    EXPECT_EQ(capacities, (std::vector<int>{8, 16, 24, 32, 64, 128, 256}));
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(a[i], i);
}

TEST(TypedArray, OperationsAddingSeveralElementsSizeStorageExactly) {
    omArrayOf<int> a;
    for (int i = 0; i < 10; ++i)
        a.append(i);
    a.reserve(64);
    ASSERT_EQ(a.capacity(), 64);

    // appendArray resizes to exactly the sum, even when the capacity would suffice.
    omArrayOf<int> empty;
    a.raw().appendArray(empty.raw());
    EXPECT_EQ(a.capacity(), 10);
    EXPECT_EQ(a.size(), 10);

    const int more[] = {100, 101, 102};
    // 10 elements and 3 more give 13; the four filled in next give 17. Neither step leaves spare
    // room as append does.
    a.insertRange(2, more, more + 3);
    EXPECT_EQ(a.capacity(), 13);
    int seven = 7;
    a.raw().insertFilled(a.data(), 4, &seven);
    EXPECT_EQ(a.capacity(), 17);
    EXPECT_EQ(contents(a), (std::vector<int>{7, 7, 7, 7, 0, 1, 100, 101, 102, 2, 3, 4, 5, 6, 7, 8, 9}));

    a.resize(20);
    // Growing by resize also takes exactly what is asked for, and the added elements are zero.
    EXPECT_EQ(a.capacity(), 20);
    EXPECT_EQ(a[19], 0);
    a.assign(more, more + 3);
    EXPECT_EQ(a.capacity(), 20);  // enough room already
    EXPECT_EQ(contents(a), (std::vector<int>{100, 101, 102}));

    // A capacity of 0 drops the elements and gives up the storage, leaving a null data pointer.
    a.raw().setCapacity(0);
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(a.raw().data, nullptr);
}

TEST(TypedArray, AppendArrayOfItselfDoublesTheContents) {
    omArrayOf<int> a;
    for (int i = 1; i <= 3; ++i)
        a.append(i);
    // Source and target are one array, so the growth can move the very elements being copied, and
    // the source's count changes with the target's.
    a.raw().appendArray(a.raw());
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

// Random edits against std::vector with a fixed seed.
TEST(TypedArray, MatchesVectorUnderRandomEdits) {
    std::mt19937 random(1301);
    omArrayOf<int> a;
    std::vector<int> model;
    // Answers 0 to n - 1. n must be positive, since the remainder by zero is undefined, hence the
    // size checks before erasing.
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    for (int step = 0; step < 20000; ++step) {
        const int size = int(model.size());
        const int value = int(random() % 1000);
        switch (pick(8)) {
            case 0:
            case 1:
                a.append(value);
                model.push_back(value);
                break;
            case 2: {
                // One more than the size, so that inserting at the very end occurs too.
                const int at = pick(size + 1);
                a.insert(at, value);
                model.insert(model.begin() + at, value);
                break;
            }
            case 3:
                if (size > 0) {
                    const int at = pick(size);
                    a.eraseAt(at);
                    model.erase(model.begin() + at);
                }
                break;
            case 4:
                if (size > 0) {
                    const int first = pick(size);
                    // The end may equal first, an empty range, or reach the size. With size 10 and
                    // first 7 it lies between 7 and 10.
                    const int last = first + pick(size - first + 1);
                    a.eraseRange(first, last);
                    model.erase(model.begin() + first, model.begin() + last);
                }
                break;
            case 5: {
                const int at = pick(size + 1);
                // Zero to three copies; a count of zero must change nothing.
                const int n = pick(4);
                a.raw().insertFilled(a.data() + at, n, &value);
                model.insert(model.begin() + at, n, value);
                break;
            }
            case 6:
                if (size > 0) {
                    a.removeLast();
                    model.pop_back();
                }
                break;
            case 7: {
                // Anything from 0 to seven more than the present size, so this both shrinks and
                // grows. The value matters for growing alone.
                const int n = pick(size + 8);
                a.resize(n, value);
                model.resize(size_t(n), value);
                break;
            }
        }
        // Sizes are compared at each step, the contents once after the loop.
        ASSERT_EQ(a.size(), int(model.size()));
        ASSERT_LE(a.size(), a.capacity());
    }
    EXPECT_EQ(contents(a), model);
}

TEST(TypedArray, ErasingTheOnlyElementKeepsTheStorage) {
    omArrayOf<int> a;
    a.append(5);
    void* storage = a.raw().data;
    a.eraseAt(0);
    EXPECT_EQ(a.size(), 0);
    // 8 is the first growth step of append, and losing the last element must not give it back.
    EXPECT_EQ(a.capacity(), 8);
    EXPECT_EQ(a.raw().data, storage);
}

TEST(TypedArray, PointerArrayStoresPointersAndCountsThem) {
    omTypedArray a(&omPointerElementType);
    int x = 0, y = 0;
    // The answer is the number of elements after the append, not the index of the new one.
    EXPECT_EQ(a.appendPointer(&x), 1);
    EXPECT_EQ(a.appendPointer(&y), 2);
    a.insertPointer(a.data, &y);
    void** p = static_cast<void**>(a.data);
    EXPECT_EQ(p[0], &y);
    EXPECT_EQ(p[1], &x);
    // The end comes first and the start second, and the result counts elements, not bytes.
    EXPECT_EQ(omPointerElementType.count(p + 3, p), 3);
}

class TypedArrayLifetime : public TrackedTest {};

TEST_F(TypedArrayLifetime, EveryElementIsBuiltAndDestroyedExactlyOnce) {
    {
        omArrayOf<Tracked> a;
        for (int i = 0; i < 40; ++i)
            a.append(Tracked(i));  // moves through realloc don't copy
        // One copy for each append, although the storage grew at 8, 16, 24 and 32 elements on the
        // way.
        EXPECT_EQ(Tracked::copies, 40);
        // From here the size runs 41, 40, 35, 34, 50 and 20, so the last resize destroys thirty
        // elements and has no use for its fill value.
        a.insert(3, Tracked(-1));
        a.eraseAt(0);
        a.eraseRange(5, 10);
        a.removeLast();
        a.resize(50);
        a.resize(20, Tracked(9));

        omArrayOf<Tracked> copy(a);
        EXPECT_EQ(copy.size(), 20);
        omArrayOf<Tracked> other;
        for (int i = 0; i < 3; ++i)
            other.append(Tracked(i));
        const int copiesBefore = Tracked::copies;
        other = a;
        // Exactly one copy for each element of the source; the three old elements of the target
        // must add none.
        EXPECT_EQ(Tracked::copies - copiesBefore, 20);
        EXPECT_EQ(other.size(), 20);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(other[i].value, a[i].value);
        other = other;
        EXPECT_EQ(other.size(), 20);
        copy.swap(other);
        copy.clear();
        // Clearing destroys the elements but keeps the storage.
        EXPECT_EQ(copy.capacity(), 20);
    }
    EXPECT_EQ(Tracked::live.size(), 0u);
}

TEST_F(TypedArrayLifetime, ValuesTakenFromTheArrayItselfSurviveGrowth) {
    omArrayOf<Tracked> a;
    for (int i = 0; i < 8; ++i)
        a.append(Tracked(i));
    // The array must be full here, otherwise the next append would not have to grow and the case
    // would go untested.
    ASSERT_EQ(a.size(), a.capacity());
    a.append(a[0]);  // the storage moves while the source lives in it
    EXPECT_EQ(a[8].value, 0);
    // Trims the capacity to the nine elements, so that the following insertion has to grow again.
    a.raw().setCapacity(a.size());
    a.insert(0, a[7]);  // the storage moves and the source shifts up by one
    EXPECT_EQ(a[0].value, 7);
    // The array now begins 7, 0, 1, 2, so the source is the 2 at index 3. Two elements put in
    // front shift it to index 5, where it must still be 2.
    a.raw().insertFilled(a.data(), 2, &a[3]);
    EXPECT_EQ(a[0].value, 2);
    EXPECT_EQ(a[1].value, 2);
    EXPECT_EQ(a[5].value, 2);
}

TEST_F(TypedArrayLifetime, AFailedCopyLeavesTheArrayAsItWas) {
    omArrayOf<Tracked> a;
    for (int i = 0; i < 5; ++i)
        a.append(Tracked(i));
    // Source and extra are built before a limit is set, so their own copies don't use it up.
    const omArrayOf<Tracked> source(a);
    Tracked extra(42);

    // The very first copy fails. Five elements fit the capacity of 8, so this insertion needs no
    // new storage.
    Tracked::copiesBeforeThrow = 0;
    EXPECT_THROW(a.insert(2, extra), std::runtime_error);
    // Two of the four copies succeed and must be destroyed again. Nine elements would exceed the
    // capacity of 8, so this failure falls into a growing insertion.
    Tracked::copiesBeforeThrow = 2;
    EXPECT_THROW(a.raw().insertFilled(a.data() + 1, 4, &extra), std::runtime_error);
    Tracked::copiesBeforeThrow = 3;
    EXPECT_THROW(a.insertRange(0, source.begin(), source.end()), std::runtime_error);
    Tracked::copiesBeforeThrow = -1;

    ASSERT_EQ(a.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[i].value, i);
}

// Holds a pointer to itself, as the standard strings do for short texts: moved bit for bit it would
// point at the old place.
struct SelfPointing {
    // Equals the object's own address from construction on. Each constructor sets it anew and the
    // assignment leaves it alone, which is what the test relies on.
    SelfPointing* self;
    int value;
    SelfPointing(int v = 0) noexcept : self(this), value(v) {}
    SelfPointing(const SelfPointing& other) noexcept : self(this), value(other.value) {}
    // The source is marked with -1, so reading an element after it was moved from shows up as a
    // wrong value.
    SelfPointing(SelfPointing&& other) noexcept : self(this), value(other.value) { other.value = -1; }
    SelfPointing& operator=(const SelfPointing& other) noexcept {
        value = other.value;
        return *this;
    }
};

TEST(TypedArray, ElementsPointingIntoThemselvesAreMovedByTheirMoveConstructor) {
    // Were the type taken as relocatable, its elements could be moved as bytes and self would
    // point at the old storage.
    static_assert(!omIsRelocatable<SelfPointing>);
    omArrayOf<SelfPointing> a;
    std::vector<int> model;
    // Works on a and model by reference, so it sees the swapped contents at the end. A failed
    // ASSERT leaves just the lambda, and step names the operation that came before.
    auto check = [&](const char* step) {
        ASSERT_EQ(a.size(), int(model.size())) << step;
        for (int i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i].self, &a[i]) << step << " element " << i;
            ASSERT_EQ(a[i].value, model[i]) << step << " element " << i;
        }
    };
    for (int i = 0; i < 40; ++i) {
        a.append(SelfPointing(i));
        model.push_back(i);
    }
    check("append");
    a.insert(0, SelfPointing(-5));
    model.insert(model.begin(), -5);
    check("insert");
    a.append(a[3]);  // the source lives in the storage that moves
    model.push_back(model[3]);
    check("append of an own element");
    const SelfPointing more[] = {100, 101, 102};
    a.insertRange(10, more, more + 3);
    model.insert(model.begin() + 10, {100, 101, 102});
    check("insertRange");
    // Removes the five elements 2 to 6; those behind them move down and must point at their new
    // places.
    a.eraseRange(2, 7);
    model.erase(model.begin() + 2, model.begin() + 7);
    a.eraseAt(0);
    model.erase(model.begin());
    check("erase");
    a.raw().setCapacity(a.size());
    omArrayOf<SelfPointing> copy(a);
    // Afterwards a holds the copied elements, so this checks the copy constructor's work against
    // the unchanged model.
    a.swap(copy);
    check("copy and swap");
}

TEST(TypedArray, ACountBeyondThirtyTwoBitsFailsLikeAnExhaustedHeap) {
    omArrayOf<int> a;
    a.append(1);
    a.append(2);
    int v = 3;
    // 2 + INT_MAX doesn't fit an int and would wrap to a negative size.
    EXPECT_THROW(a.raw().insertFilled(a.data(), INT_MAX, &v), std::bad_alloc);
    // 2 + (INT_MAX - 1) is INT_MAX + 1, the smallest sum that overflows.
    EXPECT_THROW(a.raw().insertFilled(a.end(), INT_MAX - 1, &v), std::bad_alloc);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2}));
    EXPECT_EQ(a.capacity(), 8);
}

TEST(TypedArray, ARequestTheHeapRefusesThrowsInsteadOfWritingThroughNull) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers abort on requests of this size instead of failing them";
#else
    // 2^31 - 1 elements of 2^31 - 1 bytes: the product wraps in 32 bits but not in 64.
    omElementType huge = omElementTypeFor<char>;
    // In 32 bits (2^31 - 1) * (2^31 - 1) wraps to 1, a request the heap would grant. In 64 bits it
    // stays near 2^62, which the heap refuses.
    huge.elementSize = INT_MAX;
    omTypedArray a(&huge);
    EXPECT_THROW(a.reserve(INT_MAX), std::bad_alloc);
    // The refused request must leave the array empty, with no capacity recorded for storage it
    // never got.
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.capacity, 0);
#endif
}

TEST(TypedArray, LowerBoundFindsTheFirstElementNotLess) {
    const int32_t sorted[] = {1, 3, 3, 5, 9};
    struct Case {
        int32_t value;
        int index;
    };
    // 3 finds the first of its two equals at index 1, 4 lies between 3 and 5 and gives 3, and 10
    // exceeds every element and gives 5, the end.
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{3, 1}, Case{4, 3}, Case{9, 4}, Case{10, 5}}) {
        EXPECT_EQ(omLowerBound(sorted, sorted + 5, c.value) - sorted, c.index) << c.value;
    }
}

}  // namespace
