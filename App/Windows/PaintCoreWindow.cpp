/*
 * Gives a small native child window its own layer stack in the shared paint manager, and a second,
 * simpler window that shows just a DIB. Creation or attachment leads to buildCanvas, which hands
 * the stack a DIB and viewer parameters; painting later fetches the view and parameters back from
 * the manager by stack index and lends them the paint device context. Because the manager is
 * shared, building puts the previous current stack and undo state back. The stack works on the
 * DIB's bits, so a new DIB must be followed by a new SetDisplayBitmap.
 */
#include "App/Windows/PaintCoreWindow.h"

#include "Canvas/Render/LayerStackView.h"
#include "Canvas/Render/Renderer.h"
#include "Canvas/Render/ViewerParms.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "PaintOps/PaintOps.h"
#include "Platform/WinDIB.h"

using namespace native;

namespace {

using paint_manager_access::pm;

// A null window or a failed query yields 0 by 0, so w and h are set on return in either case.
void clientSize(HWND window, int& w, int& h) {
    RECT client{0, 0, 0, 0};
    if (window == nullptr || !GetClientRect(window, &client)) {
        client = RECT{0, 0, 0, 0};
    }
    w = client.right - client.left;
    h = client.bottom - client.top;
}

// A 32-bit section drawn through DrawDib, never by a plain GDI blit. Answered with one reference.
omWinDIB* newDisplayDib(int w, int h) {
    void* bits = nullptr;
    auto* dib = new omWinDIB(32, w, h, &bits);
    dib->retain();
    dib->setUseGDIBlit(false);
    return dib;
}

// Four interleaved unsigned-char channels make 32 bits a pixel, like the DIB from newDisplayDib.
om::RefPtr<ilImage> newDisplayImage(int w, int h) {
    return om::RefPtr<ilImage>(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
}

// Shared by the first build and by later resizes. The client height is passed apart from h because
// resizeCanvas raises a zero extent to 1 for the buffers alone.
void fillViewerParms(ViewerParms& parms, HWND window, omWinDIB* dib, int clientHeight, int w, int h) {
    parms.window = window;
    parms.setDib(dib);
    parms.windowHeight = clientHeight;
    parms.displayImage = newDisplayImage(w, h);
}

// The stack's view transform with its scale replaced, the rest kept.
void setViewScale(int32_t stack, float scaleX, float scaleY) {
    const Transform2D* current = pm().GetViewTransform(stack);
    if (current == nullptr) {
        return;
    }
    Transform2D t = *current;
    t.scaleX = scaleX;
    t.scaleY = scaleY;
    // The cache has to follow the new scale before the transform is handed to the manager.
    t.updateCache();
    pm().SetViewTransform(t, stack);
}

template <class Window>
Window* createChild(Window* object, const char16_t* className, const char16_t* title, int x, int y, int width,
                    int height, HWND parent) {
    // The rectangle is given by its corners: x 10 and width 200 make a right edge of 210.
    object->create(className, parent, nullptr, RECT{x, y, x + width, y + height}, WS_CHILD | WS_VISIBLE | WS_BORDER,
                   0, title);
    return object;
}

}  // namespace

// ---- the paint-core window ----------------------------------------------------------------------------

TpWin32DovezUdodWindow::TpWin32DovezUdodWindow(int width, int height) : m_width(width), m_height(height) {}

// Teardown runs from the user of the canvas down to its memory: first a stroke in progress, then
// the display image, the stack and last the DIB.
TpWin32DovezUdodWindow::~TpWin32DovezUdodWindow() {
    if (pm().IsBrushStrokeInProgress()) {
        pm().EndBrushStroke();
        pm().ClearStrokeActive();
    }
    if (ViewerParms* parms = stackViewerParms()) {
        parms->displayImage.reset();
    }
    if (m_hasStack) {
        // The switch comes before the deletion, so the stack being deleted is not left as the
        // current one.
        pm().SetCurrentLayerStack(m_previousLayerStack);
        pm().DeleteLayerStack(m_layerStack);
    }
    // The stack was given this DIB's bits through SetDisplayBitmap, so the reference is dropped
    // after the stack is gone.
    if (m_dib != nullptr) {
        m_dib->release();
        m_dib = nullptr;
    }
}

TpWin32DovezUdodWindow* TpWin32DovezUdodWindow::createDovezUdodWindow(int x, int y, int width, int height,
                                                                      HWND parent) {
    static const bool registered =
        registerWindowClass(u"TpWin32DovezUdodWindow", nullptr, nullptr, CS_HREDRAW | CS_VREDRAW);
    (void)registered;
    return createChild(new TpWin32DovezUdodWindow(width, height), u"TpWin32DovezUdodWindow",
                       u"TpWin32DovezUdodWindow", x, y, width, height, parent);
}

void TpWin32DovezUdodWindow::onCreated() {
    buildCanvas();
}

// An attached window already has a size of its own, so it overwrites the extents given to the
// constructor.
void TpWin32DovezUdodWindow::onAttached() {
    clientSize(handle(), m_width, m_height);
    buildCanvas();
}

// Checks the stack first, so an index the manager does not know gives null. The methods here fetch
// the pointer afresh instead of storing it.
ViewerParms* TpWin32DovezUdodWindow::stackViewerParms() const {
    if (pm().GetLayerStack(m_layerStack) == nullptr) {
        return nullptr;
    }
    return static_cast<ViewerParms*>(pm().GetLayerStackView(m_layerStack));
}

// Makes the new DIB before releasing the old one and leaves the window with one reference. The
// caller must then pass the new bits to the stack.
void TpWin32DovezUdodWindow::replaceDib(int w, int h) {
    omWinDIB* dib = newDisplayDib(w, h);
    if (m_dib != nullptr) {
        m_dib->release();
    }
    m_dib = dib;
}

void TpWin32DovezUdodWindow::buildCanvas() {
    int w = 0;
    int h = 0;
    clientSize(handle(), w, h);
    replaceDib(w, h);

    ViewerParms parms;
    fillViewerParms(parms, handle(), m_dib, clientHeight(), w, h);

    PaintManager& manager = pm();
    // Setting up the stack must not land in the user's undo history. The former state is kept and
    // restored below, so a caller that had already suspended undo stays suspended.
    const bool wasSuspended = manager.SetUndoSuspended(true);
    m_previousLayerStack = manager.GetCurrentLayerStackIndex();
    m_layerStack = manager.CreateLayerStack(&parms);
    m_hasStack = true;
    manager.AddLayer(nullptr, nullptr, false, 0, false, m_layerStack, 0, 0, false, false, -2, false, -1, true);
    manager.SetDisplayBitmap(m_dib->bits, w, h, m_layerStack);
    manager.ClearLayer(m_layerStack);
    if (ilImage* display = parms.displayImage.get()) {
        manager.InvalidateRect(ilTile{0, 0, 0, display->size.x, display->size.y, 1}, m_layerStack);
    }
    manager.RefreshLayerStack(true, true, m_layerStack, true);
    manager.SetLayerStackRedrawMode(m_layerStack, true, true);
    manager.SetCurrentLayerStack(m_previousLayerStack);
    manager.SetUndoSuspended(wasSuspended);

    // The view can be asked for once the stack exists; onPaint draws through it with the renderer
    // set here.
    if (auto* view = static_cast<TpWinLayerStackView*>(manager.GetLayerStackOwner(m_layerStack))) {
        view->setRenderer(TpWinRendererFactory::instance().createGDIRenderer());
    }
}

void TpWin32DovezUdodWindow::resizeCanvas() {
    int w = 0;
    int h = 0;
    clientSize(handle(), w, h);
    // A client of 200 by 0 gets buffers of 200 by 1.
    w = w == 0 ? 1 : w;
    h = h == 0 ? 1 : h;
    if (m_dib != nullptr && m_dib->width == w && m_dib->height == h) {
        return;
    }
    replaceDib(w, h);
    m_width = w;
    m_height = h;
    pm().SetDisplayBitmap(m_dib->bits, w, h, m_layerStack);
    if (ViewerParms* parms = stackViewerParms()) {
        // The stack's own parameters are refilled in place, and they must hold the new DIB and
        // image before BindDisplayBitmap reads them.
        fillViewerParms(*parms, handle(), m_dib, clientHeight(), w, h);
        pm().BindDisplayBitmap(parms, m_layerStack);
    }
    pm().SetLayerStackRedrawMode(m_layerStack, true, true);
}

void TpWin32DovezUdodWindow::clearCanvas() {
    pm().ClearLayer(m_layerStack);
}

void TpWin32DovezUdodWindow::copyCanvasTo(ilImage* image) {
    if (image == nullptr) {
        return;
    }
    // Undoes a scale left by showImageScaled before the layer is read. The view stays at scale 1
    // afterwards.
    setViewScale(m_layerStack, 1.0f, 1.0f);
    ilImage* layer = pm().GetCurrentLayerImage(m_layerStack);
    if (layer == nullptr) {
        return;
    }
    PaintOps ops(image, true);
    ops.rect_copy(0, 0, image->size.x, image->size.y, layer, 0, 0, nullptr, 1.0f, 1.0f);
}

void TpWin32DovezUdodWindow::showImageScaled(ilImage* image) {
    LayerStack* stack = pm().GetLayerStack(m_layerStack);
    if (image == nullptr || stack == nullptr || stack->currentLayer == nullptr || image->size.x < 1 ||
        image->size.y < 1) {
        return;
    }
    // The axes are scaled independently, so proportions are not kept: a 400 by 400 image in a 200
    // by 100 window gets 0.5 and 0.25. The size check above keeps the divisors from being zero.
    setViewScale(m_layerStack, float(m_width) / float(image->size.x), float(m_height) / float(image->size.y));
    pm().ReplaceLayerImage(image, stack->currentLayer->handle, 0, false, false);
}

void TpWin32DovezUdodWindow::onPaint() {
    PAINTSTRUCT paint;
    HDC dc = beginPaint(&paint);
    ViewerParms* parms = stackViewerParms();
    if (parms != nullptr) {
        parms->deviceContext = dc;
        parms->window = handle();
    }
    // The canvas is drawn by the GDI renderer; the device-context member is null unless a subclass draws
    // with OpenGL, and such a subclass makes its context current itself.
    auto* view = static_cast<TpWinLayerStackView*>(pm().GetLayerStackOwner(m_layerStack));
    if (view != nullptr && parms != nullptr) {
        RECT r = paint.rcPaint;
        // An empty update rectangle is taken as a request for the whole client area.
        if (r.right <= r.left || r.bottom <= r.top) {
            clientRect(&r);
        }
        view->drawFrame(parms->tileFromRect(r), false, false, nullptr);
    }
    // The device context is valid only until endPaint, so the parameters must not keep it.
    if (parms != nullptr) {
        parms->deviceContext = nullptr;
    }
    endPaint(&paint);
}

// Releases the device context while the window still exists, and steps back to the previous stack.
// The stack itself lives on until the destructor.
int TpWin32DovezUdodWindow::onClose() {
    if (m_deviceContext != nullptr) {
        ReleaseDC(handle(), m_deviceContext);
        m_deviceContext = nullptr;
    }
    if (m_hasStack) {
        pm().SetCurrentLayerStack(m_previousLayerStack);
    }
    return DestroyWindow(handle()) ? 1 : 0;
}

// ---- the DIB window -----------------------------------------------------------------------------------

TpWin32DibWindow::~TpWin32DibWindow() {
    if (m_dib != nullptr) {
        m_dib->release();
        m_dib = nullptr;
    }
}

TpWin32DibWindow* TpWin32DibWindow::createDibWindow(int x, int y, int width, int height, HWND parent) {
    static const bool registered = registerWindowClass(u"TpWin32DibWindow", nullptr, nullptr, CS_HREDRAW | CS_VREDRAW);
    (void)registered;
    return createChild(new TpWin32DibWindow(), u"TpWin32DibWindow", u"", x, y, width, height, parent);
}

// The DIB takes the client size at creation; this class does not follow later size changes.
void TpWin32DibWindow::onCreated() {
    int w = 0;
    int h = 0;
    clientSize(handle(), w, h);
    omWinDIB* dib = newDisplayDib(w, h);
    if (m_dib != nullptr) {
        m_dib->release();
    }
    m_dib = dib;
}

void TpWin32DibWindow::onPaint() {
    PAINTSTRUCT paint;
    HDC dc = beginPaint(&paint);
    // With nothing to draw, beginPaint and endPaint still run as a pair, which marks the area as
    // painted.
    if (m_dib != nullptr && dc != nullptr) {
        m_dib->drawRect(dc, paint.rcPaint);
    }
    endPaint(&paint);
}
