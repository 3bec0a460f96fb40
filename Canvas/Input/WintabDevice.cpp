/*
 * Turns the driver's tablet packets into screen positions with a sub-pixel part, pressure, pen
 * angles and button states. load() has to succeed before openContext(), which picks the output
 * scale in m_shift, opens the context and reads the pressure range. readPacket() undoes that scale
 * with the same shift, origin and extent, so those members must match the context that is open.
 * Packets are looked up by the serial in a window message and stay queued in the driver until
 * flushQueue() takes them out.
 */
#include "Canvas/Input/WintabDevice.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "native/Pointer.h"
#include "native/SystemVersion.h"

using namespace wintab;

namespace {

std::atomic<const EntryPoints*> g_wintabLibrary{nullptr};
// Packets of cursor 0 at the ends of the pressure range are rejected until one lies inside it.
bool g_firstPacketFilter = true;

// load() accepts only a full table, so code that runs while m_loaded is set calls the entry points
// without null checks.
bool wintabDeviceComplete(const EntryPoints& e) {
    return e.WTInfoA && e.WTQueueSizeSet && e.WTOpenA && e.WTClose && e.WTDataPeek && e.WTDataGet &&
           e.WTQueuePacketsEx && e.WTOverlap && e.WTEnable;
}

bool debugInit() {
    return std::getenv("ORMEL_KV_DEBUG_WACOM_INIT") != nullptr;
}

}  // namespace

// Only the pointer is kept, so the table has to stay alive for as long as load() may read it.
// Devices that are already loaded work on their own copy and don't notice a change.
void wintab::setLibrary(const EntryPoints* library) {
    g_wintabLibrary.store(library);
}

void omWintabDevice::resetFirstPacketFilter() {
    g_firstPacketFilter = true;
}

omWintabDevice::~omWintabDevice() {
    closeAll();
}

void omWintabDevice::load() {
    const EntryPoints* library = g_wintabLibrary.load();
    if (library == nullptr || !wintabDeviceComplete(*library)) {
        m_entry = EntryPoints{};
        m_loaded = false;
        return;
    }
    m_entry = *library;
    // Asked for category 0 without a buffer, WTInfoA returns a size; 0 means that no Wintab
    // service answers.
    if (m_entry.WTInfoA(0, 0, nullptr) == 0) {
        m_loaded = false;
        return;
    }
    m_loaded = true;
    m_contextCount = 0;
    for (HCTX& c : m_contexts) {
        c = nullptr;
    }
    native::UINT devices = 0;
    m_entry.WTInfoA(WTI_INTERFACE, IFC_NDEVICES, &devices);
    m_deviceCount = devices;
    // A driver that reports no tablet counts as not loaded.
    m_loaded = m_deviceCount > 0;
}

// Makes the driver report positions in steps of 1/2^m_shift pixel: a 1920 x 1080 screen with shift
// 5 gives extents of 61440 x 34560. It has to run again after each change of m_shift and before
// the context is opened. m_yExtent is kept for readPacket(), which flips y with it.
void omWintabDevice::applyShift(LOGCONTEXTA& context) {
    context.lcOutOrgX = 0;
    context.lcOutOrgY = 0;
    context.lcOutExtX = m_outputExtentX << m_shift;
    context.lcOutExtY = m_outputExtentY << m_shift;
    m_yExtent = context.lcOutExtY;
}

// Tries up to six times. Total failure also clears m_loaded, so load() must succeed again before
// another openContext() can work.
HCTX omWintabDevice::openWithRetries(LOGCONTEXTA& context) {
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (HCTX opened = m_entry.WTOpenA(m_window, &context, true)) {
            return opened;
        }
    }
    m_loaded = false;
    m_window = nullptr;
    return nullptr;
}

