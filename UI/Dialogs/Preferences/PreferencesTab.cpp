#include "UI/Dialogs/Preferences/PreferencesTab.h"

#include <QEvent>
#include <QMouseEvent>

#include "Base/QtText.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Dialogs/Preferences/PreferencesDialog.h"
#include "UI/Dialogs/Preferences/PreferencesValues.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"

// ---- TpQPreferencesTab ------------------------------------------------------------------------------------

TpQPreferencesTab::TpQPreferencesTab(QWidget* parent) : QWidget(parent) {}

QMargins TpQPreferencesTab::contentMargins() {
    const int margin = scaled(11);
    return QMargins(margin, margin, margin, margin);
}

bool TpQPreferencesTab::event(QEvent* event) {
    if (event->type() == TpQScaleFactorChangedEvent::eventType()) {
        updateStyleSheet();
    }
    return QWidget::event(event);
}

int TpQPreferencesTab::scaled(int pixels) {
    return scaleByWidgetDpi(pixels, this);
}

// ---- tab bar and tab widget -------------------------------------------------------------------------------

TpQPreferencesTabBar::TpQPreferencesTabBar(TpQPreferencesDialog* dialog, QWidget* parent)
    : QTabBar(parent), m_dialog(dialog) {}

void TpQPreferencesTabBar::mousePressEvent(QMouseEvent* event) {
    TpQPreferencesTab* current = m_dialog != nullptr ? m_dialog->currentTab() : nullptr;
    if (current == nullptr || current->canLeaveTab()) {
        QTabBar::mousePressEvent(event);
        return;
    }
    event->accept();
}

TpQPreferencesTabWidget::TpQPreferencesTabWidget(TpQPreferencesDialog* dialog)
    : QTabWidget(dialog), m_dialog(dialog), m_tabBar(new TpQPreferencesTabBar(dialog, this)) {
    setTabBar(m_tabBar);
}

// ---- the shared look --------------------------------------------------------------------------------------

namespace preferencesStyle {

QString localized(const char16_t* english) {
    return omStringToQString(preferencesLocalized(english));
}

QString comboBoxSheet(QWidget* widget, bool withWidth) {
    const auto s = [widget](int pixels) { return scaleByWidgetDpi(pixels, widget); };
    const QString width =
        withWidth ? QStringLiteral("    min-width: %1px;\n    max-width: %1px;\n").arg(s(100)) : QString();
    return QStringLiteral(
               "QComboBox {  \n"
               "    border: %1px solid #c3c4c8;\n"
               "    min-height: %2px;\n"
               "    max-height: %2px;\n"
               "%3"
               "    background-color: #f9f9f9;\n"
               "    border-radius: 0px;\n"
               "    padding-left: %4px;\n"
               "    font-size: %5px;\n"
               "}\n"
               "QComboBox QAbstractItemView {\n"
               "    border: %1px solid #c3c4c8;\n"
               "}\n"
               "QComboBox::drop-down {\n"
               "    subcontrol-origin: padding;\n"
               "    subcontrol-position: center right;\n"
               "    left: %6px;\n"
               "    width: %7px;\n"
               "    border-left-width: 0px;\n"
               "    border-top-right-radius: %8px;\n"
               "    border-bottom-right-radius: %8px;\n"
               "}\n"
               "QComboBox::down-arrow {\n"
               "    image: url(:/Images/BrushProperty/BrushProperty_dropdown_arrow%9.png);\n"
               "}\n")
        .arg(s(1))
        .arg(s(18))
        .arg(width)
        .arg(s(5))
        .arg(s(11))
        .arg(s(-8))
        .arg(s(7))
        .arg(s(3))
        .arg(dpiScaleForWidget(widget) > 1.0f ? QStringLiteral("@2x") : QString());
}

QString labelSheet(QWidget* widget) {
    return QStringLiteral("QLabel { \n   font-size: %1px;\n}\n").arg(scaleByWidgetDpi(11, widget));
}

QString verticalScrollBarSheet(QWidget* widget) {
    const auto s = [widget](int pixels) { return QString::number(scaleByWidgetDpi(pixels, widget)); };
    return QStringLiteral(
               "QScrollBar::handle:vertical { \n min-height: %1px; \n max-height: %2px; \n border:0px solid #d2d3d4; \n "
               "border-radius: %3px; \n margin: %4px %5px %6px %7px; \n background: #d2d3d4; \n} \n"
               "QScrollBar:vertical {\n border-left: %8px solid #c3c4c8; \n background: #f9f9f9; \n width: %9px; \n "
               "margin: 0px 0 0px 0; \n} \n")
        .arg(s(20), s(20), s(5), s(4), s(3), s(4), s(3), s(1), s(19));
}

}  // namespace preferencesStyle
