// Marking-menu windows: show with its nested loop, the window's timers and handlers, item pictures and
// the QPainter render.
#include "Canvas/MarkingMenus/WinMarkMenu.h"

#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Image/Base/Image.h"
#include "Platform/ResourceManager.h"

namespace {

// Multiplies the menu radii and the window side; setScaleFactor keeps it finite and above zero.
float g_scaleFactor = 1.0f;
omMarkMenuLibrary::ImageProvider g_provider;
omMarkMenuLibrary::ImageLoader g_loader;
QImage g_shadow;
QImage g_centre;
QImage g_hotCentre;
// The last painted frame, kept with or without a widget, so a scripted run can look at it too.
QImage g_lastPresented;
// The innermost running window. Each run() saves the previous value in m_outer and restores it at
// its end, so nested menus behave like a stack.
omMarkMenuWindow* g_current = nullptr;

// The system colours of the menus: a fixed table, the same on every desktop.
const QColor kButtonHighlight(255, 255, 255);
const QColor kButtonShadow(160, 160, 160);
const QColor kMenu(240, 240, 240);
const QColor kMenuText(0, 0, 0);
const QColor kGreyText(109, 109, 109);
const QColor kHighlight(0, 120, 215);
const QColor kHighlightText(255, 255, 255);

// ---- the script and its clock -------------------------------------------------------------------------
bool g_scripted = false;
std::deque<omMarkMenuScript::Step> g_steps;
// Simulated milliseconds, moved by advance() alone. Installing a new script does not reset it.
int64_t g_now = 0;

// Stands in for a repeating QTimer: due is an absolute time on g_now, and interval is added after
// each firing.
struct TestTimer {
    int64_t due = 0;
    int32_t interval = 0;
};

}  // namespace

// ---- library values --------------------------------------------------------------------------------------

