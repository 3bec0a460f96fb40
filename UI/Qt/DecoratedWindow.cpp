/*
 * Builds a tool window from a title bar over a content widget, and provides a strip that resizes
 * or toggles its parent. Clicks on the close button travel from the button through the title to
 * the window's own closeButtonClicked. A drag on the grip changes the parent's geometry, and the
 * parent's resize event comes back through the grip's event filter, which lays the strip along the
 * new bottom edge. Title and grip recompute their scaled sizes when the scale-change event reaches
 * them.
 */
#include "UI/Qt/DecoratedWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "Toolkit/Docking/WindowDockStyle.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/DockableObject.h"
#include "UI/Qt/ImageButtons.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "UI/Qt/WidgetStyle.h"

namespace {

// Screen position in whole pixels, halves rounded away from zero: 100.5 becomes 101. Press and
// move both use it, so their differences are consistent.
QPoint roundedGlobal(const QMouseEvent* event) {
    const QPointF p = event->globalPosition();
    return QPoint(static_cast<int>(std::round(p.x())), static_cast<int>(std::round(p.y())));
}

// The grip's pictures by kind; the toggle kind's depends on its state.
QString gripImagePath(int kind, bool expanded) {
    // A kind without a picture gives an empty path, which loadImage() turns into a null pixmap and
    // paintEvent() takes as nothing to draw.
    switch (kind) {
        case TpQWindowResizeGrip::kCornerAndHeight:
        case TpQWindowResizeGrip::kWidth: return QStringLiteral(":/Images/Pane/window_resize_hv");
        case TpQWindowResizeGrip::kHeight: return QStringLiteral(":/Images/Pane/window_resize");
        case TpQWindowResizeGrip::kToggle:
            return expanded ? QStringLiteral(":/Images/Pane/window_collapse") : QStringLiteral(":/Images/Pane/window_expand");
        default: return QString();
    }
}

}  // namespace

// ---- TpQWindowTitle --------------------------------------------------------------------------------------

TpQWindowTitle::TpQWindowTitle(QWidget* parent)
    : QFrame(parent), m_layout(new QHBoxLayout), m_closeButton(new TpQIconButton(this)), m_label(new QLabel(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setLayout(m_layout);

    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The label takes the spare width, which keeps the fixed-size close button at the right end.
    m_label->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_label->setMargin(0);

    m_closeButton->setObjectName(QStringLiteral("WindowCloseButton"));
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    // A child without a cursor of its own would show the title's pointing hand.
    m_closeButton->setCursor(Qt::ArrowCursor);
    m_closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const char16_t* const* images = TpQWidgetStyle::closeButtonImages;
    m_closeButton->setRep(new TpQIconRep(omString::CString("WindowCloseButton"), omString::IString(images[0]),
                                         omString::IString(images[1]), omString::IString(images[2]),
                                         omString::IString(images[3])));
    connect(m_closeButton, &QPushButton::clicked, this, &TpQWindowTitle::closeButtonClicked);

    m_layout->addWidget(m_label);
    m_layout->addWidget(m_closeButton);
    // Comes last because it uses the layout, the label and the button.
    updateMetrics();
}

void TpQWindowTitle::setText(const QString& text) {
    m_label->setText(text);
}

QString TpQWindowTitle::text() const {
    return m_label->text();
}

void TpQWindowTitle::updateMetrics() {
    const auto s = [this](int pixels) { return scaleByWidgetDpi(pixels, this); };
    m_layout->setContentsMargins(0, 0, s(6), 0);
    setFixedHeight(s(20));
    m_label->setFixedHeight(s(20));
    m_label->setContentsMargins(0, s(3), 0, 0);
    QFont font = this->font();
    font.setPixelSize(s(12));
    m_label->setFont(font);
    // isHidden() is false for a child whose parent has merely not been shown yet, so the
    // constructor's call already sizes the button. A button hidden explicitly keeps its old size
    // until an update after it is shown again.
    if (!m_closeButton->isHidden()) {
        m_closeButton->setFixedSize(s(14), s(14));
        m_closeButton->setIconSize(QSize(s(14), s(14)));
    }
    updateGeometry();
}

// Both branches still pass the event on to QFrame. The property is set before the repolish, which
// reads it when matching the style rules.
bool TpQWindowTitle::event(QEvent* e) {
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
        const bool hover = e->type() == QEvent::Enter;
        setProperty("active", hover);
        // Style-sheet rules on the property apply only once the widget is polished again.
        style()->unpolish(this);
        style()->polish(this);
        emit hoverChanged(hover);
    } else if (e->type() == TpQScaleFactorChangedEvent::eventType()) {
        updateMetrics();
    }
    return QFrame::event(e);
}

// ---- TpQWindowResizeGrip ---------------------------------------------------------------------------------

TpQWindowResizeGrip::TpQWindowResizeGrip(int kind, QWidget* parent) : QFrame(parent), m_kind(kind) {
    // The grip is not told of its parent's size changes by itself; the filter lets it follow them.
    // Qt drops the filter when the grip is destroyed.
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without tracking, moves with no button down would not arrive and the cursor could not change
    // over the corner.
    setMouseTracking(true);
    setFrameShadow(QFrame::Sunken);
    setFrameShape(QFrame::StyledPanel);
    loadImage();
    updateGripGeometry();
}

// Emits toggleSize even if the state is unchanged, so a slot on that signal must not call back
// here without a check of its own.
void TpQWindowResizeGrip::setExpanded(bool expanded) {
    m_expanded = expanded;
    loadImage();
    update();
    emit toggleSize(expanded);
}

