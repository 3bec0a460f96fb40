/*
 * Runs the document canvas as a native child window: it keeps the display buffers, decides when to
 * paint, passes pen and mouse events to the controller and times the tooltip. The layer stack
 * composites into a display image, which onPaint has the layer-stack view draw through a DIB or an
 * OpenGL surface. updateDisplayBuffers keeps image, placement and stack binding in step before a
 * frame; while input is suspended a snapshot is drawn instead. createLayerStack has to supply the
 * layer-stack view first, because painting, buffers and snapshots do nothing without it.
 */
#include "App/Windows/PindleView.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QPointer>
#include <QString>
#include <QStyle>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <cstring>
#include <string>

#include "App/Windows/CanvasResize.h"
#include "App/Windows/PindleWindow.h"
#include "Base/PlatformHooks.h"
#include "Base/ProductInfo.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/Render/LayerStackViewHooks.h"
#include "Canvas/View/WinPindleViewController.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/Timer.h"
#include "Platform/WinDIB.h"
#include "Session/Application/Application.h"
#include "XML/MessageBox.h"
#include "XML/UserPreferences.h"
#include "native/Constants.h"
#include "native/GL.h"
#include "native/Input.h"
#include "native/Messages.h"
#include "native/Monitors.h"
#include "native/Timers.h"
#include "native/Windows.h"

#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

using namespace native;

namespace {

// Null stands for the real Clock. The variable is shared by the views, so a replaced source
// affects them together.
TpWin32PindleView::ClockSource g_clock = nullptr;

TpWin32PindleView::Clock::time_point now() { return g_clock != nullptr ? g_clock() : TpWin32PindleView::Clock::now(); }

// The timers carry the view as a bare pointer, so they must not outlive it; the destructor drops
// them early.
void relayoutCallback(omTimer*, void* view) { static_cast<TpWin32PindleView*>(view)->relayoutFired(); }

// The tooltip's delays run on a thread timer of the main thread (the platform layer has no window
// timers); each firing is handed to onTimer with the running delay's id.
void tooltipCallback(omTimer* timer, void* view) {
    // Stopping first makes the delay a single shot. The id from tooltipTimer() outlasts this stop,
    // and that is how onTimer learns which delay ran out.
    timer->stop();
    auto* v = static_cast<TpWin32PindleView*>(view);
    v->onTimer(v->tooltipTimer());
}

// An OpenGL display image has its pixels from the start: the stack composites straight into the memory it
// is bound to, and the renderer uploads from there.
om::RefPtr<ilImage> newImage(int width, int height, bool allocate = false) {
    auto* image = new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved);
    om::RefPtr<ilImage> held(image);
    if (allocate) {
        image->validate();
    }
    return held;
}

// The first pixel of a new display image is cleared; the rest is written by the first composite.
void clearFirstPixel(ilImage* image) {
    if (auto* memory = dynamic_cast<ilMemoryImg*>(image); memory != nullptr && memory->pixelData != nullptr) {
        static_cast<uint8_t*>(memory->pixelData)[0] = 0;
        static_cast<uint8_t*>(memory->pixelData)[1] = 0;
        static_cast<uint8_t*>(memory->pixelData)[2] = 0;
        static_cast<uint8_t*>(memory->pixelData)[3] = 0;
    }
}

// Answers null for a null image and for one that is not held in memory, since dynamic_cast gives
// null in both cases.
void* pixelsOf(ilImage* image) {
    auto* memory = dynamic_cast<ilMemoryImg*>(image);
    return memory != nullptr ? memory->pixelData : nullptr;
}

}  // namespace

void TpWin32PindleView::setClockSource(ClockSource source) { g_clock = source; }

// The QPointer turns null by itself when Qt deletes the container widget along with its parent, so
// placeSurface and the destructor can tell whether the container still exists.
struct TpWin32PindleView::SurfaceHost {
    QPointer<QWidget> widget;
};

// The timers are made here and started later: relayout by onCreated or the scroll bar methods, the
// tooltip clock by startTooltipTimer, which sets its own interval each time.
TpWin32PindleView::TpWin32PindleView(TpWinPindleViewController* controller)
    : m_controller(controller),
      m_relayoutTimer(std::make_unique<omTimer>(20, &relayoutCallback, this, false)),
      m_tooltipClock(std::make_unique<omTimer>(1500, &tooltipCallback, this, false)),
      m_lastPaintTime(now()) {}

// Tablet input and both timers go first, because they can call back into the view. The images and
// the layer-stack view are released next, and the native window follows.
TpWin32PindleView::~TpWin32PindleView() {
    if (TpWintabInput* wintab = wintabInput()) {
        wintab->disableWintabInput();
    }
    m_relayoutTimer.reset();
    m_tooltipClock.reset();
    m_layerStackView = nullptr;
    m_snapshotImage = nullptr;
    m_connections.clear();
    // The window may already have been destroyed by its parent, so the handle is tested before it
    // is used.
    if (handle() != nullptr && IsWindow(handle())) {
        DestroyWindow(handle());
    }
    // Without a destroy message the surface's window is still ours unless the widget that embedded it
    // was deleted, and that took the window with it.
    if (m_surface != nullptr && (!m_surfaceHost || m_surfaceHost->widget != nullptr)) {
        destroyGLSurface(m_surface);
    }
}

