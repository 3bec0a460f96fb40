#pragma once
// TpPindleViewController: the canvas view controller between the canvas window and the rest of the
// program. It offers each pen sample to the on-canvas widgets in a fixed order (lagoon, eyedropper, armed
// marking menu, pucks, symmetry handles, shape tools) and hands what nobody took to the tool manager's
// lists; it keeps the view transform of the attached document (zoom, rotation, panning, fitting, scroll
// bars, gestures), the canvas cursor, the paint colour and a few view preferences. The platform side
// (the canvas window, coordinates, cursors) is the Windows subclass, TpWinPindleViewController.
//
// Positions handed in and out count y upward from the bottom of the canvas window's client area.
// One process-wide current controller; every caller of current() handles null.
//
// Main thread only, except the touch-gesture queries of TpTouchViewServices, which answer from any
// thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "Base/CallbackList.h"
#include "Base/PaintColor.h"
#include "Base/String.h"
#include "Base/Tile.h"
#include "Canvas/Input/PenEvent.h"
#include "Canvas/Input/Touch/TouchViewServices.h"
#include "Canvas/View/ScrollBarMessage.h"
#include "LayerGeometry/Transform2D.h"
#include "XML/UserPreferences.h"

class ilImage;
class omTimer;
class TpCanvasLagoon;
class TpCanvasToolManager;
class TpLSVBase;
class TpPindleDocument;
class TpViewWindowController;
class ViewerParms;

class TpPindleViewController : public omPreferenceResetEventHandler, public TpTouchViewServices {
public:
    TpPindleViewController();
    ~TpPindleViewController() override;
    TpPindleViewController(const TpPindleViewController&) = delete;
    TpPindleViewController& operator=(const TpPindleViewController&) = delete;

    // ---- the current controller ------------------------------------------------------------
    static TpPindleViewController* current();
    static void setCurrent(TpPindleViewController* controller);

    // ---- pen entry points (the canvas window calls them with one sample each) ----------------
    // A pointer-down before the device handlers see it; true: handled.
    bool penDownPreview(const TpPenEvent& event);
    void penDown(const TpPenEvent& event);
    void penMove(const TpPenEvent& event);
    void penHover(const TpPenEvent& event);
    void penUp(const TpPenEvent& event);
    void pointerEntered();
    void pointerLeft();
    void pointerRested();
    void eraserEntered();
    void eraserLeft();
    void scrollBarMessage(const TpScrollBarMessage& message);

    // ---- preference reset (flag 1 cursor, 8 view, 2 colour) ------------------------------------
    void preResetPreferences(int flags) override;
    void resetPreferences(int flags) override;
    void postResetPreferences(int flags) override;

