// The text editor dialog.
#include "UI/Dialogs/Text/TextEditorDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QMetaEnum>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QScrollBar>
#include <QSpacerItem>
#include <QSplitter>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

#include <cstring>

#include "Engine/Layers/Text/LayerTextObj.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/PindleToolManager.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Dialogs/Text/EditTextLayerController.h"
#include "UI/Dialogs/Text/RtfCharsets.h"
#include "UI/Dialogs/Text/RtfDocumentConverter.h"
#include "UI/Dialogs/Text/TextEditorSeams.h"
#include "UI/Dialogs/Text/TextLayerRtfConverter.h"
#include "Base/QtText.h"
#include "native/FontFaces.h"

namespace {

// While the editor is open, choosing one of these two tools leaves it open; onToolChanged closes
// it for other ids.
constexpr int32_t kBrushTool = 0;
constexpr int32_t kQuickTransformLayerTool = 32;

// The resource manager's text for an English key; the key itself while there is none.
QString localized(const char16_t* key) {
    const omString::IString k(key);
    return omStringToQString(omResourceManager::current != nullptr ? omResourceManager::current->localizedString(k)
                                                                    : k);
}

QString iconPath(const char* name) {
    return QStringLiteral(":/Images/TextEditor/") + QLatin1String(name);
}

}  // namespace

const QLoggingCategory& textEditorLog() {
    static const QLoggingCategory category("texteditor", QtDebugMsg);
    return category;
}

// ---- the swatch and the text field ----------------------------------------------------------------------

TpQTextEditorColorLabel::TpQTextEditorColorLabel(QWidget* parent) : QLabel(parent) {
    const int side = static_cast<int>(24.0f * dpiScaleForWidget(this));
    setFixedSize(side, side);
}

// Only repaints the swatch and reports to nobody, so the dialog can call it while it follows a
// colour change without starting another.
void TpQTextEditorColorLabel::setColor(const QColor& value) {
    color = value;
    update();
}

// A click changes no colour itself: it asks the application to open its colour editor, and a new
// active colour comes back through activeColorChanged. Hooks that are not set are null and are
// passed over.
void TpQTextEditorColorLabel::mousePressEvent(QMouseEvent* event) {
    (void)event;
    if (textEditorHooks.openColorEditor != nullptr) {
        textEditorHooks.openColorEditor();
    }
    if (textEditorHooks.setEditingButtonsVisible != nullptr) {
        textEditorHooks.setEditingButtonsVisible(false);
    }
}

void TpQTextEditorColorLabel::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.fillRect(rect(), color);
}

// Replaces the field's paste and drop handling: only the plain text is taken, so foreign fonts,
// sizes and images stay out and the text gets the format at the cursor. Data without text inserts
// nothing.
void TpQTextEditorTextEdit::insertFromMimeData(const QMimeData* source) {
    if (source != nullptr && source->hasText()) {
        insertPlainText(source->text());
    }
}

// ---- construction ---------------------------------------------------------------------------------------