// Needed even when nothing is printed: openContext() decides from x, y and out whether to lower
// the shift. out holds the default context's output origin and extent, not those of the context
// just opened.
void omWintabDevice::printAxes(const LOGCONTEXTA& context, AXIS& x, AXIS& y, int out[4]) {
    m_entry.WTInfoA(WTI_DEVICES + context.lcDevice, DVC_X, &x);
    m_entry.WTInfoA(WTI_DEVICES + context.lcDevice, DVC_Y, &y);
    const native::UINT fields[4] = {CTX_OUTORGX, CTX_OUTORGY, CTX_OUTEXTX, CTX_OUTEXTY};
    for (int i = 0; i < 4; ++i) {
        out[i] = 0;
        m_entry.WTInfoA(WTI_DEFCONTEXT, fields[i], &out[i]);
    }
    if (debugInit()) {
        int sys[4] = {};
        const native::UINT sysFields[4] = {CTX_SYSORGX, CTX_SYSORGY, CTX_SYSEXTX, CTX_SYSEXTY};
        for (int i = 0; i < 4; ++i) {
            m_entry.WTInfoA(WTI_DEFCONTEXT, sysFields[i], &sys[i]);
        }
        std::printf("Wintab init extent =  %d, %d\n", context.lcOutExtX, context.lcOutExtY);
        std::printf("Wintab init xy axis min,max, res (%d, %d, %d), (%d, %d, %d), \n", x.axMin, x.axMax,
                    static_cast<int>(x.axResolution), y.axMin, y.axMax, static_cast<int>(y.axResolution));
        std::printf("Wintab Init OutExt = %d, %d, %d, %d\n", out[0], out[1], out[2], out[3]);
        std::printf("Wintab Init SysExt = %d, %d, %d, %d\n", sys[0], sys[1], sys[2], sys[3]);
    }
}

// One window at a time: while m_window is set a further call returns null, until closeAll() clears
// it.
HCTX omWintabDevice::openContext(native::HWND window) {
    if (m_window != nullptr || !m_loaded || m_contextCount >= kMaxContexts) {
        return nullptr;
    }
    m_window = window;
    LOGCONTEXTA context;
    m_entry.WTInfoA(WTI_DEFSYSCTX, 0, &context);
    std::snprintf(context.lcName, sizeof context.lcName, "omWintabDevice %p", static_cast<void*>(this));
    context.lcOptions |= CXO_MESSAGES | CXO_CSRMESSAGES;
    // Releases are reported for the same buttons as presses.
    context.lcBtnUpMask = context.lcBtnDnMask;
    // The requested fields have to match the layout of PACKET, since the driver writes packets
    // straight into that struct.
    context.lcPktData = kPacketData;
    context.lcMoveMask = kPacketData;
    context.lcPktMode = 0;

    const bool wacomNumbers = std::getenv("ORMEL_QUILLSTEAD_USE_WACOM_NUMBERS") != nullptr;
    // The virtual screen spans all monitors, and its origin is negative when one lies left of or
    // above the primary monitor.
    const int screenX = native::GetSystemMetrics(native::SM_XVIRTUALSCREEN);
    const int screenY = native::GetSystemMetrics(native::SM_YVIRTUALSCREEN);
    const int screenW = native::GetSystemMetrics(native::SM_CXVIRTUALSCREEN);
    const int screenH = native::GetSystemMetrics(native::SM_CYVIRTUALSCREEN);
    const int monitors = native::GetSystemMetrics(native::SM_CMONITORS);
    if (wacomNumbers) {
        m_outputOriginX = context.lcSysOrgX;
        m_outputOriginY = context.lcSysOrgY;
        m_outputExtentX = context.lcSysExtX;
        m_outputExtentY = context.lcSysExtY;
    } else {
        m_outputOriginX = screenX;
        m_outputOriginY = screenY;
        m_outputExtentX = screenW;
        m_outputExtentY = screenH;
    }
    const bool debug = debugInit();
    if (debug) {
        if (wacomNumbers) {
            std::printf("\nQuillstead: Wintab reports that; \n lcSysOrgX = %d, lcSysOrgY = %d, lcSysExtX = %d, "
                        "lcSysExtY = %d (MonitorCount = %d)\n\n",
                        context.lcSysOrgX, context.lcSysOrgY, context.lcSysExtX, context.lcSysExtY, monitors);
        }
        std::printf("\nQuillstead: Windows reports that the primary monitor's origin and size are; \n OrgX = %d, "
                    "OrgY = %d, ExtX = %d, ExtY = %d (MonitorCount = %d)\n\n",
                    screenX, screenY, screenW, screenH, monitors);
    }
    // Smaller screens get finer steps, and both sides must be under the limit. 1920 x 1080 takes
    // 5, 2560 x 1440 takes 4 and 5120 x 1440 takes 3. In the first two cases the shifted extent
    // stays below 65536 (4095 << 4 is 65520).
    m_shift = m_outputExtentX < 2048 && m_outputExtentY < 2048 ? 5
              : m_outputExtentX < 4096 && m_outputExtentY < 4096 ? 4
                                                                  : 3;
    applyShift(context);
    if (debug) {
        std::printf("Quillstead: Wintab init extent set to =  %d, %d, %d, %d, shift amount %d\n", context.lcOutOrgX,
                    context.lcOutExtX, context.lcOutOrgY, context.lcOutExtY, m_shift);
    }
    context.lcPktRate = 120;

    HCTX opened = openWithRetries(context);
    if (opened == nullptr) {
        return nullptr;
    }
    AXIS x;
    AXIS y;
    int defaults[4];
    printAxes(context, x, y, defaults);
    // Halves the resolution once if the default context's extent exceeds the one requested, or if
    // an axis has the special resolution. With 1920 pixels and shift 5, a default width of 65024
    // exceeds 61440, so the shift becomes 4 and the width 30720. The unsigned comparison makes a
    // negative default extent count as too large. The extents are handed over on opening, hence
    // the close and reopen.
    if (static_cast<std::uint32_t>(defaults[2]) > static_cast<std::uint32_t>(context.lcOutExtX) ||
        static_cast<std::uint32_t>(defaults[3]) > static_cast<std::uint32_t>(context.lcOutExtY) ||
        x.axResolution == kResolution500 || y.axResolution == kResolution500) {
        --m_shift;
        applyShift(context);
        m_entry.WTClose(opened);
        opened = openWithRetries(context);
        if (opened == nullptr) {
            return nullptr;
        }
        if (debug) {
            std::printf("Quillstead -- had to back off tablet sub-pixel accuracy.\n");
            std::printf("new values after reopening the context are;\n");
        }
        printAxes(context, x, y, defaults);
        if (debug) {
            std::printf("\n");
        }
    }
    // Recorded only after the possible reopening, so the table never holds the handle closed
    // above.
    m_contexts[m_contextCount++] = opened;
    m_entry.WTQueueSizeSet(opened, 256);
    AXIS pressure;
    m_entry.WTInfoA(WTI_DEVICES + context.lcDevice, DVC_NPRESSURE, &pressure);
    m_pressureMinimum = pressure.axMin;
    m_pressureMaximum = pressure.axMax;
    return opened;
}

