#pragma once
// TpQNewCustomBrushDialog: the modal "Create do-it-yourself brush" dialog. The user bases the new brush
// on a standard brush type or on the current brush, or picks a brush package to import instead; the
// dialog creates nothing, its owner reads the choice after OK. Main thread.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QRadioButton;
class QSpacerItem;
class QVBoxLayout;

class TpQNewCustomBrushDialog : public QDialog {
    Q_OBJECT
public:
    // The media type that stands for "Current Brush".
    static constexpr int32_t kCurrentBrush = 0x7fffffff;

    explicit TpQNewCustomBrushDialog(QWidget* parent = nullptr);
    ~TpQNewCustomBrushDialog() override;

    // True checks "Current Brush"; false changes nothing.
    void preferCurrentBrush(bool prefer);
    // Checks the button of a media type of the table (kCurrentBrush: "Current Brush"); others change nothing.
    void setSelectedMediaType(int32_t mediaType);
    // The first checked standard type, else kCurrentBrush.
    int32_t selectedMediaType() const;
    bool isCurrentBrushChecked() const;
    const QString& importFilePath() const { return m_importFilePath; }
    void setImportFilePath(const QString& path) { m_importFilePath = path; }

    // The form, as the owner and the tests reach it.
    struct Form {
        QVBoxLayout* verticalLayout = nullptr;
        QSpacerItem* topSpacer = nullptr;
        QGroupBox* group = nullptr;
        QVBoxLayout* groupLayout = nullptr;
        QGridLayout* grid = nullptr;
        QRadioButton* eraser = nullptr;
        QRadioButton* syntheticPaint = nullptr;
        QRadioButton* standard = nullptr;
        QRadioButton* naturalBlend = nullptr;
        QRadioButton* colorless = nullptr;
        QRadioButton* glow = nullptr;
        QRadioButton* marker = nullptr;
        QRadioButton* smudge = nullptr;
        QRadioButton* currentBrush = nullptr;
        QSpacerItem* bottomSpacer = nullptr;
        QHBoxLayout* buttonLayout = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    };
    const Form& form() const { return *m_ui; }

public slots:
    // "Import": a brush package file, remembered with its folder; the dialog stays open.
    void importBrushesFile();

protected:
    bool event(QEvent* e) override;

private:
    void buildUi();
    void retranslateUi();
    void applyStyle();

    std::unique_ptr<Form> m_ui;
    QString m_importFilePath;
};

// QFileDialog::getOpenFileName as the non-native dialog, which the platform's file question (and its
// answers in tests) stand for.
QString brushEditorOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
