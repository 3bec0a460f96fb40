/*
 * Turns Windows pointer messages and WacomMT finger frames into TouchData samples for the gesture
 * recognisers. The Windows device has one recogniser and also decides what a finger is for: its
 * samples wait in m_pending until it moves far enough or lifts, which draws on the canvas, or a
 * second finger joins, which makes a gesture. The Wacom device feeds gestures only, with a
 * recogniser for each attached tablet, added and removed by the library's callbacks under a
 * recursive mutex.
 */
#include "Canvas/Input/Touch/TouchDevices.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "Base/Stopwatch.h"
#include "Canvas/Input/Touch/GestureRecognizer.h"
#include "Canvas/Input/Touch/TouchViewServices.h"
#include "Platform/ShellFolders.h"
#include "native/Pointer.h"
#include "native/SystemVersion.h"

using namespace native;

TpPenEvent touchPenEvent(const TouchData& sample) {
    return TpPenEvent(sample.x, sample.y, 1.0f, 0.0f, 90.0f, 0.0f, makeModifierBits(), TpPenDevice::kTouch, 1.0f);
}

namespace {

void idleFired(omTimer*, void* device) {
    static_cast<TpWinWindowsTouchDevice*>(device)->idleTimeout();
}

// Starts at the first call, so times count from the first touch sample. The gestures only compare
// times with each other, so the zero point does not matter.
double windowsTouchClock() {
    static omStopwatch clock = [] {
        omStopwatch s;
        s.start();
        return s;
    }();
    return clock.elapsed();
}

}  // namespace

TpWinWindowsTouchDevice::TpWinWindowsTouchDevice() : m_idleTimer(kIdleMs, &idleFired, this, false) {}

TpWinWindowsTouchDevice::~TpWinWindowsTouchDevice() {
    stop();
    m_idleTimer.stop();
}

bool TpWinWindowsTouchDevice::start() {
    if (!omWinIsWindows8OrLater() || (GetSystemMetrics(SM_DIGITIZER) & (NID_MULTI_INPUT | NID_READY)) !=
                                         (NID_MULTI_INPUT | NID_READY)) {
        return false;
    }
    // Looked up before the recogniser is made, so a failed start leaves none behind.
    TpTouchViewServices* services = currentTouchViewServices();
    if (services == nullptr) {
        return false;
    }
    m_recognizer = TpGestureRecognizerRegistry::instance().addRecognizer(0);
    services->setTouchMessageFilter(this);
    return true;
}

void TpWinWindowsTouchDevice::stop() {
    if (m_recognizer == -1) {
        return;
    }
    TpGestureRecognizerRegistry::instance().removeRecognizer(m_recognizer);
    m_recognizer = -1;
    if (TpTouchViewServices* services = currentTouchViewServices()) {
        services->setTouchMessageFilter(nullptr);
    }
}

bool TpWinWindowsTouchDevice::pendingHoldsDown() const {
    return std::any_of(m_pending.begin(), m_pending.end(), [](const TouchData& d) { return d.phase == kTouchBegan; });
}

