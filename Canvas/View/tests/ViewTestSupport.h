/*
 * Lets a test drive a real view controller without a native window and read back what it did, from
 * recorded call names, flags or rendered pixels. ViewFixture ties the pieces together: its factory
 * builds the fake window and hands it to the controller, while the fixture keeps a plain pointer
 * to it. The fake window creates its layer stack in the shared PaintManager, so frames are drawn
 * by the real layer stack view into a DIB in memory. Stacks and platform hooks are global state,
 * which the fixture's destructor clears and restores. Tests steer the fakes through their public
 * fields.
 */
#pragma once
// Doubles for the view controller tests: a canvas window that keeps a real layer stack of a chosen canvas
// size in the paint manager (no native window), a document, a tool manager that records what reached
// it, and a lagoon that takes what it is told to.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Base/PlatformHooks.h"
#include "Canvas/Input/PenEvent.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/Render/LayerStackViewHooks.h"
#include "Canvas/View/CanvasWidgets.h"
#include "Canvas/View/ToolManagerSeam.h"
#include "Canvas/View/WinPindleViewController.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/WinDIB.h"

#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

// The size fields must be set before createLayerStack runs, because the DIB and the display image
// take their sizes there. Changing width or height later alters what the client size reports, but
// not the DIB.
struct FakeCanvasWindow : TpCanvasWindow {
    int width = 300;
    int height = 200;
    int canvasWidth = 160;
    int canvasHeight = 120;
    int barSize = 15;
    bool held = false;
    om::RefPtr<TpWinLayerStackView> view;
    std::vector<std::string> calls;
    bool hBar = false;
    bool vBar = false;
    // Showing a bar takes its thickness from the client area, as the window layer does.
    TpWinPindleViewController* controller = nullptr;

    bool create(native::HWND) override { return true; }
    native::HWND handle() const override { return nullptr; }
    // A vertical bar costs width and a horizontal one costs height. With the default sizes, a
    // vertical bar makes the client area 285 by 200, and both bars make it 285 by 185.
    int clientWidth() const override { return width - (vBar ? barSize : 0); }
    int clientHeight() const override { return height - (hBar ? barSize : 0); }
    float displayScale() const override { return 1.0f; }
    ViewerParms createViewerParms(int, int) override { return ViewerParms(); }
    // Ignores the sizes it is given and works from the fields. The DIB has the window's size (300
    // by 200 by default) while the display image has the canvas size (160 by 120), so a test can
    // tell view pixels from canvas pixels. The new stack also becomes the PaintManager's current
    // one.
    int createLayerStack(int, int) override {
        ViewerParms parms;
        void* bits = nullptr;
        omWinDIB* dib = new omWinDIB(32, width, height, &bits);
        parms.setDib(dib);
        parms.windowHeight = height;
        parms.displayImage =
            om::RefPtr<ilImage>(new ilKVMemoryImg(canvasWidth, canvasHeight, 1, 4, ilUChar, ilInterleaved));
        PaintManager& pm = PaintManager::Instance();
        const int slot = pm.CreateLayerStack(&parms);
        pm.SetCurrentLayerStack(slot);
        // The counted reference keeps the view alive for layerStackView(), which returns null
        // until this has run.
        view = om::RefPtr<TpWinLayerStackView>(static_cast<TpWinLayerStackView*>(pm.GetLayerStackOwner(slot)));
        return slot;
    }
    TpWinLayerStackView* layerStackView() const override { return view.get(); }
    // Returns the state from before the call, so a caller can put it back afterwards.
    bool setDrawingHeld(bool on) override {
        const bool was = held;
        held = on;
        return was;
    }
    bool drawingHeld() const override { return held; }
    void takeSnapshot() override { calls.push_back("takeSnapshot"); }
    void dropSnapshot() override { calls.push_back("dropSnapshot"); }
    // Stays false even after takeSnapshot; the snapshot calls are only recorded, and no picture is
    // kept.
    bool hasSnapshot() const override { return false; }
    void refreshCanvasNow() override {}
    void redrawAll() override { calls.push_back("redraw"); }
    void invalidateRect(const ilTile&) override {}
    void invalidateRectNow(const ilTile&) override {}
    void updateWindow() override {}
    bool setScrollBar(bool vertical, float, float) override {
        (vertical ? vBar : hBar) = true;
        // The flag is set before this call, so the sizes passed already lack the bar: a first
        // vertical bar on a 300 by 200 window reports 285 by 200. The report is made before
        // setScrollBar returns, so a controller that asked for the bar is entered again in the
        // middle of its own call. It is repeated even if the bar was already showing.
        if (controller != nullptr) {
            controller->canvasWindowResized(clientWidth(), clientHeight());
        }
        return true;
    }
    // Unlike showing a bar, hiding one reports no resize. The controller sees the wider client
    // area only when it next asks for the size or a test calls canvasWindowResized.
    bool hideScrollBar(bool vertical) override {
        (vertical ? vBar : hBar) = false;
        return true;
    }
    float scrollPosition(bool) override { return 0.0f; }
    void scrollBarSizes(int& w, int& h) const override { w = h = barSize; }
    // The comma expression zeroes both coordinates and then yields true, so the cursor is reported
    // at the origin.
    bool cursorPosition(float& x, float& y) override { return x = 0, y = 0, true; }
    void trackMouse() override {}
    void drainPenInput() override {}
    void discardMessages(native::UINT) override {}
    void cancelPenInput() override {}
    void pauseTabletInput() override {}
    void resumeTabletInput() override {}
    bool legacyInk = false;
    bool usesLegacyInk() const override { return legacyInk; }
    bool usesWintab() const override { return false; }
    void displayChanged() override {}
    void touchDown(const TpPenEvent&) override {}
    void touchMove(const TpPenEvent&) override {}
    void touchUp(const TpPenEvent&) override {}
    void setTouchMessageFilter(IWin32TouchHandler*) override {}
    void setTooltipText(const omString::IString&) override {}
    void hideTooltip(bool) override {}
};