// Clearing m_window lets openContext() run again; m_loaded stays as it is, so no new load() is
// needed for that.
void omWintabDevice::closeAll() {
    for (unsigned i = 0; i < m_contextCount; ++i) {
        // A failed load() empties the entry points but leaves m_contextCount alone, so WTClose can
        // be null here.
        if (m_contexts[i] != nullptr && m_entry.WTClose != nullptr) {
            m_entry.WTClose(m_contexts[i]);
        }
        m_contexts[i] = nullptr;
    }
    m_contextCount = 0;
    m_window = nullptr;
}

// An unknown handle falls back to the first open context, and the result is null when none is
// open. A handle taken from a message therefore reaches the driver only if it is in this table.
HCTX omWintabDevice::contextFor(HCTX handle) const {
    for (unsigned i = 0; i < m_contextCount; ++i) {
        if (m_contexts[i] == handle) {
            return handle;
        }
    }
    return m_contextCount > 0 ? m_contexts[0] : nullptr;
}

bool omWintabDevice::readPacket(const Message& message, TpWintabSample* sample) {
    if (sample == nullptr || !m_loaded) {
        return false;
    }
    sample->valid = false;
    PACKET packet;
    int count = 0;
    const auto serial = static_cast<native::UINT>(message.serial);
    // Using the serial as both ends of the range asks for exactly that packet. Peeking leaves it
    // in the queue, so readButtons() can still find it.
    if (m_entry.WTDataPeek(contextFor(reinterpret_cast<HCTX>(message.context)), serial, serial, 1, &packet, &count) !=
        1) {
        return false;
    }
    // With a range of 0 to 1023, pressures 1 to 1021 pass, while 0, 1022 and 1023 are rejected.
    // The first one that passes turns the filter off for every device in the process. Packets of
    // other cursors skip the test and leave the filter on. The 64-bit values keep the comparison
    // signed.
    if (g_firstPacketFilter && packet.pkCursor == 0) {
        const auto pressure = static_cast<std::int64_t>(packet.pkNormalPressure);
        if (!(pressure > m_pressureMinimum && pressure < static_cast<std::int64_t>(m_pressureMaximum) - 1)) {
            return false;
        }
        g_firstPacketFilter = false;
    }
    sample->valid = true;
    // With shift 5, a pkX of 3216 is pixel 100 with 16 steps of 32 left over; the fraction below
    // becomes 128 of 256, half a pixel.
    sample->screenX = (packet.pkX >> m_shift) + m_outputOriginX;
    // Packet y grows upward and screen y downward. With an extent of 34560 and shift 5, a pkY of
    // 34528 gives d = 32, which is row 1. The fraction has to come from d too, or it would run the
    // wrong way.
    const std::int32_t d = m_yExtent - packet.pkY;
    sample->screenY = (d >> m_shift) + m_outputOriginY;
    sample->xFraction = static_cast<int>((static_cast<std::uint32_t>(packet.pkX) << (8 - m_shift)) & 0xFF);
    sample->yFraction = static_cast<int>((static_cast<std::uint32_t>(d) << (8 - m_shift)) & 0xFF);
    sample->pressure = static_cast<int>(packet.pkNormalPressure);
    sample->azimuth = packet.orAzimuth;
    sample->altitude = packet.orAltitude;
    sample->twist = packet.orTwist;
    sample->cursor = static_cast<int>(packet.pkCursor);
    // Higher cursor numbers are folded into two: 5 for an inverted pen, 4 otherwise.
    if (packet.pkCursor > 5) {
        sample->cursor = packet.orAltitude < 0 ? 5 : 4;
    }
    return true;
}

