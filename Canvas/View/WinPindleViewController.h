#pragma once
// TpWinPindleViewController: the canvas view controller on the native window layer. It owns the canvas
// window (through the TpCanvasWindow interface the window implements) and answers the controller's
// platform operations with it: coordinates between canvas, client and screen pixels, the display
// scale, the scroll bars, the cursors, the tooltip and the redraw requests. It also attaches documents
// to the view (setDocument) and follows a canvas resize in the OpenGL tile textures.
//
// Main thread only.

#include <array>
#include <functional>
#include <memory>

#include "Canvas/Render/RendererSource.h"
#include "Canvas/View/CanvasWindow.h"
#include "Canvas/View/PindleViewController.h"
#include "native/Types.h"

class TpWinPindleViewController : public TpPindleViewController {
public:
    using WindowMaker = std::function<std::unique_ptr<TpCanvasWindow>(TpWinPindleViewController& controller)>;

    // The canvas window object comes from the maker (its native window is made by
    // attachToWindowController); without a maker the controller has no window and every forwarding
    // operation answers zeros.
    explicit TpWinPindleViewController(const WindowMaker& makeWindow = {});
    ~TpWinPindleViewController() override;

    // The process-wide maker of the canvas window that the factory passes on; the canvas window's
    // library installs it.
    static void setDefaultWindowMaker(const WindowMaker& maker);
    // The factory of the window controller: a controller with the installed window maker.
    static std::unique_ptr<TpWinPindleViewController> create();

    TpCanvasWindow* canvasWindow() const { return m_canvasWindow.get(); }

    bool attachToWindowController(TpViewWindowController* windowController) override;
    void canvasWindowResized(int width, int height) override;
    void resetTabletInput() override;
    void refreshCanvasNow() override;
    void redraw(bool all) override;
    void invalidateRectNow(const ilTile& rect) override;
    void invalidateRect(const ilTile& rect) override;
    void updateWindow() override;
    bool setDrawingSuspended(bool on) override;
    bool isDrawingSuspended() override;
    // Screen pixels, y from the bottom of the screen.
    bool isOverCanvasWidget(int screenX, int screenY) override;
    void cancelTabletInput() override;
    bool usesLegacyInk() override;
    int windowWidth() override;
    int windowHeight() override;
    float viewScaleFactor() override;
    float displayScale() override;
    float uiScale() override;
    void canvasOrigin(int& x, int& y) override;
    bool supportsScrollBars() override { return true; }
    void setFrame(int x, int y, int width, int height) override;
    void getFrame(int& x, int& y, int& width, int& height) override;
    void getClientRect(int& x, int& y, int& width, int& height) override;
    void clientSizeWithScrollBars(int& width, int& height) override;
    void setVisibility(float value) override;
    float visibility() override;
    void canvasToScreen(float& x, float& y) override;
    void screenToCanvas(float& x, float& y) override;
    using TpPindleViewController::screenToCanvas;
    void cursorPosition(float& x, float& y) override;
    bool isSystemCursorShowing() override;
    void clientToScreen(double& x, double& y) override;
    void screenToClient(double& x, double& y) override;
    bool viewerParms(int width, int height, ViewerParms& parms) override;
    void canvasImageSize(int& width, int& height) override;
    void applyCursor() override;
    void setTooltipText(const omString::IString& text) override;
    void hideTooltip(bool now) override;
    void flushTabletQueue() override;
    void displayScaleUpdated() override;
    void wheelAt(int screenX, int screenY, int steps, bool zoom) override;
    TpLSVBase* layerStackView() override;
    int createLayerStack(int width, int height) override;
    void setDisplayImage(ilImage* image) override;
    bool setInputSuspended(bool on, bool notifyWindow) override;
    void scrollPositions(float& h, float& v) override;
    void scrollBarSizes(int& width, int& height) override;
    bool hasScrollBars() override;
    ilImage* canvasImage() override;
    void setScrollBars(float hPos, float hPage, float vPos, float vPage) override;

    bool canvasIsDrawable() override { return m_canvasWindow != nullptr; }
    bool setTouchMessageFilter(IWin32TouchHandler* filter) override;
    void canvasPenDown(const TpPenEvent& event) override;
    void canvasPenMove(const TpPenEvent& event) override;
    void canvasPenUp(const TpPenEvent& event) override;

    // Attaches a document to the view (null detaches it). createImage makes the window's layer stack and
    // lets the document build itself into it; tidyLayers deletes hidden layers and clears the history.
    void setDocument(TpPindleDocument* document, bool createImage, bool tidyLayers);
    void createLagoon();
    // Resizes the OpenGL tile textures to the view's display size (or the canvas image size) when the
    // canvas was resized since the last paint.
    void updateTileTextures(bool useViewSize);
    // The handle the cursor id maps to (loaded on first use for ids 0 and 1), null when none loads.
    native::HCURSOR cursorFor(int32_t id);
    // The horizontal and vertical bars are shown.
    bool horizontalBarShown() const { return m_horizontalBarShown; }
    bool verticalBarShown() const { return m_verticalBarShown; }

    // What a cursor id shows: a named cursor resource, a system cursor, or nothing (ids above 43).
    struct CursorResource {
        const char16_t* name = nullptr;   // the cursor file of the resources
        const char16_t* system = nullptr; // a system cursor id (IDC_*)
        bool invisible = false;           // the empty cursor
    };
    static CursorResource cursorResource(int32_t id, int32_t showBrushCursor, bool legacyInk);
    // Loads a named cursor resource; null when the resources hold none of that name. Replaceable.
    using CursorLoader = native::HCURSOR (*)(const char16_t* name);
    static void setCursorLoader(CursorLoader loader);

private:
    void tidyLayers();
    void releaseRendererDocument();

    // The attached document as the canvas renderer reaches it: the stack this controller shows. With
    // it the frame draws the tools' outlines and the overlays over the canvas.
    class RendererDocument : public TpRendererDocument {
    public:
        explicit RendererDocument(TpWinPindleViewController& controller) : m_controller(controller) {}
        int32_t layerStackIndex() const override { return m_controller.layerStackIndex(); }
        int32_t overlayStackIndex() const override { return m_controller.shownLayerStackIndex(); }
        ilImage* composedDisplayImage() override;
        void setDisplayBitmap(void* pixels, int32_t width, int32_t height) override;

    private:
        TpWinPindleViewController& m_controller;
    };

    std::unique_ptr<TpCanvasWindow> m_canvasWindow;
    RendererDocument m_rendererDocument{*this};
    bool m_horizontalBarShown = false;
    bool m_verticalBarShown = false;
    bool m_settingScrollBars = false;
    std::array<native::HCURSOR, 44> m_cursors{};
    int32_t m_cachedBrushCursorMode = -1;
};
