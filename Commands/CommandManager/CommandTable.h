#pragma once
// The walker of the command manager's id tables: each table is a constexpr array of rows that cover
// closed id ranges [first, last]. An index over the user-command ids, built at compile time, gives the
// row of an id in one load; ids outside that range are looked up row by row. The build refuses a table
// whose ranges overlap, so that every id has at most one row. Tables keyed by menu command numbers get
// an index of their own the same way.

#include <array>
#include <cstddef>
#include <cstdint>

#include "Commands/CommandManager/CommandIds.h"

namespace TpCommandTable {

constexpr int32_t kIndexFirst = TpCommandId::kFirstUser;
constexpr int32_t kIndexLast = TpCommandId::kLastUser;
constexpr std::size_t kIndexSize = std::size_t(kIndexLast - kIndexFirst + 1);

template <class Row, std::size_t N>
constexpr bool rowsAreDisjoint(const Row (&rows)[N]) {
    for (std::size_t a = 0; a < N; ++a) {
        if (rows[a].last < rows[a].first) {
            return false;
        }
        for (std::size_t b = a + 1; b < N; ++b) {
            if (rows[a].first <= rows[b].last && rows[b].first <= rows[a].last) {
                return false;
            }
        }
    }
    return true;
}

// The rows of a table by id: for the user-command ids entry id - kIndexFirst holds the row number plus 1
// (0 for an id without a row); the few rows that lie outside those ids are listed apart.
struct Index {
    std::array<uint8_t, kIndexSize> inside{};
    std::array<uint8_t, 8> outside{};
    std::size_t outsideCount = 0;
};

template <class Row, std::size_t N>
constexpr Index buildIndex(const Row (&rows)[N]) {
    static_assert(N < 255, "a row number must fit the index");
    Index index;
    for (std::size_t r = 0; r < N; ++r) {
        if (rows[r].first < kIndexFirst || rows[r].last > kIndexLast) {
            if (index.outsideCount == index.outside.size()) {
                throw "too many rows outside the user-command ids";
            }
            index.outside[index.outsideCount++] = uint8_t(r);
        }
        for (int32_t id = rows[r].first; id <= rows[r].last; ++id) {
            if (id >= kIndexFirst && id <= kIndexLast) {
                index.inside[std::size_t(id - kIndexFirst)] = uint8_t(r + 1);
            }
        }
    }
    return index;
}

// The row of the id, or null.
template <class Row, std::size_t N>
inline const Row* findRow(const Row (&rows)[N], const Index& index, int32_t id) {
    if (id >= kIndexFirst && id <= kIndexLast) {
        const uint8_t entry = index.inside[std::size_t(id - kIndexFirst)];
        return entry != 0 ? &rows[entry - 1] : nullptr;
    }
    for (std::size_t i = 0; i < index.outsideCount; ++i) {
        const Row& row = rows[index.outside[i]];
        if (id >= row.first && id <= row.last) {
            return &row;
        }
    }
    return nullptr;
}

// The same for tables keyed by one number in [First, Last] (the menu's command numbers): the index of
// the rows by key, built at compile time; a key outside the range or used twice refuses the build.
template <int32_t First, int32_t Last, class Row, std::size_t N, class Key>
constexpr std::array<uint8_t, std::size_t(Last - First + 1)> buildKeyIndex(const Row (&rows)[N], Key key) {
    static_assert(N < 255, "a row number must fit the index");
    std::array<uint8_t, std::size_t(Last - First + 1)> index{};
    for (std::size_t r = 0; r < N; ++r) {
        const int32_t k = key(rows[r]);
        if (k < First || k > Last || index[std::size_t(k - First)] != 0) {
            throw "a key outside the range or used twice";
        }
        index[std::size_t(k - First)] = uint8_t(r + 1);
    }
    return index;
}

template <int32_t First, int32_t Last, class Row, std::size_t N>
const Row* findKeyedRow(const Row (&rows)[N], const std::array<uint8_t, std::size_t(Last - First + 1)>& index,
                        int32_t key) {
    if (key < First || key > Last) {
        return nullptr;
    }
    const uint8_t entry = index[std::size_t(key - First)];
    return entry != 0 ? &rows[entry - 1] : nullptr;
}

// The main window's menu command numbers.
constexpr int32_t kFirstMenuNumber = 33001;
constexpr int32_t kLastMenuNumber = 33325;

}  // namespace TpCommandTable
