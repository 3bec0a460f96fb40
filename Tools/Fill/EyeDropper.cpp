/*
 * Picks a colour from the canvas or the screen in a message loop of its own. The tool creates a
 * pick and calls runPick(), which blocks until a message or a request ends it. While a button is
 * down, pointer moves only record the latest point, a timer samples and previews it, and the
 * release applies the colour through the tool. The loop's end calls the tool's finish(), which
 * leaves the pick mode and destroys the pick, so the pick's members must not be used after that.
 */
#include "Tools/Fill/EyeDropper.h"

#include <QtGui/QColor>
#include <QtGui/QPixmap>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/PaintingActions.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Fill/EyeDropperMagnifier.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Framework/ToolTimer.h"
#include "native/Constants.h"
#include "native/Messages.h"
#include "native/Windows.h"

namespace {

TpEyeDropperPlatform* s_platform = nullptr;

TpEyeDropperPlatform& platform() { return TpEyeDropperPlatform::current(); }

// Used in two ways: divided by 1000 as the timer's 0.2 seconds, and directly in the elapsed time
// check of pointerAt().
constexpr double kMagnifierDelayMs = 200.0;

bool isPickerCommand(int32_t command) {
    return command == TpEyeDropperTool::kColorPickerCommand || command == TpEyeDropperTool::kAltPickCommand;
}

}  // namespace

// ---- platform ---------------------------------------------------------------------------------------

int32_t TpEyeDropperPlatform::commandForKey(uint32_t virtualKey) {
    // The -1 matches neither picker command, so by default each key but Alt makes handle() end the
    // pick.
    return virtualKey == native::VK_MENU ? TpEyeDropperTool::kAltPickCommand : -1;
}

// The steady clock does not jump when the system time is set. Only differences between two
// readings mean anything.
double TpEyeDropperPlatform::nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

TpEyeDropperPlatform& TpEyeDropperPlatform::current() {
    static TpEyeDropperPlatform defaults;
    return s_platform != nullptr ? *s_platform : defaults;
}

// The pointer is kept without ownership: the object must outlive its use, and installing null goes
// back to the defaults.
void TpEyeDropperPlatform::install(TpEyeDropperPlatform* platform) { s_platform = platform; }

// ---- portable pick ----------------------------------------------------------------------------------

TpEyeDropper::~TpEyeDropper() { trackingCallbacks.clear(); }

// The timer is made and connected only once, so a restart does not add a second callback.
void TpEyeDropper::startMagnifierDelay() {
    if (m_magnifierDelay == nullptr) {
        m_magnifierDelay = TpToolTimer::create(kMagnifierDelayMs / 1000.0);
        omRTB::connect(m_magnifierDelay->firedCallbacks, this, &TpEyeDropper::onMagnifierDelay);
    }
    m_magnifierDelay->start();
}

void TpEyeDropper::stopMagnifierDelay() {
    if (m_magnifierDelay != nullptr) {
        m_magnifierDelay->stop();
    }
}

void TpEyeDropper::onMagnifierDelay(TpToolTimer* timer) {
    (void)timer;
    showMagnifier();
}

void TpEyeDropper::showMagnifier() {
    m_magnifierShown = true;
    stopMagnifierDelay();
}

void TpEyeDropper::hideMagnifier() {
    stopMagnifierDelay();
    m_magnifierShown = false;
}

// ---- the pick over the message queue ----------------------------------------------------------------

TpWinEyeDropper::TpWinEyeDropper(TpEyeDropperTool* tool) : TpEyeDropper(tool) {}

TpWinEyeDropper::~TpWinEyeDropper() = default;

// Red is in the low byte and alpha is always 1: 0x0080FF gives red 1, green about 0.502 and blue
// 0.
PaintColor TpWinEyeDropper::colorOf(uint32_t colorref) {
    PaintColor c{float(colorref & 0xFFu) / 255.0f, float((colorref >> 8) & 0xFFu) / 255.0f,
                 float((colorref >> 16) & 0xFFu) / 255.0f, 1.0f};
    c.clamp();
    return c;
}