void TpQWindowResizeGrip::loadImage() {
    const QString path = gripImagePath(m_kind, m_expanded);
    if (path.isEmpty()) {
        m_image = QPixmap();
        return;
    }
    const bool high = dpiScaleForWidget(this) > 1.0f;
    m_image = QPixmap(path + (high ? QStringLiteral("@2x.png") : QStringLiteral(".png")));
}

void TpQWindowResizeGrip::updateGripGeometry() {
    QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return;
    }
    const int h = scaleByWidgetDpi(13, this);
    // The width is given, not fixed: a fixed width would hold a window whose layout holds the grip at
    // that width for good.
    setFixedHeight(h);
    // Coordinates are relative to the parent: with a height of 400 and a strip of 13, the top is
    // at 387.
    setGeometry(0, parent->height() - h, parent->width(), h);
}

void TpQWindowResizeGrip::updateCursor(QPoint pos) {
    // Starts from the kind each time, so a corner grip that fell back to height mode regains the
    // corner once the pointer returns to it. At width 300 with a picture 13 wide, the corner
    // covers x 287 to 299.
    m_mode = m_kind;
    if (m_kind == kCornerAndHeight) {
        const QRect corner(width() - m_image.width(), 0, m_image.width(), m_image.height());
        m_mode = corner.contains(pos) ? kCornerAndHeight : kHeight;
    }
    switch (m_mode) {
        case kCornerAndHeight: setCursor(Qt::SizeFDiagCursor); break;
        case kWidth: setCursor(Qt::SizeHorCursor); break;
        case kHeight: setCursor(Qt::SizeVerCursor); break;
        default: setCursor(Qt::PointingHandCursor); break;
    }
}

bool TpQWindowResizeGrip::event(QEvent* e) {
    if (e->type() == TpQScaleFactorChangedEvent::eventType()) {
        loadImage();
        updateGripGeometry();
    }
    return QFrame::event(e);
}

bool TpQWindowResizeGrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        updateGripGeometry();
    }
    // The filter merely watches; returning false lets the parent handle its own event.
    return false;
}

void TpQWindowResizeGrip::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_image.isNull()) {
        return;
    }
    const double s = dpiScaleForWidget(this);
    const double w = m_image.width() / s;
    const double h = m_image.height() / s;
    // Centres the picture vertically. The strip's height is halved as an integer before the
    // subtraction: 13 high with a picture 9 high gives 6 - 4.5, truncated to 1.
    const int y = static_cast<int>(height() / 2 - h * 0.5);
    int x = 0;
    if (m_kind == kCornerAndHeight || m_kind == kWidth) {
        x = static_cast<int>(width() - w);
    } else if (m_kind == kHeight || m_kind == kToggle) {
        x = static_cast<int>(width() / 2 - w * 0.5);
    }
    QPainter painter(this);
    painter.drawPixmap(QRect(x, y, static_cast<int>(w), static_cast<int>(h)), m_image);
}

void TpQWindowResizeGrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A toggle acts on the press itself and records no drag position.
    if (m_kind == kToggle) {
        m_expanded = !m_expanded;
        loadImage();
        update();
        emit toggleSize(m_expanded);
        return;
    }
    // A touch or pen press may come without a hover before it.
    updateCursor(event->position().toPoint());
    m_lastPosition = roundedGlobal(event);
}

void TpQWindowResizeGrip::mouseMoveEvent(QMouseEvent* event) {
    // A drag means the left button alone; no button, or a combination, is treated as hovering. The
    // mode is not worked out again during a drag, so a corner drag keeps both axes after the
    // pointer leaves the corner.
    if (event->buttons() != Qt::LeftButton) {
        updateCursor(event->position().toPoint());
        return;
    }
    // Global coordinates, because the grip moves with the parent's edge during the drag and local
    // ones would shift along with it.
    const QPoint position = roundedGlobal(event);
    int dx = position.x() - m_lastPosition.x();
    int dy = position.y() - m_lastPosition.y();
    switch (m_mode) {
        case kWidth: dy = 0; break;
        case kHeight: dx = 0; break;
        case kCornerAndHeight: break;
        // The toggle and the kind without resizing end here and leave the parent alone.
        default: return;
    }
    if (QWidget* parent = parentWidget()) {
        const QRect g = parent->geometry();
        // The top-left corner stays put and the step is added to the current size: from (500, 400)
        // to (510, 395), a 300 x 200 parent becomes 310 x 195.
        parent->setGeometry(g.x(), g.y(), g.width() + dx, g.height() + dy);
    }
    // Steps are added to a size that already holds the earlier ones, so the reference point has to
    // advance too; keeping the press position would count movement twice.
    m_lastPosition = position;
}

// ---- TpQDecoratedWindow ----------------------------------------------------------------------------------

TpQDecoratedWindow::TpQDecoratedWindow(QWidget* parent)
    : TpQWindow(parent), m_content(nullptr), m_title(nullptr) {
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setLayout(layout);
    m_title = new TpQWindowTitle(this);
    connect(m_title, &TpQWindowTitle::closeButtonClicked, this, &TpQDecoratedWindow::closeButtonClicked);
    // Added before the content, so it sits on top. Its vertical policy is fixed, which leaves the
    // remaining height to the content.
    layout->addWidget(m_title);
    addMoveGrip(m_title);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    // The style sheet's background; a plain widget draws none of its own.
    m_content->setAttribute(Qt::WA_StyledBackground);
    layout->addWidget(m_content);
    // Needs the proxy and its dock style to exist once the base constructor has run.
    proxy()->dockStyle()->addMainWindowDock(0, 12);
}

void TpQDecoratedWindow::setTitle(const QString& text) {
    m_title->setText(text);
}

QString TpQDecoratedWindow::title() const {
    return m_title->text();
}
