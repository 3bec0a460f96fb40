// The brush editor window's sizes: style sheets written from fixed templates whose numbers are design
// pixels scaled to the window's monitor. A sheet set on a widget replaces its last one, so every call
// applies the sizes of the current scale afresh.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

#include "UI/Dialogs/BrushEditor/BrushEditorDialog.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Panes/Brushes/BrushGroup.h"
#include "UI/Panes/Brushes/BrushWindowsSupport.h"
#include "UI/Qt/ClickableLabel.h"
#include "UI/Qt/ComboBox.h"
#include "UI/Qt/TabBar.h"
#include "XML/UserPreferences.h"

namespace {

// One arg() fills every copy of its marker, so a repeated %1 needs a single value. Equal minimum
// and maximum heights pin the height, 65 design pixels here. The QWidget selector also matches the
// widget's descendants, not just the widget that holds the sheet.
const char kTitleSheet[] = "QWidget { \n   min-height: %1px; \n   max-height: %1px; \n   padding-bottom: %2px; \n} \n";

// %2 stands in all four size limits, which makes the label a fixed square of 42 design pixels. The
// other values are font 12, corner radius 4, border 1 and left margin 16.
const char kIconSheet[] =
    "QLabel { font-size: %1px; min-height: %2px; max-height: %2px; min-width: %2px; max-width: %2px; "
    "border-radius: %3px; border-width: %4px; margin-left: %5px; }\n";

// The two attribute rules follow the dynamic property groupNameSelected and take the same border
// width and radius, so switching the property does not change these sizes. A size that should
// differ between the states needs a marker of its own.
const char kNameSheet[] =
    "TpQBrushNameEdit { font-size: %1px; min-height: %2px; max-height: %2px; min-width: %3px; max-width: %3px; }\n"
    "TpQBrushNameEdit[groupNameSelected=\"false\"] { border-width: %4px; border-radius: %5px; }\n"
    "TpQBrushNameEdit[groupNameSelected=\"true\"] { border-width: %4px; border-radius: %5px; }\n";

const char kTypeWidgetSheet[] = "QWidget{ \n   min-height: %1px; \n   max-height: %1px; \n} \n";

// %1 to %8 are lengths and %9 is the suffix of the arrow picture's file name, so the last arg()
// must be text. %1 serves both the box and its popup list, and %8 both right corners. A negative
// left offset moves the arrow area to the left, away from the edge.
const char kTypeComboSheet[] =
    "QComboBox#brushTypeComboBox { border: %1px solid #c3c4c8; min-height: %2px; max-height: %2px; color: #4a4d53; "
    "border-radius: %3px; padding-left: %4px; font-size: %5px; }\n"
    "QComboBox QAbstractItemView { border: %1px solid #c3c4c8; }\n"
    "QComboBox#brushTypeComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; "
    "left: %6px; width: %7px; border-left-width: 0px; border-top-right-radius: %8px; "
    "border-bottom-right-radius: %8px; }\n"
    "QComboBox#brushTypeComboBox::down-arrow { "
    "image: url(:/Images/BrushProperty/BrushProperty_dropdown_arrow%9.png); }\n";

// The four handle margins run top, right, bottom, left, which are 4, 3, 4 and 3 design pixels.
// Zero lengths are written straight into the text because scaling would not change them.
const char kScrollBarSheet[] =
    "QScrollBar::handle:vertical { min-height: %1px; max-height: %2px; border: 0px solid #d2d3d4; "
    "border-radius: %3px; margin: %4px %5px %6px %7px; background: #d2d3d4; }\n"
    "QScrollBar:vertical { border-left: %8px solid #c3c4c8; background: #f9f9f9; width: %9px; "
    "margin: 0px 0 0px 0; }\n";

// Runs from top to bottom, since only y changes between the two points. It holds no percent sign,
// so putting it into a template adds no marker that a later arg() could take for its own.
const char kGradient[] = "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,stop: 0 #eeeff0, stop: 1.0 #e6e7ea)";

// The sections' sheet on the content frame: %1 .. %35 (%34 the arrow suffix, %35 a length again).
const char kSectionsSheet[] =
    "TpQDragFrame#subSectionTitleWidget, TpQDragFrame#shapeSectionTitleWidget { min-height: %1px; max-height: %1px; "
    "font-size: %2px; padding: 0px 0px 0px %3px; }\n"
    "QLabel#sectionTitle { min-height: %1px; max-height: %1px; }\n"
    "QCheckBox#commonCheckBox { min-height: %4px; max-height: %4px; font-size: %5px; padding: 0px 0px 0px %6px; "
    "margin: 0px 0px 0px 0px; }\n"
    "TpQClickableLabel#brushTextureLabel { min-height: %7px; max-height: %7px; min-width: %7px; max-width: %7px; "
    "border: %8px solid #c3c4c8; border-radius: %9px; margin: 0px 0px 0px %6px; }\n"
    "QPushButton#importButton, QPushButton#captureButton { font-size: %10px; max-width: %11px; min-width: %11px; "
    "max-height: %12px; min-height: %12px; color: #4a4d53; background: GRADIENT; border: %13px solid #c3c4c8; "
    "border-radius: %14px; margin: %15px %16px %15px %16px; }\n"
    "QFrame#shapeSectionTitleWidget { border-bottom: %17px solid #f9f9f9; }\n"
    "QFrame#subSectionTitleWidget[bottomBorder = \"true\"] { border-bottom: %18px solid #c3c4c8; }\n"
    "QFrame#commonWidgetBackgroundTiltSelector { min-height: %19px; max-height: %20px; "
    "padding: %21px %22px %23px %24px; margin: 0px 0px 0px 0px; }\n"
    "QFrame#commonWidgetBackgroundTiltSelector[bottomBorder = \"true\"] { border-bottom: %18px solid #c3c4c8; }\n"
    "QLabel#tiltSelectorLabel { font-size: %25px; }\n"
    "QComboBox#tiltSelectorWidget { font-size: %25px; height: %26px; min-width: %27px; max-width: %27px; "
    "color: #4a4d53; padding-left: %35px; border: %28px solid #c3c4c8; border-radius: %29px; background: GRADIENT; }\n"
    "QComboBox#tiltSelectorWidget::drop-down { subcontrol-origin: padding; subcontrol-position: center right; "
    "left: %30px; width: %31px; border-left-width: 0px; border-top-right-radius: %32px; "
    "border-bottom-right-radius: %32px; }\n"
    "QComboBox#tiltSelectorWidget::item { min-height: %33px; max-height: %33px; height: %33px; }\n"
    "QComboBox#tiltSelectorWidget::down-arrow { "
    "image: url(:/Images/BrushProperty/BrushProperty_dropdown_arrow%34.png); }\n";

// The lengths of %1 .. %35 in design pixels; entry 33 (%34) is the suffix.
constexpr int kSectionLengths[35] = {32, 12, 18, 32, 11, 40, 94, 1, 4, 12, 120, 26, 1, 4, 6, 12, 1, 1,
                                     48, 48, 8, 28, 12, 32, 11, 26, 220, 1, 4, -8, 7, 3, 20, 0, 10};

const char kTabSheet[] = "QTabBar {\n    font-size: %1px;\n}\n";
const char kCheckBoxSheet[] = "QCheckBox {\n    font-size: %1px;\n}\n";
const char kSectionTitleSheet[] = "QCheckBox#sectionTitle, QLabel#sectionTitle {\n    font-size: %1px;\n}\n";
const char kButtonSheet[] = "QPushButton {\n    font-size: %1px;\n}\n";

}  // namespace

