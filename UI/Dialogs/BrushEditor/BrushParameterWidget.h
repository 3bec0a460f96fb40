#pragma once
// TpQBrushParameterWidget: one row of the brush editor and of the advanced brush designer (name, slider,
// spin box). It applies no value itself: every change goes to its delegate, which shows the value it
// accepted through showValue. The row sizes itself from a fixed style template at its monitor's scale and
// again on the scale-change event. Main thread.

#include <cstdint>

#include "UI/Dialogs/BrushEditor/BrushEditorTypes.h"
#include "UI/Qt/ParameterWidget.h"

class TpQBrushParameterWidget : public TpQParameterWidget {
    Q_OBJECT
public:
    // The delegate is borrowed and outlives the row.
    TpQBrushParameterWidget(int32_t parameterId, TpQBrushParameterDelegate* delegate, QWidget* parent = nullptr);

    // The row's style sheet, fixed height 52 and width 302, and margins, all scaled.
    void applyStyle();
    TpQBrushParameterDelegate* delegate() const { return m_delegate; }

public slots:
    // The release stores the slider's value, then the delegate hears that editing finished.
    void onSliderReleased() override;
    // Every change goes to the delegate with whether the slider is held.
    void setValue(float x) override;

protected:
    bool event(QEvent* e) override;

private:
    TpQBrushParameterDelegate* m_delegate;
};

// The row's style sheet at a scale: the template with its 33 values, "@2x" pictures above scale 1.
QString brushParameterRowStyleSheet(float scale);