// True means that one of the first three buttons is down. The three flags can still all be false
// then, if the driver maps that button to some other action. They are cleared first, so they are
// also defined when the result is false.
bool omWintabDevice::readButtons(const Message* message, bool& left, bool& right, bool& middle) {
    left = right = middle = false;
    if (!m_loaded || message == nullptr || message->message != WT_PACKET) {
        return false;
    }
    PACKET packet;
    int count = 0;
    const auto serial = static_cast<native::UINT>(message->serial);
    if (m_entry.WTDataPeek(contextFor(reinterpret_cast<HCTX>(message->context)), serial, serial, 1, &packet, &count) !=
        1) {
        return false;
    }
    unsigned char buttons = 0;
    m_entry.WTInfoA(WTI_CURSORS + packet.pkCursor, CSR_BUTTONS, &buttons);
    bool pressed[3] = {};
    bool any = false;
    for (unsigned i = 0; i < 3 && i < buttons; ++i) {
        pressed[i] = (packet.pkButtons & (1u << i)) != 0;
        any = any || pressed[i];
    }
    if (!any) {
        return false;
    }
    // The driver's map has one action per physical button, so the user's tablet settings decide
    // the result: if bit 1 is pressed and map[1] is 8, right is set.
    unsigned char map[32] = {};
    m_entry.WTInfoA(WTI_CURSORS + packet.pkCursor, CSR_SYSBTNMAP, map);
    for (int i = 0; i < 3; ++i) {
        if (!pressed[i]) {
            continue;
        }
        // System button actions: 1-3 left click, double-click, drag; 4-6 middle; 7-9 right.
        if (map[i] >= 1 && map[i] <= 3) {
            left = true;
        } else if (map[i] >= 7 && map[i] <= 9) {
            right = true;
        } else if (map[i] >= 4 && map[i] <= 6) {
            middle = true;
        }
    }
    return true;
}

// Drops queued packets up to the message's serial. With the oldest at 10 and a serial of 14,
// inclusive removes 10 to 14, otherwise 10 to 13, which keeps the message's own packet readable.
void omWintabDevice::flushQueue(const Message& message, bool inclusive) {
    if (!m_loaded) {
        return;
    }
    HCTX context = contextFor(reinterpret_cast<HCTX>(message.context));
    native::UINT oldest = 0;
    native::UINT newest = 0;
    m_entry.WTQueuePacketsEx(context, &oldest, &newest);
    native::UINT end = static_cast<native::UINT>(message.serial);
    if (oldest > end) {
        std::printf("flushQueue: old > new (%d)\n", 665);
        std::swap(oldest, end);
    }
    if (!inclusive) {
        // Nothing lies before the message's packet. Returning here also keeps end - 1 from
        // dropping below oldest, or from wrapping round when both are 0.
        if (oldest == end) {
            return;
        }
        end -= 1;
    }
    // WTDataGet removes what it copies, and the copies are simply discarded. The buffer holds as
    // many packets as the queue size openContext() asks for.
    PACKET buffer[256];
    int count = 0;
    m_entry.WTDataGet(context, oldest, end, 256, buffer, &count);
}

void omWintabDevice::setOverlap(HCTX handle, bool top) {
    if (m_loaded) {
        m_entry.WTOverlap(contextFor(handle), top);
    }
}

// Unlike setOverlap(), this passes the handle on unchanged, with no fallback to the first context,
// and refuses null.
bool omWintabDevice::enable(HCTX context, bool on) {
    return m_loaded && context != nullptr && m_entry.WTEnable(context, on);
}
