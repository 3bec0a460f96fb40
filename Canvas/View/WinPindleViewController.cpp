/*
 * Connects the shared canvas view controller to a native window: base-class requests go to the
 * canvas window object, and window sizes, points and cursors come back in the form the base class
 * works with. A window maker supplies that object at construction, attaching creates its native
 * window inside the main frame, and setting a document then builds a layer stack, loads into it
 * and points the renderer at the document. Calls made with no canvas window do nothing or return a
 * neutral value. Canvas and frame coordinates count y upwards from the bottom while the native
 * ones count downwards, so conversions between them flip y by a height.
 */
#include "Canvas/View/WinPindleViewController.h"

#include <cmath>

#include "Canvas/Render/CanvasTileSet.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/Render/Renderer.h"
#include "Canvas/View/CanvasWidgets.h"
#include "Canvas/View/ToolManagerSeam.h"
#include "Canvas/View/ViewWindowController.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Image/Memory/KVMemoryImg.h"
#include "native/Constants.h"
#include "native/Input.h"
#include "native/SystemVersion.h"
#include "native/Windows.h"
#include "XML/WaitCursor.h"

#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {

// A function-local static is built on first use, so a maker can be registered even from another
// file's static initialiser. Until one is set the maker is empty, and controllers made from it
// have no canvas window.
TpWinPindleViewController::WindowMaker& defaultMaker() {
    static TpWinPindleViewController::WindowMaker maker;
    return maker;
}

TpWinPindleViewController::CursorLoader g_cursorLoader = nullptr;

// Half away from zero.
int roundHalfAway(float v) { return int(v < 0 ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f)); }
int roundHalfAway(double v) { return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// The program carries no cursor images of its own: a named cursor that no loader gives is shown as the
// nearest system cursor, so that the canvas never keeps the cursor of whatever the pointer left.
const char16_t* systemStandIn(int32_t id) {
    // The ids are the indexes of the name table in cursorResource. Ids 25 to 29 need no case here,
    // since they already name a system cursor and never reach this fallback.
    switch (id) {
        case 15: case 16: case 17: case 18: case 20: case 21: case 22: case 39: case 40:
            return native::IDC_SIZEALL;  // pan, move, rotate, scale, resize
        case 23:
            return native::IDC_SIZEWE;
        case 24:
            return native::IDC_SIZENS;
        case 32: case 33:
            return native::IDC_NO;
        default:
            return native::IDC_CROSS;  // brush, selections, eyedropper, crop, fills
    }
}

}  // namespace

// The maker receives a controller that is still under construction, so it may keep the reference
// but must not count on overrides of a class derived from this one. An empty maker leaves
// m_canvasWindow null, which the other methods test for.
TpWinPindleViewController::TpWinPindleViewController(const WindowMaker& makeWindow) {
    if (makeWindow) {
        m_canvasWindow = makeWindow(*this);
    }
}

TpWinPindleViewController::~TpWinPindleViewController() {
    // Cursor handles of the native layer live as long as the process; the cache only forgets them.
    m_cursors.fill(nullptr);
    // This must come before the window goes: the renderer holds a pointer to m_rendererDocument, a
    // member of this object, and would be left with a dangling one if the view lived on.
    releaseRendererDocument();
    if (m_canvasWindow && m_canvasWindow->handle() != nullptr) {
        // The native window is destroyed while its wrapper still exists, so messages sent during
        // destruction still find the object. A window that was never attached has a null handle
        // and skips this step.
        native::DestroyWindow(m_canvasWindow->handle());
    }
    m_canvasWindow.reset();
}

// Affects controllers created afterwards through create(); existing ones keep the window they were
// given.
void TpWinPindleViewController::setDefaultWindowMaker(const WindowMaker& maker) { defaultMaker() = maker; }

std::unique_ptr<TpWinPindleViewController> TpWinPindleViewController::create() {
    return std::make_unique<TpWinPindleViewController>(defaultMaker());
}

// The loader is shared by all controllers. Brush and invisible cursors already cached by a
// controller are not loaded again because of a new loader.
void TpWinPindleViewController::setCursorLoader(CursorLoader loader) { g_cursorLoader = loader; }

// ---- attach -----------------------------------------------------------------------------------------

