#pragma once
// One row of the brush editor: a name label above a horizontal slider and a spin box to the right, all
// editing one floating-point value. Every change, from either control or from code, ends in setValue,
// which brings both controls in step (never writing back the control that drives the change) and emits
// parameterValueChanged(). The slider may pass through a pair of mapping functions, and a row whose
// range runs through zero can colour its groove from zero to the handle. Dragging on the row outside its
// controls scrolls the editor. Main thread.

#include <QDoubleSpinBox>
#include <QProxyStyle>
#include <QSlider>

#include <functional>

#include "Base/String.h"
#include "UI/Qt/DragScroll.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// A left click on the groove moves the handle straight to the click.
class SliderStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

class TpQParameterWidget : public TpQDragFrame {
    Q_OBJECT
public:
    // Maps (value, minimum, maximum) to a slider value or back.
    using MappingFunction = std::function<float(float, float, float)>;

    TpQParameterWidget(int id, QWidget* parent = nullptr);
    ~TpQParameterWidget() override;

    // The value range with its step, the spin box's decimals, the factor from value to what the spin box
    // shows, and its suffix.
    void setRange(float min, float max, float step, int decimals, float displayScale, const omString::String& suffix);
    // The name label's text and the row's tool tip.
    void setName(const omString::String& name);
    // Another label at the end of the label row, right-aligned.
    void addLabel(const omString::String& text);
    void setMappingFunctions(MappingFunction valueToSlider, MappingFunction sliderToValue);
    // Colours the groove from zero to the handle from now on.
    void setBiDirectional();
    // Brings the controls to x without a signal.
    void showValue(float x);
    void installEventFilterOnControls(QObject* filter);
    void setLayoutMargins(int left, int top, int right, int bottom);
    void setSliderObjectName(const QString& name);

    float value() const { return m_value; }
    bool isSliding() const { return m_sliding; }
    int id() const { return m_id; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QSlider* slider() const { return m_slider; }
    QDoubleSpinBox* spinBox() const { return m_spinBox; }

public slots:
    virtual void sliderMoved(int v);
    virtual void onSliderReleased();
    virtual void onSliderPressed();
    // The target of every change: stores x, shows it and emits parameterValueChanged().
    virtual void setValue(float x);
    void paramSpinBoxEditingFinished();
    void editorTextChanged(QString text);
    void spinBoxValueChanged(double value);

signals:
    void parameterValueChanged();
    void sliderPressed();
    void sliderReleased();

private:
    void fromSlider(int position);
    void applyGrooveColouring();
    // The spin box shows displayScaleInt times the value; a display scale below 1 uses the scale itself.
    float spinScale() const;

    int m_id;
    bool m_sliding = false;
    QHBoxLayout* m_mainLayout;
    QVBoxLayout* m_labelColumn;
    QHBoxLayout* m_labelRow;
    QLabel* m_nameLabel;
    QSlider* m_slider;
    QDoubleSpinBox* m_spinBox;
    QObject* m_changeSource = nullptr;
    float m_minValue = 0.0f;
    float m_maxValue = 0.0f;
    float m_step = 1.0f;
    double m_spinMin = 0.0;
    double m_spinMax = 0.0;
    double m_spinStep = 0.0;
    int m_displayScaleInt = 1;
    float m_displayScale = 1.0f;
    int m_sliderMin = 0;
    int m_sliderMax = 0;
    int m_sliderTick = 1;
    float m_sliderUnitsPerValue = 1.0f;
    bool m_ready = false;
    float m_value = 0.0f;
    bool m_biDirectional = false;
    MappingFunction m_valueToSlider;
    MappingFunction m_sliderToValue;
};

// The slider's style sheet for a groove from lo to hi with the handle at p.
QString grooveStyleSheet(int p, int lo, int hi);
