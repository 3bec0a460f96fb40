/*
 * Builds a style sheet scaled to the screen for a brush editor row and reports the row's edits to
 * a delegate. The constructor and the scale-change event both go through applyStyle, which fetches
 * the current scale, fills the template and sets the matching fixed size. Value changes and slider
 * releases are passed on with the row's id, and are dropped when there is no delegate.
 */
#include "UI/Dialogs/BrushEditor/BrushParameterWidget.h"

#include <QEvent>

#include <cmath>

#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"

namespace {

// The row's look; %31 is the pictures' suffix, every other number a length in pixels. The groove's colour
// is here too: Qt's style sheets let this groove rule hide any colour the application's sheet gives it.
const char* const kRowTemplate =
    "TpQParameterWidget { padding-top: %1px; padding-bottom: %2px; padding-left: %32px; padding-right: %33px; "
    "margin-left: %3px; margin-right: %4px; border-bottom: %5px solid #e9e9ea; }\n"
    "QDoubleSpinBox { min-width: %6px; max-width: %7px; margin-left: 0px; margin-right: %8px; "
    "border-radius: %9px; border: %10px solid; font-size: %11px; color: #2b2d30; border-color: #d9dbdf; "
    "min-height: %12px; max-height: %13px; }\n"
    "QDoubleSpinBox::up-button, QDoubleSpinBox::down-button { subcontrol-origin: content; width: %14px; "
    "height: %15px; left: %16px; }\n"
    "QDoubleSpinBox::down-button { bottom: %17px; image: none; "
    "border-image: url(:/Images/BrushProperty/BrushProperty_indexdown%31.png) 0 0 0 0 stretch stretch; }\n"
    "QDoubleSpinBox::down-button:hover { "
    "border-image: url(:/Images/BrushProperty/BrushProperty_indexdown_hover%31.png) 0 0 0 0 stretch stretch; }\n"
    "QDoubleSpinBox::down-button:pressed { "
    "border-image: url(:/Images/BrushProperty/BrushProperty_indexdown_pressed%31.png) 0 0 0 0 stretch stretch; }\n"
    "QDoubleSpinBox::up-button { top: %18px; image: none; "
    "border-image: url(:/Images/BrushProperty/BrushProperty_indexup%31.png) 0 0 0 0 stretch stretch; }\n"
    "QDoubleSpinBox::up-button:hover { "
    "border-image: url(:/Images/BrushProperty/BrushProperty_indexup_hover%31.png) 0 0 0 0 stretch stretch; }\n"
    "QDoubleSpinBox::up-button:pressed { "
    "border-image: url(:/Images/BrushProperty/BrushProperty_indexup_pressed%31.png) 0 0 0 0 stretch stretch; }\n"
    "QSlider::handle:horizontal { background: white; border: %19px solid #c7c8ca; height: %20px; width: %20px; "
    "margin-top: %21px; margin-bottom: %22px; border-radius: %23px; }\n"
    "QSlider { min-width: %24px; max-width: %25px; height: %26px; border-radius: %27px; }\n"
    "QLabel { font-size: %28px; }\n"
    "QSlider::groove:horizontal { height: %29px; border-radius: %30px; background: #c7c8ca; }\n";

// The lengths of %1 .. %33 in design pixels; %31 is the suffix and takes no length.
constexpr int kRowLengths[33] = {8, 8,  0,  0,  1, 34, 34, 23, 3,  1,  11, 28, 28, 20, 16, 24, -1,
                                 -1, 1, 10, -5, -5, 5, 176, 176, 64, 1, 11, 2, 0, 0, 28, 24};

// Rounds to the nearest pixel, halves away from zero, so negative margins grow like positive
// lengths: at scale 1.5, 11 becomes 17 and -5 becomes -8.
int scaledBy(int pixels, float scale) {
    return static_cast<int>(std::lround(static_cast<float>(pixels) * scale));
}

}  // namespace

QString brushParameterRowStyleSheet(float scale) {
    QString sheet = QString::fromLatin1(kRowTemplate);
    // Any scale above 1 selects the @2x pictures, so 1.25 does too; at exactly 1 the suffix is
    // empty.
    const QString suffix = scale > 1.0f ? QStringLiteral("@2x") : QString();
    // Each arg fills the lowest placeholder left, so they go in number order.
    for (int i = 0; i < 33; ++i) {
        // One arg call replaces every occurrence of its number, so the single suffix step at index
        // 30 completes all six picture names. A new placeholder needs its length at the same
        // position in the table, and the loop bound raised.
        sheet = i == 30 ? sheet.arg(suffix) : sheet.arg(scaledBy(kRowLengths[i], scale));
    }
    return sheet;
}

// The delegate may be null; otherwise it is kept as a plain pointer and must stay valid as long as
// the row can report to it.
TpQBrushParameterWidget::TpQBrushParameterWidget(int32_t parameterId, TpQBrushParameterDelegate* delegate,
                                                 QWidget* parent)
    : TpQParameterWidget(parameterId, parent), m_delegate(delegate) {
    setObjectName(QStringLiteral("parameterValueSlider"));
    applyStyle();
}

// Can be run repeatedly: each length is computed afresh from design pixels, so rounding errors
// don't build up. At scale 1.5 the 302 by 52 row becomes 453 by 78.
void TpQBrushParameterWidget::applyStyle() {
    const float scale = dpiScaleForWidget(this);
    setStyleSheet(brushParameterRowStyleSheet(scale));
    setFixedHeight(scaledBy(52, scale));
    setFixedWidth(scaledBy(302, scale));
    setContentsMargins(0, scaledBy(2, scale), 0, scaledBy(2, scale));
}

// The base class handles the release before the delegate hears of it. Only the id is sent, not the
// value.
void TpQBrushParameterWidget::onSliderReleased() {
    TpQParameterWidget::onSliderReleased();
    if (m_delegate != nullptr) {
        m_delegate->parameterEditingFinished(id());
    }
}

// Stores nothing here; the sliding flag lets the delegate tell changes during a drag from others.
void TpQBrushParameterWidget::setValue(float x) {
    if (m_delegate != nullptr) {
        m_delegate->parameterValueChanged(id(), x, isSliding());
    }
}

// Restyles first, then still hands the event to the base class, whose answer is returned.
bool TpQBrushParameterWidget::event(QEvent* e) {
    if (e->type() == TpQScaleFactorChangedEvent::eventType()) {
        applyStyle();
    }
    return TpQParameterWidget::event(e);
}