bool TpWinPindleViewController::attachToWindowController(TpViewWindowController* windowController) {
    // Both the window controller and the canvas window are needed, and the frame must be a live
    // window, because the canvas window is created as its child. These checks come before any
    // state changes.
    if (windowController == nullptr || !m_canvasWindow) {
        return false;
    }
    native::HWND frame = windowController->mainFrameWindow();
    if (frame == nullptr || !native::IsWindow(frame)) {
        return false;
    }
    // Set before the native window is created, so that anything the creation triggers in this
    // controller can already reach the window controller.
    setWindowController(windowController);
    if (!m_canvasWindow->create(frame)) {
        return false;
    }
    // The hooks are optional function pointers, so each is tested before its call. The menu scale
    // comes from the canvas window and is therefore passed on only once that window exists.
    const TpCanvasWidgetHooks& w = TpCanvasWidgetHooks::current();
    if (w.setMarkingMenuScale != nullptr) {
        w.setMarkingMenuScale(displayScale());
    }
    if (w.rebuildMarkingMenus != nullptr) {
        w.rebuildMarkingMenus();
    }
    createLagoon();
    native::ShowWindow(m_canvasWindow->handle(), native::SW_SHOW);
    // The result is the actual visibility, not merely the success of the steps above. Windows
    // counts a child as visible only when its parents are too, so a hidden frame gives false even
    // though the canvas window was created.
    return native::IsWindowVisible(m_canvasWindow->handle());
}

void TpWinPindleViewController::createLagoon() {
    const TpCanvasWidgetHooks& w = TpCanvasWidgetHooks::current();
    // With no hook the lagoon is set to null, which is why code that uses it, such as
    // displayScaleUpdated, tests the pointer first.
    setLagoon(w.makeLagoon != nullptr ? w.makeLagoon(*this) : nullptr);
    selectInitialBrushAndColor(true);
}

// ---- document attach --------------------------------------------------------------------------------

void TpWinPindleViewController::releaseRendererDocument() {
    // The view keeps showing its stack, without the tools over it; it may outlive this controller.
    if (TpWinLayerStackView* view = m_canvasWindow ? m_canvasWindow->layerStackView() : nullptr) {
        // Only a renderer that draws from a document source is switched back to the plain layer
        // stack. One that already shows a stack is left alone, so calling this twice does no harm.
        TpRendererSource* source = view->renderer().source();
        if (source != nullptr && source->isDocument()) {
            view->renderer().attachLayerStack(&view->viewerParms(), layerStackIndex());
        }
    }
}

ilImage* TpWinPindleViewController::RendererDocument::composedDisplayImage() {
    // The document is looked up through the controller on each call instead of being stored here,
    // so the renderer sees a change of document at once and gets null when there is none.
    TpPindleDocument* document = m_controller.document();
    return document != nullptr ? document->composedDisplayImage() : nullptr;
}

void TpWinPindleViewController::RendererDocument::setDisplayBitmap(void* pixels, int32_t width, int32_t height) {
    PaintManager::Instance().SetDisplayBitmap(pixels, width, height, m_controller.layerStackIndex());
}

