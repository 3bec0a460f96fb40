#pragma once
// The counted start-up of the platform's imaging layer. The image codecs here need nothing started, so
// the count is all there is: the application holds one reference from start-up to exit, and users
// that acquire around their own work (the window toolkit, the animated-image exporter) pair each
// acquire with a release. Header-only, so that the platform services below the file formats can check
// the count without linking them.

#include <atomic>
#include <cstdint>

inline std::atomic<int32_t> gdiPlusReferences{0};

// Counts a reference; always succeeds.
inline bool acquireGdiPlus() {
    gdiPlusReferences.fetch_add(1);
    return true;
}

// Drops a reference; a release without an acquire changes nothing.
inline void releaseGdiPlus() {
    int32_t count = gdiPlusReferences.load();
    while (count > 0 && !gdiPlusReferences.compare_exchange_weak(count, count - 1)) {
    }
}
