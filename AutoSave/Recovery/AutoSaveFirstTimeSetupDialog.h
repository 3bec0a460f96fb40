#pragma once
// The small dialog that explains auto-save and offers to switch it and the restore at start-up on; one OK
// button and a title bar without close, minimise or maximise buttons. Its texts come from the resource
// manager with the English text as key. Nothing opens it yet.

#include <QDialog>

#include <memory>

class QCheckBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QVBoxLayout;

class TpAutoSaveFirstTimeSetupDialog final : public QDialog {
public:
    // The widgets, named as their object names.
    struct Form {
        QVBoxLayout* verticalLayout = nullptr;
        QLabel* label1 = nullptr;
        QGridLayout* gridLayout = nullptr;
        QCheckBox* autoSave = nullptr;
        QCheckBox* autoRestore = nullptr;
        QLabel* label2 = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    };

    explicit TpAutoSaveFirstTimeSetupDialog(QWidget* parent = nullptr);
    ~TpAutoSaveFirstTimeSetupDialog() override;

    // Whether the user left each box ticked.
    bool autoSaveChosen() const;
    bool autoRestoreChosen() const;
    const Form& form() const { return *m_form; }

private:
    std::unique_ptr<Form> m_form;
};
