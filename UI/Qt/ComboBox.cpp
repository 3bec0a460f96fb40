/*
 * Paints the list rows through a delegate and keeps the current row's mark picture in step with
 * the display scale. A scale-change event resets the images of the shared icon rep, and the next
 * paint that finds the rep needing an update rebuilds the icon and hands it to the delegate. The
 * delegate asks the combo for its current index and scale at each paint, so it holds no row state
 * of its own. Opening the list can also restyle the combo, depending on its object name.
 */
#include "UI/Qt/ComboBox.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "UI/Qt/WidgetStyle.h"

namespace {

// Chained arg() calls fill the lowest-numbered marker left, in all its places, so the nine calls
// in showPopup() must follow the numbering here. A digit placed straight after a marker would be
// read as part of its number.
const QString kBrushTypeStyle = QStringLiteral(
    "QComboBox#brushTypeComboBox {  \n   border: %1px solid #c3c4c8; \n   min-height: %2px; \n   max-height: %2px; \n"
    "   color: #4a4d53; \n   border-radius: %3px; \n   padding-left: %4px; \n   font-size: %5px; \n} \n"
    "QComboBox QAbstractItemView{ \n   border: %1px solid #c3c4c8; \n} \n"
    "QComboBox#brushTypeComboBox::drop-down { \n   subcontrol-origin: padding; \n   subcontrol-position: center right; \n"
    "   left: %6px; \n   width: %7px; \n   border-left-width: 0px; \n   border-top-right-radius: %8px; \n"
    "   border-bottom-right-radius: %8px; \n} \n"
    "QComboBox#brushTypeComboBox::down-arrow { \n    image: url(\":/Images/BrushProperty/BrushProperty_dropdown_arrow%9.png\"); \n} \n");

// QComboBox::insertSeparator() marks its rows with this accessible description, so separators need
// no role of their own.
bool isSeparator(const QModelIndex& index) {
    return index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

}  // namespace

// ---- TpQComboBoxItemDelegate -----------------------------------------------------------------------------

TpQComboBoxItemDelegate::TpQComboBoxItemDelegate(TpQComboBox* combo) : QItemDelegate(nullptr), m_combo(combo) {}

void TpQComboBoxItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    if (m_combo == nullptr || index.row() < 0 || index.column() < 0 || index.model() == nullptr) {
        return;
    }
    const int markX = scaleByWidgetDpi(8, m_combo);
    const int textX = scaleByWidgetDpi(20, m_combo);
    const int current = m_combo->currentIndex();
    const QRect& rect = option.rect;
    painter->save();
    // Pairs the save() above with a restore() on each of the returns below.
    struct Restore {
        QPainter* painter;
        ~Restore() { painter->restore(); }
    } restore{painter};

    // Handled before the background and the mark, so a separator shows neither, even when
    // selected.
    if (isSeparator(index)) {
        painter->setPen(TpQWidgetStyle::separatorColor);
        const int y = rect.y() + rect.height() / 2;
        painter->drawLine(rect.left(), y, rect.right(), y);
        return;
    }
    drawBackground(painter, option, index);