TpQTextEditorDialog::TpQTextEditorDialog(TpEditTextLayerController* controller)
    : QDialog(nullptr), form(std::make_unique<Form>()), controller(controller) {
    qCDebug(textEditorLog) << "Start of Constructor";
    qCDebug(textEditorLog) << "Setup UI";
    buildForm();
    qCDebug(textEditorLog) << "Set Window Params";
    setWindowTitle(localized(u"Edit Text Layer"));
    Qt::WindowFlags flags = windowFlags();
    flags &= ~Qt::WindowFullscreenButtonHint;
    flags |= Qt::CustomizeWindowHint;
    setWindowFlags(flags);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    qCDebug(textEditorLog) << "Set Style Sheet";
    setStyleSheet(QStringLiteral("QToolButton { padding: 0; margin: 2px; border: 0; }"));
    qCDebug(textEditorLog) << "Setup Buttons";
    form->text->setAcceptRichText(true);
    setButtonIcons(form->bold, iconPath("tool_boldtext.png"), iconPath("tool_boldtext_over.png"),
                   iconPath("tool_boldtext_down.png"));
    setButtonIcons(form->italic, iconPath("tool_italictext.png"), iconPath("tool_italictext_over.png"),
                   iconPath("tool_italictext_down.png"));
    setButtonIcons(form->underline, iconPath("tool_underlinetext.png"), iconPath("tool_underlinetext_over.png"),
                   iconPath("tool_underlinetext_down.png"));
    setButtonIcons(form->strike, iconPath("tool_striketext.png"), iconPath("tool_striketext_over.png"),
                   iconPath("tool_striketext_down.png"));
    // Child of the text field, so it floats over the text instead of taking room in a layout;
    // placeClearButton has to position it.
    clearButton = new QToolButton(form->text);
    clearButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    clearButton->setFixedSize(28, 28);
    setButtonIcons(clearButton, iconPath("tool_deletetext.png"), iconPath("tool_deletetext_over.png"),
                   iconPath("tool_deletetext_over.png"));
    connect(clearButton, &QToolButton::clicked, this, [this] { clearText(); });
    qCDebug(textEditorLog) << "Done Setup Buttons";
    form->buttonBox->button(QDialogButtonBox::Ok)->setText(localized(u"OK"));
    form->buttonBox->button(QDialogButtonBox::Cancel)->setText(localized(u"Cancel"));
    // Hidden, yet updateFormatControls still fills it with the styles of the current family.
    form->typeface->hide();
    setWindowIcon(QIcon());
    // eventFilter needs both objects to keep the clear button in the corner when the field is
    // resized or its scroll bar comes and goes.
    form->text->installEventFilter(this);
    form->text->verticalScrollBar()->installEventFilter(this);

    connect(form->family, &QComboBox::currentIndexChanged, this, [this] {
        // The updating flag separates the user's choices from the dialog's own. Filling or
        // selecting in these controls from code sends the same signals, and without the check that
        // would write the controls' state back into the document.
        if (updating) return;
        qCDebug(textEditorLog) << "Current Index Changed Family Start";
        QTextCharFormat format;
        format.setFontFamilies({form->family->currentText()});
        mergeFormat(format);
        qCDebug(textEditorLog) << "Current Index Changed End";
    });
    connect(form->fontSize, &QComboBox::currentTextChanged, this, [this](const QString& value) {
        if (updating) return;
        qCDebug(textEditorLog) << "Current Text Changed Font Size Start";
        bool ok = false;
        const int points = value.toInt(&ok, 10);
        QTextCharFormat format;
        format.setFontPointSize(ok ? points : 0);
        mergeFormat(format);
        qCDebug(textEditorLog) << "Current Text Changed Font Size End";
    });
    // The four toggles differ in one property, so each row pairs a button with the function that
    // sets it, and the loop connects them alike.
    struct Style {
        QToolButton* button;
        const char* name;
        void (*apply)(QTextCharFormat&, bool);
    };
    const Style styles[] = {
        {form->bold, "Bold", [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? 700 : 400); }},
        {form->italic, "Italic", [](QTextCharFormat& f, bool on) { f.setFontItalic(on); }},
        {form->underline, "Underline",
         [](QTextCharFormat& f, bool on) {
             f.setUnderlineStyle(on ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
         }},
        {form->strike, "Strike", [](QTextCharFormat& f, bool on) { f.setFontStrikeOut(on); }},
    };
    for (const Style& style : styles) {
        // Copies of the row's values, captured by value, because the handler outlives the local
        // styles array.
        const QByteArray name = style.name;
        auto apply = style.apply;
        connect(style.button, &QToolButton::toggled, this, [this, name, apply](bool checked) {
            if (updating) return;
            qCDebug(textEditorLog).noquote() << "Tool Button Toggled" << name << "Start";
            QTextCharFormat format;
            apply(format, checked);
            mergeFormat(format);
            qCDebug(textEditorLog).noquote() << "Tool Button Toggled" << name << "End";
        });
    }
    // Moving the cursor into differently formatted text makes the controls follow it. This is the
    // way from document to controls; the handlers above are the way back.
    connect(form->text, &QTextEdit::currentCharFormatChanged, this,
            [this](const QTextCharFormat& format) { updateFormatControls(format); });
    // open() starts this timer and showEditor runs once when it fires, 100 ms later; done() stops
    // it, so an editor closed within that time does not appear afterwards.
    showTimer.setSingleShot(true);
    showTimer.setInterval(100);
    connect(&showTimer, &QTimer::timeout, this, [this] { showEditor(); });
    omRTB::connect(textEditorActiveColorChangedCallbacks, this, &TpQTextEditorDialog::activeColorChanged,
                   subscriptions);
    omRTB::connect(TpPindleToolManager::instance().toolChangedCallbacks, this, &TpQTextEditorDialog::onToolChanged,
                   subscriptions);
    omRTB::connect(textEditorBrushChangedCallbacks, this, &TpQTextEditorDialog::onBrushChanged, subscriptions);
    qCDebug(textEditorLog) << "End of Constructor";
}