bool TpWinWindowsTouchDevice::handlePointerMessage(UINT message, WPARAM wParam, LPARAM) {
    const auto pointerId = static_cast<int>(LOWORD(wParam));
    POINTER_INPUT_TYPE type = PT_POINTER;
    if (!GetPointerType(static_cast<UINT32>(pointerId), &type) || type != PT_TOUCH) {
        return false;
    }
    const unsigned flags = HIWORD(wParam);
    if (message != WM_POINTERDOWN && message != WM_POINTERUP) {
        // A message other than down or up that reports the finger out of contact ends its part:
        // drawing goes back to undecided, a gesture gets its idle timer, and samples still waiting
        // for a decision are dropped.
        if ((flags & POINTER_MESSAGE_FLAG_INCONTACT) == 0) {
            if (m_mode == kDrawing && pointerId == m_drawingPointer) {
                m_mode = kUndecided;
                m_pending.clear();
            } else if (m_mode == kGesture && (m_contacts.count(pointerId) != 0 || m_contacts.empty())) {
                m_idleTimer.start();
            }
            if (pendingHoldsDown() && !m_pending.empty() && m_pending.front().contactId == pointerId) {
                m_pending.clear();
            }
            return true;
        }
        if (message != WM_POINTERUPDATE) {
            return true;
        }
    }
    POINTER_TOUCH_INFO info;
    if (!GetPointerTouchInfo(static_cast<UINT32>(pointerId), &info)) {
        return false;
    }
    TpTouchViewServices* services = currentTouchViewServices();
    if (services == nullptr) {
        return false;
    }
    TouchData sample;
    sample.contactId = pointerId;
    sample.phase = message == WM_POINTERDOWN ? kTouchBegan : message == WM_POINTERUP ? kTouchEnded : kTouchMoved;
    services->screenToCanvas(info.pointerInfo.ptPixelLocation.x, info.pointerInfo.ptPixelLocation.y, sample.x,
                             sample.y);
    // HIMETRIC units are hundredths of a millimetre: 1250 becomes 12.5 mm.
    sample.physX = static_cast<float>(info.pointerInfo.ptHimetricLocation.x) * 0.01f;
    sample.physY = static_cast<float>(info.pointerInfo.ptHimetricLocation.y) * 0.01f;
    // Without a contact area the sizes stay at -1, and the double tap skips its drift test.
    if ((info.touchMask & TOUCH_MASK_CONTACTAREA) != 0) {
        sample.contactWidth = static_cast<float>(info.rcContact.right - info.rcContact.left);
        sample.contactHeight = static_cast<float>(info.rcContact.bottom - info.rcContact.top);
    }
    sample.confident = (flags & POINTER_MESSAGE_FLAG_CONFIDENCE) != 0 ? 1 : 0;
    sample.time = windowsTouchClock();

    switch (m_mode) {
    case kDrawing:
        routeToCanvas(sample);
        break;
    case kGesture:
        routeToGestures(sample);
        break;
    default: {
        // While undecided, m_pending holds samples of one contact, starting with its down: an
        // empty list accepts nothing else, and a sample of another contact ends the wait.
        const bool holdsDown = pendingHoldsDown();
        if (holdsDown && m_pending.front().contactId == sample.contactId) {
            const TouchData& first = m_pending.front();
            const float dx = sample.x - first.x;
            const float dy = sample.y - first.y;
            // The finger draws once it is 15 pixels from its down (225 is the square) or lifts.
            // Mode and pointer are set before the replay, because routeToCanvas drops other
            // pointers and may set the mode back at the lift. The stored samples go first, so the
            // stroke starts where the finger landed.
            if (dx * dx + dy * dy >= 225.0f || sample.phase == kTouchEnded) {
                m_mode = kDrawing;
                m_drawingPointer = sample.contactId;
                std::vector<TouchData> pending;
                pending.swap(m_pending);
                for (const TouchData& d : pending) {
                    routeToCanvas(d);
                }
                routeToCanvas(sample);
                break;
            }
        }
        // A second contact turns both fingers into a gesture. The first one's samples go ahead
        // with their own times, so the recogniser sees the downs in order and can time them.
        if (!m_pending.empty() && m_pending.back().contactId != sample.contactId) {
            m_mode = kGesture;
            std::vector<TouchData> pending;
            pending.swap(m_pending);
            for (const TouchData& d : pending) {
                routeToGestures(d);
            }
            routeToGestures(sample);
            break;
        }
        // With nothing stored only a down is kept, so moves of a finger left over from a gesture
        // start neither a stroke nor a gesture.
        if (holdsDown || sample.phase == kTouchBegan) {
            m_pending.push_back(sample);
        }
        break;
    }
    }
    return true;
}

void TpWinWindowsTouchDevice::routeToCanvas(const TouchData& sample) {
    TpTouchViewServices* services = currentTouchViewServices();
    if (sample.contactId != m_drawingPointer || services == nullptr || !services->canvasIsDrawable()) {
        return;
    }
    const TpPenEvent event = touchPenEvent(sample);
    if (sample.phase == kTouchBegan) {
        services->canvasPenDown(event);
    } else if (sample.phase == kTouchEnded) {
        services->canvasPenUp(event);
        m_mode = kUndecided;
    } else {
        services->canvasPenMove(event);
    }
}

void TpWinWindowsTouchDevice::routeToGestures(const TouchData& sample) {
    if (sample.phase == kTouchEnded) {
        m_contacts.erase(sample.contactId);
        if (!m_pending.empty() && m_pending.back().contactId == sample.contactId) {
            m_pending.clear();
        }
        // Gesture mode outlasts the last lift until the idle timer fires, so the second tap of a
        // double tap goes straight to the gestures instead of waiting in m_pending. A new down
        // stops the timer.
        if (m_contacts.empty()) {
            m_idleTimer.start();
        }
    } else if (sample.phase == kTouchBegan) {
        m_idleTimer.stop();
        m_contacts.insert(sample.contactId);
    }
    TpGestureRecognizerRegistry::instance().feedSample(m_recognizer, sample);
}

// Also forgets contacts whose lift never arrived, which would otherwise keep m_contacts from
// becoming empty.
void TpWinWindowsTouchDevice::idleTimeout() {
    m_mode = kUndecided;
    m_contacts.clear();
    m_idleTimer.stop();
}