// Sizes come first and the optional resize last. Call it again with resize false after a change of
// scale: the sheets and fixed sizes are renewed and the dialog's height is not set here.
void TpQBrushEditorDialog::applyStyleSheets(bool resize) {
    const float scale = dpiScaleForWidget(this);
    const QString arrows = scale > 1.0f ? QStringLiteral("@2x") : QString();
    const int w = scaled(304);

    // With the width fixed, only the height is left for the user to change.
    setFixedWidth(w);
    m_previewLabel->setFixedHeight(scaled(124));
    m_titleWidget->setStyleSheet(QString::fromLatin1(kTitleSheet).arg(scaled(65)).arg(scaled(4)));
    m_brushIconLabel->setStyleSheet(QString::fromLatin1(kIconSheet)
                                        .arg(scaled(12))
                                        .arg(scaled(42))
                                        .arg(scaled(4))
                                        .arg(scaled(1))
                                        .arg(scaled(16)));
    m_brushNameEdit->setStyleSheet(QString::fromLatin1(kNameSheet)
                                       .arg(scaled(16))
                                       .arg(scaled(20))
                                       .arg(scaled(218))
                                       .arg(scaled(1))
                                       .arg(scaled(4)));
    // The type widget and its combo box are each tested on their own, since either pointer may be
    // null. The widgets above are used without a test and must exist before this method is called.
    if (m_brushTypeWidget != nullptr) {
        m_brushTypeWidget->setStyleSheet(QString::fromLatin1(kTypeWidgetSheet).arg(scaled(24)));
    }
    if (m_brushTypeComboBox != nullptr) {
        m_brushTypeComboBox->setStyleSheet(QString::fromLatin1(kTypeComboSheet)
                                               .arg(scaled(1))
                                               .arg(scaled(18))
                                               .arg(scaled(4))
                                               .arg(scaled(5))
                                               .arg(scaled(11))
                                               .arg(scaled(-8))
                                               .arg(scaled(7))
                                               .arg(scaled(3))
                                               .arg(arrows));
    }
    // Built once because both scroll areas share it. The nine values must stay in the order of the
    // marker numbers, since arg() knows nothing of their meaning.
    const QString scrollBars = QString::fromLatin1(kScrollBarSheet)
                                   .arg(scaled(20))
                                   .arg(scaled(20))
                                   .arg(scaled(5))
                                   .arg(scaled(4))
                                   .arg(scaled(3))
                                   .arg(scaled(4))
                                   .arg(scaled(3))
                                   .arg(scaled(1))
                                   .arg(scaled(19));
    for (QScrollArea* area : {m_advancedScrollArea, m_basicScrollArea}) {
        area->verticalScrollBar()->setStyleSheet(scrollBars);
    }

    // The gradient goes in by name before the numbers, so it takes none of the 35 markers and can
    // stand in several rules.
    QString sections = QString::fromLatin1(kSectionsSheet).replace(QStringLiteral("GRADIENT"), QString::fromLatin1(kGradient));
    // Each arg fills the lowest placeholder left, so they go in number order.
    for (int i = 0; i < 35; ++i) {
        // Index i fills marker i + 1: i = 0 puts 32 into %1, i = 29 puts -8 into %30, i = 33 puts
        // the suffix into %34, and i = 34 puts 10 into %35. The table's 0 at index 33 is never
        // read and only keeps the later index aligned.
        sections = i == 33 ? sections.arg(arrows) : sections.arg(scaled(kSectionLengths[i]));
    }
    // Set once on the frame, the sheet reaches the sections' widgets through their object names,
    // so renaming one of those objects loses its sizes.
    contentFrame()->setStyleSheet(sections);

    const int eleven = scaled(11);
    // Field width 0, base 10 and a blank as fill give the same digits as a plain arg(eleven).
    m_tabWidget->setStyleSheet(QString::fromLatin1(kTabSheet).arg(eleven, 0, 10, QLatin1Char(' ')));
    m_tabWidget->tabBar()->setStyleSheet(QString::fromLatin1(kTabSheet).arg(eleven, 0, 10, QLatin1Char(' ')));
    // Two design pixels narrower than the dialog's 304.
    m_tabWidget->tabBar()->setFixedWidth(scaled(302));
    for (QCheckBox* check : m_checkBoxes) {
        check->setStyleSheet(QString::fromLatin1(kCheckBoxSheet).arg(eleven, 0, 10, QLatin1Char(' ')));
    }
    // This is the dialog's own sheet. It reaches descendants named sectionTitle, while widgets of
    // other names are untouched by it.
    setStyleSheet(QString::fromLatin1(kSectionTitleSheet).arg(eleven, 0, 10, QLatin1Char(' ')));
    for (QPushButton* button : {m_resetButton, m_exportButton}) {
        button->setStyleSheet(QString::fromLatin1(kButtonSheet).arg(eleven, 0, 10, QLatin1Char(' ')));
        button->setFixedHeight(scaled(29));
    }
    // Reset gets at least half the width and Export at most half, 152 each at scale 1. Integer
    // division rounds an odd width down, so the two halves never add up to more than w.
    m_resetButton->setMinimumWidth(w / 2);
    m_exportButton->setMaximumWidth(w / 2);

    if (resize) {
        const omPreferencePoint& stored = brushWindowPoint(u"QBrush Editor Size");
        // The stored height is used as it is, without scaling; only the default of 700 is in
        // design pixels. The stored x is not used, since the width is fixed.
        const int height = stored.y == TpQWindow::unsetGeometryValue ? scaled(700) : stored.y;
        // The this-> is needed: the bool parameter of the same name hides the method.
        this->resize(w, height);
    }
}
