#pragma once
// omWintabDevice: the tablet driver's Wintab library: tablet contexts opened on a window, packets read
// and the driver's packet queue kept short. Wintab is a published interface; the types, constants and
// packet layout below are its standard's. This system has no Wintab library: the entry points come
// from an installable table (tests install fakes), and without one load() fails.

#include <cstdint>

#include "native/Types.h"

namespace wintab {

struct Context;  // a driver's tablet context
using HCTX = Context*;
using FIX32 = std::uint32_t;  // 16.16 fixed point

inline constexpr native::UINT WT_PACKET = 0x7FF0;

inline constexpr native::UINT WTI_INTERFACE = 1;
inline constexpr native::UINT WTI_DEFCONTEXT = 3;
inline constexpr native::UINT WTI_DEFSYSCTX = 4;
inline constexpr native::UINT WTI_DEVICES = 100;
inline constexpr native::UINT WTI_CURSORS = 200;
inline constexpr native::UINT IFC_NDEVICES = 4;
inline constexpr native::UINT DVC_X = 12;
inline constexpr native::UINT DVC_Y = 13;
inline constexpr native::UINT DVC_NPRESSURE = 15;
inline constexpr native::UINT CTX_OUTORGX = 19;
inline constexpr native::UINT CTX_OUTORGY = 20;
inline constexpr native::UINT CTX_OUTEXTX = 22;
inline constexpr native::UINT CTX_OUTEXTY = 23;
inline constexpr native::UINT CTX_SYSORGX = 29;
inline constexpr native::UINT CTX_SYSORGY = 30;
inline constexpr native::UINT CTX_SYSEXTX = 31;
inline constexpr native::UINT CTX_SYSEXTY = 32;
inline constexpr native::UINT CSR_BUTTONS = 4;
inline constexpr native::UINT CSR_SYSBTNMAP = 8;
inline constexpr native::UINT CXO_MESSAGES = 0x0004;
inline constexpr native::UINT CXO_CSRMESSAGES = 0x0008;
// PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_Z | PK_NORMAL_PRESSURE | PK_ORIENTATION
inline constexpr std::uint32_t kPacketData = 0x17E0;
// A tablet axis resolution of exactly 500 lines (16.16 fixed point).
inline constexpr FIX32 kResolution500 = 32768000;

struct AXIS {
    std::int32_t axMin = 0;
    std::int32_t axMax = 0;
    native::UINT axUnits = 0;
    FIX32 axResolution = 0;
};

struct LOGCONTEXTA {
    char lcName[40] = {};
    native::UINT lcOptions = 0;
    native::UINT lcStatus = 0;
    native::UINT lcLocks = 0;
    native::UINT lcMsgBase = 0;
    native::UINT lcDevice = 0;
    native::UINT lcPktRate = 0;
    std::uint32_t lcPktData = 0;
    std::uint32_t lcPktMode = 0;
    std::uint32_t lcMoveMask = 0;
    std::uint32_t lcBtnDnMask = 0;
    std::uint32_t lcBtnUpMask = 0;
    std::int32_t lcInOrgX = 0, lcInOrgY = 0, lcInOrgZ = 0;
    std::int32_t lcInExtX = 0, lcInExtY = 0, lcInExtZ = 0;
    std::int32_t lcOutOrgX = 0, lcOutOrgY = 0, lcOutOrgZ = 0;
    std::int32_t lcOutExtX = 0, lcOutExtY = 0, lcOutExtZ = 0;
    FIX32 lcSensX = 0, lcSensY = 0, lcSensZ = 0;
    int lcSysMode = 0;
    int lcSysOrgX = 0, lcSysOrgY = 0, lcSysExtX = 0, lcSysExtY = 0;
    FIX32 lcSysSensX = 0, lcSysSensY = 0;
};

// The 36-byte packet of the context's packet data.
struct PACKET {
    std::uint32_t pkCursor = 0;
    std::uint32_t pkButtons = 0;
    std::int32_t pkX = 0;
    std::int32_t pkY = 0;  // growing upward
    std::int32_t pkZ = 0;
    std::uint32_t pkNormalPressure = 0;
    std::int32_t orAzimuth = 0;   // tenths of a degree
    std::int32_t orAltitude = 0;  // tenths of a degree; negative for an inverted pen
    std::int32_t orTwist = 0;
};
static_assert(sizeof(PACKET) == 36);

// The nine entry points the device uses.
struct EntryPoints {
    native::UINT (*WTInfoA)(native::UINT category, native::UINT index, void* output) = nullptr;
    bool (*WTQueueSizeSet)(HCTX context, int size) = nullptr;
    HCTX (*WTOpenA)(native::HWND window, LOGCONTEXTA* context, bool enable) = nullptr;
    bool (*WTClose)(HCTX context) = nullptr;
    int (*WTDataPeek)(HCTX context, native::UINT begin, native::UINT end, int maximum, void* packets,
                      int* count) = nullptr;
    int (*WTDataGet)(HCTX context, native::UINT begin, native::UINT end, int maximum, void* packets,
                     int* count) = nullptr;
    bool (*WTQueuePacketsEx)(HCTX context, native::UINT* oldest, native::UINT* newest) = nullptr;
    bool (*WTOverlap)(HCTX context, bool top) = nullptr;
    bool (*WTEnable)(HCTX context, bool enable) = nullptr;
};

// The library load() finds (null: none, this system's case).
void setLibrary(const EntryPoints* library);

}  // namespace wintab

