#include "UI/Qt/QHUDText.h"

#include <QPainter>
#include <QRegion>
#include <QTimer>

#include <cmath>

#include "Base/QtText.h"
#include "Canvas/View/CanvasWidgets.h"
#include "Toolkit/Platform/Factory.h"
#include "Toolkit/Windows/Window.h"
#include "Tools/Framework/HudText.h"
#include "Tools/Framework/ToolOptionsPanel.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "UI/Qt/QtWindowMgr.h"

namespace {

// The label's distance from the main window's top, or from its bottom.
constexpr int kLabelInset = 60;

}  // namespace

TpQHUDText::TpQHUDText() : m_label(this) {
    m_label.setObjectName(QStringLiteral("HUDLabel"));
    m_label.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_label.hide();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // The window system's input shape is emptied too, so that clicks reach the canvas underneath.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint |
                   Qt::WindowTransparentForInput);
    attachToMainWindow(this);
    fitToMainWindow();
    updateMask();
    QTimer::singleShot(10, this, [this] { show(); });
}

TpQHUDText* TpQHUDText::instance() {
    return TpQWindowMgr::instance()->hudText();
}

void TpQHUDText::setHUDText(const omString::String& text) {
    m_label.setText(omStringToQString(text));
    m_label.adjustSize();
    updatePosition();
}

void TpQHUDText::showHUD() {
    updatePosition();
    if (m_label.isHidden()) {
        m_label.show();
    }
    updateMask();
    show();
}

void TpQHUDText::hideHUD() {
    m_label.hide();
    setFixedSize(1, 1);
    updateMask();
}

void TpQHUDText::fitToMainWindow() {
    int x = 0;
    int y = 0;
    mainWindowOrigin(&x, &y);
    move(x, y);
    const QSize size = mainWindowSize();
    setFixedSize(size.isValid() ? size : QSize(1, 1));
}

void TpQHUDText::updatePosition() {
    fitToMainWindow();
    int y = scaleByWidgetDpi(kLabelInset, this);
    TpToolPaneController* pane = TpToolPaneController::instance();
    omUI::Factory* factory = omUI::Factory::instance();
    omUI::Window* main = factory != nullptr ? factory->mainWindow() : nullptr;
    if (pane != nullptr && main != nullptr && pane->isToolPaneVisible()) {
        // Compared top-down, as on the screen: a tool pane whose top lies below the main window's
        // middle sends the label to the bottom.
        const double scale = dpiScaleForWidget(this);
        const QRect mainRect = qtRectFromToolkit(main->pixelFrame());
        const double mainY = mainRect.y() / scale;
        const double mainHeight = mainRect.height() / scale;
        const QRect paneRect = qtRectFromToolkit(pane->toolPaneFrame());
        if (paneRect.y() > mainY + mainHeight / 2) {
            y = height() - scaleByWidgetDpi(kLabelInset, this);
        }
    }
    m_label.move((width() - m_label.sizeHint().width()) / 2, y);
    updateMask();
}

void TpQHUDText::mainWindowMinimized(bool minimized) {
    if (minimized) {
        hide();
    }
}

void TpQHUDText::updateMask() {
    // An empty region would remove the mask altogether; one pixel is the least that stays masked.
    setMask(m_label.isVisibleTo(this) ? QRegion(m_label.geometry()) : QRegion(0, 0, 1, 1));
}

void TpQHUDText::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(rect(), QColor(0, 0, 0, 0));
}

namespace {

class HudReadoutOverLabel final : public TpHudReadout {
public:
    void setHUDText(const omString::IString& text) override { TpQHUDText::instance()->setHUDText(text); }
    void showHUD() override { TpQHUDText::instance()->showHUD(); }
    void hideHUD() override { TpQHUDText::instance()->hideHUD(); }
};

}  // namespace

void installHudReadout() {
    static HudReadoutOverLabel readout;
    TpHudReadout::install(&readout);
    TpCanvasWidgetHooks hooks = TpCanvasWidgetHooks::current();
    hooks.setHudText = [](const omString::IString& text) { TpQHUDText::instance()->setHUDText(text); };
    hooks.showHud = [](bool on) { on ? TpQHUDText::instance()->showHUD() : TpQHUDText::instance()->hideHUD(); };
    TpCanvasWidgetHooks::install(hooks);
}