namespace omMarkMenuLibrary {

void setScaleFactor(float factor) {
    // NaN, infinity, zero and negative factors all become 1, since the factor goes straight into
    // sizes and radii.
    g_scaleFactor = std::isfinite(factor) && factor > 0 ? factor : 1.0f;
}
float scaleFactor() {
    return g_scaleFactor;
}
void setImageProvider(ImageProvider provider) {
    g_provider = std::move(provider);
}
const ImageProvider& imageProvider() {
    return g_provider;
}
void setImageLoader(ImageLoader loader) {
    g_loader = std::move(loader);
}
const ImageLoader& imageLoader() {
    if (!g_loader) {
        // The default loader is made on first use and ignores the item id.
        g_loader = [](const std::string& name, int32_t) { return resourceImage(name); };
    }
    return g_loader;
}
void loadShadowImage(const std::string& name) {
    g_shadow = imageLoader()(name, 0);
}
void releaseShadowImage() {
    g_shadow = QImage();
}
const QImage& shadowImage() {
    return g_shadow;
}

QImage resourceImage(const std::string& name) {
    // An empty name or an absent resource manager gives a null image, which callers detect with
    // isNull().
    if (name.empty() || omResourceManager::current == nullptr) {
        return QImage();
    }
    return pictureOf(
        omResourceManager::current->loadImage(omString::IString(name.c_str(), omString::kUTF8Encoding)).get());
}

QImage pictureOf(ilImage* image) {
    // Pictures that are empty or do not have four channels are refused, because the copy below
    // assumes four bytes per pixel.
    if (image == nullptr || image->size.x <= 0 || image->size.y <= 0 || image->size.c != 4) {
        return QImage();
    }
    const int32_t w = image->size.x, h = image->size.y;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    image->getTile(0, 0, 0, w, h, 1, pixels.data(), 0, 0, 0, w, h, 1, nullptr);
    QImage out(w, h, QImage::Format_RGBA8888_Premultiplied);
    for (int32_t y = 0; y < h; ++y) {  // the library's rows run bottom first
        std::memcpy(out.scanLine(h - 1 - y), pixels.data() + size_t(y) * size_t(w) * 4, size_t(w) * 4);
    }
    // Both formats are premultiplied, so the conversion rearranges channels without touching the
    // alpha weighting. The result has the same format as the buffer paint() draws into.
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace omMarkMenuLibrary

// ---- items -----------------------------------------------------------------------------------------------

const QImage* omWinMarkImageItem::bitmap(int32_t s) const {
    // Pictures are fetched on first use and cached per state: 0 normal, 1 disabled, 2 highlighted.
    if (s < 0 || s > 2) {
        return nullptr;
    }
    if (!m_loaded[s]) {
        // Set before loading, so a picture that could not be found is not asked for again on each
        // repaint. The setters below clear the flag.
        m_loaded[s] = true;
        if (omMarkMenuLibrary::imageProvider()) {
            // The provider gets the normal image name for each state and makes the difference
            // itself from s; the loader is instead given a separate name per state.
            m_bitmaps[s] = omMarkMenuLibrary::imageProvider()(image(), s, id());
        } else {
            const std::string& name = s == 0 ? image() : s == 1 ? disabledImage() : highlightImage();
            m_bitmaps[s] = omMarkMenuLibrary::imageLoader()(name, id());
        }
    }
    // The pointer refers to the item's own cache, so it is good until a setter replaces that
    // picture.
    return m_bitmaps[s].isNull() ? nullptr : &m_bitmaps[s];
}

float omWinMarkImageItem::width() const {
    // The size follows the picture of the current state plus 5 pixels, so a 64 pixel picture gives
    // 69. Without a picture the item measures 0.
    const QImage* b = bitmap(state());
    return b != nullptr ? float(b->width() + 5) : 0.0f;
}

float omWinMarkImageItem::height() const {
    const QImage* b = bitmap(state());
    return b != nullptr ? float(b->height() + 5) : 0.0f;
}

void omWinMarkImageItem::drawItem(omMarkRender& render) {
    if (visible()) {
        const omMarkPosition a = anchor();
        // The anchor is the centre of the picture, and drawImage ignores a null one, so a missing
        // bitmap needs no test here.
        render.drawImage(bitmap(state()), a.x(), a.y());
    }
}

void omWinMarkImageItem::drawItemShadow(omMarkRender& render) {
    if (visible() && !omMarkMenuLibrary::shadowImage().isNull()) {
        const omMarkPosition a = anchor();
        // Menu coordinates have y pointing up, so this puts the shadow 2 pixels right of and 2
        // below the item.
        render.drawImage(&omMarkMenuLibrary::shadowImage(), a.x() + 2, a.y() - 2);
    }
}

void omWinMarkImageItem::drawAt(float x, float y, omMarkRender& render) {
    // Uses the highlighted picture whatever the item's state. paint() calls this to show the
    // chosen item at the pointer.
    render.drawImage(bitmap(2), x, y);
}

void omWinMarkImageItem::setImage(const std::string& name) {
    omMarkImageItem::setImage(name);
    // Dropped even when the name is unchanged, so setting the same name again forces a reload.
    m_loaded[0] = false;
    m_bitmaps[0] = QImage();
}

void omWinMarkImageItem::setHighlightImage(const std::string& name) {
    // Compared before the base setter runs, while highlightImage() still gives the old name. An
    // empty name drops the cached picture each time.
    if (name != highlightImage() || name.empty()) {
        m_loaded[2] = false;
        m_bitmaps[2] = QImage();
    }
    omMarkImageItem::setHighlightImage(name);
}

void omWinMarkImageItem::setDisabledImage(const std::string& name) {
    if (name != disabledImage() || name.empty()) {
        m_loaded[1] = false;
        m_bitmaps[1] = QImage();
    }
    omMarkImageItem::setDisabledImage(name);
}

float omWinMarkTextItem::width() const {
    // A negative cached width means none is set, and the width is then estimated from the label.
    if (cachedWidth() >= 0) {
        return cachedWidth();
    }
    // Decoding first counts UTF-16 units instead of bytes, so accented letters do not widen the
    // item.
    const int32_t characters = int32_t(QString::fromUtf8(label().c_str()).size());
    // Ten characters give 2 * (16 + 40) = 112. Up to three characters end at the lower limit of
    // 60, and 21 or more at the upper limit of 200.
    return float(std::clamp(2 * (16 + 4 * characters), 60, 200));
}

// ---- menus -----------------------------------------------------------------------------------------------

namespace {

// Runs a window for the menu; without a result the chosen item's id.
int32_t runMenuWindow(omMarkMenu& menu, int32_t x, int32_t y, bool flashOnClick) {
    omMarkMenuWindow window(menu, x, y, flashOnClick);
    // Blocks until the window has closed, including any submenu or parent menu opened from it. A
    // result these passed back takes precedence over this menu's own chosen item.
    int32_t result = window.run();
    if (result == -1 && menu.chosenItem() != nullptr) {
        result = menu.chosenItem()->id();
    }
    menu.setKeyReleased(window.keyReleased());
    return result;
}

}  // namespace

std::unique_ptr<omWinMarkMenu> newWinMarkMenu() {
    return std::make_unique<omWinMarkMenu>();
}
std::unique_ptr<omWinMarkLinearMenu> newWinMarkLinearMenu() {
    return std::make_unique<omWinMarkLinearMenu>();
}

void omWinMarkMenu::setCentreImages(const std::string& normal, const std::string& hot) {
    // The centre pictures are shared by the whole library, so setting them through one menu
    // changes them for the others too.
    g_centre = omMarkMenuLibrary::imageLoader()(normal, 0);
    g_hotCentre = omMarkMenuLibrary::imageLoader()(hot, 0);
}

bool omWinMarkMenu::drawCentreImage(omMarkRender& render, bool hot) {
    // A hot centre without its own picture falls back to the normal one; false tells the caller
    // that nothing was drawn.
    if (hot && !g_hotCentre.isNull()) {
        render.drawImage(&g_hotCentre, 0, 0);
        return true;
    }
    if (!g_centre.isNull()) {
        render.drawImage(&g_centre, 0, 0);
        return true;
    }
    return false;
}

float omWinMarkMenu::itemRadius() const {
    // 36 pixels at scale 1, 54 at scale 1.5.
    return 36 * g_scaleFactor;
}
float omWinMarkMenu::centreRadius() const {
    return 25 * g_scaleFactor;
}
float omWinMarkMenu::outerRadius() const {
    // Without the limit the radius is so large that it is practically unbounded. create() lifts
    // the limit while a radial menu is collapsed, and timer 1 restores it when the menu expands.
    return (m_limitOuterRadius ? 250.0f : 100000.0f) * g_scaleFactor;
}

int32_t omWinMarkMenu::show(int32_t x, int32_t y, bool flashOnClick) {
    // Used when there is no GUI application or no primary screen; it is big enough that ordinary
    // positions are not shifted.
    QRect screen(-100000, -100000, 200000, 200000);
    if (qGuiApp != nullptr && QGuiApplication::primaryScreen() != nullptr) {
        screen = QGuiApplication::primaryScreen()->virtualGeometry();
    }
    if (m_keepOnScreen) {
        float top = 0, left = 0, bottom = 0, right = 0;
        // The extents are relative to the menu's centre with y up, hence added to x but subtracted
        // from y below.
        extents(top, left, bottom, right);
        const int32_t leftEdge = x + int32_t(left), rightEdge = x + int32_t(right);
        const int32_t topEdge = y - int32_t(top), bottomEdge = y - int32_t(bottom);
        if (leftEdge < screen.left()) {
            // With x = 30, left = -100 and a screen starting at 0, the left edge is at -70, so x
            // moves by 70 to 100. When a menu is too wide for both sides, the left edge wins.
            x += screen.left() - leftEdge;
        } else if (rightEdge > screen.left() + screen.width()) {
            // Left plus width is used because QRect::right() is one pixel less than that.
            x -= rightEdge - (screen.left() + screen.width());
        }
        if (topEdge < screen.top()) {
            y += screen.top() - topEdge;
        } else if (bottomEdge > screen.top() + screen.height()) {
            y -= bottomEdge - (screen.top() + screen.height());
        }
    }
    return runMenuWindow(*this, x, y, flashOnClick);
}

int32_t omWinMarkLinearMenu::show(int32_t x, int32_t y, bool flashOnClick) {
    // A list is not moved to fit the screen here; it opens exactly where the caller puts it.
    return runMenuWindow(*this, x, y, flashOnClick);
}

// ---- the window --------------------------------------------------------------------------------------

namespace {

// The on-screen host: a frameless, stay-on-top, translucent tool window that shows the presented buffer
// and turns the pointer into the window's handlers.
class MenuHostWidget : public QWidget {
public:
    explicit MenuHostWidget(omMarkMenuWindow& window)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_window(window) {
        setAttribute(Qt::WA_TranslucentBackground);
        // The window's Host owns the widget through a unique_ptr, so Qt must not delete it on
        // close.
        setAttribute(Qt::WA_DeleteOnClose, false);
        setWindowTitle(QStringLiteral("Marking Menu"));
        setObjectName(QStringLiteral("Ormel Marking Menu"));
        // Without tracking, Qt delivers moves only while a button is held, and the menu must also
        // follow a pointer with no button down.
        setMouseTracking(true);
        setCursor(Qt::ArrowCursor);
    }
    void present(const QImage& image) {
        m_image = image;
        // repaint() paints at once instead of queueing, so the frame is visible before the handler
        // goes on.
        repaint();
    }
    // Runs after a window handler has returned and carries out a close that the handler left
    // pending. It must be set before the widget gets events, as it is called without a test.
    std::function<void()> afterHandler;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Source mode overwrites the old frame with transparency; the default mode would blend
        // transparent over it and leave the old picture standing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, m_image);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        m_window.pointerMove(int32_t(event->position().x()), int32_t(event->position().y()));
        afterHandler();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Ends the grab taken in create() before the release is handled.
        releaseMouse();
        m_window.buttonRelease(int32_t(event->position().x()), int32_t(event->position().y()));
        afterHandler();
    }
    void keyReleaseEvent(QKeyEvent*) override { m_window.keyUp(); }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange) {
            if (isActiveWindow()) {
                // Losing activation counts only once the window has been active, so an activation
                // change during start-up does not close the menu.
                m_wasActive = true;
            } else if (m_wasActive) {
                m_window.deactivated();
                afterHandler();
            }
        }
        QWidget::changeEvent(event);
    }

private:
    omMarkMenuWindow& m_window;
    QImage m_image;
    bool m_wasActive = false;
};

}  // namespace