// Keeps the modified flag as a plain value and records only the interactive and reconnect calls,
// in order.
struct FakeDocument : TpPindleDocument {
    bool textLayer = false;
    bool modified = false;
    std::vector<std::string> calls;
    void setModified(bool m) override { modified = m; }
    bool isModified() const override { return modified; }
    // The canvas the document builds into the view's stack.
    om::RefPtr<ilImage> canvas;
    // Builds layers into the stack while loading (none by default).
    void (*build)(int32_t stackIndex) = nullptr;
    // Runs build first, so its layers are in the stack by the time the image is handed out. The
    // pointer given back is borrowed: canvas keeps the reference, so the document must outlive its
    // use. With no canvas set, the caller gets a null image together with true.
    bool load(int32_t stackIndex, ilImage*& displayImage, bool& needsRefresh) override {
        if (build != nullptr) {
            build(stackIndex);
        }
        displayImage = canvas.get();
        needsRefresh = false;
        return true;
    }
    bool isCurrentLayerText() const override { return textLayer; }
    void setInteractive(bool on) override { calls.push_back(on ? "interactive" : "still"); }
    void reconnectUndoListeners() override { calls.push_back("reconnect"); }
};

// Records every list emission and every interceptor call, in order.
struct RecordingToolManager : TpCanvasToolManager {
    std::vector<std::string> log;
    CallbackList trackingCallbacks;
    int32_t tool = kBrushTool;
    int32_t temporary = -1;
    bool strokeModifier = false;
    std::vector<int32_t> toolsOn;
    bool padHit = false;             // the point lies on the brush-resize pad
    bool padTakes = false;           // the brush-resize pad takes pen events
    bool symmetryTakes = false;