// Gives the straight colour of one premultiplied pixel. False means no image or a point outside
// it, and leaves out untouched.
bool TpWinEyeDropper::imagePixel(ilImage* image, int32_t x, int32_t y, uint32_t& out) {
    if (image == nullptr) {
        return false;
    }
    image->validate();
    if (x < 0 || y < 0 || x >= image->getWidth() || y >= image->getHeight()) {
        return false;
    }
    uint32_t px = 0;
    image->getTile(x, y, 0, 1, 1, 1, &px, x, y, 0, 1, 1, 1, nullptr);
    const uint32_t a = px >> 24;
    // With alpha 0 there is no colour to recover, so the pixel reads as white and counts as found.
    if (a == 0) {
        out = 0xFFFFFFu;
        return true;
    }
    // A component above its alpha (not a valid premultiplied pixel) is held at 255.
    auto straight = [a](uint32_t c) {
        // Divides the alpha back out, with the halves keeping rounding even: 64 at alpha 128 gives
        // 127, and at alpha 255 a component comes back unchanged.
        return std::min<uint32_t>(255u, uint32_t((double(c) + 0.5) / (double(a) + 0.5) * 255.0));
    };
    out = straight(px & 0xFFu) | straight((px >> 8) & 0xFFu) << 8 | straight((px >> 16) & 0xFFu) << 16;
    return true;
}

// Chooses between two sources. Points over the canvas read the flattened document; points outside
// it, under a program window or off the image read the screen. A point that cannot be converted to
// document coordinates yields no colour.
bool TpWinEyeDropper::sampleAt(int32_t screenX, int32_t screenY, uint32_t& out) {
    TpEyeDropperPlatform& p = platform();
    native::HWND canvas = p.canvasWindow();
    if (canvas == nullptr) {
        return p.screenPixel(screenX, screenY, out);
    }
    native::POINT local{screenX, screenY};
    native::RECT client{};
    if (!native::ScreenToClient(canvas, &local) || !native::GetClientRect(canvas, &client) || local.x < client.left ||
        local.y < client.top || local.x >= client.right || local.y >= client.bottom) {
        return p.screenPixel(screenX, screenY, out);
    }
    // View pixels count y from the bottom.
    float x = float(local.x), y = float(client.bottom - local.y);
    if (!viewToDocumentPoint(slotDocument(currentDocumentSlot()), x, y)) {
        return false;
    }
    // Rounding down matters left of and below the image: -0.3 becomes -1, which imagePixel()
    // rejects, where a plain cast would give 0 and read the edge pixel.
    const int32_t ix = int32_t(std::floor(x)), iy = int32_t(std::floor(y));
    if (!p.overProgramWindow(screenX, screenY) && imagePixel(m_composite.get(), ix, iy, out)) {
        return true;
    }
    return p.screenPixel(screenX, screenY, out);
}

// Clearing m_applied lets a further press in the same loop deliver its own colour.
void TpWinEyeDropper::beginPress() {
    m_applied = false;
    startMagnifierDelay();
    m_pressTime = platform().nowMs();
    if (m_sampleTimer == nullptr) {
        // Ticks every 5 ms. Since a move only marks a sample as pending, several moves between two
        // ticks cost one pixel read.
        m_sampleTimer = TpToolTimer::create(0.005);
        omRTB::connect(m_sampleTimer->firedCallbacks, this, &TpWinEyeDropper::onSampleTick);
    }
    m_sampleTimer->start();
    m_pressed = true;
}

void TpWinEyeDropper::onSampleTick(TpToolTimer* timer) {
    (void)timer;
    samplePending();
}

// Does nothing until a new point is recorded. The preview is sent only when the colour changes,
// but the magnifier is updated after each sample because its position may have changed.
void TpWinEyeDropper::samplePending() {
    if (!m_samplePending) {
        return;
    }
    m_samplePending = false;
    uint32_t sample = 0;
    m_colorValid = sampleAt(m_lastPoint[0], m_lastPoint[1], sample);
    // The comparison is in 64 bits so that the starting value -1 equals no sample, not even
    // 0xFFFFFFFF, and the first colour found is previewed.
    if (m_colorValid && int64_t(sample) != m_lastColor) {
        m_lastColor = sample;
        m_color = colorOf(sample);
        platform().previewColor(m_color);
    }
    updateMagnifier();
}