// What one run needs from its surroundings. On screen it uses the widget, the loop and the
// QTimers; scripted, only testTimers, which advance() fires.
struct omMarkMenuWindow::Host {
    std::unique_ptr<MenuHostWidget> widget;  // null while scripted
    QEventLoop loop;
    std::map<int32_t, std::unique_ptr<QTimer>> timers;
    std::map<int32_t, TestTimer> testTimers;
};

omMarkMenuWindow::omMarkMenuWindow(omMarkMenu& menu, int32_t screenX, int32_t screenY, bool flashOnClick)
    : m_menu(menu), m_screenX(screenX), m_screenY(screenY), m_flashOnClick(flashOnClick),
      m_host(std::make_unique<Host>()) {
    // The window is a square of 200 pixels at scale 1 and 300 at 1.5, and at least one pixel for
    // tiny factors.
    m_side = std::max(1, int32_t(std::lround(200.0 * double(g_scaleFactor))));
}

omMarkMenuWindow::~omMarkMenuWindow() {
    if (!m_closed) {
        close();
    }
}

omMarkMenuWindow* omMarkMenuWindow::current() {
    return g_current;
}

const QImage& omMarkMenuWindow::lastPresented() {
    return g_lastPresented;
}

// Shows the menu and returns when it has closed. On screen a nested event loop waits for close();
// scripted, the steps of the queue drive the window instead.
int32_t omMarkMenuWindow::run() {
    m_outer = g_current;
    g_current = this;
    // No widget is made while a script is installed or when there is no GUI application; the rest
    // of the class tests the widget pointer to tell the two cases apart.
    if (!g_scripted && qGuiApp != nullptr) {
        m_host->widget = std::make_unique<MenuHostWidget>(*this);
        m_host->widget->afterHandler = [this] {
            if (m_closePending && !m_closed) {
                close();
            }
        };
        // Centres the square on the requested point: x = 500 with a side of 200 puts the left edge
        // at 400.
        m_host->widget->setGeometry(m_screenX - m_side / 2, m_screenY - m_side / 2, m_side, m_side);
    }
    create();
    if (m_host->widget) {
        if (m_closePending && !m_closed) {
            close();
        }
        // Quitting a loop that is not yet running has no effect, so exec() must be skipped if the
        // window closed during create(), or it would wait with nothing to end it.
        if (!m_closed) {
            m_host->loop.exec();
        }
    } else {
        while (!m_closed) {
            if (m_closePending) {
                close();
                break;
            }
            if (g_steps.empty()) {
                close();  // the script ended with the window open
                break;
            }
            // Taken off the queue before it runs, because a step may open a submenu whose own
            // run() continues with the steps that follow.
            omMarkMenuScript::Step step = std::move(g_steps.front());
            g_steps.pop_front();
            step(*this);
        }
    }
    g_current = m_outer;
    return m_result;
}