    // ---- virtual operations ------------------------------------------------------------------
    virtual bool attachToWindowController(TpViewWindowController* windowController) = 0;
    // Right button on the canvas, or a pen-down while the marking menu is armed: the chosen command.
    virtual int32_t showMarkingMenuAt(const TpPenEvent& event);
    virtual void canvasWindowResized(int width, int height);
    virtual void setBrushResizing(bool on);
    virtual bool canResizeBrush();
    virtual void resetTabletInput();
    // The "Pen Pressure Multiplier" changed: each pen input rebuilds its pressure range from it.
    virtual void reloadPenSettings();
    virtual void refreshCanvasNow() = 0;
    virtual void redraw(bool all) = 0;
    virtual void invalidateRectNow(const ilTile& rect) = 0;
    virtual void invalidateRect(const ilTile& rect) = 0;
    virtual void updateWindow() = 0;
    virtual bool setDrawingSuspended(bool on) = 0;
    virtual bool isDrawingSuspended() = 0;
    // The point (window pixels; the Windows subclass takes screen pixels) is on a pad or the lagoon.
    virtual bool isOverCanvasWidget(int x, int y);
    virtual void cancelTabletInput();
    virtual bool usesLegacyInk();
    virtual int windowWidth() = 0;
    virtual int windowHeight() = 0;
    int canvasAreaWidth() override;
    int canvasAreaHeight() override;
    virtual float viewScaleFactor();
    virtual float displayScale();
    virtual float uiScale() = 0;
    virtual void canvasOrigin(int& x, int& y) = 0;
    virtual bool supportsScrollBars() = 0;
    virtual void setFrame(int x, int y, int width, int height) = 0;
    virtual void getFrame(int& x, int& y, int& width, int& height) = 0;
    virtual void getClientRect(int& x, int& y, int& width, int& height) = 0;
    virtual void clientSizeWithScrollBars(int& width, int& height) = 0;
    virtual void setVisibility(float value) = 0;
    virtual float visibility() = 0;
    virtual void canvasToScreen(float& x, float& y) = 0;
    virtual void screenToCanvas(float& x, float& y) = 0;
    virtual void cursorPosition(float& x, float& y) = 0;
    virtual bool isSystemCursorShowing() = 0;
    virtual void clientToScreen(double& x, double& y) = 0;
    virtual void screenToClient(double& x, double& y) = 0;
    virtual bool viewerParms(int width, int height, ViewerParms& parms) = 0;
    virtual void canvasImageSize(int& width, int& height) = 0;
    virtual void applyCursor();
    virtual void setTooltipText(const omString::IString& text) = 0;
    virtual void hideTooltip(bool now) = 0;
    virtual void flushTabletQueue();
    virtual void displayScaleUpdated();
    virtual void wheelAt(int screenX, int screenY, int steps, bool zoom) = 0;
    virtual void zoomBySteps(float x, float y, int steps);
    virtual void zoomByFactor(float factor, float x, float y);
    virtual void getViewParameters(float& scale, float& angle, float& centreX, float& centreY, float& x, float& y);
    virtual void beginGesture();
    void endGesture(bool redraw) override;
    virtual void applyGesture(float scale, float x, float y, float angle, float centreX, float centreY);
    virtual void viewToCanvas(float& x, float& y);
    virtual void documentAttached(bool modified);
    virtual void showWhiteMarkerHint();
    virtual void showBlurEmptyHint();
    virtual void showLockedEraserHint();
    virtual void showLockedTransparentColorHint();
    virtual TpLSVBase* layerStackView() = 0;
    virtual void setLagoonOptions(bool isNub, bool fullScreen, bool leftHanded);
    virtual int createLayerStack(int width, int height) = 0;
    virtual void setDisplayImage(ilImage* image) = 0;
    virtual bool setInputSuspended(bool on, bool notifyWindow);
    virtual void scrollPositions(float& h, float& v) = 0;
    virtual void scrollBarSizes(int& width, int& height) = 0;
    virtual bool hasScrollBars() = 0;
    virtual void documentWillDetach();
    virtual ilImage* canvasImage() = 0;
    virtual void setScrollBars(float hPos, float hPage, float vPos, float vPage) = 0;

    // ---- document --------------------------------------------------------------------------
    TpPindleDocument* document() const { return m_document; }
    // The paint manager stack of the canvas window, -1 before one is made.
    int32_t layerStackIndex() const { return m_stackIndex; }
    // The next OpenGL paint reallocates the tile textures.
    static void markCanvasResized();
    bool canvasResized() const { return m_canvasResized; }

    // ---- view navigation ---------------------------------------------------------------------
    // The document's view transform (identity without a document) and its store (x and y rounded).
    Transform2D viewTransform() const;
    void storeViewTransform(const Transform2D& transform);
    void zoomToActualSize(bool topAlign);
    void fitToView();
    void setZoom(float scale);
    void zoomIn();
    void zoomOut();
    void rotateBy(bool addAngle, float degrees);
    void scroll(const TpScrollBarMessage& message);
    void resetView();
    void updateScrollBars();
    void showZoomHud(float scale, float angle);
    void resetDocumentSymmetry();
    // The zoom ladder's next step up and down from a scale (before setZoom's range check).
    static float zoomInStep(float z);
    static float zoomOutStep(float z);

    // ---- cursor, colour and brush state --------------------------------------------------------
    void setCursorId(int32_t id);
    int32_t cursorId() const { return m_cursorId; }
    PaintColor getCurrentColor();
    void setCurrentColor(const PaintColor& color, const float* hsl);
    void setColorHsl(const float hsl[3]);
    void colorHsl(float hsl[3]) const;
    bool isTransparentColorSelected() const { return m_transparentColorSelected; }
    // True for no brush tool.
    bool brushUsesPaintColor(const void* brushTool);
    void selectInitialBrush(bool checkUsable);
    void selectInitialBrushAndColor(bool checkUsable);
    void setInitialBrushId(int32_t id);
    int32_t initialBrushId() const { return m_initialBrushId; }
    int32_t getBrushOutlineMode();
    void setBrushOutlineMode(int32_t mode);
    bool isBrushStampDisplayed();
    void setBrushStampDisplayed(bool on);
    bool isBrushCursorShown() const { return m_showBrushCursor == 1; }
    void setShowBrushCursor(int32_t value);
    int32_t showBrushCursor() const { return m_showBrushCursor; }