// When the tool has the magnifier switched off, the delay is stopped and nothing is shown.
void TpWinEyeDropper::showMagnifier() {
    if (!tool()->magnifier()) {
        stopMagnifierDelay();
        return;
    }
    TpEyeDropper::showMagnifier();
    // The magnifier shows without waiting for the pointer to move.
    m_samplePending = m_haveLastPoint;
    samplePending();
}

void TpWinEyeDropper::hideMagnifier() {
    TpEyeDropper::hideMagnifier();
    if (m_magnifierWindow != nullptr) {
        m_magnifierWindow->hide();
    }
}

// The window is created on first need and then reused, as hiding does not destroy it. Black stands
// for a point without a valid colour.
void TpWinEyeDropper::updateMagnifier() {
    if (!magnifierShown() || !m_haveLastPoint) {
        return;
    }
    if (m_magnifierWindow == nullptr) {
        m_magnifierWindow = std::make_unique<TpEyeDropperMagnifier>();
    }
    const QColor colour = m_colorValid ? QColor::fromRgbF(m_color.red, m_color.green, m_color.blue) : QColor(Qt::black);
    m_magnifierWindow->showAt(QPoint(m_lastPoint[0], m_lastPoint[1]),
                              platform().screenArea(m_lastPoint[0], m_lastPoint[1], TpEyeDropperMagnifier::kPatch),
                              colour);
}

// Also checks the delay by the clock, so the magnifier can appear on a move even if the timer's
// callback has not come yet. A press time of -1 means that there is nothing left to wait for.
void TpWinEyeDropper::pointerAt(int32_t screenX, int32_t screenY) {
    if (magnifierShown()) {
        m_pressTime = -1.0;
    } else if (m_pressTime >= 0.0 && platform().nowMs() - m_pressTime >= kMagnifierDelayMs && tool()->magnifier()) {
        // The base version only sets the flag and stops the delay. Sampling here would read the
        // previous point, as the new one is recorded below.
        TpEyeDropper::showMagnifier();
        m_pressTime = -1.0;
    }
    // An unchanged point is not marked again, so a pointer held still causes no repeated sampling.
    if (m_haveLastPoint && m_lastPoint[0] == screenX && m_lastPoint[1] == screenY) {
        return;
    }
    m_lastPoint[0] = screenX, m_lastPoint[1] = screenY;
    m_haveLastPoint = true;
    m_samplePending = true;
}

TpWinEyeDropper::Step TpWinEyeDropper::release(int32_t screenX, int32_t screenY, bool atLastPoint) {
    // With the magnifier up, the colour it last showed is kept even if the release comes
    // elsewhere. Otherwise the point is sampled now, as a quick click may end before the first
    // tick.
    if (!(magnifierShown() && m_colorValid)) {
        uint32_t sample = 0;
        // A lost capture brings no pointer coordinates, so the last recorded point is used, if
        // there is one.
        const bool found = atLastPoint ? (m_haveLastPoint && sampleAt(m_lastPoint[0], m_lastPoint[1], sample))
                                       : sampleAt(screenX, screenY, sample);
        m_colorValid = found;
        if (found) {
            m_lastColor = sample;
            m_color = colorOf(sample);
        }
    }
    tool()->applyColor(m_colorValid, m_color);
    m_applied = m_colorValid;
    hideMagnifier();
    // Must be cleared before the capture is given up, or the WM_CAPTURECHANGED that follows would
    // count as a second release.
    m_pressed = false;
    if (m_sampleTimer != nullptr) {
        m_sampleTimer->stop();
    }
    // While the picker key is held the flag is off and the loop goes on, so several colours can be
    // picked in a row.
    return tool()->endAfterPick() ? Step::End : Step::Continue;
}