// Sets up the starting state. A linear menu appears expanded at once; a radial one starts
// collapsed and is expanded by timer 1, so a quick stroke can choose an item before the menu is
// drawn.
void omMarkMenuWindow::create() {
    if (m_host->widget) {
        m_host->widget->show();
        m_host->widget->raise();
        m_host->widget->activateWindow();
        // With the grab, moves and the release reach the window even when the pointer is outside
        // its square.
        m_host->widget->grabMouse();
    }
    // The pointer is taken to start at the centre, so the first move is measured from there.
    m_pointerX = m_lastX = centre();
    m_pointerY = m_lastY = centre();
    m_menu.track(0, 0, false);
    m_choosing = m_clicked = false;
    // The flag is static and so shared between menus; timer 1 clears it when a menu expands.
    omMarkMenu::setSuppressCentre(true);
    if (m_menu.isLinear()) {
        m_menu.expand();
        updateTooltip(m_pointerX, m_pointerY, true);
        paint();
    } else {
        m_menu.collapse();
        startTimer(1, 100);
        m_menu.setLimitOuterRadius(false);
    }
    // Timer 5 measures how long the pointer rests: after 600 ms it opens the highlighted submenu
    // or goes back to the parent.
    startTimer(5, 600);
    // Timer 4 redraws every 20 ms, which keeps the stroke line following the pointer.
    startTimer(4, 20);
}

void omMarkMenuWindow::close() {
    if (m_closed) {
        return;
    }
    // Set first, because hiding the widget can cause a deactivation event whose handler would
    // otherwise enter close() again.
    m_closed = true;
    m_closePending = false;
    for (auto& [id, slot] : m_host->timers) {
        (void)id;
        // The timers are kept until the window is destroyed, since close() may be running inside
        // the timeout of one of them.
        slot->stop();
    }
    m_host->testTimers.clear();
    if (m_host->widget) {
        m_host->widget->releaseMouse();
        m_host->widget->hide();
        // The loop ends only after the current handler has returned, so code after close() still
        // runs.
        m_host->loop.quit();
    }
}

// Starting a running timer restarts its full delay. pointerMove relies on this to push the
// expansion and resting times ahead while the pointer moves.
void omMarkMenuWindow::startTimer(int32_t id, int32_t ms) {
    if (m_closed) {
        return;
    }
    if (m_host->widget) {
        auto& slot = m_host->timers[id];
        if (!slot) {
            slot = std::make_unique<QTimer>();
            // Capturing this is sound because the QTimer belongs to the Host, which is destroyed
            // with the window.
            QObject::connect(slot.get(), &QTimer::timeout, [this, id] {
                timer(id);
                if (m_closePending && !m_closed) {
                    close();
                }
            });
        }
        slot->start(ms);
    } else {
        // At time 250 a 100 ms timer falls due at 350.
        m_host->testTimers[id] = TestTimer{g_now + ms, ms};
    }
}

// Covers both kinds of timer; an id that was not started is ignored.
void omMarkMenuWindow::stopTimer(int32_t id) {
    // Stopped, not destroyed: a timer may be stopped from its own timeout.
    if (auto it = m_host->timers.find(id); it != m_host->timers.end()) {
        it->second->stop();
    }
    m_host->testTimers.erase(id);
}