// The name is static because callers get a bare pointer into it, which has to stay valid after the
// return.
const char16_t* TpWin32PindleView::windowClassName() {
    static const std::u16string name =
        QString::fromLatin1(omProduct::kReverseDomainId).toStdU16String() + u".TpWin32PindleView";
    return name.c_str();
}

void TpWin32PindleView::installAsCanvasWindow() {
    TpWinPindleViewController::setDefaultWindowMaker([](TpWinPindleViewController& controller) {
        return std::unique_ptr<TpCanvasWindow>(new TpWin32PindleView(&controller));
    });
    // Full screen rebuilds the canvas of the current controller's window.
    TpCanvasResize hooks;
    // The result is null when there is no current controller, when it is of another type, or when
    // it has no canvas window yet.
    hooks.currentView = []() -> TpWinLayerStackView* {
        auto* c = dynamic_cast<TpWinPindleViewController*>(TpPindleViewController::current());
        return c != nullptr && c->canvasWindow() != nullptr ? c->canvasWindow()->layerStackView() : nullptr;
    };
    hooks.markCanvasResized = [] { TpPindleViewController::markCanvasResized(); };
    hooks.refresh = [] {
        if (TpPindleViewController* c = TpPindleViewController::current()) {
            c->refreshCanvasNow();
        }
    };
    TpCanvasResize::install(hooks);
}

std::unique_ptr<TpWinPindleViewController> createPindleViewController() {
    // The window maker has to be installed before the controller is created, so that the
    // controller can get this kind of window.
    TpWin32PindleView::installAsCanvasWindow();
    return TpWinPindleViewController::create();
}

// Without an application object the view falls back to GDI drawing.
bool TpWin32PindleView::openGLMode() const {
    TpApplication* app = TpApplication::instance();
    return app != nullptr && app->isOpenGLCanvasUsable();
}

bool TpWin32PindleView::documentOpen() const { return m_controller != nullptr && m_controller->document() != nullptr; }

// 96 dpi counts as scale 1, so 144 dpi gives 1.5. A missing window or a dpi of 0 also gives 1.
float TpWin32PindleView::displayScale() const {
    const HWND h = TpWin32Window::handle();
    const UINT dpi = h != nullptr ? GetDpiForWindow(h) : 96;
    return dpi == 0 ? 1.0f : float(dpi) / 96.0f;
}

// ---- creation -------------------------------------------------------------------------------------

bool TpWin32PindleView::create(HWND parent) {
    // Registered once per process, and the result is remembered: after a failure, later calls
    // return false without trying again.
    static const bool registered =
        registerWindowClass(windowClassName(), nullptr, LoadCursorW(nullptr, IDC_ARROW), CS_HREDRAW | CS_VREDRAW);
    if (!registered) {
        return false;
    }
    RECT frame{};
    GetClientRect(parent, &frame);
    // For a child window the menu argument carries the child's id, here 1. WS_VISIBLE is not among
    // the styles, so the window starts hidden.
    if (!TpWin32Window::create(windowClassName(), parent, reinterpret_cast<HMENU>(std::uintptr_t(1)), frame,
                               WS_CHILD | WS_VSCROLL | WS_HSCROLL, 0, u"")) {
        return false;
    }
    // The first WM_SIZE came before the handle was registered: record the size now.
    RECT client{};
    GetClientRect(TpWin32Window::handle(), &client);
    SendMessage(TpWin32Window::handle(), WM_SIZE, 0, MAKELPARAM(client.right - client.left, client.bottom - client.top));
    // Both bars start with an empty range; real positions come later through setScrollBar.
    setScrollRange(SB_HORZ, 0, 0, true);
    setScrollRange(SB_VERT, 0, 0, true);
    setPenServiceProperty(TpWin32Window::handle(), true, false);
    chooseTabletInterface();
    return true;
}

// Tries the tablet interfaces in an order set by the controller's preference and stops at the
// first that starts. The flags set here later decide which input drainPenInput and the pause and
// resume methods address.
void TpWin32PindleView::chooseTabletInterface() {
    const int api = m_controller != nullptr ? m_controller->tabletInputApi() : 0;
    const auto pointer = [this]() {
        TpPointerInput* p = pointerInput();
        if (p != nullptr && p->enable()) {
            qDebug().noquote() << "Tablet: Using Tablet PC API";
            m_pointerInput = true;
            return true;
        }
        qDebug().noquote() << "Tablet: Init of TABLET PC API FAILED";
        return false;
    };
    const auto wintab = [this]() {
        TpWintabInput* w = wintabInput();
        if (w != nullptr && w->enableWintabInput()) {
            qDebug().noquote() << "Tablet: Using WINTAB API";
            return true;
        }
        qDebug().noquote() << "Tablet: Init of WINTAB API FAILED";
        return false;
    };
    const auto ink = [this]() {
        TpInkInput* i = inkInput();
        if (i != nullptr && i->enable()) {
            qDebug().noquote() << "Tablet: Using LEGACY INK API";
            m_legacyInk = true;
            return true;
        }
        qDebug().noquote() << "Tablet: Init of LEGACY INK API FAILED";
        return false;
    };
    // The || operators stop at the first success. Value 0 tries pointer, Wintab, ink; value 1
    // tries Wintab, pointer, ink; another value enables none of them. A missing controller counts
    // as 0.
    if (api == 0) {
        (void)(pointer() || wintab() || ink());
    } else if (api == 1) {
        (void)(wintab() || pointer() || ink());
    }
}

