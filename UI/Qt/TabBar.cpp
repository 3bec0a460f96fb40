/*
 * Paints the tabs itself from icons that are rebuilt lazily. A scale change in event() only resets
 * the two reps and asks for a repaint; the next paintEvent sees them marked and calls buildIcons
 * before it draws. Pointer events trigger repaints too, and paintEvent works out the tab under the
 * pointer from the cursor's position, not from m_hoveredTab. Sizes are design pixels multiplied by
 * the widget's DPI scale.
 */
#include "UI/Qt/TabBar.h"

#include <QCursor>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>

#include <cmath>

#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "UI/Qt/WidgetStyle.h"

namespace {

TpQIconRep* tabRep(const char16_t* normal, const char16_t* over, const char16_t* pressed) {
    return new TpQIconRep(omString::CString(""), omString::IString(normal), omString::IString(over),
                          omString::IString(pressed), omString::IString());
}

int roundedScaled(int pixels, float scale) {
    // Rounds to the nearest pixel, halves away from zero: 155 at scale 1.5 is 232.5 and gives 233.
    return static_cast<int>(std::round(pixels * scale));
}

}  // namespace

TpQTabBar::TpQTabBar(QWidget* parent)
    : QTabBar(parent),
      m_leftRep(tabRep(u"BrushProperty_tabL.png", u"BrushProperty_tabL_over.png", u"BrushProperty_tabL_pressed.png")),
      m_rightRep(tabRep(u"BrushProperty_tabR.png", u"BrushProperty_tabR_over.png", u"BrushProperty_tabR_pressed.png")) {
    setUsesScrollButtons(false);
    // Without mouse tracking, move events arrive only while a button is held, and hovering from
    // one tab to the other would not repaint.
    setAttribute(Qt::WA_MouseTracking);
}

TpQTabBar::~TpQTabBar() = default;

QSize TpQTabBar::tabSizeHint(int index) const {
    (void)index;
    auto* self = const_cast<TpQTabBar*>(this);
    return QSize(scaleByWidgetDpi(155, self), scaleByWidgetDpi(31, self));
}

bool TpQTabBar::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == TpQScaleFactorChangedEvent::eventType()) {
        m_leftRep->resetImages();
        m_rightRep->resetImages();
        // Marks the tabs' layout for a new pass, so that they take their size at the new scale.
        setIconSize(iconSize());
        update();
    } else if (type == QEvent::Enter || type == QEvent::Leave) {
        update();
    } else if (type == QEvent::MouseMove) {
        const int hovered = tabAt(mapFromGlobal(QCursor::pos()));
        // Repaints only when the pointer has changed tabs, not on each move.
        if (hovered != m_hoveredTab) {
            m_hoveredTab = hovered;
            update();
        }
    }
    return QTabBar::event(event);
}

void TpQTabBar::buildIcons() {
    const float scale = dpiScaleForWidget(this);
    const QIcon left = stateIcon(m_leftRep.get(), scale);
    // If no image could be loaded, the previous icon is kept, so the bar goes on showing its old
    // picture.
    if (!left.isNull()) {
        m_leftIcon = left;
    }
    const QIcon right = stateIcon(m_rightRep.get(), scale);
    if (!right.isNull()) {
        m_rightIcon = right;
    }
    // Both reps are refreshed even after a failed load, so that paintEvent does not load the
    // images again on every paint.
    m_leftRep->refresh();
    m_rightRep->refresh();
}

void TpQTabBar::paintEvent(QPaintEvent* event) {
    (void)event;
    if (m_leftRep->needsUpdate() || m_rightRep->needsUpdate()) {
        buildIcons();
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const float scale = dpiScaleForWidget(this);
    const int w = roundedScaled(155, scale);
    const int selW = roundedScaled(304, scale);
    const int h = roundedScaled(31, scale);
    const int current = currentIndex();
    const int n = count();
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    const QFontMetrics metrics(font());

    auto drawPixmap = [&](QPixmap pixmap, const QRect& target) {
        if (pixmap.isNull()) {
            return;
        }
        // The pixmap is a copy taken by value, so setting its ratio leaves the icon's own pixmap
        // alone.
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        style()->drawItemPixmap(&painter, target, Qt::AlignCenter, pixmap);
    };
    auto drawLabel = [&](const QStyleOptionTab& opt, int textWidth, int slot, const QColor& colour) {
        painter.setPen(colour);
        // Centres the text in an equal share of the bar, then moves it by whole tab widths. With a
        // bar 310 wide, two tabs and a text of 55, slot 0 starts at (155 - 55) / 2 = 50 and slot 1
        // at 205. The callers guarantee that n is not zero.
        const QRect area((width() / n - textWidth) / 2 + w * slot, opt.rect.y(), textWidth, opt.rect.height());
        painter.drawText(area, Qt::AlignCenter, opt.text);
    };

    // The other tabs are drawn first and the current one after the loop, so that its wide picture
    // lies on top of theirs.
    for (int i = 0; i < n; ++i) {
        if (i == current) {
            continue;
        }
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        const int textWidth = metrics.size(Qt::TextShowMnemonic, opt.text).width();
        const QIcon::Mode mode = opt.rect.contains(cursor) ? QIcon::Active : QIcon::Normal;
        if (i == 0) {
            drawPixmap(m_leftIcon.pixmap(QSize(w, h), mode, QIcon::Off), QRect(0, opt.rect.y(), w, opt.rect.height()));
        } else if (i == n - 1) {
            // The shift to the left makes the halves overlap. At scale 1 a second tab at x 155 is
            // drawn from 149 to 304, which is the width of the selected picture.
            drawPixmap(m_rightIcon.pixmap(QSize(w, h), mode, QIcon::Off),
                       QRect(opt.rect.x() - scaleByWidgetDpi(6, this), opt.rect.y(), w, opt.rect.height()));
        }
        drawLabel(opt, textWidth, i, TpQWidgetStyle::tabLabelColor);
    }

    // currentIndex() is -1 for an empty bar, which then draws nothing.
    if (current >= 0 && current < n) {
        QStyleOptionTab opt;
        initStyleOption(&opt, current);
        const int textWidth = metrics.size(Qt::TextShowMnemonic, opt.text).width();
        // The first tab is tested before the last, so a single tab gets the left picture.
        if (current == 0) {
            drawPixmap(m_leftIcon.pixmap(QSize(selW, h), QIcon::Selected, QIcon::Off), QRect(0, 0, selW, height()));
        } else if (current == n - 1) {
            drawPixmap(m_rightIcon.pixmap(QSize(selW, h), QIcon::Selected, QIcon::Off), QRect(0, 0, selW, height()));
        }
        drawLabel(opt, textWidth, current, TpQWidgetStyle::currentTabLabelColor);
    }
}

// ---- TpQTabWidget ----------------------------------------------------------------------------------------

TpQTabWidget::TpQTabWidget(QWidget* parent) : QTabWidget(parent) {
    // QTabWidget takes ownership of the bar, and Qt requires it to be set before any page is
    // added.
    setTabBar(new TpQTabBar);
}