    RecordingToolManager() {
        // Registers the double through setCurrent on construction, so a test only has to create
        // it.
        setCurrent(this);
        listen(penDownCallbacks, &RecordingToolManager::down);
        listen(penMoveCallbacks, &RecordingToolManager::move);
        listen(penUpCallbacks, &RecordingToolManager::up);
        listen(penHoverCallbacks, &RecordingToolManager::hover);
        // The words logged for the next lists differ from the list names: cleanupCallbacks gives
        // "viewChanged", viewResizedCallbacks gives "windowResized", and viewChangedCallbacks
        // gives "afterResize". Expect the logged words in a test, not the names of the lists.
        listenVoid(cleanupCallbacks, &RecordingToolManager::cleanup);
        listenVoid(viewResizedCallbacks, &RecordingToolManager::resized);
        listenVoid(viewChangedCallbacks, &RecordingToolManager::afterResize);
        listenVoid(hoverRecordOnCallbacks, &RecordingToolManager::entered);
        listenVoid(eraserDownCallbacks, &RecordingToolManager::eraser);
    }
    // Runs before the base class is destroyed, so the base's callback lists still exist while the
    // tracking list is cleared.
    ~RecordingToolManager() override { trackingCallbacks.clear(); }

    void listen(CallbackList& list, void (RecordingToolManager::*m)(const TpPenEvent&)) {
        list.connect(new omRTB::MemberFunction<RecordingToolManager, const TpPenEvent&>(this, m), trackingCallbacks);
    }
    void listenVoid(CallbackList& list, void (RecordingToolManager::*m)()) {
        list.connect(new omRTB::MemberFunction<RecordingToolManager>(this, m), trackingCallbacks);
    }
    void down(const TpPenEvent&) { log.push_back("down"); }
    void move(const TpPenEvent&) { log.push_back("move"); }
    void up(const TpPenEvent&) { log.push_back("up"); }
    void hover(const TpPenEvent&) { log.push_back("hover"); }
    void cleanup() { log.push_back("viewChanged"); }
    void resized() { log.push_back("windowResized"); }
    void afterResize() { log.push_back("afterResize"); }
    void entered() { log.push_back("entered"); }
    void eraser() { log.push_back("eraser"); }

    int32_t currentToolId() const override { return tool; }
    int32_t temporaryToolId() const override { return temporary; }
    bool hasActiveStrokeModifier() const override { return strokeModifier; }
    // Looks only in toolsOn. Setting tool does not switch that tool on here; a test that needs
    // both must set both.
    bool isToolOn(int32_t id) const override {
        for (int32_t t : toolsOn) {
            if (t == id) {
                return true;
            }
        }
        return false;
    }
    void eyedropperPenDown(const TpPenEvent&) override { log.push_back("eyedropper.down"); }
    void eyedropperPenMove(const TpPenEvent&) override { log.push_back("eyedropper.move"); }
    // The coordinates are ignored: padHit alone decides, and for any pad other than the
    // brush-resize one the answer is false.
    bool padContains(Pad pad, int32_t, int32_t) const override { return pad == Pad::BrushResize && padHit; }
    // The call is logged before the answer, so a refused event still appears. Any pad other than
    // the brush-resize one is logged as "colorPad" and refuses, whatever padTakes says.
    bool padPenDown(Pad pad, const TpPenEvent&) override {
        log.push_back(pad == Pad::BrushResize ? "pad.down" : "colorPad.down");
        return pad == Pad::BrushResize && padTakes;
    }
    bool padPenUp(Pad pad, const TpPenEvent&) override {
        log.push_back(pad == Pad::BrushResize ? "pad.up" : "colorPad.up");
        return pad == Pad::BrushResize && padTakes;
    }
    bool symmetryHandlePenDown(const TpPenEvent&) override {
        log.push_back("symmetry.down");
        return symmetryTakes;
    }
    // The id becomes part of the entry, so id 7 is logged as "shape7".
    void shapeToolPenDown(int32_t id, const TpPenEvent&) override { log.push_back("shape" + std::to_string(id)); }
};

struct FakeLagoon : TpCanvasLagoon {
    bool takes = false;
    int downs = 0;
    // Counts the event whether or not it is taken; hover leaves the count alone.
    bool penDown(const TpPenEvent&) override { return ++downs, takes; }
    bool hover(const TpPenEvent&) override { return takes; }
};

