#include "UI/Qt/ParameterWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Base/QtText.h"
#include "UI/Qt/WidgetStyle.h"

namespace {

// The control driving a change, for as long as the change runs; the previous one comes back afterwards,
// also when the change throws.
class ChangeSourceScope {
public:
    ChangeSourceScope(QObject*& source, QObject* control) : m_source(source), m_previous(source) { source = control; }
    ~ChangeSourceScope() { m_source = m_previous; }
    ChangeSourceScope(const ChangeSourceScope&) = delete;
    ChangeSourceScope& operator=(const ChangeSourceScope&) = delete;

private:
    QObject*& m_source;
    QObject* m_previous;
};

// As QString::arg writes a double by default: 'g' with six significant digits, C locale.
QString number(double value) {
    return QStringLiteral("%1").arg(value);
}

}  // namespace

int SliderStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
    if (hint == QStyle::SH_Slider_AbsoluteSetButtons) {
        return Qt::LeftButton;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QString grooveStyleSheet(int p, int lo, int hi) {
    using namespace TpQWidgetStyle;
    const QString& grey = grooveTrackColor;
    const QString& blue = grooveFillColor;
    const double span = static_cast<double>(hi) - lo;
    const double z = -lo / span;       // where zero lies along the groove
    const double h = (p - lo) / span;  // where the handle lies
    const double e = 0.00001;
    // One colour up to zero, the other after it.
    auto split = [&](const QString& before, const QString& after) {
        return grooveFourStops.arg(before).arg(number(z)).arg(before).arg(number(z + e)).arg(after).arg(after);
    };
    // Blue between two places, grey around them.
    auto band = [&](double from, double to) {
        return grooveSixStops.arg(grey)
            .arg(number(from - e))
            .arg(grey)
            .arg(number(from))
            .arg(blue)
            .arg(number(to))
            .arg(blue)
            .arg(number(to + e))
            .arg(grey)
            .arg(grey);
    };
    QString groove;
    if (p == 0) {
        groove = grey;
    } else if (p == lo) {
        groove = grooveGradientTemplate.arg(split(blue, grey));
    } else if (p == hi) {
        groove = grooveGradientTemplate.arg(split(grey, blue));
    } else if (p < 0) {
        groove = grooveGradientTemplate.arg(band(h, z));
    } else {
        groove = grooveGradientTemplate.arg(band(z, h));
    }
    return QStringLiteral("QSlider::groove:horizontal {background:") + groove + QStringLiteral(";}");
}

TpQParameterWidget::TpQParameterWidget(int id, QWidget* parent) : TpQDragFrame(parent), m_id(id) {
    m_mainLayout = new QHBoxLayout(this);
    m_mainLayout->setSpacing(0);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);

    m_labelColumn = new QVBoxLayout;
    m_labelColumn->setSpacing(0);
    m_labelColumn->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->addLayout(m_labelColumn, 0);

    m_labelRow = new QHBoxLayout;
    m_labelRow->setSpacing(0);
    m_labelRow->setContentsMargins(0, 0, 0, 0);
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("parameterNameLabel"));
    m_labelRow->addWidget(m_nameLabel, 1, Qt::AlignLeft);
    m_labelColumn->addLayout(m_labelRow);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setTickPosition(QSlider::NoTicks);
    // Proxies the application's style; the slider owns it.
    auto* sliderStyle = new SliderStyle;
    sliderStyle->setParent(m_slider);
    m_slider->setStyle(sliderStyle);
    m_labelColumn->addWidget(m_slider);

    m_spinBox = new QDoubleSpinBox;
    m_spinBox->setAlignment(Qt::AlignRight);
    m_spinBox->setFocusPolicy(Qt::StrongFocus);
    m_mainLayout->addWidget(m_spinBox, 0);

    setAutoFillBackground(true);

    connect(m_slider, &QSlider::sliderMoved, this, &TpQParameterWidget::sliderMoved);
    connect(m_slider, &QSlider::sliderReleased, this, &TpQParameterWidget::onSliderReleased);
    connect(m_slider, &QSlider::sliderPressed, this, &TpQParameterWidget::onSliderPressed);
    connect(m_slider, &QSlider::sliderReleased, this, &TpQParameterWidget::sliderReleased);
    connect(m_spinBox, &QDoubleSpinBox::editingFinished, this, &TpQParameterWidget::paramSpinBoxEditingFinished);
    connect(m_spinBox, &QDoubleSpinBox::valueChanged, this, &TpQParameterWidget::spinBoxValueChanged);
}

TpQParameterWidget::~TpQParameterWidget() = default;

float TpQParameterWidget::spinScale() const {
    return m_displayScaleInt != 0 ? static_cast<float>(m_displayScaleInt) : m_displayScale;
}