// Turns one message into the loop's next step. Only the pick's own keys and mouse messages are
// consumed here; the rest are delivered as usual.
TpWinEyeDropper::Step TpWinEyeDropper::handle(const native::MSG& msg) {
    using namespace native;
    auto screenPoint = [&msg](int32_t& x, int32_t& y) {
        // The coordinates are signed and relative to the message's window. With the capture set
        // they can be negative, as when the pointer is left of the canvas.
        POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        if (msg.hwnd != nullptr) {
            ClientToScreen(msg.hwnd, &pt);
        }
        x = pt.x, y = pt.y;
    };
    int32_t x = 0, y = 0;
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            // Another key gives up the pick without a colour and is kept in m_repost, so that it
            // still takes effect after the loop.
            if (!isPickerCommand(platform().commandForKey(uint32_t(msg.wParam)))) {
                m_repost = msg;
                tool()->setEndAfterPick(true);
                m_colorValid = false;
                return Step::EndAndRepost;
            }
            if (keyHeld()) {
                tool()->setEndAfterPick(false);
            }
            return Step::Continue;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            if (isPickerCommand(platform().commandForKey(uint32_t(msg.wParam)))) {
                if (keyHeld()) {
                    tool()->setEndAfterPick(true);
                }
                // Letting go of the picker key with the button still down takes the last sampled
                // colour. m_applied then keeps the end of the loop from applying it again.
                if (m_pressed && m_colorValid) {
                    tool()->applyColor(true, m_color);
                    m_applied = true;
                    hideMagnifier();
                    m_pressed = false;
                }
                m_keyReleased = true;
                // The hotkey handler holds the key too: it hears the release once the loop is over.
                m_repost = msg;
                return Step::EndAndRepost;
            }
            if (msg.wParam == VK_ESCAPE) {
                tool()->setEndAfterPick(true);
                m_colorValid = false;
                return Step::End;
            }
            return m_keyReleased ? Step::End : Step::Continue;
        }
        case WM_LBUTTONDOWN:
            beginPress();
            screenPoint(x, y);
            pointerAt(x, y);
            return Step::Continue;
        case WM_MOUSEMOVE:
            if (m_pressed) {
                screenPoint(x, y);
                pointerAt(x, y);
            }
            return Step::Continue;
        // The release of any of the three buttons picks, without a look at m_pressed, so a press
        // that began before the loop also counts.
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            screenPoint(x, y);
            return release(x, y, false);
        // Losing the capture during a press counts as a release at the last point; with no press
        // it means nothing.
        case WM_CAPTURECHANGED:
            return m_pressed ? release(0, 0, true) : Step::Continue;
        // Delivery can run code that asks for the pick to finish. finishPick() then only sets
        // m_endRequested, which the loop checks after this returns.
        default: {
            MSG other = msg;
            deliverMessage(other);
            return Step::Continue;
        }
    }
}

// Blocks until the pick is over. Per-pick fields are reset before any message is read.
void TpWinEyeDropper::runPick(bool startPressed) {
    using namespace native;
    TpEyeDropperPlatform& p = platform();
    // Remembered now, because the key that may be reposted at the end belongs to the window that
    // had the focus before the pick.
    const HWND focus = GetFocus();
    const HWND canvas = p.canvasWindow();
    // Flattened once, so samples come from the document as it was at the start. Without a layer
    // stack this is null and sampleAt() falls back to the screen.
    m_composite = PaintManager::Instance().GetCurrentLayerStackIndex() != PaintManager::kNone
                      ? PaintManager::Instance().FlattenLayerStack(PaintManager::kCurrent, 0)
                      : nullptr;
    // The capture keeps mouse messages coming while the pointer is outside the canvas.
    if (canvas != nullptr) {
        SetCapture(canvas);
    }
    m_haveLastPoint = false;
    m_lastColor = -1;
    m_color = PaintColor{0.0f, 0.0f, 0.0f, 0.0f};
    m_colorValid = m_samplePending = false;
    if (startPressed) {
        beginPress();
        // Puts the clock check of pointerAt() off by a further 200 ms. Started at 1000, the timer
        // is due at 1200, while the clock check passes only from 1400 on.
        m_pressTime = p.nowMs() + kMagnifierDelayMs;
        // Held still from the start, the magnifier still needs a point to show.
        int32_t x = 0, y = 0;
        if (p.pointerPosition(x, y)) {
            pointerAt(x, y);
        }
    }
    Step step = Step::Continue;
    m_running = true;
    {
        NativeLoopScope innermost;
        while (step == Step::Continue) {
            MSG msg;
            // Paint messages normally come last in the queue. Taking them first keeps windows
            // redrawn during a stream of moves.
            if (PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
                deliverMessage(msg);
                continue;
            }
            if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    // The loops outside end too.
                    PostQuitMessage(int(msg.wParam));
                    tool()->setEndAfterPick(true);
                    m_colorValid = false;
                    step = Step::End;
                    break;
                }
                step = handle(msg);
                // A step that already ends the loop is kept, so a key waiting to be reposted is
                // not lost to the request.
                if (step == Step::Continue && m_endRequested) {
                    step = Step::End;
                }
                continue;
            }
            // Reached only with an empty queue. Going to the background cancels the pick without a
            // colour.
            if (p.foregroundLost()) {
                m_colorValid = false;
                tool()->setEndAfterPick(true);
                step = Step::End;
                break;
            }
            // Sleeps until another message arrives, so the loop does not spin while idle.
            WaitMessage();
        }
    }
    // Cleared before the tool is told, since finishPick() only leaves a request for the loop while
    // this is set.
    m_running = false;
    // Stops sampling before the flattened image it reads is released.
    m_sampleTimer.reset();
    m_samplePending = false;
    hideMagnifier();
    // The capture is released only if the canvas still holds it, so one taken by another window
    // meanwhile is left alone.
    if (canvas != nullptr && GetCapture() == canvas) {
        ReleaseCapture();
    }
    m_composite = nullptr;
    if (step == Step::EndAndRepost) {
        const HWND target = focus != nullptr ? focus : canvas;
        if (target != nullptr) {
            SetFocus(target);
            // Posting queues the key instead of handling it here, so it is processed after this
            // pick has finished.
            PostMessage(target, m_repost.message, m_repost.wParam, m_repost.lParam);
        }
    }
    // Last: finishing deletes this pick. A colour the last release applied is not applied again.
    tool()->finish(m_colorValid && !m_applied, m_color);
}

