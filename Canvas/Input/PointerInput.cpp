/*
 * Turns pen pointer messages into pen events for the window. handleMessage lets only pen pointers
 * through and builds events with makeEvent, which takes the position from screenPosition and the
 * pressure from the process-wide conditioner. Updates in contact go through deliverHistory
 * instead, which reads the frames behind one message and delivers a thinned run of moves. enable
 * must succeed first, since handleMessage refuses everything while m_active is false. Digitiser
 * measurements are kept per source device and redone when they disagree with the pixel position.
 */
#include "Canvas/Input/PointerInput.h"

#include <cmath>
#include <memory>
#include <vector>

#include "Canvas/Input/MouseManager.h"
#include "Canvas/Input/PressureMapping.h"
#include "PaintManager/Strokes/PressureConditioner.h"
#include "Platform/ShellFolders.h"
#include "native/Windows.h"

using namespace native;

namespace {

constexpr double kDegreesPerRadian = 57.29578;
constexpr unsigned kSharedHistoryEntries = 128;

// Infinity becomes 0 as well, not 90, because this runs before the clamp.
float finiteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

// The tangents of the two tilts are the components of the pen's lean, and the altitude is the
// angle left between pen and surface. Tilts of 45 and 45 give tangents 1 and 1, altitude atan(1 /
// sqrt(2)) = 35.3 and azimuth 315.
void tiltToAltitudeAzimuth(float tiltX, float tiltY, float& altitude, float& azimuth) {
    // Hostile drivers: not-a-number counts as upright, and tilt is held to the quarter circle.
    tiltX = std::fmax(-90.0f, std::fmin(90.0f, finiteOrZero(tiltX)));
    tiltY = std::fmax(-90.0f, std::fmin(90.0f, finiteOrZero(tiltY)));
    // An upright pen has no direction, and the altitude formula would divide by zero.
    if (tiltX == 0.0f && tiltY == 0.0f) {
        altitude = 90.0f;
        azimuth = 0.0f;
        return;
    }
    const double a = std::fabs(std::tan(tiltX / kDegreesPerRadian));
    const double b = std::fabs(std::tan(tiltY / kDegreesPerRadian));
    altitude = static_cast<float>(std::atan(1.0 / std::sqrt(a * a + b * b)) * kDegreesPerRadian);
    // The angle within one quadrant, 0..90. With no x component the quotient would divide by zero,
    // so 90 is set directly.
    const double phi = a == 0.0 ? 90.0 : std::atan(b / a) * kDegreesPerRadian;
    // The signs of the tilts choose the quadrant: offset is the axis to start from, sign the
    // direction in which phi is counted.
    double offset = 0.0;
    double sign = 1.0;
    if (tiltX < 0.0f) {
        offset = 180.0;
        sign = tiltY > 0.0f ? -1.0 : 1.0;
    } else if (tiltY < 0.0f) {
        offset = 360.0;
        sign = -1.0;
    }
    // fmod keeps the sign of its dividend, so negative results are lifted by a full turn: tilt (0,
    // 45) gives -90, then 270; tilt (-45, 0) gives -180, then 180.
    double value = std::fmod(-(sign * phi + offset), 360.0);
    if (value < 0.0) {
        value += 360.0;
    }
    azimuth = static_cast<float>(value);
    if (azimuth >= 360.0f) {
        azimuth = 0.0f;  // a hair below 360 rounds up in single precision
    }
}

TpPointerInput::TpPointerInput(TpPenInputWindow* window) : TpDeviceInputBase(window) {}

bool TpPointerInput::enable() {
    if (!omWinIsWindows8OrLater()) {
        return false;
    }
    // The conditioner is built before m_active lets messages in.
    rebuildPressureMapping();
    m_active = true;
    return true;
}

void TpPointerInput::rebuildPressureMapping() {
    // With a multiplier of 2 the conditioner covers 0..512.
    setRawPressureRange(TpTabletInterface::PointerInput, 0, 1024.0);
}

void TpPointerInput::forgetDevices() {
    // The next sample of each device finds no entry and measures anew.
    m_devices.clear();
}

// Keeps a long backlog short: up to 64 frames yield at most 8 moves. 20 frames, for example, take
// step 4 and yield 5.
unsigned TpPointerInput::historyStep(unsigned frames) {
    if (frames < 9) {
        return 1;
    }
    if (frames <= 16) {
        return 2;
    }
    if (frames <= 32) {
        return 4;
    }
    return frames <= 64 ? 8 : 16;
}

// Finds or creates the device's entry and fills it once. A failed query or an empty display
// rectangle leaves valid false, so the next sample tries again. The returned reference survives
// the adding of other devices, because map nodes do not move, but not forgetDevices.
TpPointerDeviceRects& TpPointerInput::measureDevice(const POINTER_INFO& info) {
    TpPointerDeviceRects& entry = m_devices[info.sourceDevice];
    if (entry.valid) {
        return entry;
    }
    RECT device;
    RECT display;
    if (!GetPointerDeviceRects(info.sourceDevice, &device, &display)) {
        return entry;
    }
    entry.displayLeft = display.left;
    entry.displayTop = display.top;
    entry.deviceLeft = device.left;
    entry.deviceTop = device.top;
    const LONG displayWidth = display.right - display.left;
    const LONG displayHeight = display.bottom - display.top;
    if (displayWidth == 0 || displayHeight == 0) {
        return entry;
    }
    entry.valid = true;
    entry.scaleX = static_cast<float>(device.right - device.left) / static_cast<float>(displayWidth);
    entry.scaleY = static_cast<float>(device.bottom - device.top) / static_cast<float>(displayHeight);
    return entry;
}

void TpPointerInput::screenPosition(const POINTER_INFO& info, float& sx, float& sy) {
    const TpPointerDeviceRects* entry = &measureDevice(info);
    const auto pixelX = static_cast<float>(info.ptPixelLocation.x);
    const auto pixelY = static_cast<float>(info.ptPixelLocation.y);
    // Scales near zero are excluded because they are divisors below. With 15.625 units per pixel
    // and both left edges at 0, raw x 15633 becomes 1000.512.
    if (entry->valid && std::fabs(entry->scaleX) > 1e-6f && std::fabs(entry->scaleY) > 1e-6f) {
        sx = static_cast<float>(entry->displayLeft) +
             static_cast<float>(info.ptHimetricLocationRaw.x - entry->deviceLeft) / entry->scaleX;
        sy = static_cast<float>(entry->displayTop) +
             static_cast<float>(info.ptHimetricLocationRaw.y - entry->deviceTop) / entry->scaleY;
        // The system's whole-pixel location checks the mapping; a gap above 2 pixels on either
        // axis means the stored rectangles no longer fit.
        if (std::fabs(sx - pixelX) <= 2.0f && std::fabs(sy - pixelY) <= 2.0f) {
            return;
        }
        // A layout change or a second digitiser: measure again, this sample from the pixels.
        m_devices[info.sourceDevice].valid = false;
        measureDevice(info);
    }
    sx = pixelX;
    sy = pixelY;
}

TpPenEvent TpPointerInput::makeEvent(const POINTER_PEN_INFO& info) {
    float sx = 0.0f;
    float sy = 0.0f;
    screenPosition(info.pointerInfo, sx, sy);
    // ScreenToClient takes whole pixels, so the fraction is split off here and added back after
    // the conversion. Truncation works for negative positions too: -10.25 splits into -10 and
    // -0.25.
    const int ix = static_cast<int>(sx);
    const int iy = static_cast<int>(sy);
    POINT client{ix, iy};
    ScreenToClient(windowHandle(), &client);
    const float x = static_cast<float>(client.x) + (sx - static_cast<float>(ix));
    // Flips y to count upward: client height 600 and client y 150.25 give 449.75.
    const float y = static_cast<float>(clientHeight()) - (static_cast<float>(client.y) + (sy - static_cast<float>(iy)));
    const float pressure =
        pressureConditioner(TpTabletInterface::PointerInput).Apply(static_cast<std::int32_t>(info.pressure));
    float altitude = 90.0f;
    float azimuth = 0.0f;
    if (info.tiltX != 0 || info.tiltY != 0) {
        tiltToAltitudeAzimuth(static_cast<float>(info.tiltX), static_cast<float>(info.tiltY), altitude, azimuth);
    }
    // The sample's own modifiers: the key state of queued key messages may lag behind a pen stroke.
    int modifiers = 0;
    modifiers |= (info.pointerInfo.dwKeyStates & POINTER_MOD_SHIFT) != 0 ? TpPenModifier::kShift : 0;
    modifiers |= (info.pointerInfo.dwKeyStates & POINTER_MOD_CTRL) != 0 ? TpPenModifier::kCtrl : 0;
    return TpPenEvent(x, y, pressure, static_cast<float>(info.rotation), altitude, azimuth, modifiers,
                      TpPenDevice::kPen, 1.0f);
}

bool TpPointerInput::deliverHistory(UINT32 pointerId) {
    UINT32 frames = 0;
    UINT32 pointers = 0;
    // Without a buffer the call only reports the sizes. The message counts as taken even if there
    // is nothing to read.
    if (!GetPointerFramePenInfoHistory(pointerId, &frames, &pointers, nullptr) || frames == 0 || pointers == 0) {
        return true;
    }
    static POINTER_PEN_INFO shared[kSharedHistoryEntries];
    std::unique_ptr<POINTER_PEN_INFO[]> allocated;
    const std::uint64_t entries = std::uint64_t{frames} * pointers;
    POINTER_PEN_INFO* buffer = shared;
    // The static buffer spares the usual short history an allocation; a longer one lives until the
    // method returns.
    if (entries > kSharedHistoryEntries) {
        allocated.reset(new POINTER_PEN_INFO[entries]);
        buffer = allocated.get();
    }
    UINT32 count = static_cast<UINT32>(entries);
    if (!GetPointerFramePenInfoHistory(pointerId, &count, &pointers, buffer)) {
        return true;
    }
    // The walk below counts in signed 64 bits, so stepping past frame 0 goes negative and ends the
    // loop.
    const unsigned step = historyStep(frames);
    // Newest first: walk from the oldest frame towards the newest.
    for (std::int64_t frame = static_cast<std::int64_t>(frames) - 1; frame >= 0; frame -= step) {
        // The buffer holds one row per frame with one entry per pointer; entries of other pointers
        // are passed over.
        for (UINT32 p = 0; p < pointers; ++p) {
            const POINTER_PEN_INFO& entry = buffer[static_cast<std::size_t>(frame) * pointers + p];
            if (entry.pointerInfo.pointerId == pointerId) {
                deliverPenMove(makeEvent(entry));
            }
        }
    }
    // Drops what is still queued for this frame, as its samples were read above.
    SkipPointerFrameMessages(pointerId);
    return true;
}

bool TpPointerInput::handleMessage(UINT message, WPARAM wParam, LPARAM) {
    if (!m_active) {
        return false;
    }
    // The low word of wParam is the pointer id, the high word the message flags read further down.
    const UINT32 pointerId = LOWORD(wParam);
    POINTER_INPUT_TYPE type = PT_POINTER;
    POINTER_PEN_INFO info;
    if (!GetPointerType(pointerId, &type) || type != PT_PEN || !GetPointerPenInfo(pointerId, &info)) {
        return false;
    }
    // Set before any event of this message goes out, so the window learns of a turned pen first.
    setEraserEnd((info.penFlags & (PEN_FLAG_ERASER | PEN_FLAG_INVERTED)) != 0);
    // Events are made only where they are delivered: each one passes the smoothing pressure
    // conditioner, which must see the samples once and in order (not the newest before the history).
    const unsigned flags = HIWORD(wParam);
    switch (message) {
    case WM_POINTERUPDATE:
        // Hovering counts as pen activity too, so it also restarts the mouse suppression.
        if (TpPenInputWindow* w = window(); w != nullptr && w->mouseManager() != nullptr) {
            w->mouseManager()->suppressMouse();
        }
        if ((flags & POINTER_MESSAGE_FLAG_INCONTACT) == 0) {
            // due is asked before the event is made, so a skipped hover sample does not pass
            // through the conditioner. The result is false even for a delivered hover.
            if (m_hover.due()) {
                deliverPenHover(makeEvent(info));
            }
            return false;
        }
        return deliverHistory(pointerId);
    case WM_POINTERDOWN: {
        const TpPenEvent event = makeEvent(info);
        // The second button starts no contact, so m_contactDown is left alone. The position goes
        // back to top-down whole pixels: height 600 and y 449.75 round to 450, then give 150.
        if ((flags & POINTER_MESSAGE_FLAG_SECONDBUTTON) != 0 && window() != nullptr) {
            const int px = static_cast<int>(event.x + 0.5f);
            const int py = clientHeight() - static_cast<int>(event.y + 0.5f);
            window()->onRightButtonDown(MAKELPARAM(px, py), wParam);
        } else {
            m_contactDown = true;
            deliverPenDown(event);
        }
        return true;
    }
    case WM_POINTERUP:
        // Cleared before delivery, so the window's pen-up code runs with the contact already
        // ended.
        m_contactDown = false;
        deliverPenUp(makeEvent(info));
        return true;
    case WM_POINTERENTER:
        if (window() != nullptr) {
            window()->onEnter();
        }
        return true;
    case WM_POINTERLEAVE:
        if (window() != nullptr) {
            window()->onLeave();
        }
        return true;
    default:
        return false;
    }
}
