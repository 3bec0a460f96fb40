#pragma once
// The toolkit's debug channel: stream 0 of the process-wide trace streams. A line is written only
// when the stream is open and its level is at least the line's level.

#include "Base/TraceStream.h"

namespace omUI {

inline omTraceStream& toolkitTrace() {
    return omTraceStreams::instance().stream(0);
}

}  // namespace omUI