// WacomMT -------------------------------------------------------------------------------------------

namespace {

// Read only when a device starts, so a change does not affect the library already in use.
std::atomic<const TpWacomMTEntryPoints*> g_library{nullptr};
// The entry points in use: a loaded library's, or none (every call a stand-by that does nothing).
const TpWacomMTEntryPoints* g_loaded = nullptr;

// The entries are called without null tests, so a single null one rules out the whole library.
bool complete(const TpWacomMTEntryPoints& p) {
    return p.initialize && p.quit && p.getAttachedDeviceIDs && p.getDeviceCapabilities && p.registerAttachCallback &&
           p.registerDetachCallback && p.registerFingerReadCallback && p.registerBlobReadCallback &&
           p.registerRawReadCallback && p.registerFingerReadHWND && p.registerBlobReadHWND &&
           p.registerRawReadHWND;
}

bool loadWacomMT() {
    const TpWacomMTEntryPoints* library = g_library.load();
    g_loaded = library != nullptr && complete(*library) ? library : nullptr;
    return g_loaded != nullptr;
}

void attachThunk(WacomMTCapability capability, void* device) {
    static_cast<TpWacomTouchDevice*>(device)->attach(capability);
}

void detachThunk(int id, void* device) {
    static_cast<TpWacomTouchDevice*>(device)->detach(id);
}

int fingersThunk(WacomMTFingerCollection* collection, void* device) {
    if (collection != nullptr) {
        static_cast<TpWacomTouchDevice*>(device)->fingers(*collection);
    }
    return 0;
}

}  // namespace

// Keeps the pointer, not a copy, so the table must live as long as a device uses it.
void setWacomMTLibrary(const TpWacomMTEntryPoints* library) {
    g_library.store(library);
}

// Decides whether a contact counts as a real finger. Its down answers false, and so do later
// samples until any known size is at least 5 mm each way, 0.04 s have passed and the device itself
// is confident. From then on the answer stays true, the lift included. After a down at 1.00, a
// sample at 1.03 is refused and one at 1.05 can confirm.
bool TpFingerConfirmation::confident(const TouchData& sample, int deviceConfidence) {
    auto first = m_first.find(sample.contactId);
    if (first == m_first.end()) {
        if (sample.phase != kTouchBegan) {
            return false;
        }
        m_first[sample.contactId] = sample;
        m_confirmed[sample.contactId] = false;
        return false;
    }
    bool& confirmed = m_confirmed[sample.contactId];
    if (sample.phase == kTouchBegan) {
        confirmed = false;
        return false;
    }
    if (sample.phase == kTouchEnded) {
        // Copied first, because confirmed refers into the map entry erased below.
        const bool answer = confirmed;
        m_first.erase(first);
        m_confirmed.erase(sample.contactId);
        return answer;
    }
    if (confirmed) {
        return true;
    }
    if (sample.contactWidth >= 0.0f && sample.contactHeight >= 0.0f &&
        (sample.contactWidth < 5.0f || sample.contactHeight < 5.0f)) {
        return false;
    }
    if (sample.time - first->second.time >= 0.04) {
        confirmed = deviceConfidence != 0;
        return confirmed;
    }
    // The time restarts but the place does not: a finger 6 mm away at 1.03 must wait until 1.07,
    // and another sample before then that is still over 5 mm from the down puts it off again.
    if (std::max(std::fabs(sample.physX - first->second.physX), std::fabs(sample.physY - first->second.physY)) > 5.0f) {
        first->second.time = sample.time;  // wandering: the wait starts again
    }
    return false;
}

TpWacomTouchDevice::~TpWacomTouchDevice() {
    stop();
}

bool TpWacomTouchDevice::start() {
    if (m_started) {
        return true;
    }
    if (!loadWacomMT() || g_loaded->initialize(3) != 0) {
        g_loaded = nullptr;
        return false;
    }
    g_loaded->registerAttachCallback(&attachThunk, this);
    g_loaded->registerDetachCallback(&detachThunk, this);
    m_started = true;
    return true;
}

void TpWacomTouchDevice::stop() {
    if (!m_started) {
        return;
    }
    // The callbacks go first, so that no tablet is attached while the others are removed. quit()
    // must follow the removals, since removeDevice still calls the library.
    g_loaded->registerAttachCallback(nullptr, nullptr);
    g_loaded->registerDetachCallback(nullptr, nullptr);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        std::vector<int> ids;
        for (const auto& [id, capability] : m_devices) {
            ids.push_back(id);
        }
        for (int id : ids) {
            removeDevice(id);
        }
        m_devices.clear();
    }
    g_loaded->quit();
    g_loaded = nullptr;
    m_started = false;
}