// In OpenGL mode the returned parameters are dropped. The call matters for what it leaves behind,
// the window's surface and the shared context.
void TpWin32PindleView::onCreated() {
    PaintManager::Instance().ClearUndo();
    if (openGLMode()) {
        (void)createViewerParms(512, 512);
    }
    if (!m_relayoutArmed && m_relayoutTimer) {
        m_relayoutTimer->start();
        m_relayoutArmed = true;
    }
}

void TpWin32PindleView::onDestroy() {
    // The surface's window goes before the widgets that embed it.
    destroyGLSurface(m_surface);
    // Cleared so that the destructor does not destroy the same surface a second time.
    m_surface = nullptr;
    killTooltipTimer();
    if (m_tooltipShown) {
        hideTooltipNow();
    }
    DefWindowProcW(TpWin32Window::handle(), WM_DESTROY, 0, 0);
}

// ---- viewer parameters and the layer stack ----------------------------------------------------------

ViewerParms TpWin32PindleView::createViewerParms(int width, int height) {
    RECT client{};
    GetClientRect(TpWin32Window::handle(), &client);
    const int cw = client.right - client.left;
    const int ch = client.bottom - client.top;
    // A missing extent is taken from the client area, and then both are raised to at least 512: a
    // request of 0 by 0 on a 300 by 700 client gives 512 by 700. When both extents are given they
    // are used as they are, even below 512.
    if (width < 1) {
        width = cw;
        height = height > 0 ? height : ch;
        width = width < 513 ? 512 : width;
        height = height < 513 ? 512 : height;
    } else if (height < 1) {
        height = ch;
        width = width < 513 ? 512 : width;
        height = height < 513 ? 512 : height;
    }
    ViewerParms parms;
    om::RefPtr<ilImage> placement;
    if (openGLMode()) {
        // Every GL window draws on a surface of its own with the one shared context.
        const bool first = !glContext();
        if (m_surface == nullptr) {
            m_surface = setupPixelFormat(width, height);
            placeSurface();
        }
        if (first) {
            // A surface or context that cannot be made takes the message path: the user learns why the
            // program ends, and the next start draws without OpenGL.
            if (m_surface == nullptr || !createGLContext(m_surface)) {
                omMessageBox(localizedText(u"The video driver may not be installed correctly, canvas rotation has "
                                           u"been turned off. Please restart the application to take effect."),
                             omString::IString(), kMessageBoxInformation, kMessageBoxOK, kMessageBoxResultOK);
                // The stored preference takes care of the next start, while setRotateCanvas below
                // changes the running application.
                omUserPreference::lookupBool(u"Enable Rotate Canvas") = false;
                if (TpApplication* app = TpApplication::instance()) {
                    app->setRotateCanvas(false);
                }
                // This only queues the quit message. The method runs on and returns parameters
                // without a placement image.
                PostQuitMessage(0);
            } else {
                placement = newImage(width, height, true);
            }
        }
    } else {
        void* bits = nullptr;
        omWinDIB* dib = new omWinDIB(32, width, height, &bits);
        parms.setDib(dib);
        placement = newImage(width, height);
    }
    parms.window = TpWin32Window::handle();
    parms.deviceContext = nullptr;
    // The real client height, even where the buffers were made larger than the client.
    parms.windowHeight = ch;
    parms.displayPlacement.image = placement;
    parms.displayPlacement.region = ilTile{0, 0, 0, width, height, 1};
    parms.displayImage = newImage(width, height);
    // Null until the first createLayerStack has finished, since that method fetches the view at
    // its end.
    parms.owner = m_layerStackView.get();
    return parms;
}

