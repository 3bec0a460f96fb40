// TrackMouseEvent over the hosts' enter, leave and hover timer.
#include "Native/window/HostWidget.h"
#include "Native/window/WindowRecord.h"
#include "native/Constants.h"
#include "native/Input.h"
#include "native/Windows.h"

namespace native {

bool TrackMouseEvent(TRACKMOUSEEVENT* track) {
    if (track == nullptr) {
        return false;
    }
    Window* record = ownWindow(track->hwndTrack);
    if (record == nullptr || !record->host) {
        return false;
    }
    HostWidget* host = record->host.data();
    // Cancelling clears just the flags named in the request, so a hover request can be withdrawn
    // while leave tracking goes on.
    if ((track->dwFlags & TME_CANCEL) != 0) {
        record->trackFlags &= ~(track->dwFlags & (TME_LEAVE | TME_HOVER));
        return true;
    }
    record->trackFlags |= track->dwFlags & (TME_LEAVE | TME_HOVER);
    if ((track->dwFlags & TME_HOVER) != 0) {
        // HOVER_DEFAULT is replaced by 400; another value is passed on as given.
        record->hoverTime = track->dwHoverTime == HOVER_DEFAULT ? 400 : track->dwHoverTime;
        host->armHover(static_cast<int>(record->hoverTime));
    }
    // With the pointer already outside, no leave is to come from the host, so the message is
    // posted at once and the request counts as spent.
    if ((track->dwFlags & TME_LEAVE) != 0 && !host->pointerInside()) {
        record->trackFlags = 0;
        PostMessage(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
    }
    return true;
}

}  // namespace native
