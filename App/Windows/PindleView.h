#pragma once
// TpWin32PindleView: the native child window that shows the canvas. It fills the main frame's client
// area, is owned by the Windows view controller and forwards everything it receives to it: the pen,
// mouse, pointer, ink and Wintab samples of its input handlers, the right button, the cursor requests
// and the scroll bars. It starts one tablet interface at creation by "TabletInputAPI", paints the
// canvas through its layer-stack view (OpenGL or GDI), keeps the display buffers at the client size,
// paces repaints to one per 17 ms while a stroke is drawn, shows a frozen snapshot while the controller
// suspends input, and shows a tracking tooltip for the canvas widgets.
//
// Main thread only.

#include <chrono>
#include <cstdint>
#include <memory>

#include "App/Windows/Win32Window.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Canvas/Render/ViewerParms.h"
#include "Canvas/View/CanvasWindow.h"
#include "LayerGeometry/Transform2D.h"

class ilImage;
class omTimer;
class TpWinLayerStackView;
class TpWinPindleViewController;

// The factory the window controller uses: a Windows view controller whose canvas window is a
// TpWin32PindleView (installs the canvas window maker and the full-screen resize hooks first).
std::unique_ptr<TpWinPindleViewController> createPindleViewController();

class TpWin32PindleView : public TpWin32Window, public TpCanvasWindow {
public:
    // Tooltip timer ids.
    static constexpr native::UINT_PTR kTooltipShowTimer = 1234;
    static constexpr native::UINT_PTR kTooltipHideTimer = 1235;
    static constexpr native::UINT_PTR kTooltipShownTimer = 1236;
    // At most one repaint in this many milliseconds while the primary button is down.
    static constexpr int kPaintIntervalMs = 17;

    using Clock = std::chrono::steady_clock;
    // The clock pacing reads; replaceable for tests (null restores the steady clock).
    using ClockSource = Clock::time_point (*)();
    static void setClockSource(ClockSource source);

    explicit TpWin32PindleView(TpWinPindleViewController* controller);
    ~TpWin32PindleView() override;

    // The organisation prefix followed by ".TpWin32PindleView".
    static const char16_t* windowClassName();
    // Makes the canvas window maker of the view controller's factory this class.
    static void installAsCanvasWindow();

    // ---- TpCanvasWindow --------------------------------------------------------------------
    using TpWin32Window::create;
    bool create(native::HWND parent) override;
    native::HWND handle() const override { return TpWin32Window::handle(); }
    int clientWidth() const override { return TpWin32Window::clientWidth(); }
    int clientHeight() const override { return TpWin32Window::clientHeight(); }
    float displayScale() const override;
    ViewerParms createViewerParms(int width, int height) override;
    int createLayerStack(int width, int height) override;
    TpWinLayerStackView* layerStackView() const override { return m_layerStackView.get(); }
    bool setDrawingHeld(bool held) override;
    bool drawingHeld() const override;
    void takeSnapshot() override;
    void dropSnapshot() override;
    bool hasSnapshot() const override { return m_snapshotImage.get() != nullptr; }
    void refreshCanvasNow() override;
    void redrawAll() override;
    void invalidateRect(const ilTile& box) override;
    void invalidateRectNow(const ilTile& box) override;
    void updateWindow() override;
    bool setScrollBar(bool vertical, float position, float page) override;
    bool hideScrollBar(bool vertical) override;
    float scrollPosition(bool vertical) override { return TpWin32Window::scrollPosition(vertical); }
    void scrollBarSizes(int& width, int& height) const override;
    bool cursorPosition(float& x, float& y) override;
    void trackMouse() override { TpWin32Window::trackMouse(); }
    void drainPenInput() override;
    void discardMessages(native::UINT message) override { drainMessages(message); }
    void cancelPenInput() override;
    void pauseTabletInput() override;
    void resumeTabletInput() override;
    bool usesLegacyInk() const override { return m_legacyInk; }
    bool usesWintab() const override;
    bool usesPointerInput() const override { return m_pointerInput; }
    void displayChanged() override { onDisplayChange(); }
    void touchDown(const TpPenEvent& event) override;
    void touchMove(const TpPenEvent& event) override;
    void touchUp(const TpPenEvent& event) override;
    void setTouchMessageFilter(IWin32TouchHandler* filter) override { TpWin32Window::setTouchMessageFilter(filter); }
    void setTooltipText(const omString::IString& text) override;
    void hideTooltip(bool now) override;

    // ---- window operations -------------------------------------------------------------------
    bool acceptPointerDown(const TpPenEvent& event) override;
    void onPenDown(const TpPenEvent& event) override;
    void onPenMove(const TpPenEvent& event) override;
    void onEnter() override;
    void onLeave() override;
    void onHover() override;
    void onEraserBegin() override;
    void onPenHover(const TpPenEvent& event) override;
    void onEraserEnd() override;
    void onPenUp(const TpPenEvent& event) override;
    int onSetCursor() override;
    void onScrollBar(const TpScrollBarMessage& message) override;
    void onRightButtonDown(native::LPARAM position, native::WPARAM keys) override;
    void onDisplayChange() override;
    void onCreated() override;
    void onDestroy() override;
    bool wantsPaint() override;
    void onPaint() override;
    void onParentResized(int width, int height) override;
    void onSize(int width, int height) override;
    void onTimer(native::UINT_PTR id) override;
    int hoverTime() override { return 500; }

    // ---- state the tests and the controller read ------------------------------------------------
    const omString::IString& tooltipText() const { return m_tooltipText; }
    bool tooltipShown() const { return m_tooltipShown; }
    native::UINT_PTR tooltipTimer() const { return m_tooltipTimer; }
    bool relayoutArmed() const { return m_relayoutArmed; }
    // Brings the display buffers to the client size.
    void updateDisplayBuffers();
    // The relayout after scroll-bar changes (the 20 ms timer's handler).
    void relayoutFired();

private:
    void chooseTabletInterface();
    void showTooltipNow();
    void hideTooltipNow();
    void killTooltipTimer();
    void startTooltipTimer(native::UINT_PTR id, int ms);
    bool openGLMode() const;
    // Shows the GL surface over the client area, at its size.
    void placeSurface();
    bool documentOpen() const;

    CallbackList m_connections;
    TpWinPindleViewController* m_controller = nullptr;
    bool m_legacyInk = false;
    bool m_pointerInput = false;
    omString::IString m_tooltipText;
    bool m_tooltipShown = false;
    native::UINT_PTR m_tooltipTimer = 0;
    native::HWND m_tooltipWindow = nullptr;
    native::GLSurface* m_surface = nullptr;
    // The widget that embeds the surface's window in this window (owned by its host widget).
    struct SurfaceHost;
    std::unique_ptr<SurfaceHost> m_surfaceHost;
    om::RefPtr<ilImage> m_snapshotImage;
    TpDisplayPlacement m_snapshotPlacement;
    Transform2D m_snapshotTransform;
    om::RefPtr<TpWinLayerStackView> m_layerStackView;
    std::unique_ptr<omTimer> m_relayoutTimer;
    std::unique_ptr<omTimer> m_tooltipClock;
    bool m_relayoutArmed = false;
    Clock::time_point m_lastPaintTime;
    bool m_firstPaint = true;
};
