#pragma once
// The "Image Size" dialog: the pixel dimensions (pixels or percent) with a proportion lock, the document
// size (pixels, percent, inches, cm, mm) and resolution with a second lock, "Resample Image", a red error
// line and OK and Cancel. Every edit goes to its controller (ImageSizeController.h), which writes every
// value and text back through the display operations; the dialog keeps nothing of its own but what it last
// showed in each field. While it exists the main window's menu bar is greyed. Main thread only.

#include <QDialog>

#include <map>
#include <memory>

#include "Base/String.h"

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QToolButton;
class TpImageSizeController;

class TpQImageSizeDialog : public QDialog {
public:
    // The form's widgets under their object names.
    struct Form {
        QGroupBox* dimensionsGroup = nullptr;
        QToolButton* dimensionsProportionLock = nullptr;
        QLabel* dimensionsWidthLabel = nullptr;
        QDoubleSpinBox* dimensionsWidthSpin = nullptr;
        QComboBox* dimensionsWidthCombo = nullptr;
        QLabel* dimensionsHeightLabel = nullptr;
        QDoubleSpinBox* dimensionsHeightSpin = nullptr;
        QComboBox* dimensionsHeightCombo = nullptr;
        QGroupBox* documentGroup = nullptr;
        QToolButton* documentProportionLock = nullptr;
        QLabel* documentWidthLabel = nullptr;
        QDoubleSpinBox* documentWidthSpin = nullptr;
        QComboBox* documentWidthCombo = nullptr;
        QLabel* documentHeightLabel = nullptr;
        QDoubleSpinBox* documentHeightSpin = nullptr;
        QComboBox* documentHeightCombo = nullptr;
        QLabel* documentResolutionLabel = nullptr;
        QDoubleSpinBox* documentResolutionSpin = nullptr;
        QComboBox* documentResolutionCombo = nullptr;
        QCheckBox* resampleCheck = nullptr;
        QLabel* errorMessage = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    };

    // A field as read back: its value, its unit, and whether the user changed it since it was last shown.
    struct Field {
        float value = 0;
        int32_t unit = 0;
        bool edited = false;
    };
    struct FieldPair {
        float width = 0;
        int32_t widthUnit = 0;
        bool widthEdited = false;
        float height = 0;
        int32_t heightUnit = 0;
        bool heightEdited = false;
    };

    static int32_t lengthUnitFromComboIndex(int index);
    static int comboIndexFromLengthUnit(int32_t unit);
    static int32_t resolutionUnitFromComboIndex(int index);
    static int comboIndexFromResolutionUnit(int32_t unit);

    explicit TpQImageSizeDialog(TpImageSizeController* controller);
    ~TpQImageSizeDialog() override;

    // ---- what the controller calls; values set here never come back as edits -------------------------
    void displayPixelWidth(float value, int32_t unit);
    void displayPixelHeight(float value, int32_t unit);
    void displayDocumentWidth(float value, int32_t unit);
    void displayDocumentHeight(float value, int32_t unit);
    void displayResolution(float value, int32_t unit);
    void setPixelDimensionsTitle(const omString::IString& text);
    // With signals: the lock buttons' and the check box's own reactions run.
    void setProportionLocked(bool on);
    void setResampleChecked(bool on);
    FieldPair pixelValues() const;
    FieldPair documentValues() const;
    Field resolutionValue() const;
    // The red line shows the text and OK greys; hideError undoes both.
    void showError(const omString::IString& text);
    void hideError();

    void done(int result) override;
    const Form& form() const { return *m_form; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildForm();
    void connectForm();
    void localize();
    void updateAppearance();
    void drawBracket(QLabel* top, QLabel* bottom);
    void display(QDoubleSpinBox* spin, QComboBox* combo, float value, int index);
    bool edited(const QDoubleSpinBox* spin) const;

    std::unique_ptr<Form> m_form;
    TpImageSizeController* m_controller;
    // What each field showed when the controller last set it.
    std::map<const QDoubleSpinBox*, double> m_shown;
};