    // ---- marking menu, lagoon and flags --------------------------------------------------------
    void setMarkingMenuIndex(int32_t index);
    int32_t markingMenuIndex() const { return m_markingMenuIndex; }
    void setMarkingMenuArmed(bool on);
    bool markingMenuArmed() const { return m_markingMenuArmed; }
    void setUseScrollBar(bool on);
    bool useScrollBar() const { return m_useScrollBar; }
    void setFullScreen(bool on);
    bool isFullScreen() const { return m_isFullScreen; }
    bool isNub() const { return m_isNub; }
    bool displayLayerThumbnail() const { return m_displayLayerThumbnail; }
    bool displayLayerTextName() const { return m_displayLayerTextName; }
    bool autoCollapse() const { return m_autoCollapse; }
    int32_t prefStartPage() const { return m_prefStartPage; }
    int32_t tabletInputApi() const { return m_tabletInputApi; }
    void setWindowDragActive(bool on) { m_windowDragActive = on; }
    bool windowDragActive() const { return m_windowDragActive; }
    bool penIsDown() const { return m_penIsDown; }
    bool eraserInUse() const { return m_eraserInUse; }
    bool pointerInside() const { return m_pointerInside; }
    bool gestureActive() const { return m_gestureActive; }
    bool isInputSuspended() const { return m_inputSuspended; }
    TpCanvasLagoon* lagoon() const { return m_lagoon.get(); }
    void setLagoon(std::unique_ptr<TpCanvasLagoon> lagoon);
    TpViewWindowController* windowController() const { return m_windowController; }
    void emitViewChanged();
    void emitGestureBegan();
    void emitGestureEnded();
    // The navigation timer: reduced-quality drawing until 0.1 s after the last view step.
    void startNavigationTimer();
    void navigationTimerFired();
    bool navigationTimerRunning() const;
    void stopNavigationTimer();

    // ---- the names the tools use -------------------------------------------------------------
    float uiScaleFactor() { return uiScale(); }
    float interfaceScale() { return uiScale(); }
    float scaleFactor() { return displayScale(); }
    int viewWidth() { return windowWidth(); }
    int viewHeight() { return windowHeight(); }
    void viewExtent(int& x, int& y, int& width, int& height) { getFrame(x, y, width, height); }
    void invalidateBox(const ilTile& box) { invalidateRectNow(box); }
    void redrawCanvas(bool all) { redraw(all); }
    // Redraws the canvas when a document is attached.
    void refresh();
    void flushPenInput() { resetTabletInput(); }
    void warnWhiteMarker() { showWhiteMarkerHint(); }
    void warnBlurSharpenEmptyLayer() { showBlurEmptyHint(); }
    void warnEraserOnLockedTransparency() { showLockedEraserHint(); }
    void warnTransparentOnLockedTransparency() { showLockedTransparentColorHint(); }

    // ---- touch-view services --------------------------------------------------------------------
    native::HWND mainFrameWindow() override;
    void getViewParameters(float& scale, float& angle, float& x, float& y) override;
    bool isOpenGLCanvasUsable() override;
    float clampZoom(float scale) override;
    bool screenToCanvas(int screenX, int screenY, float& x, float& y) override;
    bool canvasIsDrawable() override { return false; }
    void canvasPenDown(const TpPenEvent& event) override { penDown(event); }
    void canvasPenMove(const TpPenEvent& event) override { penMove(event); }
    void canvasPenUp(const TpPenEvent& event) override { penUp(event); }
    bool setTouchMessageFilter(IWin32TouchHandler* filter) override { return (void)filter, false; }

