#pragma once
// The window side of the marking-menu library: the menu classes that implement show, the item classes
// that know their sizes and draw themselves, the render over QPainter, and the state of the one open
// menu window.
//
// show opens a frameless, stay-on-top, translucent tool window centred on the screen point and runs a
// nested event loop until the window closes. The window takes the pointer; a radial menu stays
// collapsed (invisible but for the guide line) while the pointer keeps moving and appears after it has
// rested 100 ms; releasing chooses the highlighted item. Every paint draws into a fresh premultiplied
// buffer that the window then presents; the last presented buffer stays readable.
//
// Tests run the same window state without a window: an installed script (omMarkMenuScript) feeds it
// pointer moves, releases, deactivation and time on a test clock, across nested submenu windows.
// Main thread only.

#include <QImage>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Canvas/MarkingMenus/MarkMenu.h"

class ilImage;
class omMarkMenuWindow;
class QPainter;

// The library's window-side values, shared by all menus.
namespace omMarkMenuLibrary {
using ImageProvider = std::function<QImage(const std::string& name, int32_t state, int32_t id)>;
using ImageLoader = std::function<QImage(const std::string& name, int32_t id)>;

void setScaleFactor(float factor);
float scaleFactor();
// Given an image item's normal image name, a state (0 normal, 1 disabled, 2 highlighted) and the id.
void setImageProvider(ImageProvider provider);
const ImageProvider& imageProvider();
// Loads a named image (by default the program's image resource of that name).
void setImageLoader(ImageLoader loader);
const ImageLoader& imageLoader();
void loadShadowImage(const std::string& name);
void releaseShadowImage();
const QImage& shadowImage();
// An image resource as a premultiplied picture, null when there is none.
QImage resourceImage(const std::string& name);
// A four-channel image of the image library (rows bottom first) as a picture; null for anything else.
QImage pictureOf(ilImage* image);
}  // namespace omMarkMenuLibrary

class omWinMarkImageItem : public omMarkImageItem {
public:
    float width() const override;
    float height() const override;
    void drawAt(float x, float y, omMarkRender& render) override;
    void drawItem(omMarkRender& render) override;
    void drawItemShadow(omMarkRender& render) override;
    void setImage(const std::string& name) override;
    void setHighlightImage(const std::string& name) override;
    void setDisabledImage(const std::string& name) override;
    // The picture of a state (0..2), loaded on first use; null outside.
    const QImage* bitmap(int32_t state) const;

private:
    mutable QImage m_bitmaps[3];
    mutable bool m_loaded[3] = {false, false, false};
};

class omWinMarkTextItem : public omMarkTextItem {
public:
    float width() const override;
    float height() const override { return 16; }
};

class omWinMarkMenu : public omMarkMenu {
public:
    void setCentreImages(const std::string& normal, const std::string& hot) override;
    float itemRadius() const override;
    float centreRadius() const override;
    float outerRadius() const override;
    int32_t show(int32_t x, int32_t y, bool flashOnClick) override;

protected:
    omMarkImageItem* newImageItem() override { return new omWinMarkImageItem; }
    omMarkTextItem* newTextItem() override { return new omWinMarkTextItem; }
    bool drawCentreImage(omMarkRender& render, bool hot) override;
};

class omWinMarkLinearMenu : public omMarkLinearMenu {
public:
    int32_t show(int32_t x, int32_t y, bool flashOnClick) override;

protected:
    omMarkImageItem* newImageItem() override { return new omWinMarkImageItem; }
    omMarkTextItem* newTextItem() override { return new omWinMarkTextItem; }
};

std::unique_ptr<omWinMarkMenu> newWinMarkMenu();
std::unique_ptr<omWinMarkLinearMenu> newWinMarkLinearMenu();

