/*
 * Keeps the recently used paths in numbered string preferences and holds no copy of its own. The
 * entry function hands out a reference, so reading and assigning it work on the stored string
 * itself. New paths go behind the used entries, and the older ones shift towards 1 when a place
 * must be freed.
 */
#include "App/WindowController/RecentFiles.h"

#include <cstdio>

#include "Base/Filename.h"
#include "XML/UserPreferences.h"

namespace recentfiles {

namespace {

// Does not check the number itself; the callers keep it within 1 to kEntries.
omString::IString& entry(int number) {
    char key[32];
    std::snprintf(key, sizeof key, "Most Recent Used %02d", number);
    return omUserPreference::registerString(omString::IString(key, omString::kUTF8Encoding), omString::IString(), 0);
}

}  // namespace

void add(const omString::IString& path) {
    int used = 0;
    int match = 0;
    // The scan goes on past a match because the shift below needs the full count.
    while (used < kEntries && !entry(used + 1).isEmpty()) {
        ++used;
        if (entry(used) == path)
            match = used;
    }
    if (match != 0) {
        // With four used entries and a match at 2, entries 3 and 4 move to 2 and 3, and the path
        // goes back into 4.
        for (int k = match; k < used; ++k)
            entry(k) = entry(k + 1);
        entry(used) = path;
    } else if (used < kEntries) {
        entry(used + 1) = path;
    } else {
        for (int k = 1; k < kEntries; ++k)
            entry(k) = entry(k + 1);
        entry(kEntries) = path;
    }
}

void clear() {
    for (int k = 1; k <= kEntries && !entry(k).isEmpty(); ++k)
        entry(k) = omString::IString();
}

void at(int number, omString::IString& path) {
    if (number >= 1 && number <= kEntries)
        path = entry(number);
}

std::vector<omString::IString> entries() {
    std::vector<omString::IString> list;
    for (int k = 1; k <= kEntries && !entry(k).isEmpty(); ++k)
        list.push_back(entry(k));
    return list;
}

std::vector<omString::IString> names() {
    const std::vector<omString::IString> paths = entries();
    std::vector<omString::IString> list;
    for (const omString::IString& path : paths)
        list.push_back(omOS::Filename(path).fileName());
    for (size_t a = 0; a < list.size(); ++a) {
        for (size_t b = a + 1; b < list.size(); ++b) {
            if (list[a] == list[b])
                return paths;
        }
    }
    return list;
}

}  // namespace recentfiles