void omMarkMenuWindow::timer(int32_t id) {
    if (m_closed) {
        return;
    }
    switch (id) {
    case 1:
        // While a choice or click is being flashed, the menu must not be expanded or redrawn by
        // this timer.
        if (!m_choosing && !m_clicked) {
            omMarkMenu::setSuppressCentre(false);
            m_menu.expand();
            m_menu.setLimitOuterRadius(true);
            updateTooltip(m_pointerX, m_pointerY, true);
            paint();
        }
        // Timers repeat until stopped, so a one-shot timer has to stop itself.
        stopTimer(1);
        break;
    case 2:
    case 3:
        // Timers 2 and 3 end the 100 ms flash that buttonRelease started.
        postClose();
        break;
    case 4:
        paint();
        break;
    case 5:
        // Stopped before the branches, as both may run a whole nested menu before they return.
        stopTimer(5);
        if (m_menu.highlightedItem() != nullptr && m_menu.highlightedItem()->submenu() != nullptr) {
            openSubmenu();
        } else if (m_menu.isBackInParent(float(m_lastX - centre()), float(centre() - m_lastY))) {
            returnToParent();
        }
        break;
    default:
        break;
    }
}

void omMarkMenuWindow::deactivated() {
    postClose();
}

void omMarkMenuWindow::pointerMove(int32_t px, int32_t py) {
    // Moves of less than 3 pixels, horizontal plus vertical, are ignored so that a trembling hand
    // does not restart the timers. From the last point (1, 1) is ignored and (2, 1) is taken.
    if (m_closed || m_choosing || m_clicked || std::abs(px - m_lastX) + std::abs(py - m_lastY) < 3) {
        return;
    }
    const int32_t c = centre();
    const double d = std::hypot(double(px - c), double(py - c));
    if (d > c - 16) {
        // The end of the drawn line stays 16 pixels inside the circle. With c = 100 and the
        // pointer at x = 220 on the centre's height, d is 120 and the line ends at 100 + 84 / 120
        // * 120 = 184. Tracking below still uses the real position.
        m_pointerX = int32_t(c + (c - 16) / d * (px - c));
        m_pointerY = int32_t(c + (c - 16) / d * (py - c));
    } else {
        m_pointerX = px;
        m_pointerY = py;
    }
    // Menu coordinates are relative to the centre with y up, so a pointer above the centre gives a
    // positive my.
    const float mx = float(px - c), my = float(c - py);
    bool repaintNeeded = false;
    // While the pointer is back over the parent, this menu is not tracked and its highlight stays
    // as it was.
    const bool back = m_menu.isBackInParent(mx, my);
    if (back) {
        startTimer(5, 600);
    } else {
        m_menu.track(mx, my, false);
        if (m_menu.trackDone()) {
            omMarkItem* h = m_menu.highlightedItem();
            if (m_menu.isExpanded() || h == nullptr || h->submenu() == nullptr) {
                startTimer(5, 600);
            } else {
                // Stored before the call, because openSubmenu places the submenu from m_lastX and
                // m_lastY.
                m_lastX = px;
                m_lastY = py;
                openSubmenu();  // a collapsed menu passes straight into the submenu
                return;
            }
        }
    }
    if (m_menu.parent() != nullptr && m_menu.parent()->isCentreHot() != back) {
        // The parent's centre shows hot as a sign that resting here returns to it.
        m_menu.parent()->setCentreHot(back);
        repaintNeeded = true;
    } else {
        repaintNeeded = m_menu.trackDone();
    }
    if (repaintNeeded && m_host->widget) {
        // update() shows the presented buffer again; the changed state is drawn into a new one by
        // the next paint() of timer 4.
        m_host->widget->update();
    }
    updateTooltip(px, py, false);
    if (!m_menu.isExpanded()) {
        // Restarted with each accepted move, so a collapsed menu expands only after the pointer
        // has rested for 100 ms.
        startTimer(1, 100);
    }
    m_lastX = px;
    m_lastY = py;
}

void omMarkMenuWindow::buttonRelease(int32_t px, int32_t py) {
    if (m_closed) {
        return;
    }
    const int32_t c = centre();
    if (!m_menu.isExpanded() && m_menu.chosenItem() != nullptr) {
        // A stroke on a collapsed menu made a choice. The item is shown at the pointer for 100 ms
        // before the window closes.
        m_choosing = true;
        paint();
        startTimer(2, 100);
    } else if (!m_menu.isExpanded() && m_flashOnClick &&
               std::hypot(double(px - c), double(c - py)) < double(m_menu.itemRadius())) {
        // A click near the centre of a collapsed menu shows the expanded menu for 100 ms, as a
        // hint of what it holds.
        m_clicked = true;
        m_menu.expand();
        paint();
        startTimer(3, 100);
    } else {
        // An expanded menu closes without a flash, and runMenuWindow then reads its chosen item.
        postClose();
    }
}

void omMarkMenuWindow::openSubmenu() {
    omMarkItem* item = m_menu.highlightedItem();
    omMarkMenu* sub = item != nullptr ? item->submenu() : nullptr;
    if (sub == nullptr) {
        return;
    }
    const int32_t c = centre();
    // The pointer's position on the screen: a menu at 500 with c = 100 and m_lastX = 170 gives
    // 570.
    const int32_t qx = m_screenX - c + m_lastX, qy = m_screenY - c + m_lastY;
    int32_t openX = qx, openY = qy;
    if (sub->isLinear()) {
        sub->setOriginItem(item);
        // A list opens at the item's top right corner; top() is y up and so is subtracted.
        openX = m_screenX + int32_t(item->right());
        openY = m_screenY - int32_t(item->top());
        sub->setParentOffset(-item->right(), -item->top());
    } else {
        m_menu.collapse();
        // The offset leads from the submenu back to this menu's centre, y up. Opened at 570 from
        // 500 it is -70, and returnToParent computes 570 - 70 = 500.
        sub->setParentOffset(float(m_screenX - qx), float(qy - m_screenY));
    }
    // Closed first, which releases the mouse and hides this window before the next one takes the
    // grab.
    close();
    sub->setParent(&m_menu);
    // Runs nested inside this handler. This window's run() returns after the submenu is finished
    // and passes on its result.
    m_result = sub->show(openX, openY, true);
    postClose();
}

