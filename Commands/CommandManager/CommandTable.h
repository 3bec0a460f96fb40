#pragma once
// The walker of the command manager's id tables: each table is a constexpr array of rows that cover
// closed id ranges [first, last]. An index over the user-command ids, built at compile time, gives the
// row of an id in one load; ids outside that range are looked up row by row. The build refuses a table
// whose ranges overlap, so that every id has at most one row.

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

// Entry id - kIndexFirst holds the row number plus 1, 0 for an id without a row.
template <class Row, std::size_t N>
constexpr std::array<uint8_t, kIndexSize> buildIndex(const Row (&rows)[N]) {
    static_assert(N < 255, "a row number must fit the index");
    std::array<uint8_t, kIndexSize> index{};
    for (std::size_t r = 0; r < N; ++r) {
        for (int32_t id = rows[r].first; id <= rows[r].last; ++id) {
            if (id >= kIndexFirst && id <= kIndexLast) {
                index[std::size_t(id - kIndexFirst)] = uint8_t(r + 1);
            }
        }
    }
    return index;
}

// The row of the id, or null.
template <class Row, std::size_t N>
const Row* findRow(const Row (&rows)[N], const std::array<uint8_t, kIndexSize>& index, int32_t id) {
    if (id >= kIndexFirst && id <= kIndexLast) {
        const uint8_t entry = index[std::size_t(id - kIndexFirst)];
        return entry != 0 ? &rows[entry - 1] : nullptr;
    }
    for (const Row& row : rows) {
        if (id >= row.first && id <= row.last) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace TpCommandTable
