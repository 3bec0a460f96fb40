#pragma once
// The "Edit Text Layer" window: rich text in a text field, the family and size lists, bold, italic,
// underline and strike-out buttons and a colour swatch, each applying to the selection and to what is
// typed next. On OK the document becomes RTF, the RTF a new text object, and the controller commits it.
// While shown the main window's menu bar is disabled. Switching to another tool than the brush or the
// quick transform layer tool, or changing the brush, closes it as Cancel does. Main thread only.

#include <memory>

#include <QDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QTextEdit>
#include <QTimer>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"

class LayerTextObj;
class QAbstractButton;
class QComboBox;
class QDialogButtonBox;
class QSplitter;
class QTextCharFormat;
class QToolButton;
class TpEditTextLayerController;

// "texteditor", debug enabled.
const QLoggingCategory& textEditorLog();

class TpQTextEditorColorLabel : public QLabel {
public:
    explicit TpQTextEditorColorLabel(QWidget* parent = nullptr);
    void setColor(const QColor& value);
    QColor currentColor() const { return color; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color = Qt::black;
};

// Pasted or dropped content arrives as its plain text in the current format.
class TpQTextEditorTextEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override;
};

class TpQTextEditorDialog : public QDialog {
    Q_OBJECT

public:
    explicit TpQTextEditorDialog(TpEditTextLayerController* controller);
    ~TpQTextEditorDialog() override;

    // Takes its own reference to text (null, or isNew, for new text).
    void open(LayerTextObj* text, bool isNew);
    void done(int result) override;
    bool isOpen() const { return opened; }
    void showIfOpen();
    void hideIfOpen();

    void enumerateFonts();
    bool canRenderFontFamily(const omString::IString& family);

    // The colour editor's active colour changed.
    void activeColorChanged(const QColor& color);
    void onToolChanged(int32_t toolId);
    void onBrushChanged();

    // The widgets, for the program's tests and tools.
    struct Form {
        QSplitter* splitter = nullptr;
        QComboBox* family = nullptr;
        QComboBox* typeface = nullptr;
        QComboBox* fontSize = nullptr;
        TpQTextEditorColorLabel* color = nullptr;
        QToolButton* bold = nullptr;
        QToolButton* italic = nullptr;
        QToolButton* underline = nullptr;
        QToolButton* strike = nullptr;
        TpQTextEditorTextEdit* text = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    };
    const Form& widgets() const { return *form; }
    QToolButton* clearTextButton() const { return clearButton; }
    LayerTextObj* editedText() const { return text.get(); }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void buildForm();
    void updateFormatControls(const QTextCharFormat& format);
    void mergeFormat(const QTextCharFormat& format);
    void showEditor();
    void enterEditingMode();
    void leaveEditingMode();
    void updateScaledStyle();
    void applyNewTextLayer();
    void applyTextLayerEdit();
    void setButtonIcons(QAbstractButton* button, const QString& normal, const QString& over, const QString& down);
    void placeClearButton();
    void clearText();

    CallbackList subscriptions;
    std::unique_ptr<Form> form;
    TpEditTextLayerController* controller;
    om::RefPtr<LayerTextObj> text;
    bool updating = false;
    QToolButton* clearButton = nullptr;
    QTimer showTimer;
    bool opened = false;
};