void omMarkMenuWindow::returnToParent() {
    omMarkMenu* parent = m_menu.parent();
    if (parent == nullptr) {
        return;
    }
    float ox = 0, oy = 0;
    m_menu.parentOffset(ox, oy);
    m_menu.collapse();
    parent->setCentreHot(false);
    close();
    // The parent is shown in a new window nested inside this one, so the result travels outward
    // through each window in turn.
    m_result = parent->show(int32_t(ox) + m_screenX, m_screenY - int32_t(oy), true);
    postClose();
}

// Works out the text, position and visibility of the tip. A forced call or a finished track takes
// over the item's text and place; other moves merely test whether the pointer is still on the
// item.
void omMarkMenuWindow::updateTooltip(int32_t px, int32_t py, bool forced) {
    if (m_closed || !m_menu.isExpanded() || !m_menu.tooltipsEnabled()) {
        return;
    }
    const int32_t c = centre();
    omMarkItem* item = m_menu.highlightedItem();
    bool show = false;
    if ((forced || m_menu.trackDone()) && item != nullptr) {
        m_tooltipText = item->tooltip();
        const omMarkPosition a = item->anchor();
        const float w = item->width(), h = item->height();
        // Puts the tip 7 pixels inside the item's lower right corner: a menu at 500, an anchor at
        // 60 and a width of 40 give 500 + 60 + 20 - 7 = 573.
        m_tipX = int32_t(float(m_screenX) + a.x() + w / 2 - 7);
        m_tipY = int32_t(float(m_screenY) - a.y() + h / 2 - 7);
        // Measured, never shown: the size keeps the tip on the pointer's screen.
        const QFontMetrics metrics{QFont()};
        const QSize size = metrics.size(0, QString::fromUtf8(m_tooltipText.c_str())) + QSize(8, 6);
        if (qGuiApp != nullptr) {
            const QScreen* screen = QGuiApplication::screenAt(QPoint(m_screenX - c + px, m_screenY - c + py));
            if (screen == nullptr) {
                // A pointer outside every screen falls back to the primary one.
                screen = QGuiApplication::primaryScreen();
            }
            if (screen != nullptr) {
                const QRect r = screen->geometry();
                m_tipX = std::max(m_tipX, r.left());
                m_tipY = std::max(m_tipY, r.top());
                // The right and bottom limits come last, so they win for a tip larger than the
                // screen.
                m_tipX = std::min(m_tipX, r.left() + r.width() - size.width());
                m_tipY = std::min(m_tipY, r.top() + r.height() - size.height());
            }
        }
        show = item->contains(float(px - c), float(c - py));
    } else if (!(forced || m_menu.trackDone())) {
        show = item != nullptr && item->contains(float(px - c), float(c - py));
    }
    m_tooltipShown = show;
}

void omMarkMenuWindow::paint() {
    if (m_closed) {
        return;  // the window is gone: nothing to draw on
    }
    // The frame is built off screen in full and then handed over, so a half-drawn menu is not
    // shown.
    QImage buffer(m_side, m_side, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the buffer is copied below; QImage shares its
        // pixels between copies, so drawing must be over by then.
        QPainter painter(&buffer);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        const int32_t c = centre();
        omWinMarkRender render(painter, c, c);
        m_menu.draw(render, true);
        const float mx = float(m_pointerX - c), my = float(c - m_pointerY);
        if (!m_menu.isOutside() && !m_clicked && !m_menu.isLinear() && !m_menu.isInList(mx, my)) {
            // The stroke line runs from the centre to the limited pointer position. It is left out
            // for lists, after a click and when the menu counts the pointer as outside.
            render.drawLine(0, 0, mx, my);
        }
        if (m_choosing && m_menu.chosenItem() != nullptr) {
            m_menu.chosenItem()->drawAt(mx, my, render);
        }
    }
    g_lastPresented = buffer;
    if (m_host->widget) {
        m_host->widget->present(buffer);
    }
}

// ---- the render ----------------------------------------------------------------------------------------

void omWinMarkRender::drawLine(float x1, float y1, float x2, float y2) {
    QPen pen(QColor(0, 0x55, 0xA4));
    pen.setWidthF(2);
    m_painter.setPen(pen);
    // Screen y grows downward, so menu y is subtracted from the origin here and in the other draw
    // methods.
    m_painter.drawLine(QPointF(m_originX + x1, m_originY - y1), QPointF(m_originX + x2, m_originY - y2));
}