// Asked from inside the loop (a command dispatched meanwhile), the loop ends first and finishes the pick
// itself: finishing deletes it.
void TpWinEyeDropper::finishPick() {
    hideMagnifier();
    if (m_running) {
        m_endRequested = true;
        return;
    }
    tool()->finish(m_colorValid && !m_applied, m_color);
}

// ---- the tool ---------------------------------------------------------------------------------------

struct TpEyeDropperTool::Services final : TpEyedropperServices {
    explicit Services(TpEyeDropperTool& tool) : tool(tool) {}
    void clearPickFinished() override { tool.setEndAfterPick(false); }
    void beginScreenPick(bool flag) override { tool.beginScreenPick(flag); }
    void endPick() override { tool.finishScreenPick(); }
    void cancelPick() override { tool.cancelScreenPick(); }
    TpEyeDropperTool& tool;
};

TpEyeDropperTool::TpEyeDropperTool(omToolManager* manager)
    : TpTool(manager, false), m_services(std::make_unique<Services>(*this)) {
    TpEyedropperServices::install(m_services.get());
}

// Withdraws the services only if they are still this tool's own, so those installed later by
// another tool stay in place.
TpEyeDropperTool::~TpEyeDropperTool() {
    if (TpEyedropperServices::current() == m_services.get()) {
        TpEyedropperServices::install(nullptr);
    }
}

// The connected flag keeps a repeated activation from connecting twice. Hovering shares the move
// handler, and pen up shares the pen down handler.
bool TpEyeDropperTool::activate() {
    TpPindleToolManager* m = pindleToolManager();
    if (!listenersConnected() && m != nullptr) {
        m_down = omRTB::connect(m->penDownCallbacks, this, &TpEyeDropperTool::onPenDown);
        m_move = omRTB::connect(m->penMoveCallbacks, this, &TpEyeDropperTool::onPenMove);
        m_hover = omRTB::connect(m->penHoverCallbacks, this, &TpEyeDropperTool::onPenMove);
        m_up = omRTB::connect(m->penUpCallbacks, this, &TpEyeDropperTool::onPenDown);
        setListenersConnected(true);
    }
    updateCursor();
    if (editorEyeDropperActive != nullptr) {
        editorEyeDropperActive(true);
    }
    setModeIndicator(modeIndicatorImage());
    setToolPaneState(true);
    m_modeOn = true;
    return true;
}

