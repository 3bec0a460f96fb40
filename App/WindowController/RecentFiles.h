#pragma once
// The recent-file list: five string preferences "Most Recent Used 01" to "05", entry 1 the oldest. The
// list is the entries from 1 up to the first empty one; later entries are ignored and may be overwritten.
// Two names are one entry when they are the same text: on this system letter case tells files apart.
//
// Main thread only.

#include <vector>

#include "Base/String.h"

namespace recentfiles {

inline constexpr int kEntries = 5;

// Moves the path to the newest place without duplicates; with five entries and a new path the oldest
// goes.
void add(const omString::IString& path);
// Empties the entries from 1, stopping at the first one already empty.
void clear();
// The value of entry number (1 to 5; empty when unset); a larger number leaves path unchanged.
void at(int number, omString::IString& path);
// The used entries, oldest first.
std::vector<omString::IString> entries();
// The menu's names: the file names, or the full paths of all entries when two file names are alike.
std::vector<omString::IString> names();

}  // namespace recentfiles