void omWinMarkRender::drawPanel(float x, float y, float w, float h) {
    // Without this test the two wider fills would still draw a 4 pixel border for an empty panel.
    if (w == 0 || h == 0) {
        return;
    }
    const float left = float(m_originX) + x, top = float(m_originY) - y;
    // Three stacked fills make a raised edge: 2 light pixels remain at the left and top, 2 dark
    // ones at the right and bottom. The order matters, as each fill covers part of the one before.
    // Here x and y give the top left corner, not the centre.
    m_painter.fillRect(QRectF(left - 2, top - 2, w + 4, h + 4), kButtonHighlight);
    m_painter.fillRect(QRectF(left, top, w + 2, h + 2), kButtonShadow);
    m_painter.fillRect(QRectF(left, top, w, h), kMenu);
}

void omWinMarkRender::drawCentre(bool hot) {
    QPen pen(kMenuText);
    pen.setWidthF(2);
    m_painter.setPen(pen);
    m_painter.setBrush(hot ? kHighlight : kMenu);
    m_painter.drawEllipse(QPointF(m_originX, m_originY), 6, 6);
    // The painter is shared with later drawing, and a brush left set would fill shapes meant as
    // outlines.
    m_painter.setBrush(Qt::NoBrush);
}

void omWinMarkRender::drawImage(const void* image, float x, float y) {
    // The pointer must refer to a QImage, as the cast cannot check it.
    const auto* picture = static_cast<const QImage*>(image);
    if (picture == nullptr || picture->isNull()) {
        return;
    }
    const int w = picture->width(), h = picture->height();
    // Centres the picture on the point: origin 100, x = 60 and a width of 40 place its left edge
    // at 140. Fractions of x and y are cut off.
    m_painter.drawImage(QPoint(m_originX + int(x) - w / 2, m_originY - h / 2 - int(y)), *picture);
}

void omWinMarkRender::drawTextItem(const omMarkTextItem& item, float x, float y) {
    // Here x and y are the item's centre, from which the top left corner is derived.
    const float w = item.width(), h = item.height();
    const float cx = float(m_originX) + x, cy = float(m_originY) - y;
    const float left = cx - w / 2, top = cy - h / 2;
    QFont font(item.font.face.empty() ? QStringLiteral("Sans Serif") : QString::fromStdString(item.font.face));
    // Qt does not accept a pixel size of zero or less.
    font.setPixelSize(std::max(1, item.font.size));
    // Style 1 is bold, 2 italic, 3 both and 4 underlined; other values are plain.
    font.setBold(item.font.style == 1 || item.font.style == 3);
    font.setItalic(item.font.style == 2 || item.font.style == 3);
    font.setUnderline(item.font.style == 4);
    if (!item.isListItem()) {
        m_painter.fillRect(QRectF(left - 2, top - 2, w + 4, h + 4), kButtonHighlight);
        m_painter.fillRect(QRectF(left, top, w + 2, h + 2), kButtonShadow);
    } else if (item.separatorAfter()) {
        m_painter.setPen(QPen(kButtonShadow, 1));
        // A dark line with a light one directly below it looks like an engraved groove.
        m_painter.drawLine(QPointF(left, top + h), QPointF(left + w, top + h));
        m_painter.setPen(QPen(kButtonHighlight, 1));
        m_painter.drawLine(QPointF(left, top + h + 1), QPointF(left + w, top + h + 1));
    }
    QColor text = kMenuText, background = kMenu;
    if (item.state() == omMarkItem::kDisabled) {
        text = kGreyText;
    } else if (item.state() == omMarkItem::kHighlighted) {
        text = kHighlightText;
        background = kHighlight;
    }
    m_painter.fillRect(QRectF(left, top, w, h), background);
    // Leaves a strip as wide as the item is high on both sides, for the box on the left and the
    // arrow on the right. A 112 by 20 item keeps 72 pixels for text.
    const QRectF area(cx - w / 2 + h, top, w - 2 * h, h);
    const QFontMetrics metrics(font);
    // Cut at a word boundary with an ellipsis when the label does not fit.
    QString label = QString::fromUtf8(item.label().c_str());
    if (metrics.horizontalAdvance(label) > area.width()) {
        QStringList words = label.split(QLatin1Char(' '));
        // "Rotate Canvas Left" is tried as "Rotate Canvas..." and then as "Rotate...". The last
        // word is kept, and if it is still too long, elidedText cuts it by letters.
        while (words.size() > 1 && metrics.horizontalAdvance(words.join(QLatin1Char(' ')) + QStringLiteral("...")) >
                                       area.width()) {
            words.removeLast();
        }
        label = metrics.elidedText(words.join(QLatin1Char(' ')) + QStringLiteral("..."), Qt::ElideRight,
                                   int(area.width()));
    }
    const int flags = Qt::AlignVCenter | (item.isListItem() ? Qt::AlignLeft : Qt::AlignHCenter);
    m_painter.setFont(font);
    if (item.state() == omMarkItem::kDisabled) {
        // A white copy one pixel lower and to the right, drawn under the grey text, gives the
        // engraved look of a disabled label.
        m_painter.setPen(kButtonHighlight);
        m_painter.drawText(area.translated(1, 1), flags, label);
    }
    m_painter.setPen(text);
    m_painter.drawText(area, flags, label);
    if (item.submenu() != nullptr) {
        // The arrow's tip lies half the item's height in from the right edge. An item with a
        // submenu gets the arrow and no box, even if it is also a check box or radio item.
        const float tx = cx + w / 2 - h / 2;
        QPainterPath arrow;
        arrow.moveTo(tx, cy);
        arrow.lineTo(tx - 4, cy + 4);
        arrow.lineTo(tx - 4, cy - 4);
        arrow.closeSubpath();
        m_painter.fillPath(arrow, text);
    } else if (item.isCheckBox() || item.isRadio()) {
        // The box keeps 3 pixels free above and below: an item 20 high gets a box of 14.
        const float s = h - 6;
        m_painter.setPen(QPen(text, 1));
        m_painter.setBrush(Qt::NoBrush);
        const QRectF box(left + 3, top + 3, s, s);
        if (item.isCheckBox()) {
            m_painter.drawRect(box);
            if (item.ticked()) {
                m_painter.drawLine(box.topLeft(), box.bottomRight());
                m_painter.drawLine(box.topRight(), box.bottomLeft());
            }
        } else {
            m_painter.drawEllipse(box);
            if (item.ticked()) {
                m_painter.setBrush(text);
                // The dot sits 2 pixels inside the ring, so a ring of 14 holds a dot of 10.
                m_painter.drawEllipse(QRectF(left + 5, top + 5, s - 4, s - 4));
                m_painter.setBrush(Qt::NoBrush);
            }
        }
    }
}