// Builds a stack with one layer, binds the display image, resets the view and composites once.
// Returns the stack's index, or -1 when the manager could not make one. The new stack stays the
// current one.
int TpWin32PindleView::createLayerStack(int width, int height) {
    ViewerParms parms = createViewerParms(width, height);
    PaintManager& pm = PaintManager::Instance();
    // The stack sizes its canvas from its host's display image and this window draws through that host:
    // the stack must get a layer-stack view even where nobody installed the host entries (entries already
    // present are kept).
    fillLayerStackViewHookEntries(platformHooks);
    // Keeps the set-up steps out of the undo history. Both ways out put the former state back, so
    // a caller's own suspension survives.
    const bool undoWas = pm.SetUndoSuspended(true);
    const int stack = pm.CreateLayerStack(&parms);
    if (stack < 0) {
        pm.SetUndoSuspended(undoWas);
        return -1;
    }
    pm.SetCurrentLayerStack(stack);
    pm.AddLayer(nullptr, nullptr, false, 0, false, stack, 0, 0, false, false, -1, false, -1, true);
    // There is no placement image when OpenGL was already running or could not start, so there is
    // nothing to bind yet.
    if (ilImage* placement = parms.displayPlacement.image.get()) {
        pm.SetDisplayBitmap(pixelsOf(placement), placement->size.x, placement->size.y, stack);
    }
    if (const Transform2D* current = pm.GetViewTransform(stack)) {
        // Rotation, scale and translation go back to identity with the pivot at the origin, so the
        // new canvas starts upright at scale 1. The cache is refreshed after each group of
        // changes, and last before the transform is handed over.
        Transform2D t = *current;
        t.pivotX = t.pivotY = 0.0f;
        t.rotation = 0.0f;
        t.updateCache();
        t.scaleX = t.scaleY = 1.0f;
        t.updateCache();
        t.translateX = t.translateY = 0.0f;
        t.updateCache();
        pm.SetViewTransform(t, stack);
    }
    pm.ClearLayer(stack);
    if (ilImage* display = parms.displayImage.get()) {
        pm.InvalidateRect(ilTile{0, 0, 0, display->size.x, display->size.y, 1}, stack);
    }
    pm.RefreshLayerStack(true, true, stack, true);
    pm.SetLayerStackRedrawMode(stack, true, true);
    pm.SetUndoSuspended(undoWas);
    // A view that is already held is kept, so making another stack does not replace it.
    if (!m_layerStackView) {
        m_layerStackView = om::RefPtr<TpWinLayerStackView>(static_cast<TpWinLayerStackView*>(pm.GetLayerStackOwner(stack)));
    }
    return stack;
}

// Returns the former state so that a caller can restore it and nested holds work. Without a view
// nothing is held and the answer is false.
bool TpWin32PindleView::setDrawingHeld(bool held) {
    if (!m_layerStackView) {
        return false;
    }
    const bool previous = m_layerStackView->holdDisplay();
    m_layerStackView->setHoldDisplay(held);
    return previous;
}

bool TpWin32PindleView::drawingHeld() const { return m_layerStackView && m_layerStackView->holdDisplay(); }

// ---- display buffers --------------------------------------------------------------------------------

void TpWin32PindleView::updateDisplayBuffers() {
    // Called before each frame that is not suspended, so the unchanged case must return early:
    // going further makes new images and invalidates the whole window.
    if (!m_layerStackView || !documentOpen()) {
        return;
    }
    // A collapsed window reports 0, and the buffers need at least one pixel each way.
    const int w = std::max(1, clientWidth());
    const int h = std::max(1, clientHeight());
    ViewerParms& parms = m_layerStackView->viewerParms();
    PaintManager& pm = PaintManager::Instance();
    const int stack = m_controller->layerStackIndex();
    if (openGLMode()) {
        const int32_t size[2] = {w, h};
        ilTile area;
        float shown[4];
        TpWinLayerStackView::visibleCanvasArea(size, stack, area, shown);
        // The visible part of the canvas in window pixels: the display image's size and where it sits.
        const int iw = std::max(1, int(std::ceil(shown[2])));
        const int ih = std::max(1, int(std::ceil(shown[3])));
        const int px = int(std::floor(shown[0]));
        const int py = int(std::floor(shown[1]));
        ilImage* present = parms.displayPlacement.image.get();
        // A move alone is enough for a new image: with equal sizes, px going from 10 to 12 fails
        // this test and the binding below is redone with the new offset.
        if (present != nullptr && present->size.x == iw && present->size.y == ih && parms.displayPlacement.x == px &&
            parms.displayPlacement.y == py && parms.windowHeight == h) {
            return;
        }
        om::RefPtr<ilImage> image = newImage(iw, ih, true);
        clearFirstPixel(image.get());
        TpPindleViewController::markCanvasResized();
        parms.window = TpWin32Window::handle();
        parms.windowHeight = h;
        parms.displayPlacement.image = image;
        parms.displayPlacement.x = px;
        parms.displayPlacement.y = py;
        parms.displayPlacement.region = area;
        // The stack composites into the image in display pixels, that is window pixels less the placement.
        const int32_t imageSize[2] = {iw, ih};
        const int32_t offset[2] = {px, py};
        (void)pm.IsDisplayBitmapBound(pixelsOf(image.get()), imageSize, offset, imageSize, stack);
    } else {
        parms.windowHeight = h;
        int32_t dw = 0;
        int32_t dh = 0;
        parms.dibSize(dw, dh);
        ilImage* present = parms.displayPlacement.image.get();
        // Both the DIB and the image must match. The starting buffers can be larger than the
        // window, so a 300 by 200 client over 512 by 512 buffers gets new ones here.
        if (dw == w && dh == h && present != nullptr && present->size.x == w && present->size.y == h) {
            return;
        }
        void* bits = nullptr;
        omWinDIB* dib = new omWinDIB(32, w, h, &bits);
        parms.setDib(dib);
        om::RefPtr<ilImage> image = newImage(w, h);
        clearFirstPixel(image.get());
        parms.window = TpWin32Window::handle();
        parms.displayPlacement.image = image;
        parms.displayPlacement.region = ilTile{0, 0, 0, w, h, 1};
        // The stack has to be pointed at the new pixels at once, because the image it was bound to
        // has just been replaced in the placement.
        pm.SetDisplayBitmap(pixelsOf(image.get()), w, h, stack);
    }
    pm.SetLayerStackRedrawMode(stack, true, true);
    // A new image holds no composite yet, so the whole window area has to be composited again.
    pm.InvalidateCanvasRect(ilTile{0, 0, 0, w, h, 1}, stack);
}