// One decoded packet.
struct TpWintabSample {
    bool valid = false;
    int screenX = 0;
    int screenY = 0;
    int pressure = 0;
    int azimuth = 0;
    int altitude = 0;
    int twist = 0;
    int cursor = 0;
    int xFraction = 0;  // the sub-pixel part in 1/255 steps
    int yFraction = 0;
};

class omWintabDevice {
public:
    static constexpr unsigned kMaxContexts = 10;

    // The message record: window, WT_PACKET, serial (wParam), context (lParam).
    struct Message {
        native::HWND window = nullptr;
        native::UINT message = wintab::WT_PACKET;
        native::WPARAM serial = 0;
        native::LPARAM context = 0;
    };

    omWintabDevice() = default;
    ~omWintabDevice();
    omWintabDevice(const omWintabDevice&) = delete;
    omWintabDevice& operator=(const omWintabDevice&) = delete;

    void load();
    bool isLoaded() const { return m_loaded; }
    wintab::HCTX openContext(native::HWND window);
    void closeAll();
    wintab::HCTX contextFor(wintab::HCTX handle) const;
    bool readPacket(const Message& message, TpWintabSample* sample);
    bool readButtons(const Message* message, bool& left, bool& right, bool& middle);
    void flushQueue(const Message& message, bool inclusive);
    void setOverlap(wintab::HCTX handle, bool top);
    void pressureRange(int& minimum, int& maximum) const {
        minimum = m_pressureMinimum;
        maximum = m_pressureMaximum;
    }
    bool enable(wintab::HCTX context, bool on);

    int shift() const { return m_shift; }
    const wintab::EntryPoints& entryPoints() const { return m_entry; }

    // The first-packet filter is process-wide; tests start it again.
    static void resetFirstPacketFilter();

private:
    wintab::HCTX openWithRetries(wintab::LOGCONTEXTA& context);
    void applyShift(wintab::LOGCONTEXTA& context);
    void printAxes(const wintab::LOGCONTEXTA& context, wintab::AXIS& x, wintab::AXIS& y, int out[4]);

    bool m_loaded = false;
    native::HWND m_window = nullptr;
    unsigned m_contextCount = 0;
    wintab::HCTX m_contexts[kMaxContexts] = {};
    unsigned m_deviceCount = 0;
    int m_pressureMinimum = 0;
    int m_pressureMaximum = 0;
    int m_outputOriginX = 0;
    int m_outputOriginY = 0;
    int m_outputExtentX = 0;
    int m_outputExtentY = 0;
    int m_shift = 0;
    int m_yExtent = 0;
    wintab::EntryPoints m_entry;
};