void omWinMarkRender::drawOptionBox(float x, float y, float size, int32_t state) {
    QColor foreground = kMenuText, background = kMenu;
    if (state == omMarkItem::kDisabled) {
        foreground = kGreyText;
    } else if (state == omMarkItem::kHighlighted) {
        foreground = kHighlightText;
        background = kHighlight;
    }
    const float left = float(m_originX) + x - size / 2, top = float(m_originY) - y - size / 2, s = size - 10;
    m_painter.fillRect(QRectF(left, top, size, size), background);
    // Two overlapping squares, each 10 pixels smaller than the box: a filled one up and to the
    // right, then an outlined one down and to the left over it. In the reverse order the filled
    // square would hide part of the outline.
    m_painter.fillRect(QRectF(left + 5, top + 3, s, s), foreground);
    m_painter.fillRect(QRectF(left + 3, top + 5, s, s), background);
    m_painter.setPen(QPen(foreground, 1));
    m_painter.drawRect(QRectF(left + 3, top + 5, s, s));
}

void omWinMarkRender::translate(float dx, float dy) {
    // The origin is whole pixels, so fractions of a shift are dropped at each call.
    m_originX += int32_t(dx);
    m_originY -= int32_t(dy);
}

// ---- the script ----------------------------------------------------------------------------------------

void omMarkMenuScript::install(std::deque<Step> steps) {
    // From here on, run() makes no widget and takes its events from the queue.
    g_scripted = true;
    g_steps = std::move(steps);
}
void omMarkMenuScript::uninstall() {
    g_scripted = false;
    g_steps.clear();
}
bool omMarkMenuScript::installed() {
    return g_scripted;
}
std::deque<omMarkMenuScript::Step>& omMarkMenuScript::steps() {
    return g_steps;
}
int64_t omMarkMenuScript::now() {
    return g_now;
}

// Moves the clock forward and fires the timers that fall due, earliest first, until the time is
// used up or the window closes. Waiting 100 ms from the start of a radial menu fires timer 4 at
// 20, 40, 60 and 80, and then timer 1 at 100 before timer 4 at 100.
void omMarkMenuScript::advance(omMarkMenuWindow& window, int32_t ms) {
    const int64_t end = g_now + ms;
    while (!window.closed()) {
        auto& timers = window.m_host->testTimers;
        int32_t next = -1;
        // One past the end, so a timer due exactly at the end still fires.
        int64_t due = end + 1;
        for (const auto& [id, t] : timers) {
            // The strict comparison lets the lowest id win when two timers are due at the same
            // time.
            if (t.due < due) {
                due = t.due;
                next = id;
            }
        }
        if (next < 0) {
            break;
        }
        g_now = due;
        // Rescheduled before the call, because timer() may stop this timer and erase its entry.
        // The step of at least 1 keeps a zero interval from looping without end.
        timers[next].due += std::max(1, timers[next].interval);
        window.timer(next);
        if (window.m_closePending && !window.m_closed) {
            window.close();
        }
    }
    // A timer may have opened a submenu whose own steps moved the clock past this end; time must
    // not run back.
    g_now = std::max(g_now, end);
}

// The coordinates are window pixels measured from the top left corner, as the widget's mouse
// events give them.
omMarkMenuScript::Step omMarkMenuScript::move(int32_t px, int32_t py) {
    return [px, py](omMarkMenuWindow& w) { w.pointerMove(px, py); };
}
omMarkMenuScript::Step omMarkMenuScript::release(int32_t px, int32_t py) {
    return [px, py](omMarkMenuWindow& w) { w.buttonRelease(px, py); };
}
omMarkMenuScript::Step omMarkMenuScript::wait(int32_t ms) {
    return [ms](omMarkMenuWindow& w) { advance(w, ms); };
}
omMarkMenuScript::Step omMarkMenuScript::deactivate() {
    return [](omMarkMenuWindow& w) { w.deactivated(); };
}