bool TpEyeDropperTool::deactivate() {
    m_modeOn = false;
    TpPindleToolManager* m = pindleToolManager();
    // Disconnects with the handles saved by activate() and clears them, so the next activation
    // connects afresh.
    if (listenersConnected() && m != nullptr) {
        m->penDownCallbacks.disconnect(m_down);
        m->penMoveCallbacks.disconnect(m_move);
        m->penHoverCallbacks.disconnect(m_hover);
        m->penUpCallbacks.disconnect(m_up);
        m_down = m_move = m_hover = m_up = nullptr;
        setListenersConnected(false);
    }
    if (editorEyeDropperActive != nullptr) {
        editorEyeDropperActive(false);
    }
    // Picking over, the puck waits for the tool that comes back to enable it.
    TpPindleToolManager::enablePad(TpCanvasToolManager::Pad::Color, false);
    setToolPaneState(false);
    return true;
}

// Refreshes the cursor only during a screen pick; otherwise pen moves have no effect here.
void TpEyeDropperTool::onPenMove(const TpPenEvent& event) {
    (void)event;
    if (m_screenPick != nullptr) {
        updateCursor();
    }
}

void TpEyeDropperTool::updateCursor() {
    if (m_screenPick != nullptr && m_screenPick->ownsCursor()) {
        return;
    }
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        view->setCursorId(31);
    }
}

// A call while a pick is active is ignored, which keeps a message delivered inside the loop from
// starting a second one. m_screenPick is normally gone when runPick() returns, so do not use it
// after that call.
void TpEyeDropperTool::beginScreenPick(bool startPressed) {
    if (isActive()) {
        return;
    }
    m_screenPick = std::make_unique<TpWinEyeDropper>(this);
    updateCursor();
    // Must come before runPick(): finish() returns early on an inactive tool and would leave the
    // pick undestroyed.
    setActive(true);
    // A temporary tool is taken to mean that its key is held. handle() relies on this to decide
    // whether releases end the loop.
    m_screenPick->setKeyHeld(toolManager()->isTemporaryTool(id()));
    m_screenPick->runPick(startPressed);
}

void TpEyeDropperTool::finishScreenPick() {
    if (m_screenPick != nullptr) {
        m_endAfterPick = true;
        m_screenPick->finishPick();
    }
}

void TpEyeDropperTool::cancelScreenPick() {
    if (m_screenPick != nullptr) {
        m_endAfterPick = true;
        m_screenPick->cancelPick();
    }
}

// The check makes a second call harmless. The pick is destroyed last because color may refer to a
// member of it, and because this is normally called from one of its own methods.
void TpEyeDropperTool::finish(bool valid, const PaintColor& color) {
    if (!isActive() || m_screenPick == nullptr) {
        return;
    }
    applyColor(valid, color);
    leavePickMode();
    m_screenPick.reset();
}

// The palette is asked first, and only for a valid colour. If it takes the colour, no action is
// recorded.
void TpEyeDropperTool::applyColor(bool valid, const PaintColor& color) {
    if (!valid || platform().paletteTakesColor(color)) {
        return;
    }
    omActionRecorder::instance().submit(new TpChangeColorAction(color, this, nullptr), true);
}

// The tool is set inactive first, so a finish() called during the tool change returns at once. If
// flood fill is current, the brush is not chosen. A temporary tool names the brush as pending
// before it ends, while a permanent one switches directly.
void TpEyeDropperTool::leavePickMode() {
    setActive(false);
    auto* m = dynamic_cast<TpPindleToolManager*>(toolManager());
    const bool fillCurrent = m != nullptr && m->isFloodFillCurrent();
    if (!toolManager()->isTemporaryTool(id())) {
        if (!fillCurrent) {
            toolManager()->setCurrentTool(TpToolId::kBrush);
        }
        return;
    }
    if (!fillCurrent) {
        toolManager()->setPendingTool(TpToolId::kBrush);
    }
    toolManager()->endTemporaryTool();
}

namespace {
omTool* makeEyeDropper(TpPindleToolManager& manager) { return new TpEyeDropperTool(&manager); }
}  // namespace

// Only registers the maker; a tool is created when the maker is called with a manager.
void installEyeDropperTool() { TpPindleToolManager::setToolMaker(TpToolId::kEyeDropper, &makeEyeDropper); }