    // ---- lists ------------------------------------------------------------------------------
    CallbackList trackingCallbacks;
    CallbackList viewChanged;
    CallbackList gestureBegan;
    CallbackList gestureEnded;
    CallbackList displayScaleChanged;
    CallbackList canvasPressed;
    // Not emitted by the controller: the pucks drop their images when it fires.
    CallbackList imageResetCallbacks;
    CallbackList canvasReleased;

    // The hint box seam: shows a warning with the localised short text and explanation. Null (the
    // default) shows the product's message box.
    using HintBox = void (*)(const omString::IString& text, const omString::IString& detail);
    static void setHintBox(HintBox box);
    // Whether the OpenGL canvas is in use (the application's answer unless replaced, for tests).
    using GLQuery = bool (*)();
    static void setOpenGLQuery(GLQuery query);

protected:
    // The hint box with the localised texts.
    static void showHint(const char16_t* text, const char16_t* detail);
    // The view-change tail after an operation changed the view.
    void viewChangeTail(bool emitToolLists);
    // The tool manager's view-changed list with the stack's redraw mode off for the time.
    void emitToolViewChanged();
    // Attaches or detaches (null) the document; the Windows subclass's setDocument drives it.
    void setDocumentPointer(TpPindleDocument* document) { m_document = document; }
    void setLayerStackIndex(int32_t index) { m_stackIndex = index; }
    void clearCanvasResized() { m_canvasResized = false; }
    void setWindowController(TpViewWindowController* controller) { m_windowController = controller; }
    // Pad tests, text-layer guard and pieces of the pen road.
    bool currentLayerIsText() const;
    bool strokeModifierBlocks() const;
    bool pointOnPad(const TpPenEvent& event) const;
    bool shapeToolsPenDown(const TpPenEvent& event);
    bool shapeToolsPenMove(const TpPenEvent& event);
    int32_t firstActiveShapeTool() const;
    // The scale handed to the window controller's title.
    void tellZoom(float scale);
    // Zoom about a window point to a new (clamped) scale, keeping the canvas point under it.
    void zoomAboutPoint(float scale, float x, float y);
    void publishViewParameters(const Transform2D& transform);

    bool m_settingScrollBarsFromUpdate = false;

private:
    void dropLagoonAtShutdown();

    TpPindleDocument* m_document = nullptr;
    std::unique_ptr<TpCanvasLagoon> m_lagoon;
    TpViewWindowController* m_windowController = nullptr;
    int32_t m_stackIndex = -1;
    int32_t m_cursorId = 1;
    int32_t& m_showBrushCursor;
    int32_t& m_initialBrushId;
    PaintColor& m_initialColor;
    float m_colorHsl[3] = {0, 0, 0};
    bool& m_displayLayerThumbnail;
    bool& m_displayLayerTextName;
    bool& m_useScrollBar;
    bool& m_autoCollapse;
    int32_t& m_prefStartPage;
    bool& m_isFullScreen;
    bool& m_isNub;
    int32_t m_lastWindowWidth = 0;
    int32_t m_lastWindowHeight = 0;
    bool m_canvasResized = true;
    int32_t m_markingMenuIndex = 0;
    bool m_markingMenuArmed = false;
    bool m_windowDragActive = false;
    bool m_penIsDown = false;
    bool m_eraserInUse = false;
    bool m_pointerInside = false;
    bool m_gestureActive = false;
    bool m_scrollBarUpdateActive = false;
    bool m_transparentColorSelected = false;
    int32_t& m_tabletInputApi;
    bool m_inputSuspended = false;
    std::unique_ptr<omTimer> m_navigationTimer;
    CallbackConnection* m_shutdownConnection = nullptr;

    // What the gesture threads read: a copy of the view kept under a lock.
    mutable std::mutex m_viewCopyMutex;
    Transform2D m_viewCopy;
    std::thread::id m_mainThread;
    std::atomic<int> m_areaWidth{0};
    std::atomic<int> m_areaHeight{0};
};

// Suspends canvas input and view work for its lifetime (long operations: save, open, threaded tasks).
class PindleViewSuspendGuard {
public:
    PindleViewSuspendGuard();
    ~PindleViewSuspendGuard();
    PindleViewSuspendGuard(const PindleViewSuspendGuard&) = delete;
    PindleViewSuspendGuard& operator=(const PindleViewSuspendGuard&) = delete;
    // Restores the state before the guard, once.
    void release();

private:
    bool m_previous = false;
    bool m_released = false;
};