// A controller over the fake window, with the view's platform hooks installed for the test's life.
struct ViewFixture {
    // Copied by the member initializer, hence before the constructor body overwrites hook entries.
    PlatformHookTable saved = platformHooks;
    FakeCanvasWindow* window = nullptr;
    std::unique_ptr<TpWinPindleViewController> controller;
    FakeDocument document;

    ViewFixture(int canvasWidth = 160, int canvasHeight = 120, int width = 300, int height = 200) {
        fillLayerStackViewHookEntries(platformHooks);
        document.canvas =
            om::RefPtr<ilImage>(new ilKVMemoryImg(canvasWidth, canvasHeight, 1, 4, ilUChar, ilInterleaved));
        // The lambda captures the constructor's parameters by reference, so it must be called
        // before the constructor returns. It uses the controller passed to it because the
        // controller member is still null while make_unique runs.
        controller = std::make_unique<TpWinPindleViewController>([&](TpWinPindleViewController& c) {
            auto w = std::make_unique<FakeCanvasWindow>();
            w->canvasWidth = canvasWidth;
            w->canvasHeight = canvasHeight;
            w->width = width;
            w->height = height;
            w->controller = &c;
            window = w.get();
            return std::unique_ptr<TpCanvasWindow>(std::move(w));
        });
        controller->setDocument(&document, true, false);
        // The window's first WM_SIZE.
        controller->canvasWindowResized(width, height);
    }
    ~ViewFixture() {
        // The document is a member of the fixture and the controller was given its address, so it
        // is detached first. The stacks go after the controller, including those a test made
        // itself, since the PaintManager outlives the fixture. The hooks come back last, so that
        // deleting the stacks still runs with the view's hooks.
        controller->setDocument(nullptr, false, false);
        controller.reset();
        PaintManager& pm = PaintManager::Instance();
        for (int32_t s = 0; s < pm.GetSlotCount(); ++s) {
            pm.DeleteLayerStack(s);
        }
        platformHooks = saved;
    }

    void setView(float scale, float angle, float cx, float cy, float x, float y) {
        Transform2D t;
        t.scaleX = t.scaleY = scale;
        t.rotation = angle;
        t.pivotX = cx;
        t.pivotY = cy;
        t.translateX = x;
        t.translateY = y;
        // The cached values must be refreshed after the last field is set and before the transform
        // is stored.
        t.updateCache();
        controller->storeViewTransform(t);
    }
    Transform2D view() const { return controller->viewTransform(); }

    // One whole frame of the layer-stack view as its DIB holds it (B, G, R, A; bottom row first, so
    // rows are view y).
    std::vector<uint8_t> drawFrame() {
        TpWinLayerStackView* v = window->layerStackView();
        omWinDIB* dib = v->viewerParms().dib;
        v->drawFrame(ilTile{0, 0, 0, dib->width, dib->height, 1}, false, false, nullptr);
        const auto* bits = static_cast<const uint8_t*>(dib->bits);
        // Returns a copy, so a later frame does not overwrite an earlier one kept for comparison.
        // A 300 by 200 DIB gives 240000 bytes.
        return {bits, bits + size_t(dib->width) * size_t(dib->height) * 4};
    }
    // The pixels that differ between two frames inside the view box.
    int32_t changedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const ilTile& box) const {
        int32_t changed = 0;
        for (int32_t y = box.y; y < box.y + box.ny; ++y) {
            for (int32_t x = box.x; x < box.x + box.nx; ++x) {
                const size_t at = (size_t(y) * size_t(window->width) + size_t(x)) * 4;
                changed += std::memcmp(&a[at], &b[at], 4) != 0 ? 1 : 0;
            }
        }
        return changed;
    }
};

// Varies only the position, so two events differ in nothing else.
inline TpPenEvent penAt(float x, float y) {
    return TpPenEvent(x, y, 0.5f, 0.0f, 90.0f, 0.0f, 0, TpPenDevice::kMouse, 1.0f);
}