void TpQParameterWidget::setRange(float min, float max, float step, int decimals, float displayScale,
                                  const omString::String& suffix) {
    m_displayScaleInt = static_cast<int>(displayScale);
    m_displayScale = displayScale;
    m_minValue = min;
    m_maxValue = max;
    m_step = step;
    float units = displayScale;
    for (int i = 0; i < decimals; ++i) {
        units *= 10.0f;
    }
    m_sliderUnitsPerValue = units;
    m_sliderMin = static_cast<int>(units * min);
    m_sliderMax = static_cast<int>(units * max);
    m_sliderTick = static_cast<int>(units * step);
    m_spinMin = min * displayScale;
    m_spinMax = max * displayScale;
    m_spinStep = step * displayScale;

    m_ready = false;
    m_spinBox->setMinimum(m_spinMin);
    m_spinBox->setMaximum(m_spinMax);
    m_spinBox->setSingleStep(m_spinStep);
    m_spinBox->setSuffix(omStringToQString(suffix));
    m_spinBox->setDecimals(decimals);
    m_slider->setMinimum(m_sliderMin);
    m_slider->setMaximum(m_sliderMax);
    m_slider->setPageStep((m_sliderMax - m_sliderMin) / 5);
    m_slider->setTickInterval(m_sliderTick);
    m_ready = true;
}

void TpQParameterWidget::setName(const omString::String& name) {
    const QString text = omStringToQString(name);
    m_nameLabel->setText(text);
    setToolTip(text);
}

void TpQParameterWidget::addLabel(const omString::String& text) {
    auto* label = new QLabel(omStringToQString(text), this);
    label->setObjectName(QStringLiteral("parameterNameLabel"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labelRow->addWidget(label);
}

void TpQParameterWidget::setMappingFunctions(MappingFunction valueToSlider, MappingFunction sliderToValue) {
    m_valueToSlider = std::move(valueToSlider);
    m_sliderToValue = std::move(sliderToValue);
}

void TpQParameterWidget::setBiDirectional() {
    m_biDirectional = true;
    m_slider->setObjectName(QStringLiteral("biDirParameterValueSlider"));
    applyGrooveColouring();
}

void TpQParameterWidget::applyGrooveColouring() {
    m_slider->setStyleSheet(grooveStyleSheet(m_slider->value(), m_sliderMin, m_sliderMax));
    m_slider->update();
}

void TpQParameterWidget::showValue(float x) {
    m_ready = false;
    if (m_changeSource != m_slider) {
        const float a = m_valueToSlider ? m_valueToSlider(x, m_minValue, m_maxValue) : x;
        const float position = (a - m_minValue) * m_sliderUnitsPerValue + static_cast<float>(m_sliderMin);
        if (static_cast<float>(m_slider->value()) != position) {
            m_slider->setValue(static_cast<int>(position));
            if (m_biDirectional) {
                applyGrooveColouring();
            }
        }
    }
    if (m_changeSource != m_spinBox) {
        const double d = static_cast<double>(spinScale() * x);
        if (m_spinBox->value() != d) {
            m_spinBox->setValue(d);
        }
    }
    m_value = x;
    m_ready = true;
}

void TpQParameterWidget::setValue(float x) {
    m_value = x;
    showValue(x);
    emit parameterValueChanged();
}

void TpQParameterWidget::fromSlider(int position) {
    ChangeSourceScope scope(m_changeSource, m_slider);
    float v = static_cast<float>(position - m_sliderMin) / m_sliderUnitsPerValue + m_minValue;
    if (m_sliderToValue) {
        v = m_sliderToValue(v, m_minValue, m_maxValue);
    }
    if (m_biDirectional) {
        applyGrooveColouring();
    }
    setValue(v);
}

void TpQParameterWidget::sliderMoved(int v) {
    m_sliding = true;
    fromSlider(v);
}

void TpQParameterWidget::onSliderPressed() {
    m_sliding = true;
    emit sliderPressed();
    fromSlider(m_slider->value());
}

void TpQParameterWidget::onSliderReleased() {
    m_sliding = false;
    fromSlider(m_slider->value());
}

void TpQParameterWidget::spinBoxValueChanged(double value) {
    if (!m_ready) {
        return;
    }
    ChangeSourceScope scope(m_changeSource, m_spinBox);
    setValue(static_cast<float>((value - m_spinMin) / spinScale() + m_minValue));
}

void TpQParameterWidget::paramSpinBoxEditingFinished() {
    if (m_changeSource == m_spinBox) {
        return;
    }
    ChangeSourceScope scope(m_changeSource, m_spinBox);
    setValue(static_cast<float>((static_cast<float>(m_spinBox->value()) - m_spinMin) / spinScale() + m_minValue));
}

void TpQParameterWidget::editorTextChanged(QString text) {
    (void)text;
}

void TpQParameterWidget::installEventFilterOnControls(QObject* filter) {
    m_slider->installEventFilter(filter);
    m_spinBox->installEventFilter(filter);
}

void TpQParameterWidget::setLayoutMargins(int left, int top, int right, int bottom) {
    m_mainLayout->setContentsMargins(left, top, right, bottom);
}

void TpQParameterWidget::setSliderObjectName(const QString& name) {
    m_slider->setObjectName(name);
}
