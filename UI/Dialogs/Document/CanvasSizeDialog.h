#pragma once
// The "Canvas Size" dialog: the current size and memory, the new width and height in one of five units,
// the new memory, a 3 x 3 grid of anchor buttons and a red error line. Every edit goes straight to its
// controller (CanvasSizeController.h), which decides and calls the display operations back. While it
// exists the main window's menu bar is greyed. Main thread only.

#include <QDialog>

#include <array>
#include <map>
#include <memory>

#include "Base/String.h"

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QToolButton;
class TpCanvasSizeController;

class TpQCanvasSizeDialog : public QDialog {
public:
    struct Form {
        QGroupBox* currentSizeGroup = nullptr;
        QLabel* currentWidthValueLabel = nullptr;
        QLabel* currentHeightValueLabel = nullptr;
        QLabel* currentMemoryValueLabel = nullptr;
        QGroupBox* updatedSizeGroup = nullptr;
        QDoubleSpinBox* updatedWidthSpin = nullptr;
        QComboBox* updatedWidthCombo = nullptr;
        QDoubleSpinBox* updatedHeightSpin = nullptr;
        QComboBox* updatedHeightCombo = nullptr;
        QLabel* updatedMemoryValueLabel = nullptr;
        // NW N NE / W C E / SW S SE.
        std::array<QToolButton*, 9> anchors{};
        QLabel* errorMessage = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    };
    // The two fields as read back, with whether the user changed each since it was last shown.
    struct Values {
        float width = 0;
        int32_t widthUnit = 0;
        bool widthEdited = false;
        float height = 0;
        int32_t heightUnit = 0;
        bool heightEdited = false;
    };

    static int32_t unitForIndex(int index);
    static int indexForUnit(int32_t unit);

    explicit TpQCanvasSizeDialog(TpCanvasSizeController* controller);
    ~TpQCanvasSizeDialog() override;

    // ---- what the controller calls; values set here never come back as edits -------------------------
    void setValues(float width, int32_t widthUnit, float height, int32_t heightUnit);
    Values readValues() const;
    void setCurrentSizeTexts(const omString::IString& width, const omString::IString& height,
                             const omString::IString& memory);
    void setNewMemoryText(const omString::IString& text);
    void showError(const omString::IString& text);
    void hideError();
    // Checks the anchor's button and puts the arrows toward it on its neighbours.
    void showAnchor(int32_t x, int32_t y);
    static void setSpinDecimals(int32_t unit, QDoubleSpinBox* spin);

    void done(int result) override;
    const Form& form() const { return *m_form; }

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildForm();
    void localize();
    void connectForm();
    void updateAppearance();
    void onAnchorClicked(QToolButton* sender);
    void showSide(QDoubleSpinBox* spin, QComboBox* combo, float value, int32_t unit);
    bool edited(const QDoubleSpinBox* spin) const;

    std::unique_ptr<Form> m_form;
    TpCanvasSizeController* m_controller;
    std::map<const QDoubleSpinBox*, double> m_shown;
};