void TpWacomTouchDevice::attach(const WacomMTCapability& capability) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (g_loaded == nullptr || m_devices.count(capability.DeviceID) != 0) {
        return;
    }
    WacomMTHitRect rect;
    const bool hit = hitRectangle(rect);
    // Registered before anything is recorded, so a refusal leaves neither a device nor a
    // recogniser.
    if (g_loaded->registerFingerReadCallback(capability.DeviceID, hit ? &rect : nullptr, 0, &fingersThunk, this) != 0) {
        return;
    }
    m_devices[capability.DeviceID] = capability;
    m_recognizers[capability.DeviceID] = TpGestureRecognizerRegistry::instance().addRecognizer(0);
}

void TpWacomTouchDevice::detach(int deviceId) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_devices.count(deviceId) != 0) {
        removeDevice(deviceId);
        m_devices.erase(deviceId);
    }
}

// The caller holds m_mutex and drops the m_devices entry itself. Frames are turned off before the
// recogniser goes, and the finger history goes too, so a tablet attached again starts afresh.
void TpWacomTouchDevice::removeDevice(int deviceId) {
    if (g_loaded != nullptr) {
        g_loaded->registerFingerReadCallback(deviceId, nullptr, 0, nullptr, nullptr);
    }
    if (auto it = m_recognizers.find(deviceId); it != m_recognizers.end()) {
        TpGestureRecognizerRegistry::instance().removeRecognizer(it->second);
        m_recognizers.erase(it);
    }
    m_trackers.erase(deviceId);
}

// Does more than convert: the confirmation keeps a history for each finger, so a sample must pass
// through here once and in order.
TouchData TpWacomTouchDevice::sampleOf(int deviceId, const WacomMTFinger& finger, double time) {
    TouchData d;
    d.contactId = finger.FingerID;
    // States 1, 2 and 3 become kTouchBegan, kTouchMoved and kTouchEnded.
    d.phase = finger.TouchState - 1;
    d.time = time;
    float x = finger.X;
    float y = finger.Y;
    auto device = m_devices.find(deviceId);
    TpTouchViewServices* services = currentTouchViewServices();
    if (device != m_devices.end()) {
        const WacomMTCapability& c = device->second;
        if (c.Type != 0) {
            // Screen pixels, rounded half away from zero.
            if (services != nullptr && std::isfinite(x) && std::isfinite(y)) {
                services->screenToCanvas(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), d.x, d.y);
            }
            // Millimetres per pixel: 340 mm over 1700 pixels is 0.2, so x = 100 lies at 20 mm. A
            // logical size of zero gives 0 instead of a division by zero.
            const float sx = c.LogicalWidth != 0 ? c.PhysicalSizeX / c.LogicalWidth : 0.0f;
            const float sy = c.LogicalHeight != 0 ? c.PhysicalSizeY / c.LogicalHeight : 0.0f;
            d.physX = x * sx;
            d.physY = y * sy;
            d.contactWidth = finger.Width * sx;
            d.contactHeight = finger.Height * sy;
        } else {
            // Positions are fractions here, spread over the whole canvas area. y is turned over
            // because the canvas counts from the bottom: 0.25 with a height of 800 becomes 600.
            if (services != nullptr) {
                d.x = x * static_cast<float>(services->canvasAreaWidth());
                d.y = (1.0f - y) * static_cast<float>(services->canvasAreaHeight());
            }
            d.physX = x * c.PhysicalSizeX;
            d.physY = y * c.PhysicalSizeY;
            d.contactWidth = finger.Width * c.PhysicalSizeX;
            d.contactHeight = finger.Height * c.PhysicalSizeY;
        }
    } else {
        d.x = x;
        d.y = y;
    }
    d.confident = m_trackers[deviceId].confident(d, finger.Confidence) ? 1 : 0;
    return d;
}

void TpWacomTouchDevice::fingers(const WacomMTFingerCollection& collection) {
    static omStopwatch clock = [] {
        omStopwatch s;
        s.start();
        return s;
    }();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Read under the lock, so times do not run backwards from one frame to the next; the fingers
    // of a frame share one time.
    const double t = clock.elapsed();
    auto recognizer = m_recognizers.find(collection.DeviceID);
    // Frames of a device whose attach has not been recorded are dropped.
    if (recognizer == m_recognizers.end() || collection.Fingers == nullptr) {
        return;
    }
    for (int i = 0; i < collection.FingerCount; ++i) {
        TpGestureRecognizerRegistry::instance().feedSample(recognizer->second,
                                                          sampleOf(collection.DeviceID, collection.Fingers[i], t));
    }
}