void TpWin32PindleView::placeSurface() {
    // Called on first set-up and on each size change. It does nothing until both the surface and a
    // host widget exist, so a later call can complete an earlier one.
    QWindow* surfaceWindow = glSurfaceWindow(m_surface);
    QWidget* host = hostWidget(TpWin32Window::handle());
    if (surfaceWindow == nullptr || host == nullptr) {
        return;
    }
    if (!m_surfaceHost) {
        m_surfaceHost = std::make_unique<SurfaceHost>();
    }
    if (m_surfaceHost->widget == nullptr) {
        // Pointer and pen input pass through to this window, which handles them as in GDI mode.
        surfaceWindow->setFlag(Qt::WindowTransparentForInput);
        // The container takes ownership of the surface's window. If the container has been
        // deleted, the QPointer is null and a new one is made here.
        m_surfaceHost->widget = QWidget::createWindowContainer(surfaceWindow, host);
        m_surfaceHost->widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_surfaceHost->widget->setGeometry(0, 0, std::max(1, clientWidth()), std::max(1, clientHeight()));
    m_surfaceHost->widget->show();
}

// The surface follows the size even with no document open. The rest is skipped for an empty size,
// as when the window is collapsed. OpenGL buffers are renewed at once; GDI buffers wait for
// onPaint.
void TpWin32PindleView::onSize(int width, int height) {
    if (m_surface != nullptr) {
        placeSurface();
    }
    if (width == 0 || height == 0 || !documentOpen()) {
        return;
    }
    if (openGLMode()) {
        updateDisplayBuffers();
    }
    if (m_controller != nullptr) {
        m_controller->canvasWindowResized(width, height);
    }
}

void TpWin32PindleView::onParentResized(int width, int height) {
    MoveWindow(TpWin32Window::handle(), 0, 0, width, height, true);
}

// ---- painting ---------------------------------------------------------------------------------------

bool TpWin32PindleView::wantsPaint() {
    // Limits the paint rate while the primary button is down, so that stroke input is not starved
    // by drawing. The first paint, a paint already under way and painting with the button up are
    // let through.
    const Clock::time_point t = now();
    if (m_firstPaint) {
        m_lastPaintTime = t;
        m_firstPaint = false;
        return true;
    }
    if (m_layerStackView && m_layerStackView->isPaintingNow()) {
        return true;
    }
    if (!primaryButtonDown()) {
        return true;
    }
    const auto elapsedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(t - m_lastPaintTime).count();
    // Whole milliseconds, cut off and not rounded: 15.9 ms counts as 15, so a paint may wait
    // slightly longer than the interval.
    const int elapsedMs = int(float(elapsedNs) / 1000000000.0f * 1000.0f);
    if (elapsedMs >= kPaintIntervalMs) {
        m_lastPaintTime = t;
        return true;
    }
    return false;
}

// Buffers are brought up to date before beginPaint, then the view draws the update area. While
// input is suspended the buffers are left alone and the snapshot is drawn; without a snapshot no
// frame is drawn.
void TpWin32PindleView::onPaint() {
    const HWND h = TpWin32Window::handle();
    if (!documentOpen() || !m_layerStackView) {
        // The default handling marks the area as painted; otherwise Windows would go on sending
        // paint messages.
        DefWindowProcW(h, WM_PAINT, 0, 0);
        return;
    }
    const bool suspended = m_controller->isInputSuspended();
    if (!suspended) {
        updateDisplayBuffers();
    }
    PAINTSTRUCT paint;
    DeviceContext* dc = beginPaint(&paint);
    ViewerParms& parms = m_layerStackView->viewerParms();
    parms.deviceContext = dc;
    parms.window = h;
    RECT area = paint.rcPaint;
    // An empty update rectangle means the whole client area is drawn.
    if (area.right <= area.left || area.bottom <= area.top) {
        GetClientRect(h, &area);
    }
    const ilTile box = parms.tileFromRect(area);
    if (openGLMode()) {
        // The context is shared between windows, so it has to be switched to this window's surface
        // before any drawing or texture upload.
        makeGLContextCurrent(m_surface);
        setOrthoViewport(0, 0, clientWidth(), clientHeight());
        if (!suspended) {
            // The window draws rotate-only: the tiles hold the display image of the visible canvas at
            // view scale, not the canvas.
            m_controller->updateTileTextures(true);
        }
    }
    if (!suspended) {
        m_layerStackView->drawFrame(box, false, true, nullptr);
    } else if (m_snapshotImage) {
        // Works on a copy, so the stored placement keeps its own image and transform.
        TpDisplayPlacement snapshot = m_snapshotPlacement;
        snapshot.image = m_snapshotImage;
        snapshot.transform = m_snapshotTransform;
        m_layerStackView->drawFrame(box, false, true, &snapshot);
    }
    // The device context ends with endPaint, so the parameters must not hold on to it.
    parms.deviceContext = nullptr;
    endPaint(&paint);
}

// Paints at once, then has redrawAll invalidate the canvas and paint again. A held display or a
// missing document makes this a no-op.
void TpWin32PindleView::refreshCanvasNow() {
    if (drawingHeld() || !documentOpen()) {
        return;
    }
    InvalidateRect(TpWin32Window::handle(), nullptr, false);
    UpdateWindow(TpWin32Window::handle());
    redrawAll();
}

void TpWin32PindleView::redrawAll() {
    if (drawingHeld()) {
        return;
    }
    // Clearing the button state keeps wantsPaint from putting off the full redraw on account of
    // its interval.
    setPrimaryButtonDown(false);
    if (documentOpen()) {
        PaintManager::Instance().InvalidateCanvasRect(ilTile{0, 0, 0, clientWidth(), clientHeight(), 1},
                                                     m_controller->layerStackIndex());
    }
    InvalidateRect(TpWin32Window::handle(), nullptr, true);
    UpdateWindow(TpWin32Window::handle());
}

// Canvas boxes count y from the bottom, window rectangles from the top. In a client 600 high, a
// box with y 100 and height 50 covers rows 450 to 500.
void TpWin32PindleView::invalidateRect(const ilTile& box) {
    const int ch = TpWin32Window::clientHeight();
    const RECT r{box.x, ch - box.y - box.ny, box.x + box.nx, ch - box.y};
    InvalidateRect(TpWin32Window::handle(), &r, true);
}

void TpWin32PindleView::invalidateRectNow(const ilTile& box) {
    invalidateRect(box);
    UpdateWindow(TpWin32Window::handle());
}

void TpWin32PindleView::updateWindow() { UpdateWindow(TpWin32Window::handle()); }

// ---- snapshot -----------------------------------------------------------------------------------------

void TpWin32PindleView::takeSnapshot() {
    if (!documentOpen() || !m_layerStackView) {
        return;
    }
    ViewerParms& parms = m_layerStackView->viewerParms();
    if (parms.displayPlacement.image.get() == nullptr) {
        return;
    }
    // The old snapshot goes first, so a failed copy leaves no snapshot at all instead of an
    // outdated one.
    m_snapshotImage = nullptr;
    m_snapshotPlacement = parms.displayPlacement;
    m_snapshotTransform = m_controller->viewTransform();
    if (!openGLMode()) {
        // The GDI renderer puts a snapshot of its frame's size back into the frame as it is: the frame
        // last drawn (composite, grey surround and checkerboard in the frame's byte order) is the picture.
        omWinDIB* dib = parms.dib;
        if (dib == nullptr || dib->bits == nullptr || dib->width < 1 || dib->height < 1) {
            return;
        }
        auto* copy = new ilKVMemoryImg(dib->width, dib->height, 1, 4, ilUChar, ilInterleaved);
        om::RefPtr<ilImage> image(copy);
        copy->validate();
        if (copy->pixelData == nullptr) {
            return;
        }
        // Rows of 32-bit pixels need no padding, so the frame is one block: 800 by 600 is
        // 1,920,000 bytes. The size_t casts keep the product from overflowing int.
        std::memcpy(copy->pixelData, dib->bits, size_t(dib->width) * size_t(dib->height) * 4);
        m_snapshotImage = image;
        return;
    }
    if (ilImage* composite = m_layerStackView->displayImage()) {
        // The stack keeps compositing into its display image, so the snapshot needs pixels of its
        // own.
        om::RefPtr<ilKVMemoryImg> copy = ilKVMemoryImg::createCopy(composite);
        if (copy) {
            m_snapshotImage = om::RefPtr<ilImage>(copy.get());
        }
    }
}

void TpWin32PindleView::dropSnapshot() { m_snapshotImage = nullptr; }

// ---- scroll bars and relayout ----------------------------------------------------------------------

bool TpWin32PindleView::setScrollBar(bool vertical, float position, float page) {
    // Showing or hiding a bar changes the layout, so one relayout is scheduled. The armed flag
    // merges several calls into a single timer run.
    if (!m_relayoutArmed && m_relayoutTimer) {
        m_relayoutTimer->start();
        m_relayoutArmed = true;
    }
    return TpWin32Window::setScrollBar(vertical, position, page);
}

bool TpWin32PindleView::hideScrollBar(bool vertical) {
    if (!m_relayoutArmed && m_relayoutTimer) {
        m_relayoutTimer->start();
        m_relayoutArmed = true;
    }
    return TpWin32Window::hideScrollBar(vertical);
}

void TpWin32PindleView::scrollBarSizes(int& width, int& height) const {
    const int extent = QApplication::style() != nullptr ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                                                        : 16;
    width = height = extent;
}

// Fits the view to its parent's client area once and disarms. Without a parent there is nothing to
// fit.
void TpWin32PindleView::relayoutFired() {
    if (m_relayoutTimer) {
        m_relayoutTimer->stop();
    }
    const HWND parent = GetParent(TpWin32Window::handle());
    if (parent != nullptr) {
        RECT client{};
        GetClientRect(parent, &client);
        onParentResized(client.right - client.left, client.bottom - client.top);
        UpdateWindow(parent);
    }
    // Cleared last: scroll bar calls made during the resize above still find the flag set and do
    // not start the timer again.
    m_relayoutArmed = false;
}

// ---- pen input --------------------------------------------------------------------------------------

bool TpWin32PindleView::acceptPointerDown(const TpPenEvent& event) {
    return m_controller != nullptr && m_controller->penDownPreview(event);
}

// Capture keeps the stroke's events coming when the pen leaves the window; onPenUp gives it back
// before the controller ends the stroke.
void TpWin32PindleView::onPenDown(const TpPenEvent& event) {
    SetCapture(TpWin32Window::handle());
    if (m_controller != nullptr) {
        m_controller->penDown(event);
    }
}

void TpWin32PindleView::onPenMove(const TpPenEvent& event) {
    if (m_controller != nullptr) {
        m_controller->penMove(event);
    }
}

void TpWin32PindleView::onPenUp(const TpPenEvent& event) {
    ReleaseCapture();
    if (m_controller != nullptr) {
        m_controller->penUp(event);
    }
}

void TpWin32PindleView::onPenHover(const TpPenEvent& event) {
    if (m_controller != nullptr) {
        m_controller->penHover(event);
    }
}

void TpWin32PindleView::onEnter() {
    if (m_controller != nullptr) {
        m_controller->pointerEntered();
    }
}

void TpWin32PindleView::onLeave() {
    if (m_controller != nullptr) {
        m_controller->pointerLeft();
    }
}

void TpWin32PindleView::onHover() {
    if (m_controller != nullptr) {
        m_controller->pointerRested();
    }
}

void TpWin32PindleView::onEraserBegin() {
    if (m_controller != nullptr) {
        m_controller->eraserEntered();
    }
}

void TpWin32PindleView::onEraserEnd() {
    if (m_controller != nullptr) {
        m_controller->eraserLeft();
    }
}

int TpWin32PindleView::onSetCursor() {
    if (m_controller != nullptr) {
        m_controller->applyCursor();
    }
    // A nonzero answer tells Windows that the cursor has been dealt with, so the class arrow does
    // not replace the controller's choice.
    return 1;
}

void TpWin32PindleView::onScrollBar(const TpScrollBarMessage& message) {
    if (m_controller != nullptr) {
        m_controller->scrollBarMessage(message);
    }
}

void TpWin32PindleView::onRightButtonDown(LPARAM position, WPARAM) {
    RECT client{};
    GetClientRect(TpWin32Window::handle(), &client);
    // The 16-bit halves are signed, because positions left of or above the window are negative.
    // The y value is then turned over to count from the bottom: 100 in a client 600 high becomes
    // 500.
    const int x = static_cast<int16_t>(LOWORD(static_cast<WPARAM>(position)));
    const int y = (client.bottom - client.top) - static_cast<int16_t>(HIWORD(static_cast<WPARAM>(position)));
    const TpPenEvent event(x, y, 0.0f, 0.0f, 0.0f, 0.0f, 0, TpPenDevice::kMouse, 1.0f);
    if (m_controller != nullptr) {
        m_controller->showMarkingMenuAt(event);
    }
}

void TpWin32PindleView::onDisplayChange() {
    TpPointerInput* p = pointerInput();
    if (p != nullptr && p->isActive()) {
        // The set of displays has changed, so what the pointer input remembers about its devices
        // is dropped.
        p->forgetDevices();
    }
}

// Clears input that is still queued. Legacy ink queues window messages and takes precedence;
// otherwise the Wintab packets are drained, if that input exists.
void TpWin32PindleView::drainPenInput() {
    if (m_legacyInk) {
        drainMessages(0x8003);
        drainMessages(0x8005);
    } else if (TpWintabInput* w = wintabInput()) {
        w->drainPressedPackets();
    }
}

void TpWin32PindleView::cancelPenInput() {
    if (TpMouseMgr* m = mouseManager()) {
        m->cancelQueue();
    }
    if (TpWintabInput* w = wintabInput(); w != nullptr && w->isActive()) {
        w->disableWintabInput();
    }
}

// Wintab is told whether or not it is active, while ink is told only when it was the interface
// chosen at creation. resumeTabletInput mirrors these tests and must stay in step.
void TpWin32PindleView::pauseTabletInput() {
    if (TpWintabInput* w = wintabInput()) {
        w->pauseInput();
    }
    if (TpInkInput* i = inkInput(); i != nullptr && m_legacyInk) {
        i->pauseInput();
    }
}

void TpWin32PindleView::resumeTabletInput() {
    if (TpWintabInput* w = wintabInput()) {
        w->resumeInput();
    }
    if (TpInkInput* i = inkInput(); i != nullptr && m_legacyInk) {
        i->resumeInput();
    }
}

bool TpWin32PindleView::usesWintab() const {
    // The accessor is not const, so the cast is needed to ask it from a const method; nothing is
    // changed through it here.
    auto* self = const_cast<TpWin32PindleView*>(this);
    TpWintabInput* w = self->wintabInput();
    return w != nullptr && w->isActive();
}

bool TpWin32PindleView::cursorPosition(float& x, float& y) {
    POINT p{};
    GetCursorPos(&p);
    const bool ok = ScreenToClient(TpWin32Window::handle(), &p);
    x = float(p.x);
    // Counts y from the bottom, as pen events do: 150 in a client 600 high gives 450. Both outputs
    // are written even when the conversion reports failure.
    y = float(TpWin32Window::clientHeight() - p.y);
    return ok;
}

// Touch goes to the same controller methods as the pen, but without taking mouse capture. touchUp
// therefore has none to release.
void TpWin32PindleView::touchDown(const TpPenEvent& event) {
    if (m_controller != nullptr) {
        m_controller->penDown(event);
    }
}

void TpWin32PindleView::touchMove(const TpPenEvent& event) { onPenMove(event); }

void TpWin32PindleView::touchUp(const TpPenEvent& event) {
    if (m_controller != nullptr) {
        m_controller->penUp(event);
    }
}

// ---- tooltip ----------------------------------------------------------------------------------------

void TpWin32PindleView::killTooltipTimer() {
    // An id of 0 means that no delay is running.
    if (m_tooltipTimer != 0) {
        m_tooltipClock->stop();
        m_tooltipTimer = 0;
    }
}

// One clock serves the show, shown and hide delays, so starting a delay cancels the one before it.
void TpWin32PindleView::startTooltipTimer(UINT_PTR id, int ms) {
    m_tooltipClock->stop();
    m_tooltipClock->setInterval(ms);
    m_tooltipClock->start();
    // If the clock did not start, the id stays 0, so later calls do not wait for a firing that
    // will not come.
    m_tooltipTimer = m_tooltipClock->isRunning() ? id : 0;
}

// New text waits 1500 ms when nothing is visible or pending. During that wait the text is just
// exchanged and the delay runs on. While a tooltip is up, the new text replaces it at once.
void TpWin32PindleView::setTooltipText(const omString::IString& text) {
    if (text == m_tooltipText) {
        return;
    }
    m_tooltipText = text;
    const bool timerRan = m_tooltipTimer != 0;
    if (timerRan) {
        if (m_tooltipTimer == kTooltipShowTimer) {
            return;
        }
        killTooltipTimer();
    }
    if (!timerRan && !m_tooltipShown) {
        startTooltipTimer(kTooltipShowTimer, 1500);
        return;
    }
    showTooltipNow();
}

void TpWin32PindleView::hideTooltip(bool immediately) {
    if (immediately) {
        killTooltipTimer();
        if (m_tooltipShown) {
            hideTooltipNow();
        }
        return;
    }
    // The hide delay already runs; starting it afresh on repeated calls would keep the tooltip up.
    if (m_tooltipTimer == kTooltipHideTimer) {
        return;
    }
    killTooltipTimer();
    // A tooltip still waiting to appear is simply cancelled by the kill above, while a visible one
    // stays for another 500 ms.
    if (m_tooltipShown) {
        startTooltipTimer(kTooltipHideTimer, 500);
    }
}

void TpWin32PindleView::showTooltipNow() {
    POINT cursor{};
    GetCursorPos(&cursor);
    // Qt's tooltip keeps itself inside the screen's work area.
    QToolTip::showText(QPoint(cursor.x, cursor.y + 24), QString::fromStdU16String(std::u16string(m_tooltipText.c_str())));
    m_tooltipShown = true;
    // After 2000 ms onTimer asks for a delayed hide, so an undisturbed tooltip is up for about
    // 2500 ms in all.
    startTooltipTimer(kTooltipShownTimer, 2000);
}

void TpWin32PindleView::hideTooltipNow() {
    QToolTip::hideText();
    // With the text emptied, setting the same text later counts as a change and brings the tooltip
    // back.
    m_tooltipText = omString::IString();
    m_tooltipShown = false;
}

void TpWin32PindleView::onTimer(UINT_PTR id) {
    // An id that is not the running delay belongs to the base class. The test for 0 is needed
    // because m_tooltipTimer is 0 when idle.
    if (id == 0 || id != m_tooltipTimer) {
        TpWin32Window::onTimer(id);
        return;
    }
    // The finished delay has to be cleared before the branches below, since they may start the
    // next one on the same clock.
    killTooltipTimer();
    if (id == kTooltipShowTimer) {
        showTooltipNow();
    } else if (id == kTooltipHideTimer) {
        hideTooltipNow();
    } else if (id == kTooltipShownTimer) {
        hideTooltip(false);
    }
}