    if (index.row() == current) {
        const qreal ratio = m_combo->devicePixelRatioF();
        // The mark is requested in device pixels: a scaled size of 5 at ratio 2 asks for 10, and
        // setting the ratio on the pixmap makes 10 pixels cover 5 logical units again.
        const int d = static_cast<int>(std::round(scaleByWidgetDpi(5, m_combo) * ratio));
        const QIcon::Mode mode = option.state.testFlag(QStyle::State_HasFocus) ? QIcon::Active : QIcon::Normal;
        QPixmap mark = m_markIcon.pixmap(QSize(d, d), mode, QIcon::Off);
        if (mark.isNull() || !rect.isValid()) {
            return;
        }
        mark.setDevicePixelRatio(ratio);
        painter->drawPixmap(QPoint(rect.left() + markX, rect.center().y() - 1), mark);
    }

    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) {
        return;
    }
    painter->setFont(option.font);
    const QPalette::ColorRole role =
        option.state.testFlag(QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    painter->setPen(QPen(option.palette.brush(QPalette::Current, role), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Centres the ink of this very text, not the font's line height: in a row 18 high at y 0, text
    // 8 high gets baseline 13, leaving 5 above and 5 below if nothing descends.
    const qreal h = QFontMetricsF(option.font).tightBoundingRect(text).height();
    const int baseline = static_cast<int>(rect.y() + (h + rect.height()) / 2);
    painter->drawText(rect.left() + textX, baseline, text);
}

QSize TpQComboBoxItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    (void)option;
    // Width 0 means the rows ask for no width; just the height differs between separators and
    // choices.
    return QSize(0, scaleByWidgetDpi(isSeparator(index) ? 8 : 18, m_combo));
}

// ---- TpQComboBox -----------------------------------------------------------------------------------------

TpQComboBox::TpQComboBox(QWidget* parent)
    : QComboBox(parent), m_delegate(std::make_unique<TpQComboBoxItemDelegate>(this)) {
    setItemDelegate(m_delegate.get());
    m_markRep = om::RefPtr<TpQIconRep>(new TpQIconRep(
        omString::CString(""), omString::IString(u"menu_selected_normal.png"), omString::IString(u"menu_selected_hover.png"),
        omString::IString(u"menu_selected_hover.png"), omString::IString()));
    // Must follow setItemDelegate(), because buildMarkIcon() reaches the delegate through
    // itemDelegate().
    buildMarkIcon();
    // activated() reports a choice by the user, so setting the index from code does not emit
    // itemActivated().
    connect(this, qOverload<int>(&QComboBox::activated), this, &TpQComboBox::onActivated);
}

// The view outlives the delegate by the base class's destructor; it holds the delegate through a guarded
// pointer.
TpQComboBox::~TpQComboBox() = default;

void TpQComboBox::buildMarkIcon() {
    const QIcon icon = stateIcon(m_markRep.get(), dpiScaleForWidget(this));
    // A null icon leaves the delegate's previous mark in place.
    if (!icon.isNull()) {
        if (auto* delegate = qobject_cast<TpQComboBoxItemDelegate*>(itemDelegate())) {
            delegate->setMarkIcon(icon);
        }
    }
}

void TpQComboBox::onActivated(int index) {
    emit itemActivated(index);
}

void TpQComboBox::onPressed(QModelIndex index) {
    m_lastPressedRow = index.row();
}

bool TpQComboBox::event(QEvent* event) {
    if (event->type() == TpQScaleFactorChangedEvent::eventType()) {
        m_markRep->resetImages();
    }
    return QComboBox::event(event);
}

void TpQComboBox::paintEvent(QPaintEvent* event) {
    if (m_markRep->needsUpdate()) {
        buildMarkIcon();
        m_markRep->refresh();
    }
    QComboBox::paintEvent(event);
}

// The base class opens the list first, because the height taken over at the end is that of the
// already laid out popup container. The style sheet is rebuilt at each opening and so uses the
// scale of that moment.
void TpQComboBox::showPopup() {
    QComboBox::showPopup();
    if (objectName() != QLatin1String("brushTypeComboBox")) {
        return;
    }
    auto s = [this](int n) { return scaleByWidgetDpi(n, this); };
    const QString suffix = dpiScaleForWidget(this) > 1.0f ? QStringLiteral("@2x") : QString();
    setStyleSheet(kBrushTypeStyle.arg(s(1)).arg(s(18)).arg(s(4)).arg(s(5)).arg(s(11)).arg(s(-8)).arg(s(7)).arg(s(3)).arg(suffix));
    if (QAbstractItemView* list = view(); list != nullptr && list->parentWidget() != nullptr) {
        list->setFixedHeight(list->parentWidget()->height());
    }
}