void TpWinPindleViewController::setDocument(TpPindleDocument* document, bool createImage, bool tidy) {
    // The renderer is taken off the old document before the document pointer changes, so that it
    // cannot draw from a document that is being replaced.
    releaseRendererDocument();
    stopNavigationTimer();
    if (document == nullptr) {
        // The detach notice goes out while the old pointer is still set, so its handlers can still
        // use the document. With no document there is nothing to announce.
        if (this->document() != nullptr) {
            documentWillDetach();
        }
        setDocumentPointer(nullptr);
        return;
    }
    // The pointer has to be set before drawing is suspended: setDrawingSuspended returns false and
    // does nothing while document() is null.
    setDocumentPointer(document);
    // Remembers whether a caller already held drawing. Only a hold taken here is released further
    // down; otherwise the canvas would start to draw in the middle of the caller's own work.
    const bool wasSuspended = isDrawingSuspended();
    if (!wasSuspended) {
        setDrawingSuspended(true);
    }
    PaintManager& pm = PaintManager::Instance();
    ilImage* image = nullptr;
    bool needsRefresh = false;
    if (createImage && m_canvasWindow) {
        // Building the stack and loading into it must not become undoable steps. The earlier state
        // is kept and put back, so a suspension made by the caller survives.
        const bool undoWas = document->setUndoSuspended(true);
        const int stack = createLayerStack(0, 0);
        // The index is stored before the load because later steps, among them setDisplayImage and
        // tidyLayers, work on layerStackIndex().
        setLayerStackIndex(stack);
        pm.SetLayerStackRedrawMode(stack, true, true);
        document->load(stack, image, needsRefresh);
        document->setUndoSuspended(undoWas);
        if (TpWinLayerStackView* view = m_canvasWindow->layerStackView()) {
            // From here on the renderer draws through m_rendererDocument, which it does not own.
            // releaseRendererDocument undoes this link.
            view->renderer().setDocument(&m_rendererDocument);
        }
        if (image != nullptr) {
            setDisplayImage(image);
        } else {
            // The load gave no image, so a blank one is made to fill the window. The target size
            // includes visible scroll bars, so it does not depend on whether they are shown. An
            // image already of that size is kept, and a window without area gets none.
            int cw = 0;
            int ch = 0;
            int w = 0;
            int h = 0;
            canvasImageSize(cw, ch);
            clientSizeWithScrollBars(w, h);
            if ((cw != w || ch != h) && w > 0 && h > 0) {
                // Four channels: the stack composites into its host's display image as 8-bit RGBA.
                om::RefPtr<ilImage> fresh(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
                // The local reference ends with this block; the image lives on through the
                // reference that setDisplayImage puts in the viewer parameters.
                setDisplayImage(fresh.get());
            }
        }
    }
    {
        // The wait cursor lasts until the end of this block, so it covers tidying, the refresh and
        // the attach notices.
        std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
        if (tidy) {
            tidyLayers();
            document->clearUndoHistory();
        }
        if (!wasSuspended) {
            // The refresh runs while drawing is still held, so the window does not show a
            // half-updated stack.
            if (needsRefresh) {
                pm.RefreshLayerStack(true, true, layerStackIndex(), true);
            }
            setDrawingSuspended(false);
        }
        // The size check applies to an image that came from the document, not to the blank one
        // made above to fit the window.
        if (image != nullptr) {
            document->checkCanvasSize();
        }
        // Whatever the steps above recorded is dropped, so the user starts with an empty history
        // and cannot undo the loading itself.
        document->clearUndoHistory();
        documentAttached(document->isModified());
        document->resetSymmetry(true);
        if (TpCanvasToolManager* t = TpCanvasToolManager::current()) {
            t->symmetryDocumentAttached();
        }
    }
    // Sets the flag that updateTileTextures tests; without it that method would return early and
    // keep tiles of the previous size.
    markCanvasResized();
    publishViewParameters(viewTransform());
}

// Removes hidden layers while making sure that the stack keeps at least one layer. Undo is
// suspended throughout and its earlier state restored at the end.
void TpWinPindleViewController::tidyLayers() {
    PaintManager& pm = PaintManager::Instance();
    const int stack = layerStackIndex();
    const bool undoWas = pm.SetUndoSuspended(true);
    const int count = pm.GetLayerCount(stack, false);
    if (count > 1) {
        std::vector<int32_t> hidden;
        // Layer indexes start at 1 here, so the loop includes count itself.
        for (int i = 1; i <= count; ++i) {
            if (!pm.IsLayerVisible(i, stack)) {
                hidden.push_back(i);
            }
        }
        // If no layer is visible, deleting them all would empty the stack, so a new one is added
        // first. The old indexes then move up by one: with three hidden layers {1, 2, 3} becomes
        // {2, 3, 4}, and the new layer at 1 stays.
        if (int(hidden.size()) == count) {
            pm.AddLayer(nullptr, nullptr, false, 0, false, stack, 0, 0, false, false, -1, false, -1, true);
            for (int32_t& i : hidden) {
                ++i;
            }
        }
        if (!hidden.empty()) {
            pm.DeleteLayerList(hidden, stack, false, false);
        }
    } else if (count == 1 && !pm.IsLayerVisible(1, stack)) {
        // A single hidden layer is emptied instead of deleted, since it is the last one the stack
        // has.
        pm.ClearLayer(stack);
    }
    pm.SetLayerBlendMode(0, pm.GetLayerHandle(-2, stack, true), stack);
    pm.SetUndoSuspended(undoWas);
}

void TpWinPindleViewController::setDisplayImage(ilImage* image) {
    TpWinLayerStackView* view = m_canvasWindow ? m_canvasWindow->layerStackView() : nullptr;
    if (document() == nullptr || view == nullptr) {
        return;
    }
    ViewerParms& parms = view->viewerParms();
    // Setting the image already shown is a no-op, which spares the rebinding and the full redraw
    // below.
    if (parms.displayImage.get() == image) {
        return;
    }
    // The viewer parameters take their own reference, so the caller may release its own
    // afterwards. The image must be in place before the binding, which is handed these same
    // parameters.
    parms.displayImage = om::RefPtr<ilImage>(image);
    PaintManager& pm = PaintManager::Instance();
    pm.BindDisplayBitmap(&parms, layerStackIndex());
    Transform2D t = viewTransform();
    t.translateX = 0.0f;
    storeViewTransform(t);
    if (image != nullptr) {
        // The tile starts at the origin and covers the whole image one slice deep, so the full
        // picture is composited again into the new display image.
        pm.InvalidateRect(ilTile{0, 0, 0, image->size.x, image->size.y, 1}, layerStackIndex());
    }
    pm.RefreshCurrentLayerStack();
}

void TpWinPindleViewController::updateTileTextures(bool useViewSize) {
    // The work is done once per size change: markCanvasResized sets the flag and the end of this
    // method clears it, so it is cheap to call often.
    if (!canvasResized()) {
        return;
    }
    int w = 0;
    int h = 0;
    // The tiles follow either the size the view is displayed at or the size of the canvas image.
    // Either can be zero when there is no view or image, and the tile set is then left as it is.
    if (useViewSize) {
        if (TpWinLayerStackView* view = m_canvasWindow ? m_canvasWindow->layerStackView() : nullptr) {
            int32_t size[3] = {0, 0, 0};
            view->displaySize(size);
            w = size[0];
            h = size[1];
        }
    } else {
        canvasImageSize(w, h);
    }
    if (w > 0 && h > 0) {
        TpCanvasTileSet::instance().resize(w, h, 1);
    }
    clearCanvasResized();
}

// ---- forwarding -------------------------------------------------------------------------------------

void TpWinPindleViewController::canvasWindowResized(int width, int height) {
    // Showing or hiding a scroll bar changes the client area and can report a resize from inside
    // setScrollBars. Such reports are ignored, and setScrollBars sends one itself when both bars
    // are settled.
    if (!m_settingScrollBars) {
        TpPindleViewController::canvasWindowResized(width, height);
    }
}

void TpWinPindleViewController::resetTabletInput() {
    if (m_canvasWindow) {
        m_canvasWindow->drainPenInput();
    }
}

void TpWinPindleViewController::refreshCanvasNow() {
    if (m_canvasWindow) {
        m_canvasWindow->refreshCanvasNow();
    }
}

void TpWinPindleViewController::redraw(bool) {
    // Without a document there is nothing to show, and while drawing is suspended a redraw would
    // defeat the hold. The argument is not used.
    if (document() == nullptr || !m_canvasWindow || isDrawingSuspended()) {
        return;
    }
    m_canvasWindow->redrawAll();
}

void TpWinPindleViewController::invalidateRectNow(const ilTile& rect) {
    if (m_canvasWindow) {
        m_canvasWindow->invalidateRectNow(rect);
    }
}

void TpWinPindleViewController::invalidateRect(const ilTile& rect) {
    if (m_canvasWindow) {
        m_canvasWindow->invalidateRect(rect);
    }
}

void TpWinPindleViewController::updateWindow() {
    if (m_canvasWindow) {
        m_canvasWindow->updateWindow();
    }
}

// Passes back what the canvas window returns. False also comes back when there is no document or
// window, in which case nothing was suspended.
bool TpWinPindleViewController::setDrawingSuspended(bool on) {
    if (document() == nullptr || !m_canvasWindow) {
        return false;
    }
    return m_canvasWindow->setDrawingHeld(on);
}

bool TpWinPindleViewController::isDrawingSuspended() {
    return m_canvasWindow && m_canvasWindow->drawingHeld();
}

bool TpWinPindleViewController::isOverCanvasWidget(int screenX, int screenY) {
    if (!m_canvasWindow || m_canvasWindow->handle() == nullptr) {
        return false;
    }
    // Screen y from the bottom of the primary screen turned into a top-down screen y.
    const int desktopBottom =
        native::GetSystemMetrics(native::SM_YVIRTUALSCREEN) + native::GetSystemMetrics(native::SM_CYVIRTUALSCREEN);
    native::POINT p{screenX, desktopBottom - screenY};
    native::ScreenToClient(m_canvasWindow->handle(), &p);
    // The base class expects canvas coordinates, so the top-down client y is flipped by the client
    // height.
    return TpPindleViewController::isOverCanvasWidget(p.x, m_canvasWindow->clientHeight() - p.y);
}

void TpWinPindleViewController::cancelTabletInput() {
    if (m_canvasWindow) {
        m_canvasWindow->cancelPenInput();
    }
}

bool TpWinPindleViewController::usesLegacyInk() { return m_canvasWindow && m_canvasWindow->usesLegacyInk(); }

int TpWinPindleViewController::windowWidth() { return m_canvasWindow ? m_canvasWindow->clientWidth() : 0; }
int TpWinPindleViewController::windowHeight() { return m_canvasWindow ? m_canvasWindow->clientHeight() : 0; }

float TpWinPindleViewController::viewScaleFactor() { return displayScale(); }
// Without a window the scale is 1, so sizes multiplied by it stay unchanged.
float TpWinPindleViewController::displayScale() { return m_canvasWindow ? m_canvasWindow->displayScale() : 1.0f; }
float TpWinPindleViewController::uiScale() { return displayScale(); }

void TpWinPindleViewController::canvasOrigin(int& x, int& y) { x = y = 0; }

void TpWinPindleViewController::setFrame(int x, int y, int width, int height) {
    if (!m_canvasWindow || m_canvasWindow->handle() == nullptr) {
        return;
    }
    native::HWND parent = native::GetParent(m_canvasWindow->handle());
    native::RECT pr{};
    if (parent != nullptr) {
        native::GetClientRect(parent, &pr);
    }
    // The frame's y is the distance from the parent's bottom edge to the window's bottom edge,
    // while MoveWindow wants the top. In a parent 800 high, y = 50 and height = 600 give a top of
    // 800 - 50 - 600 = 150.
    native::MoveWindow(m_canvasWindow->handle(), x, (pr.bottom - pr.top) - y - height, width, height, true);
}

void TpWinPindleViewController::getFrame(int& x, int& y, int& width, int& height) {
    x = y = width = height = 0;
    if (!m_canvasWindow || m_canvasWindow->handle() == nullptr) {
        return;
    }
    native::HWND window = m_canvasWindow->handle();
    native::RECT r{};
    native::GetWindowRect(window, &r);
    native::POINT topLeft{r.left, r.top};
    native::HWND parent = native::GetParent(window);
    native::RECT pr{};
    if (parent != nullptr) {
        // GetWindowRect answers in screen coordinates, so the corner is moved into the parent's
        // client area before y is flipped. This reverses setFrame: a top of 150 in a parent 800
        // high, with height 600, gives y = 50.
        native::ScreenToClient(parent, &topLeft);
        native::GetClientRect(parent, &pr);
    }
    width = r.right - r.left;
    height = r.bottom - r.top;
    x = topLeft.x;
    y = (pr.bottom - pr.top) - topLeft.y - height;
}

// Unlike getFrame this keeps the native top-down layout, so x and y are the client area's own
// origin.
void TpWinPindleViewController::getClientRect(int& x, int& y, int& width, int& height) {
    x = y = width = height = 0;
    if (!m_canvasWindow || m_canvasWindow->handle() == nullptr) {
        return;
    }
    native::RECT r{};
    native::GetClientRect(m_canvasWindow->handle(), &r);
    x = r.left;
    y = r.top;
    width = r.right - r.left;
    height = r.bottom - r.top;
}

void TpWinPindleViewController::clientSizeWithScrollBars(int& width, int& height) {
    width = windowWidth();
    height = windowHeight();
    int vw = 0;
    int hh = 0;
    scrollBarSizes(vw, hh);
    // Windows leaves scroll bars out of the client area, so the size of each visible bar is added
    // back. With a 17 pixel vertical bar, a client width of 983 gives 1000.
    if (m_verticalBarShown) {
        width += vw;
    }
    if (m_horizontalBarShown) {
        height += hh;
    }
}

void TpWinPindleViewController::setVisibility(float value) {
    // Values outside 0 to 1 are ignored, and so is exactly 0.5, which favours neither state. Thus
    // 0.3 hides the window and 0.7 shows it; visibility() then reports just 0 or 1.
    if (!m_canvasWindow || m_canvasWindow->handle() == nullptr || value < 0.0f || value > 1.0f || value == 0.5f) {
        return;
    }
    native::ShowWindow(m_canvasWindow->handle(), value < 0.5f ? native::SW_HIDE : native::SW_SHOW);
}

float TpWinPindleViewController::visibility() {
    return m_canvasWindow && m_canvasWindow->handle() != nullptr && native::IsWindowVisible(m_canvasWindow->handle())
               ? 1.0f
               : 0.0f;
}

void TpWinPindleViewController::canvasToScreen(float& x, float& y) {
    if (!m_canvasWindow || m_canvasWindow->handle() == nullptr) {
        return;
    }
    // Canvas y runs upwards, so it is subtracted from the client height: y = 100 in a window 600
    // high becomes client y 500. The result is a native screen point with y running down.
    native::POINT p{roundHalfAway(x), m_canvasWindow->clientHeight() - roundHalfAway(y)};
    native::ClientToScreen(m_canvasWindow->handle(), &p);
    x = float(p.x);
    y = float(p.y);
}

void TpWinPindleViewController::screenToCanvas(float& x, float& y) {
    if (!m_canvasWindow || m_canvasWindow->handle() == nullptr) {
        return;
    }
    native::POINT p{roundHalfAway(x), roundHalfAway(y)};
    native::ScreenToClient(m_canvasWindow->handle(), &p);
    x = float(p.x);
    // The flip happens after the conversion to client coordinates, because the client height means
    // nothing to a screen position.
    y = float(m_canvasWindow->clientHeight() - p.y);
}

void TpWinPindleViewController::cursorPosition(float& x, float& y) {
    x = y = 0.0f;
    if (m_canvasWindow) {
        m_canvasWindow->cursorPosition(x, y);
    }
}

bool TpWinPindleViewController::isSystemCursorShowing() { return native::GetCursor() != nullptr; }

// Takes and returns top-down coordinates with no flip, which is the difference from
// canvasToScreen. The values are rounded to whole pixels on the way, and left untouched without a
// window.
void TpWinPindleViewController::clientToScreen(double& x, double& y) {
    if (!m_canvasWindow || m_canvasWindow->handle() == nullptr) {
        return;
    }
    native::POINT p{roundHalfAway(x), roundHalfAway(y)};
    native::ClientToScreen(m_canvasWindow->handle(), &p);
    x = p.x;
    y = p.y;
}

void TpWinPindleViewController::screenToClient(double& x, double& y) {
    if (!m_canvasWindow || m_canvasWindow->handle() == nullptr) {
        return;
    }
    native::POINT p{roundHalfAway(x), roundHalfAway(y)};
    native::ScreenToClient(m_canvasWindow->handle(), &p);
    x = p.x;
    y = p.y;
}

bool TpWinPindleViewController::viewerParms(int width, int height, ViewerParms& parms) {
    if (!m_canvasWindow) {
        return false;
    }
    parms = m_canvasWindow->createViewerParms(width, height);
    return true;
}

void TpWinPindleViewController::canvasImageSize(int& width, int& height) {
    width = height = 0;
    if (ilImage* image = canvasImage()) {
        width = image->size.x;
        height = image->size.y;
    }
}

// The pointer is borrowed from the viewer parameters, which hold the reference; it can become
// invalid once setDisplayImage puts another image there.
ilImage* TpWinPindleViewController::canvasImage() {
    TpWinLayerStackView* view = m_canvasWindow ? m_canvasWindow->layerStackView() : nullptr;
    return view != nullptr ? view->viewerParms().displayImage.get() : nullptr;
}

// ---- cursors ----------------------------------------------------------------------------------------

TpWinPindleViewController::CursorResource TpWinPindleViewController::cursorResource(int32_t id,
                                                                                    int32_t showBrushCursor,
                                                                                    bool legacyInk) {
    // Indexed directly by cursor id, so the order and the 44 entries must match the range check
    // below. Entries 25 to 29 are null because those ids return a system cursor before the table
    // is read.
    static const char16_t* const kNames[44] = {
        nullptr, u"brush.cur", u"select.cur", u"select_add.cur", u"select_remove.cur", u"lasso.cur",
        u"lasso_add.cur", u"lasso_remove.cur", u"polygonalLasso.cur", u"polygonalLasso_add.cur",
        u"polygonalLasso_remove.cur", u"polygonalLasso_end.cur", u"magicWand.cur", u"magicWand_add.cur",
        u"magicWand_remove.cur", u"pan.cur", u"move.cur", u"rotate.cur", u"scale.cur", u"zoom.cur",
        u"resize.cur", u"scaleCursor_diagonal_L.cur", u"scaleCursor_diagonal_R.cur", u"scaleCursor_horizontal.cur",
        u"scaleCursor_vertical.cur", nullptr, nullptr, nullptr, nullptr, nullptr, u"crop.cur", u"eyedropper.cur",
        u"eyedropper_unavailable.cur", u"dont.cur", u"floodfill.cur", u"fillSolid.cur", u"fillLinear.cur",
        u"fillRadial.cur", u"lasso.cur", u"move.cur", u"rotate.cur", u"fillAdd.cur", u"manipSelectCursor.cur",
        u"fillMove.cur"};
    CursorResource r;
    if (id < 0 || id > 43) {
        return r;
    }
    if (id == 0) {
        r.invisible = true;
        return r;
    }
    if (id == 1) {
        // Mode 0 always hides the brush cursor, and mode 2 hides it only with legacy ink. Any
        // other combination shows the named brush image.
        if (showBrushCursor == 0 || (showBrushCursor == 2 && legacyInk)) {
            r.invisible = true;
        } else {
            r.name = kNames[1];
        }
        return r;
    }
    switch (id) {
        case 25: r.system = native::IDC_ARROW; return r;
        case 26: r.system = native::IDC_SIZEWE; return r;
        case 27: r.system = native::IDC_SIZENS; return r;
        // The platform has no diagonal size arrows: the four-way one stands in.
        case 28:
        case 29: r.system = native::IDC_SIZEALL; return r;
        default: break;
    }
    r.name = kNames[id];
    return r;
}

native::HCURSOR TpWinPindleViewController::cursorFor(int32_t id) {
    if (id < 0 || id > 43) {
        return nullptr;
    }
    const int32_t mode = showBrushCursor();
    // The cached brush cursor depends on the display mode it was resolved for, so a change of mode
    // discards it and lets it be resolved again.
    if (id == 1 && mode != m_cachedBrushCursorMode) {
        m_cursors[1] = nullptr;
    }
    if (m_cursors[size_t(id)] != nullptr) {
        return m_cursors[size_t(id)];
    }
    const CursorResource r = cursorResource(id, mode, usesLegacyInk());
    native::HCURSOR cursor = nullptr;
    if (r.system != nullptr) {
        cursor = native::LoadCursorW(nullptr, r.system);
    } else if (r.invisible) {
        cursor = g_cursorLoader != nullptr ? g_cursorLoader(u"empty.cur") : nullptr;
    } else if (r.name != nullptr && g_cursorLoader != nullptr) {
        cursor = g_cursorLoader(r.name);
    }
    // Only a named cursor gets the system replacement. An invisible one has no name, so a failed
    // load leaves it null instead of putting a visible cross on the canvas.
    if (cursor == nullptr && r.name != nullptr) {
        cursor = native::LoadCursorW(nullptr, systemStandIn(id));
    }
    // Only ids 0 and 1 are cached; the others are resolved on each call. A null result is stored
    // too but does not count as a hit, so the next call tries to load again.
    if (id == 0 || id == 1) {
        m_cursors[size_t(id)] = cursor;
        if (id == 1) {
            m_cachedBrushCursorMode = mode;
        }
    }
    return cursor;
}

void TpWinPindleViewController::applyCursor() {
    const int32_t id = cursorId();
    if (id < 0 || id > 43) {
        return;
    }
    if (native::HCURSOR cursor = cursorFor(id)) {
        native::SetCursor(cursor);
    }
}

void TpWinPindleViewController::setTooltipText(const omString::IString& text) {
    if (m_canvasWindow) {
        m_canvasWindow->setTooltipText(text);
    }
}

void TpWinPindleViewController::hideTooltip(bool now) {
    if (m_canvasWindow) {
        m_canvasWindow->hideTooltip(now);
    }
}

void TpWinPindleViewController::flushTabletQueue() {
    if (m_canvasWindow) {
        m_canvasWindow->displayChanged();
    }
}

void TpWinPindleViewController::displayScaleUpdated() {
    // Listeners hear of the new scale before the menus and the lagoon are adjusted to it.
    displayScaleChanged.emitVoid();
    const TpCanvasWidgetHooks& w = TpCanvasWidgetHooks::current();
    if (w.setMarkingMenuScale != nullptr) {
        w.setMarkingMenuScale(displayScale());
    }
    if (TpCanvasLagoon* l = lagoon()) {
        l->relayout();
    }
}

void TpWinPindleViewController::wheelAt(int screenX, int screenY, int steps, bool zoom) {
    if (!m_canvasWindow || m_canvasWindow->handle() == nullptr) {
        return;
    }
    native::POINT p{screenX, screenY};
    native::ScreenToClient(m_canvasWindow->handle(), &p);
    // Only zoom steps are acted on here. The zoom is centred on the pointer, whose screen position
    // is turned into bottom-up canvas coordinates.
    if (zoom) {
        zoomBySteps(float(p.x), float(m_canvasWindow->clientHeight() - p.y), steps);
    }
}

// Gives null while no document is set, even if the window has a view. Code here that needs the
// view regardless, such as releaseRendererDocument, asks the canvas window directly.
TpLSVBase* TpWinPindleViewController::layerStackView() {
    return document() != nullptr && m_canvasWindow ? m_canvasWindow->layerStackView() : nullptr;
}

int TpWinPindleViewController::createLayerStack(int width, int height) {
    return m_canvasWindow ? m_canvasWindow->createLayerStack(width, height) : -1;
}

bool TpWinPindleViewController::setInputSuspended(bool on, bool notifyWindow) {
    const bool previous = TpPindleViewController::setInputSuspended(on, notifyWindow);
    if (notifyWindow && m_canvasWindow) {
        // The snapshot follows actual changes of state: comparing the state before and after the
        // base call means that a repeated suspend or resume neither takes nor drops one again.
        if (!previous && isInputSuspended()) {
            m_canvasWindow->takeSnapshot();
        } else if (previous && !isInputSuspended()) {
            m_canvasWindow->dropSnapshot();
            // The paints of the frozen frame used up the changes made meanwhile: the live canvas is
            // drawn again in full.
            if (document() != nullptr) {
                m_canvasWindow->redrawAll();
            }
        }
    }
    return previous;
}

void TpWinPindleViewController::scrollPositions(float& h, float& v) {
    // A position of -1 means that the bar is not shown, which keeps it apart from 0, a valid
    // position at the start.
    h = m_horizontalBarShown && m_canvasWindow ? m_canvasWindow->scrollPosition(false) : -1.0f;
    v = m_verticalBarShown && m_canvasWindow ? m_canvasWindow->scrollPosition(true) : -1.0f;
}

void TpWinPindleViewController::scrollBarSizes(int& width, int& height) {
    width = height = 0;
    if (m_canvasWindow) {
        m_canvasWindow->scrollBarSizes(width, height);
    }
}

bool TpWinPindleViewController::hasScrollBars() { return m_horizontalBarShown || m_verticalBarShown; }

void TpWinPindleViewController::setScrollBars(float hPos, float hPage, float vPos, float vPage) {
    // The flag blocks re-entry: changing a bar can resize the window, and the resize handling
    // could ask for new scroll bars before the first call is done.
    if (m_settingScrollBars || !m_canvasWindow) {
        return;
    }
    m_settingScrollBars = true;
    const auto apply = [this](bool vertical, float pos, float page, bool& shown) {
        // The page is the visible share of the canvas. A bar makes sense only between 0 and 1: 0.4
        // shows one, while 1 means that everything fits and hides it. The shown flag avoids hiding
        // a bar that is not there.
        if (page > 0.0f && page < 1.0f) {
            m_canvasWindow->setScrollBar(vertical, pos, page);
            shown = true;
        } else if (shown) {
            m_canvasWindow->hideScrollBar(vertical);
            shown = false;
        }
    };
    apply(false, hPos, hPage, m_horizontalBarShown);
    apply(true, vPos, vPage, m_verticalBarShown);
    m_settingScrollBars = false;
    // Sent after the guard is lifted, or canvasWindowResized would drop it. Both bars are settled
    // by now, so the base class sees just the final client size.
    canvasWindowResized(windowWidth(), windowHeight());
}

// False tells the caller that the filter was not installed. It is not remembered for later, so it
// has to be set again once there is a canvas window.
bool TpWinPindleViewController::setTouchMessageFilter(IWin32TouchHandler* filter) {
    if (!m_canvasWindow) {
        return false;
    }
    m_canvasWindow->setTouchMessageFilter(filter);
    return true;
}

// Pen events given to the controller enter by the window's touch path, unchanged. Down, move and
// up are forwarded one by one with no state kept here, so the caller must send them in order.
void TpWinPindleViewController::canvasPenDown(const TpPenEvent& event) {
    if (m_canvasWindow) {
        m_canvasWindow->touchDown(event);
    }
}

void TpWinPindleViewController::canvasPenMove(const TpPenEvent& event) {
    if (m_canvasWindow) {
        m_canvasWindow->touchMove(event);
    }
}

void TpWinPindleViewController::canvasPenUp(const TpPenEvent& event) {
    if (m_canvasWindow) {
        m_canvasWindow->touchUp(event);
    }
}
