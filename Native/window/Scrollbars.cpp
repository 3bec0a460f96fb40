// The window scroll bars' model: SCROLLINFO per bar, shown by the host.
#include <algorithm>

#include "Native/window/HostWidget.h"
#include "Native/window/WindowRecord.h"
#include "native/Constants.h"
#include "native/LastError.h"

namespace native {

namespace {

// The position clamped into [nMin, nMax - nPage + 1].
int clampPosition(const SCROLLINFO& s, int position) {
    const int page = static_cast<int>(s.nPage);
    // The last position leaves one full page in view: with a range of 0 to 99 and a page of 10 it
    // is 90. A page of 0 counts as 1, so the position can then reach 99, and a page that covers
    // the range leaves only nMin.
    const int maximum = std::max(s.nMin, s.nMax - std::max(page, 1) + 1);
    return std::clamp(position, s.nMin, maximum);
}

}  // namespace

int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, bool) {
    Window* record = ownWindow(window);
    if (record == nullptr || info == nullptr || (bar != SB_HORZ && bar != SB_VERT)) {
        if (record != nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
        }
        return 0;
    }
    SCROLLINFO& s = record->scroll[bar];
    if ((info->fMask & SIF_RANGE) != 0) {
        s.nMin = info->nMin;
        s.nMax = std::max(info->nMin, info->nMax);
    }
    if ((info->fMask & SIF_PAGE) != 0) {
        // Range is applied before page because the cap uses the range just stored: 0 to 99 allows
        // a page of at most 100.
        s.nPage = std::min<UINT>(info->nPage, static_cast<UINT>(s.nMax - s.nMin + 1));
    }
    if ((info->fMask & SIF_POS) != 0) {
        s.nPos = info->nPos;
    }
    // Runs whatever the mask holds, so a narrower range or a larger page also pulls in an old
    // position. The host syncs afterwards and finds the settled values.
    s.nPos = clampPosition(s, s.nPos);
    if (record->host) {
        record->host->syncScrollBar(bar);
    }
    return s.nPos;
}

bool GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
    Window* record = ownWindow(window);
    if (record == nullptr || info == nullptr || (bar != SB_HORZ && bar != SB_VERT)) {
        return false;
    }
    const SCROLLINFO& s = record->scroll[bar];
    // Fields whose mask bit is clear keep whatever the caller had in them.
    const UINT mask = info->fMask;
    if ((mask & SIF_RANGE) != 0) {
        info->nMin = s.nMin;
        info->nMax = s.nMax;
    }
    if ((mask & SIF_PAGE) != 0) {
        info->nPage = s.nPage;
    }
    if ((mask & SIF_POS) != 0) {
        info->nPos = s.nPos;
    }
    if ((mask & SIF_TRACKPOS) != 0) {
        info->nTrackPos = s.nTrackPos;
    }
    return true;
}

bool SetScrollRange(HWND window, int bar, int minimum, int maximum, bool redraw) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = minimum;
    info.nMax = maximum;
    return ownWindow(window) != nullptr && (bar == SB_HORZ || bar == SB_VERT) &&
           (SetScrollInfo(window, bar, &info, redraw), true);
}

}  // namespace native
