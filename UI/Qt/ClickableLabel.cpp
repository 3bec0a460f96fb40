/*
 * Provides a label that reports presses and can paint a small icon in its lower right corner, and
 * a section title built from a toggle arrow and such a label. The label turns hover events into a
 * dynamic property that style sheets can select on. In the title, clicks on the arrow, presses on
 * the label and presses on the bare frame meet in onClicked, which flips the collapsed flag and
 * emits the title's id. Both classes watch for the scale factor event, because their sizes are
 * worked out in pixels for the widget's current scale.
 */
#include "UI/Qt/ClickableLabel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/ImageButtons.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"

// ---- TpQClickableLabel -----------------------------------------------------------------------------------

TpQClickableLabel::TpQClickableLabel(QWidget* parent) : QLabel(parent) {
    setProperty("labelHovered", false);
    // Without this attribute Qt does not send the hover events that event() waits for.
    setAttribute(Qt::WA_Hover);
}

TpQClickableLabel::TpQClickableLabel(const QString& text, QWidget* parent) : TpQClickableLabel(parent) {
    setText(text);
}

TpQClickableLabel::~TpQClickableLabel() = default;

// Switching off also frees the picture; cornerPixmap loads it again when needed. The icon is still
// painted if the always flag is set, since paintEvent tests that flag first.
void TpQClickableLabel::setCornerIconEnabled(bool on) {
    m_cornerIconEnabled = on;
    if (!on) {
        m_cornerPixmap.reset();
    }
}

void TpQClickableLabel::setCornerIconAlways(bool on) {
    m_cornerIconAlways = on;
}

void TpQClickableLabel::setHovered(bool on) {
    m_hovered = on;
    setProperty("labelHovered", on);
    // Qt does not reapply a style sheet when a dynamic property changes, so the style is taken off
    // and put on again to make selectors on labelHovered take effect.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void TpQClickableLabel::mousePressEvent(QMouseEvent* event) {
    (void)event;
    // The event stays accepted, so Qt does not pass it on to the parent. In a section title this
    // keeps one press from flipping the state twice, through the label's signal and through the
    // frame.
    emit clicked();
}

bool TpQClickableLabel::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::HoverEnter) {
        setHovered(true);
    } else if (type == QEvent::HoverLeave) {
        setHovered(false);
    } else if (type == TpQScaleFactorChangedEvent::eventType()) {
        update();
    }
    return QLabel::event(event);
}

// The picture is kept until the scale changes: any scale above 1 loads the @2x file, and the pixel
// ratio set on it serves as the key of the cache. The reference holds only until the picture is
// reloaded or dropped.
const QPixmap& TpQClickableLabel::cornerPixmap(float scale) {
    if (!m_cornerPixmap || m_cornerPixmap->devicePixelRatio() != static_cast<qreal>(scale)) {
        m_cornerPixmap = std::make_unique<QPixmap>(scale > 1.0f
                                                       ? QStringLiteral(":/Images/BrushProperty/BrushProperty_icon_corner@2x.png")
                                                       : QStringLiteral(":/Images/BrushProperty/BrushProperty_icon_corner.png"));
        m_cornerPixmap->setDevicePixelRatio(scale);
    }
    return *m_cornerPixmap;
}

QRect TpQClickableLabel::cornerIconRect() {
    const float scale = dpiScaleForWidget(this);
    const QPixmap& pixmap = cornerPixmap(scale);
    QSizeF size = pixmap.size();
    // The @2x file is drawn at its full pixel size only at scale 2. At 1.5 the factor is 0.75, so
    // a picture 20 pixels wide is drawn 15 wide.
    if (scale > 1.0f) {
        size *= scale * 0.5;
    }
    const int drawWidth = static_cast<int>(size.width());
    const int drawHeight = static_cast<int>(size.height());
    // The margin is negative, which moves the icon outwards. With m = -1, a label 100 wide and an
    // icon 10 wide, the left edge is at 91 and the last column falls just outside the label.
    const int m = scaleByWidgetDpi(-1, this);
    return QRect(width() - m - drawWidth, height() - m - drawHeight, drawWidth, drawHeight);
}

void TpQClickableLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!m_cornerIconAlways && !(m_hovered && m_cornerIconEnabled)) {
        return;
    }
    // This call also loads the picture for the current scale, so it has to come before
    // m_cornerPixmap is dereferenced below.
    const QRect target = cornerIconRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, *m_cornerPixmap);
}

// ---- TpQClickableSectionTitle ----------------------------------------------------------------------------

namespace {

const QString kSectionTitleStyle = QStringLiteral(
    "QFrame { \n   padding: 0px 0px 0px %1px; \n   min-height: %2px; \n   max-height: %2px; \n"
    "   border-bottom: %4px solid #c3c4c8; \n} \n QLabel { \n   min-height: %2px; \n   max-height: %2px; \n"
    "   padding: 0px 0px 0px %3px; \n   font-size: %5px; \n} \n");

}  // namespace

TpQClickableSectionTitle::TpQClickableSectionTitle(int id, QWidget* parent) : QFrame(parent), m_id(id) {
    setObjectName(QStringLiteral("sectionTitleWidget"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_arrow = new TpQToggleButton(this);
    m_arrow->setRep(new TpQIconRep(omString::CString(""), omString::IString(u"BrushProperty_expand_arrow.png"),
                                   omString::IString(u"BrushProperty_expand_arrow.png"),
                                   omString::IString(u"BrushProperty_collapse_arrow.png"), omString::IString()));
    connect(m_arrow, &QPushButton::clicked, this, &TpQClickableSectionTitle::onClicked);

    m_label = new TpQClickableLabel(this);
    m_label->setObjectName(QStringLiteral("sectionTitle"));
    connect(m_label, &TpQClickableLabel::clicked, this, &TpQClickableSectionTitle::onClicked);

    layout->addWidget(m_arrow, 0, Qt::AlignVCenter);
    layout->addWidget(m_label, 0, Qt::AlignVCenter);
    applyStyle();
}

void TpQClickableSectionTitle::setText(const QString& text) {
    m_label->setText(text);
}

// The arrow's toggled state means collapsed, the opposite of the argument.
void TpQClickableSectionTitle::setExpanded(bool expanded) {
    m_collapsed = !expanded;
    m_arrow->setToggled(!expanded);
}

// Only the flag changes here; setExpanded is what sets the flag and the arrow together.
void TpQClickableSectionTitle::onClicked() {
    m_collapsed = !m_collapsed;
    emit sectionTitleClicked(m_id);
}

void TpQClickableSectionTitle::mousePressEvent(QMouseEvent* event) {
    // The arrow passes on the presses it does not take (other buttons than the left one); they are
    // the arrow's, which flipped already, not the frame's.
    if (childAt(event->position().toPoint()) == m_arrow) {
        return;
    }
    onClicked();
}

bool TpQClickableSectionTitle::event(QEvent* event) {
    if (event->type() == TpQScaleFactorChangedEvent::eventType()) {
        applyStyle();
    }
    return QFrame::event(event);
}

// Needs the arrow, so the constructor calls it last. The style sheet holds finished pixel values,
// so it has to be built again after each scale change.
void TpQClickableSectionTitle::applyStyle() {
    auto s = [this](int n) { return scaleByWidgetDpi(n, this); };
    m_arrow->setFixedSize(s(7), s(7));
    // Each arg() fills every place of the lowest number still left, so the calls must follow the
    // numbering: 18 is the frame's left padding, 33 the height used in four places, 4 the label's
    // padding, 1 the border and 11 the font size.
    setStyleSheet(kSectionTitleStyle.arg(s(18)).arg(s(33)).arg(s(4)).arg(s(1)).arg(s(11)));
}