// The render over a painter; a menu point (x, y) lands at (originX + x, originY − y).
class omWinMarkRender : public omMarkRender {
public:
    omWinMarkRender(QPainter& painter, int32_t originX, int32_t originY)
        : m_painter(painter), m_originX(originX), m_originY(originY) {}
    void drawLine(float x1, float y1, float x2, float y2) override;
    void drawPanel(float x, float y, float w, float h) override;
    void drawCentre(bool hot) override;
    void drawImage(const void* image, float x, float y) override;
    void drawTextItem(const omMarkTextItem& item, float x, float y) override;
    void drawOptionBox(float x, float y, float size, int32_t state) override;
    void translate(float dx, float dy) override;

private:
    QPainter& m_painter;
    int32_t m_originX;
    int32_t m_originY;
};

// The state of one open menu window and its handlers (window coordinates, y down).
class omMarkMenuWindow {
public:
    omMarkMenuWindow(omMarkMenu& menu, int32_t screenX, int32_t screenY, bool flashOnClick);
    ~omMarkMenuWindow();
    omMarkMenuWindow(const omMarkMenuWindow&) = delete;
    omMarkMenuWindow& operator=(const omMarkMenuWindow&) = delete;

    // Opens the window and runs until it has closed; the result.
    int32_t run();

    void pointerMove(int32_t px, int32_t py);
    void buttonRelease(int32_t px, int32_t py);
    void timer(int32_t id);
    void deactivated();
    void keyUp() { m_keyReleased = true; }
    void postClose() { m_closePending = true; }

    int32_t side() const { return m_side; }
    int32_t centre() const { return m_side / 2; }
    bool closed() const { return m_closed; }
    int32_t result() const { return m_result; }
    bool keyReleased() const { return m_keyReleased; }
    bool choosing() const { return m_choosing; }
    bool clicked() const { return m_clicked; }
    omMarkMenu& menu() const { return m_menu; }
    int32_t pointerX() const { return m_pointerX; }
    int32_t pointerY() const { return m_pointerY; }
    int32_t screenX() const { return m_screenX; }
    int32_t screenY() const { return m_screenY; }
    // The tracking tooltip: its text, its placement and whether it is to be shown.
    const std::string& tooltipText() const { return m_tooltipText; }
    bool tooltipShown() const { return m_tooltipShown; }
    int32_t tooltipX() const { return m_tipX; }
    int32_t tooltipY() const { return m_tipY; }

    // Draws the menu into a fresh buffer and presents it.
    void paint();
    // The window open now (innermost), or null.
    static omMarkMenuWindow* current();
    // The buffer of the last paint of any menu window.
    static const QImage& lastPresented();

    // ---- timers on the running clock --------------------------------------------------------------
    void startTimer(int32_t id, int32_t ms);
    void stopTimer(int32_t id);

private:
    friend class omMarkMenuScript;
    struct Host;
    void create();
    void close();
    void updateTooltip(int32_t px, int32_t py, bool forced);
    void openSubmenu();
    void returnToParent();

    omMarkMenu& m_menu;
    int32_t m_result = -1;
    int32_t m_screenX;
    int32_t m_screenY;
    int32_t m_pointerX = 0, m_pointerY = 0;
    int32_t m_lastX = 0, m_lastY = 0;
    bool m_choosing = false;
    bool m_clicked = false;
    bool m_flashOnClick;
    bool m_keyReleased = false;
    bool m_closePending = false;
    bool m_closed = false;
    int32_t m_side = 200;
    std::string m_tooltipText;
    bool m_tooltipShown = false;
    int32_t m_tipX = 0, m_tipY = 0;
    omMarkMenuWindow* m_outer = nullptr;
    std::unique_ptr<Host> m_host;
};

// Scripted input for the menu windows (tests): while installed, show opens no window; each step runs on
// the innermost open window, and a window still open when the steps run out is closed.
class omMarkMenuScript {
public:
    using Step = std::function<void(omMarkMenuWindow&)>;
    static void install(std::deque<Step> steps);
    static void uninstall();
    static bool installed();
    static std::deque<Step>& steps();

    // The test clock: moves time on and fires the due timers of the open window in order.
    static void advance(omMarkMenuWindow& window, int32_t ms);
    static int64_t now();

    // Step helpers. Window coordinates, y down.
    static Step move(int32_t px, int32_t py);
    static Step release(int32_t px, int32_t py);
    static Step wait(int32_t ms);
    static Step deactivate();
};
