/*
 * Stacks a title bar, a content frame and a resize grip in one layout and keeps their look in step
 * with docking. The title's signals lead to the window's close and hover slots, and the title is
 * also registered as the move grip, whose events pass through moveGripEventFilter. onDockChanged
 * turns the docked edge into the "dock" property and then hands over to TpQWindow, as the other
 * overrides do after their own work.
 */
#include "UI/Qt/VerticalResizableWindow.h"

#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "Base/QtText.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Docking/DockAttribute.h"
#include "Toolkit/Docking/WindowDockStyle.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/DecoratedWindow.h"
#include "UI/Qt/DockableObject.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"

TpQVerticalResizableWindow::TpQVerticalResizableWindow(int gripKind, QWidget* parent)
    : TpQWindow(parent), m_content(nullptr), m_title(nullptr), m_grip(nullptr) {
    auto* layout = new QVBoxLayout;
    layout->setObjectName(QStringLiteral("paneLayout"));
    // With no margins and no spacing the three parts touch each other and the window's edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setLayout(layout);

    m_title = new TpQWindowTitle(this);
    connect(m_title, &TpQWindowTitle::closeButtonClicked, this, &TpQVerticalResizableWindow::closeButtonClicked);
    connect(m_title, &TpQWindowTitle::hoverChanged, this, &TpQVerticalResizableWindow::onTitleBarHoverChanged);
    layout->addWidget(m_title);
    addMoveGrip(m_title);

    m_content = new QFrame(this);
    m_content->setObjectName(QStringLiteral("verticalResizableWindowContent"));
    m_content->setFrameShape(QFrame::StyledPanel);
    m_content->setFrameShadow(QFrame::Sunken);
    layout->addWidget(m_content);

    m_grip = new TpQWindowResizeGrip(gripKind, this);
    layout->addWidget(m_grip);

    updateGeometry();
    proxy()->dockStyle()->addMainWindowDock(0, 12);
}

void TpQVerticalResizableWindow::setTitle(const omString::IString& englishText) {
    if (m_title == nullptr) {
        return;
    }
    omResourceManager::instance();
    // The English text is the lookup key, and it is shown as it stands when there is no resource
    // manager.
    const omString::IString text = omResourceManager::current != nullptr
                                       ? omResourceManager::current->localizedString(englishText, englishText)
                                       : englishText;
    m_title->setText(omStringToQString(text));
}

omString::IString TpQVerticalResizableWindow::title() const {
    return m_title != nullptr ? qStringToIString(m_title->text()) : omString::IString();
}

bool TpQVerticalResizableWindow::isTitleStripOnScreen(const QRect& rect) {
    const QRect strip(rect.x(), rect.y(), rect.width(), scaleByWidgetDpi(20, this));
    // The margin is never more than half the strip's width or height, so a narrow strip is not
    // shrunk past nothing. At scale 1 a strip 300 wide has a margin of 5, and one 6 wide has 3.
    const int margin = std::min({scaleByWidgetDpi(5, this), strip.width() / 2, strip.height() / 2});
    return rectVisibleOnScreens(strip, margin);
}

void TpQVerticalResizableWindow::setDockProperty(QWidget* widget, const char* name, const QVariant& value) {
    if (widget == nullptr) {
        return;
    }
    widget->setProperty(name, value);
    // Qt does not match style-sheet rules again when a dynamic property changes; removing and
    // applying the style makes it do so.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void TpQVerticalResizableWindow::onDockChanged(omUI::DockAttribute* attribute, bool docked) {
    QVariant value = QStringLiteral("floating");
    if (docked) {
        const int edge = attribute != nullptr ? attribute->edges() : 0;
        // Edge 4 gives "left" and 8 gives "right". Any other value, or a null attribute, gives an
        // invalid QVariant, which removes the dynamic property, so that none of the three names
        // matches.
        value = edge == 4 ? QVariant(QStringLiteral("left")) : edge == 8 ? QVariant(QStringLiteral("right")) : QVariant();
    }
    setDockProperty(m_title, "dock", value);
    setDockProperty(m_grip, "dock", value);
    setDockProperty(this, "dock", value);
    update();
    TpQWindow::onDockChanged(attribute, docked);
}

void TpQVerticalResizableWindow::dragMoveTo(QPoint globalPos) {
    TpQWindow::dragMoveTo(globalPos);
}

bool TpQVerticalResizableWindow::moveGripEventFilter(QObject* o, QEvent* e) {
    if (o == m_title && (e->type() == QEvent::Enter || e->type() == QEvent::Leave)) {
        update();
    }
    return TpQWindow::moveGripEventFilter(o, e);
}

bool TpQVerticalResizableWindow::event(QEvent* e) {
    if (e->type() == TpQScaleFactorChangedEvent::eventType() && isInitialized()) {
        // The qualified call runs QWidget's own updateGeometry, which tells a parent layout that
        // the size hint may have changed.
        QWidget::updateGeometry();
    }
    return TpQWindow::event(e);
}