// Timer and subscriptions go first, while the form they act on still exists.
TpQTextEditorDialog::~TpQTextEditorDialog() {
    showTimer.stop();
    subscriptions.clear();
}

// Each widget gets a parent here, directly or through its layout, and Qt deletes it with that
// parent; form only holds pointers to them.
void TpQTextEditorDialog::buildForm() {
    setObjectName(QStringLiteral("TpQTextEditorDialog"));
    resize(739, 346);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    form->splitter = new QSplitter(Qt::Horizontal, this);
    form->splitter->setObjectName(QStringLiteral("splitter"));
    form->splitter->setOpaqueResize(false);
    form->splitter->setChildrenCollapsible(false);
    auto* layoutWidget = new QWidget(form->splitter);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    auto* column = new QVBoxLayout(layoutWidget);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto combo = [layoutWidget](const char* name) {
        auto* box = new QComboBox(layoutWidget);
        box->setObjectName(QLatin1String(name));
        box->setMinimumSize(100, 0);
        return box;
    };
    form->family = combo("family");
    form->family->setSizeIncrement(4, 0);
    form->typeface = combo("typeface");
    form->typeface->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    form->typeface->setSizeIncrement(2, 0);
    form->fontSize = combo("fontSize");
    form->fontSize->setEditable(false);
    form->fontSize->setMaximumSize(100, 16777215);
    form->fontSize->setSizeIncrement(1, 0);
    form->color = new TpQTextEditorColorLabel(layoutWidget);
    form->color->setObjectName(QStringLiteral("color"));
    form->color->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    form->color->setAutoFillBackground(true);
    // Checkable, so that toggled carries on or off to the style handlers. Ctrl+S is taken by
    // strike-through while this dialog has the focus.
    auto tool = [layoutWidget](const char* name, const char* shortcut) {
        auto* button = new QToolButton(layoutWidget);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setIconSize(QSize(24, 24));
        button->setShortcut(QKeySequence(tr(shortcut)));
        return button;
    };
    form->bold = tool("bold", "Ctrl+B");
    form->italic = tool("italic", "Ctrl+I");
    form->underline = tool("underline", "Ctrl+U");
    form->strike = tool("strike", "Ctrl+S");
    row->addWidget(form->family);
    row->addWidget(form->typeface);
    row->addWidget(form->fontSize);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Minimum));
    row->addWidget(form->color);
    row->addWidget(form->bold);
    row->addWidget(form->italic);
    row->addWidget(form->underline);
    row->addWidget(form->strike);
    column->addLayout(row);
    form->text = new TpQTextEditorTextEdit(layoutWidget);
    form->text->setObjectName(QStringLiteral("text"));
    form->text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    QFont textFont;
    textFont.setFamilies({QStringLiteral("Arial")});
    form->text->setFont(textFont);
    form->text->setAcceptRichText(true);
    column->addWidget(form->text);
    outer->addWidget(form->splitter);
    form->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(form->buttonBox);
    // Both buttons, and closing the window, end in done(), which does the saving and committing.
    connect(form->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(form->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Active is the picture under the mouse and On the checked state; the hover picture serves both
// checked and unchecked buttons.
void TpQTextEditorDialog::setButtonIcons(QAbstractButton* button, const QString& normal, const QString& over,
                                         const QString& down) {
    // A hook may map the path to a picture for this dialog's scaling; without one the path is used
    // unchanged.
    auto scaled = [this](const QString& path) {
        return textEditorHooks.dpiImagePath != nullptr ? textEditorHooks.dpiImagePath(path, this) : path;
    };
    QIcon icon;
    icon.addFile(scaled(normal), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(scaled(over), QSize(), QIcon::Active, QIcon::Off);
    icon.addFile(scaled(over), QSize(), QIcon::Active, QIcon::On);
    icon.addFile(scaled(down), QSize(), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    // The icon size follows the normal picture, so that it is drawn at its own size. No sizes
    // means the picture could not be loaded, and the button keeps its former icon size.
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    if (!sizes.isEmpty()) {
        button->setIconSize(sizes.first());
    }
}

// ---- opening and closing ----------------------------------------------------------------------------------

void TpQTextEditorDialog::open(LayerTextObj* edited, bool isNew) {
    qCDebug(textEditorLog) << "TpQTextEditorDialog::open start";
    opened = true;
    // Stays set until the controls and the document are filled, which keeps the signal handlers,
    // updateFormatControls and activeColorChanged from reacting to a half-prepared state. Each way
    // out of this method has to reset it.
    updating = true;
    // done() decides by this pointer, not by isNew: null leads to a new layer, anything else to an
    // edit of that layer.
    text = edited;
    // Has to run before the format is built, which takes its family from the entry selected here.
    enumerateFonts();
    QTextCharFormat format = form->text->currentCharFormat();
    format.setFontFamilies({form->family->currentText()});
    form->fontSize->clear();
    const float storedSize = controller->fontSize();
    for (const int points : controller->fontSizes()) {
        form->fontSize->addItem(QString::number(points));
        // Exact match: a stored 12 selects "12", while 12.5 matches no entry and leaves the first
        // one selected. The format below still gets the stored size itself.
        if (static_cast<float>(points) == storedSize) {
            form->fontSize->setCurrentIndex(form->fontSize->count() - 1);
        }
    }
    format.setFontPointSize(storedSize);
    format.setFontUnderline(controller->isUnderlined());
    format.setFontStrikeOut(controller->isStruckOut());
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
    format.setFontItalic(controller->isItalic());
    format.setFontWeight(form->bold->isChecked() ? 700 : 400);
    const QColor active = textEditorHooks.activeColor != nullptr ? textEditorHooks.activeColor() : QColor(Qt::black);
    form->color->setColor(active);
    format.setForeground(QBrush(active));
    form->text->setCurrentFont(format.font());
    form->bold->setChecked(controller->isBold());
    form->italic->setChecked(controller->isItalic());
    form->underline->setChecked(controller->isUnderlined());
    form->strike->setChecked(controller->isStruckOut());
    form->underline->setChecked(false);
    form->strike->setChecked(false);
    form->text->setTextColor(active);
    form->text->setFocus(Qt::OtherFocusReason);
    if (isNew || !text) {
        form->text->document()->clear();
        QTextCursor cursor(form->text->document());
        cursor.movePosition(QTextCursor::Start);
        // An empty document has no characters to carry a format, so it is given to the block and
        // to the cursor, which is then handed back to the field; the first typed text picks it up
        // from there.
        cursor.setCharFormat(format);
        cursor.setBlockCharFormat(format);
        form->text->setTextCursor(cursor);
    } else {
        // The layer reaches the field in two steps, layer to RTF and RTF to a fresh document, so
        // the field's present document stays untouched until reading has succeeded.
        const omString::IString rtf = TextLayerRtfConverter::instance().toRtf(*text);
        auto* document = new QTextDocument(form->text);
        RtfDocumentConverter converter(document);
        if (!converter.fromRtf(rtf)) {
            // On unreadable RTF the partly filled document is thrown away and the dialog counts as
            // closed again. The timer has not been started, so no window appears, and tool changes
            // are ignored.
            delete document;
            updating = false;
            opened = false;
            return;
        }
        // The field deletes its previous document, which is its child.
        form->text->setDocument(document);
        document->setDefaultFont(format.font());
        const QStringList missing = converter.missingFonts();
        if (!missing.isEmpty()) {
            QString list;
            for (const QString& name : missing) {
                list += QStringLiteral("<p>") + name + QStringLiteral("</p>");
            }
            const QString message =
                localized(u"<p>Your system is missing the following fonts:</p><p>%1</p><p>Editing can change results "
                          u"when applied to the canvas. Missing fonts will be replaced by defaults.</p><p>To preserve "
                          u"results, install missing fonts before editing text.</p>")
                    .arg(list);
            // The box waits for an answer before the timer starts, so the editor appears after it.
            // updating is still set meanwhile, so a colour change is ignored until then.
            QMessageBox::warning(this, QString(), message, QMessageBox::Ok, QMessageBox::NoButton);
        }
        QTextCursor cursor = form->text->textCursor();
        cursor.movePosition(QTextCursor::Start);
        form->text->setTextCursor(cursor);
    }
    // Must come before the next call, as updateFormatControls returns at once while the flag is
    // set.
    updating = false;
    updateFormatControls(form->text->currentCharFormat());
    showTimer.start();
    qCDebug(textEditorLog) << "TpQTextEditorDialog open end";
}

// Runs from the timer, not from open() itself. The scaled style is applied before the window is
// shown, so its first layout already uses the right font sizes. An alert time of 0 lasts until the
// window becomes active.
void TpQTextEditorDialog::showEditor() {
    qCDebug(textEditorLog) << "Open Start";
    enterEditingMode();
    updateScaledStyle();
    showNormal();
    raise();
    QApplication::alert(this, 0);
    qCDebug(textEditorLog) << "Open End";
}

// leaveEditingMode reverses both steps; done() calls it on each close, whatever the result.
void TpQTextEditorDialog::enterEditingMode() {
    if (textEditorHooks.setEditingButtonsVisible != nullptr) {
        textEditorHooks.setEditingButtonsVisible(false);
    }
    if (textEditorHooks.enableMenuBar != nullptr) {
        textEditorHooks.enableMenuBar(false);
    }
}

void TpQTextEditorDialog::leaveEditingMode() {
    if (textEditorHooks.setEditingButtonsVisible != nullptr) {
        textEditorHooks.setEditingButtonsVisible(true);
    }
    if (textEditorHooks.enableMenuBar != nullptr) {
        textEditorHooks.enableMenuBar(true);
    }
}

// Accepting and rejecting both pass here. The control values of an open editor go to the
// controller even on cancel, and open() reads them from there for the next session; only the text
// is dropped.
void TpQTextEditorDialog::done(int result) {
    showTimer.stop();
    if (opened) {
        controller->setFontFamily(qStringToIString(form->family->currentText()));
        bool ok = false;
        const int points = form->fontSize->currentText().toInt(&ok, 10);
        controller->setFontSize(static_cast<float>(ok ? points : 0));
        controller->setBold(form->bold->isChecked());
        controller->setItalic(form->italic->isChecked());
        controller->setUnderlined(form->underline->isChecked());
        controller->setStruckOut(form->strike->isChecked());
    }
    // Reset before the hooks and the commit: from here on tool and brush callbacks find the editor
    // closed, so one of them fired by these calls cannot enter done() again.
    opened = false;
    leaveEditingMode();
    if (textEditorHooks.endModal != nullptr) {
        textEditorHooks.endModal(this);
    }
    if (result == QDialog::Accepted) {
        if (text) {
            applyTextLayerEdit();
        } else {
            applyNewTextLayer();
        }
    }
    QDialog::done(result);
}

// Goes from document to RTF to layer. If no layer can be built, nothing is committed; otherwise
// text keeps its own reference next to the one handed to the controller.
void TpQTextEditorDialog::applyNewTextLayer() {
    omString::IString rtf;
    if (!RtfDocumentConverter(form->text->document()).toRtf(rtf)) {
        return;
    }
    text = TextLayerRtfConverter::instance().fromRtf(rtf);
    if (text) {
        text->retain();  // the controller's own reference, which it consumes
        controller->commitNewTextLayer(text.get());
    }
}

// Builds a fresh layer from the document instead of changing the old one, so the old layer stays
// intact if the conversion fails.
void TpQTextEditorDialog::applyTextLayerEdit() {
    omString::IString rtf;
    if (!RtfDocumentConverter(form->text->document()).toRtf(rtf)) {
        return;
    }
    const om::RefPtr<LayerTextObj> edited = TextLayerRtfConverter::instance().fromRtf(rtf);
    if (!edited) {
        return;
    }
    // Placement is not edited in this dialog, so position, rotation, scale and size are carried
    // over; without this the edited layer would lose the place of the old one.
    const float position[2] = {text->positionX, text->positionY};
    edited->SetPosition(position);
    edited->SetRotation(text->GetRotation());
    float scaleX = 1, scaleY = 1;
    text->GetScale(scaleX, scaleY);
    edited->SetScale(scaleX, scaleY);
    edited->SetSize(text->width, text->height);
    edited->retain();
    controller->commitTextLayerEdit(edited.get());
}

// Changing a window flag makes Qt hide the window, so setVisible has to follow it.
void TpQTextEditorDialog::showIfOpen() {
    if (opened) {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        setVisible(true);
    }
}

// Only puts the window out of sight: opened stays set and the document is kept, so showIfOpen can
// bring the same session back.
void TpQTextEditorDialog::hideIfOpen() {
    if (opened) {
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        hide();
    }
}

// Only an open editor closes: closing a closed one ends a modal state that never began and wakes the
// colour editor window for its buttons, which stalls every tool switch.
void TpQTextEditorDialog::onToolChanged(int32_t toolId) {
    // reject() drops the text but, through done(), still saves the control values.
    if (opened && toolId != kBrushTool && toolId != kQuickTransformLayerTool) {
        qDebug() << "tool change => reject";
        reject();
    }
}

void TpQTextEditorDialog::onBrushChanged() {
    if (opened) {
        reject();
    }
}

// ---- formats --------------------------------------------------------------------------------------------

void TpQTextEditorDialog::updateFormatControls(const QTextCharFormat& format) {
    if (updating || !format.isCharFormat()) {
        return;
    }
    // Keeps the changes below from coming back as user input and being merged into the document.
    updating = true;
    const QFont font = format.font();
    const QFontInfo info(font);
    // A family missing from the list gives -1, which leaves the box without a selection.
    form->family->setCurrentIndex(
        form->family->findText(font.family(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    form->typeface->clear();
    const QMap<QString, FontStyleEntry> styles = FontCatalog::instance().styles(form->family->currentText());
    for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
        form->typeface->addItem(it.value().text, it.key());
        if (it.key() == info.styleName()) {
            form->typeface->setCurrentIndex(form->typeface->count() - 1);
        }
    }
    const int index = form->fontSize->findText(QString::number(info.pointSize()));
    // A size that is not in the list leaves the box showing the earlier one.
    if (index >= 0) {
        form->fontSize->setCurrentIndex(index);
    }
    form->color->setColor(format.foreground().color());
    form->underline->setChecked(format.fontUnderline());
    form->strike->setChecked(format.fontStrikeOut());
    // Text without a weight of its own counts as 400. Only exactly 700 checks the button, so 600
    // shows as not bold.
    const int weight = format.hasProperty(QTextFormat::FontWeight) ? format.intProperty(QTextFormat::FontWeight) : 400;
    form->bold->setChecked(weight == 700);
    form->italic->setChecked(format.fontItalic());
    updating = false;
}

void TpQTextEditorDialog::mergeFormat(const QTextCharFormat& format) {
    QTextCursor cursor = form->text->textCursor();
    // textCursor() returns a copy, so this call covers the selected text; the second one also
    // changes the field's own format, which text typed next takes over.
    cursor.mergeCharFormat(format);
    form->text->mergeCurrentCharFormat(format);
}

void TpQTextEditorDialog::activeColorChanged(const QColor& color) {
    if (updating) {
        return;
    }
    qCDebug(textEditorLog) << "Active Color Changed Start";
    form->color->setColor(color);
    form->text->setTextColor(color);
    qCDebug(textEditorLog) << "Active Color Changed End";
}

void TpQTextEditorDialog::clearText() {
    form->text->clear();
    updateFormatControls(form->text->textCursor().charFormat());
}

// ---- events ---------------------------------------------------------------------------------------------

void TpQTextEditorDialog::placeClearButton() {
    // A field 400 wide puts the 28 wide button at 400 - 28 - 1 = 371; a visible scroll bar of 16
    // moves it to 355, so it does not cover the bar.
    QScrollBar* bar = form->text->verticalScrollBar();
    int x = form->text->width() - clearButton->width() - 1;
    if (bar->isVisible()) {
        x -= bar->width();
    }
    clearButton->move(x, 1);
}

// Only watches: the event goes on to the base class in each case, so the field and the bar still
// handle it.
bool TpQTextEditorDialog::eventFilter(QObject* object, QEvent* event) {
    const bool barShownOrHidden = object == form->text->verticalScrollBar() &&
                                  (event->type() == QEvent::Show || event->type() == QEvent::Hide);
    if (barShownOrHidden || (object == form->text && event->type() == QEvent::Resize)) {
        placeClearButton();
    }
    return QDialog::eventFilter(object, event);
}

bool TpQTextEditorDialog::event(QEvent* e) {
    // A type of 0 means that none has been set, and no event is then taken for a scale change.
    if (textEditorHooks.scaleFactorChangedEventType != 0 && e->type() == textEditorHooks.scaleFactorChangedEventType) {
        updateScaledStyle();
    }
    // Begins the modal state on each show, also when showIfOpen brings the editor back; done()
    // ends it.
    if (e->type() == QEvent::Show && textEditorHooks.beginModal != nullptr) {
        textEditorHooks.beginModal(this);
    }
    return QDialog::event(e);
}

void TpQTextEditorDialog::updateScaledStyle() {
    setMinimumWidth(scaleByWidgetDpi(350, this));
    const QString pixels = QString::number(scaleByWidgetDpi(11, this));
    // Replaces the dialog's whole style sheet, the one from the constructor included. The single
    // arg() fills all four %1 with the same size.
    setStyleSheet(QStringLiteral("QLabel {\n   font-size: %1px;\n}\nQToolButton {\n   font-size: %1px;\n}\n"
                                 "QComboBox { \n   font-size: %1px;\n}\nQPushButton { \n   font-size: %1px;\n}\n")
                      .arg(pixels));
    updateGeometry();
}

// ---- the font list --------------------------------------------------------------------------------------

void TpQTextEditorDialog::enumerateFonts() {
    qCDebug(textEditorLog) << "enumerateFonts start";
    // Clearing and adding change the current entry and send signals, so the caller has to have
    // updating set, as open() does.
    form->family->clear();
    const QString stored = omStringToQString(controller->fontFamily());
    const QStringList families = QFontDatabase::families(QFontDatabase::Any);
    if (textEditorLog().isDebugEnabled()) {
        const QLocale locale;
        qCDebug(textEditorLog) << "language" << locale.language() << "script" << locale.script() << "country"
                               << locale.territory();
    }
    for (const QString& f : families) {
        if (QFontDatabase::isPrivateFamily(f)) {
            continue;
        }
        // Asks which font Qt really loads for the name. A family that resolves to another name is
        // left out, so the list offers only names that draw as themselves.
        const QRawFont raw = QRawFont::fromFont(QFont(f, -1, -1, false), QFontDatabase::Any);
        const QString rawFamily = raw.familyName();
        if (rawFamily != f) {
            continue;
        }
        if (!QFontDatabase::isScalable(f, QString())) {
            qCDebug(textEditorLog) << "family is not scalable" << f;
            continue;
        }
        if (!canRenderFontFamily(qStringToIString(rawFamily))) {
            qCDebug(textEditorLog) << "cannot render font" << rawFamily;
            continue;
        }
        if (textEditorLog().isDebugEnabled()) {
            qCDebug(textEditorLog) << "--- log font start - family " << f;
            qCDebug(textEditorLog) << "family" << f << "raw family" << rawFamily << "raw style" << raw.styleName()
                                   << "bitmap" << QFontDatabase::isBitmapScalable(f) << "fixed pitch"
                                   << QFontDatabase::isFixedPitch(f) << "scalable" << QFontDatabase::isScalable(f)
                                   << "smooth" << QFontDatabase::isSmoothlyScalable(f) << "point sizes"
                                   << QFontDatabase::pointSizes(f) << "styles" << QFontDatabase::styles(f)
                                   << "writing systems" << QFontDatabase::writingSystems(f);
            qCDebug(textEditorLog) << "--- log font end - family" << f;
        }
        form->family->addItem(f);
        // The first entry added becomes current by itself; the stored family takes over when it
        // comes up.
        if (f == stored) {
            form->family->setCurrentIndex(form->family->count() - 1);
        }
    }
    // A stored family this machine lacks (the default "Arial") draws as the family the font configuration
    // puts in its place; that one is current, not the list's first, which may be a symbol font.
    if (form->family->currentText() != stored && !stored.isEmpty()) {
        // Gives -1 if the substitute was filtered out above, and the first entry then stays
        // current.
        const int substitute = form->family->findText(QFontInfo(QFont(stored)).family());
        if (substitute >= 0) {
            form->family->setCurrentIndex(substitute);
        }
    }
    qCDebug(textEditorLog) << "enumerateFonts end";
}

bool TpQTextEditorDialog::canRenderFontFamily(const omString::IString& family) {
    const QString name = omStringToQString(family);
    qCDebug(textEditorLog).noquote() << "canRenderFontFamily begin " + name;
    bool result = false;
    // Without a main window no family counts as renderable, so enumerateFonts then leaves the box
    // empty.
    if (textEditorHooks.hasMainWindow == nullptr || !textEditorHooks.hasMainWindow()) {
        qCDebug(textEditorLog) << "canRenderFontFamily winController is null";
    } else {
        for (const native::FontFace& face : native::enumFontFaces(name.left(31).toStdU16String())) {
            const bool renderable =
                face.fontType == native::DEVICE_FONTTYPE || face.fontType == native::TRUETYPE_FONTTYPE;
            // One fitting face is enough. On Windows a leading "@" marks the variant for vertical
            // writing, which does not count here.
            if (renderable && (face.fullName.empty() || face.fullName[0] != u'@')) {
                result = true;
            }
        }
    }
    qCDebug(textEditorLog).noquote() << "canRenderFontFamily begin " + name + " " + QString::number(result ? 1 : 0);
    return result;
}
