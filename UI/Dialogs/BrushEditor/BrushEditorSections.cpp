// The brush editor window's rows, check boxes and sections as its controller builds and addresses them:
// the brush type list, the section titles, frames and rows of the Advanced tab with the shape and paper
// texture sub-sections, the Basic tab's rows, the media-parameter rows, and collapsing and expanding.

#include <QCheckBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Base/QtText.h"
#include "UI/Dialogs/BrushEditor/BrushEditorController.h"
#include "UI/Dialogs/BrushEditor/BrushEditorDialog.h"
#include "UI/Dialogs/BrushEditor/BrushParameterCatalogue.h"
#include "UI/Dialogs/BrushEditor/BrushParameterWidget.h"
#include "UI/Qt/ClickableLabel.h"
#include "UI/Qt/ComboBox.h"
#include "UI/Qt/DragScroll.h"

using omString::IString;

namespace {

// The widest brush type name seen in the process, in widths of "X".
int g_longestBrushTypeName = 0;

// Tells which map a parameter id's widget is kept in: m_basicRows, m_checkBoxes or m_advancedRows.
// kNoRow marks an id outside the shared numbering, for which no lookup is made.
enum RowKind { kNoRow, kBasicRow, kCheckBox, kAdvancedRow };

// Sorts an id by range, and the order of the tests matters. Ids below 10 or above 45 are refused
// first, 10 to 17 are basic rows, and the listed ids are check boxes. What remains is advanced: 39
// passes the first three tests and is an advanced row, while 42 is caught as a check box. A new id
// needs its place here, or findParameterWidget looks in the wrong map.
RowKind parameterRowKind(int32_t id) {
    if (id < 10 || id > 45) {
        return kNoRow;
    }
    if (id <= 17) {
        return kBasicRow;
    }
    if ((id >= 34 && id <= 38) || id == 42 || id == 45) {
        return kCheckBox;
    }
    return kAdvancedRow;
}

// With an owner the layout becomes that widget's own layout, which callers then reach through
// layout(). Without one it has no parent until it is added to another layout, so the caller must
// add it or it leaks.
QHBoxLayout* newRow(QWidget* owner = nullptr) {
    auto* layout = new QHBoxLayout(owner);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QVBoxLayout* newStack(QWidget* owner = nullptr) {
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

}  // namespace

int TpQBrushEditorDialog::longestBrushTypeName() { return g_longestBrushTypeName; }

// ---- the brush type list ----------------------------------------------------------------------------------

void TpQBrushEditorDialog::createBrushTypeSelector() {
    // The name and type layout must exist first. A second call does nothing, so the items already
    // in the list and the connections are kept.
    if (m_nameTypeLayout == nullptr || m_brushTypeWidget != nullptr) {
        return;
    }
    m_brushTypeWidget = new QWidget(m_titleWidget);
    m_brushTypeWidget->setObjectName(QStringLiteral("brushTypeWidget"));
    QHBoxLayout* layout = newRow(m_brushTypeWidget);
    layout->setAlignment(Qt::AlignVCenter);
    m_brushTypeComboBox = new TpQComboBox(m_brushTypeWidget);
    m_brushTypeComboBox->setObjectName(QStringLiteral("brushTypeComboBox"));
    m_brushTypeComboBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_brushTypeComboBox->setMaxVisibleItems(30);
    if (auto* list = qobject_cast<QListView*>(m_brushTypeComboBox->view())) {
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    m_brushTypeComboBox->installEventFilter(this);
    connect(m_brushTypeComboBox, &TpQComboBox::itemActivated, this, &TpQBrushEditorDialog::onBrushTypeSelectionChanged);
    layout->addWidget(m_brushTypeComboBox);
    m_nameTypeLayout->addWidget(m_brushTypeWidget);
    applyStyleSheets(false);
}

// Appends a type with its number as item data, which selectBrushType searches for. The combo box's
// minimum length grows only when the name is longer than every name measured so far.
void TpQBrushEditorDialog::addBrushTypeItem(int32_t type, const IString& text) {
    if (m_brushTypeComboBox == nullptr) {
        return;
    }
    const QString name = omStringToQString(text);
    m_brushTypeComboBox->addItem(QIcon(), name, type);
    // Fractional advances, so that rounding each of them does not lose a width in a long name.
    const QFontMetricsF metrics(m_brushTypeComboBox->font());
    const qreal x = metrics.horizontalAdvance(QLatin1Char('X'));
    // The small addend keeps a quotient just under a whole number from losing a width: 69.9999
    // over 7 gives 9.99999, which floors to 10 instead of 9. A font that reports no advance for X
    // counts as 0 widths, which avoids dividing by zero.
    const int widths = x > 0 ? int(std::floor(metrics.horizontalAdvance(name) / x + 1e-3)) : 0;
    if (widths > g_longestBrushTypeName) {
        g_longestBrushTypeName = widths;
        // Five widths are added to the name's own, so a name of 12 widths asks for a minimum of
        // 17.
        m_brushTypeComboBox->setMinimumContentsLength(widths + 5);
    }
}

void TpQBrushEditorDialog::addBrushTypeSeparator() {
    if (m_brushTypeComboBox != nullptr) {
        // Inserting at count() puts the separator after the last item. It takes an index of its
        // own, so positions in the list do not match the order of the types.
        m_brushTypeComboBox->insertSeparator(m_brushTypeComboBox->count());
    }
}

void TpQBrushEditorDialog::selectBrushType(int32_t type) {
    if (m_brushTypeComboBox == nullptr) {
        return;
    }
    // Looks up the type by its item data because separators shift the indexes. A type that is not
    // in the list leaves the selection as it was.
    const int index = m_brushTypeComboBox->findData(type);
    if (index >= 0) {
        m_brushTypeComboBox->setCurrentIndex(index);
    }
}

// ---- sections ---------------------------------------------------------------------------------------------

void TpQBrushEditorDialog::registerInSection(int32_t section, QWidget* widget) {
    m_sectionLists[section].append(widget);
}

// Sections are numbered 0 to 4, and any other number is dropped because it would address a slot
// beyond the titles in m_sectionWidgets. The title is not registered in its own section, so it
// stays visible and clickable while the section is collapsed.
void TpQBrushEditorDialog::addSectionTitle(int32_t section, const IString& text) {
    if (m_sectionsLayout == nullptr || section < 0 || section > 4) {
        return;
    }
    auto* title = new TpQClickableSectionTitle(section, this);
    title->setText(omStringToQString(text));
    title->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_sectionWidgets[kSectionTitles + section] = title;
    connect(title, &TpQClickableSectionTitle::sectionTitleClicked, this, &TpQBrushEditorDialog::sectionTitleClicked);
    m_sectionsLayout->addWidget(title);
}

// Builds a row for the Advanced tab and files it under its id, so that the setters and the opacity
// rules find it. It neither registers the row in a section nor fills it in: addSectionRow does
// both, while addPaperTextureRow only fills it in.
TpQBrushParameterWidget* TpQBrushEditorDialog::createAdvancedRow(const TpBrushParameterInfo& info, QBoxLayout* layout) {
    auto* row = new TpQBrushParameterWidget(info.id, editorController(), this);
    m_advancedRows.insert(info.id, row);
    if (info.id == 26 || info.id == 28) {
        row->setObjectName(QStringLiteral("noBorderParamWidget"));
    }
    if (info.id == 40 || info.id == 41) {
        row->setBiDirectional();
    }
    connect(row, &TpQDragFrame::dragToScroll, this, &TpQBrushEditorDialog::onDragToScroll);
    // The row's inner controls receive the events themselves, so the dialog's filter has to be
    // installed on them and not on the row alone.
    row->installEventFilterOnControls(this);
    layout->addWidget(row);
    return row;
}

void TpQBrushEditorDialog::addSectionRow(int32_t section, const TpBrushParameterInfo& info) {
    if (m_sectionsLayout == nullptr) {
        return;
    }
    TpQBrushParameterWidget* row = createAdvancedRow(info, m_sectionsLayout);
    registerInSection(section, row);
    applyRowInfo(row, info, true, true);
}

// The callers check m_sectionsLayout before calling, as it is used here without a test. With
// withLayout set, the frame gets a horizontal layout, and frame->layout() is valid for the caller
// to fill.
TpQDragFrame* TpQBrushEditorDialog::addSubSectionTitle(int32_t section, bool withLayout) {
    auto* frame = new TpQDragFrame(this);
    frame->setObjectName(QStringLiteral("subSectionTitleWidget"));
    connect(frame, &TpQDragFrame::dragToScroll, this, &TpQBrushEditorDialog::onDragToScroll);
    m_sectionsLayout->addWidget(frame);
    registerInSection(section, frame);
    if (withLayout) {
        newRow(frame);
    }
    return frame;
}

// Has the same precondition as addSubSectionTitle, but the frame comes back without a layout, so
// the caller must install one. The bottomBorder value is a dynamic property, which a style sheet
// can select on.
TpQDragFrame* TpQBrushEditorDialog::addSectionBody(int32_t section, bool bottomBorder) {
    auto* frame = new TpQDragFrame(this);
    frame->setObjectName(QStringLiteral("commonWidgetBackground"));
    frame->setAutoFillBackground(true);
    frame->setProperty("bottomBorder", bottomBorder);
    connect(frame, &TpQDragFrame::dragToScroll, this, &TpQBrushEditorDialog::onDragToScroll);
    m_sectionsLayout->addWidget(frame);
    registerInSection(section, frame);
    return frame;
}

void TpQBrushEditorDialog::addSectionLabel(int32_t section, const IString& text) {
    if (m_sectionsLayout == nullptr) {
        return;
    }
    TpQDragFrame* frame = addSubSectionTitle(section, true);
    auto* label = new QLabel(omStringToQString(text), frame);
    label->setObjectName(QStringLiteral("sectionTitle"));
    frame->layout()->addWidget(label);
    frame->layout()->setAlignment(label, Qt::AlignVCenter);
}

// Builds the shape or the paper sub-section from one pattern: a title frame with the check box,
// then a body with the preview, the two buttons and an empty stack for later options. The paper
// flag picks the object names, the slots and the m_sectionWidgets entries. The check box is in the
// title and not in the body, so it can still be reached when the body is hidden.
void TpQBrushEditorDialog::addTextureSection(int32_t section, const TpBrushParameterFlag& flag, bool paper) {
    if (m_sectionsLayout == nullptr) {
        return;
    }
    TpQDragFrame* title = addSubSectionTitle(section, true);
    if (!paper) {
        title->setObjectName(QStringLiteral("shapeSectionTitleWidget"));
    }
    auto* check = new QCheckBox(omStringToQString(flag.label), title);
    check->setObjectName(QStringLiteral("sectionTitle"));
    title->layout()->addWidget(check);
    title->layout()->setAlignment(check, Qt::AlignVCenter);
    m_checkBoxes.insert(flag.id, check);
    connect(check, &QCheckBox::stateChanged, this,
            paper ? &TpQBrushEditorDialog::onPaperTextureStateChanged : &TpQBrushEditorDialog::onShapeStateChanged);

    TpQDragFrame* body = addSectionBody(section, paper);
    QVBoxLayout* bodyLayout = newStack(body);
    QHBoxLayout* previewRow = newRow();
    // The preview row has to be the body layout's first item and the check-box stack its second,
    // because checkBoxLayoutOf finds the stack by position 1. Anything inserted between them would
    // receive the options instead.
    bodyLayout->addLayout(previewRow);

    auto* preview = new TpQClickableLabel(body);
    preview->setObjectName(QStringLiteral("brushTextureLabel"));
    preview->setAlignment(Qt::AlignVCenter);
    preview->setCornerIconEnabled(true);
    connect(preview, &TpQClickableLabel::clicked, this,
            paper ? &TpQBrushEditorDialog::onPaperTexturePreviewClicked : &TpQBrushEditorDialog::onShapePreviewClicked);
    previewRow->addWidget(preview);

    auto* column = new QWidget(body);
    QVBoxLayout* buttons = newStack(column);
    auto* importButton = new TpQDragButton(column);
    importButton->setObjectName(QStringLiteral("importButton"));
    importButton->setText(omStringToQString(brushEditorText(u"Import")));
    auto* captureButton = new TpQDragButton(column);
    captureButton->setObjectName(QStringLiteral("captureButton"));
    captureButton->setText(omStringToQString(brushEditorText(u"Capture")));
    // The buttons would otherwise swallow a drag that starts on them, so each passes it on to the
    // dialog's scrolling as the frames do.
    for (TpQDragButton* button : {importButton, captureButton}) {
        connect(button, &TpQDragButton::dragToScroll, this, &TpQBrushEditorDialog::onDragToScroll);
        buttons->addWidget(button);
    }
    connect(importButton, &QPushButton::clicked, this,
            paper ? &TpQBrushEditorDialog::onImportPaperTextureButtonClicked
                  : &TpQBrushEditorDialog::onImportTextureButtonClicked);
    connect(captureButton, &QPushButton::clicked, this,
            paper ? &TpQBrushEditorDialog::onCapturePaperTextureButtonClicked
                  : &TpQBrushEditorDialog::onCaptureTextureButtonClicked);
    previewRow->addWidget(column, 0, paper ? Qt::AlignVCenter : Qt::AlignCenter);
    // The stretch takes the spare width, which keeps the preview and the buttons together at the
    // left.
    previewRow->addStretch();

    QVBoxLayout* checkBoxes = newStack();
    bodyLayout->addLayout(checkBoxes);

    // Only the paper title is stored, because setTextureBodyVisible changes its border when the
    // body is shown or hidden. The shape title needs no later access through this table.
    if (paper) {
        m_sectionWidgets[kPaperTextureTitle] = title;
        m_sectionWidgets[kPaperTextureBody] = body;
        m_sectionWidgets[kPaperTexturePreview] = preview;
        m_sectionWidgets[kPaperTextureImport] = importButton;
        m_sectionWidgets[kPaperTextureCapture] = captureButton;
    } else {
        m_sectionWidgets[kShapeBody] = body;
        m_sectionWidgets[kShapePreview] = preview;
        m_sectionWidgets[kShapeImport] = importButton;
        m_sectionWidgets[kShapeCapture] = captureButton;
    }
}

void TpQBrushEditorDialog::addShapeSection(int32_t section, const TpBrushParameterFlag& flag) {
    addTextureSection(section, flag, false);
}

void TpQBrushEditorDialog::addPaperTextureSection(int32_t section, const TpBrushParameterFlag& flag) {
    addTextureSection(section, flag, true);
}

namespace {

// The check-box layout of a texture body: the second item of the body's layout.
QBoxLayout* checkBoxLayoutOf(QWidget* body) {
    // Each step tolerates a missing object: no body, a body without a box layout, or fewer than
    // two items all give null. The callers then drop their option and add nothing.
    auto* layout = body != nullptr ? qobject_cast<QBoxLayout*>(body->layout()) : nullptr;
    QLayoutItem* item = layout != nullptr && layout->count() > 1 ? layout->itemAt(1) : nullptr;
    return item != nullptr ? qobject_cast<QBoxLayout*>(item->layout()) : nullptr;
}

}  // namespace

// Adds one option as a row of its own. The check box starts with the dialog as parent and moves to
// the body's widget when its row joins that layout.
void TpQBrushEditorDialog::addFlagCheckBox(const TpBrushParameterFlag& flag, QBoxLayout* layout) {
    if (layout == nullptr) {
        return;
    }
    QHBoxLayout* row = newRow();
    auto* check = new QCheckBox(omStringToQString(flag.label), this);
    check->setObjectName(QStringLiteral("commonCheckBox"));
    check->installEventFilter(this);
    // The state is set before the slot is connected, so filling in the initial value does not run
    // the handler as if the user had clicked.
    check->setChecked(flag.checked);
    row->addWidget(check);
    m_checkBoxes.insert(flag.id, check);
    layout->addLayout(row);
    void (TpQBrushEditorDialog::*slot)(int) = nullptr;
    // All these slots share one signature, which lets a single member pointer carry the choice. An
    // id that is not listed still gets its check box and its map entry but no handler.
    switch (flag.id) {
        case 35: slot = &TpQBrushEditorDialog::onShapeWithColorStateChanged; break;
        case 36: slot = &TpQBrushEditorDialog::onShapeIgnoreEdgeStateChanged; break;
        case 38: slot = &TpQBrushEditorDialog::onPaperTextureInvertStateChanged; break;
        case 42: slot = &TpQBrushEditorDialog::onPaperTexturePerTipStateChanged; break;
        case 45: slot = &TpQBrushEditorDialog::onPaperTextureOffsetJitterFlagStateChanged; break;
        case 34: slot = &TpQBrushEditorDialog::onShapeStateChanged; break;
        case 37: slot = &TpQBrushEditorDialog::onPaperTextureStateChanged; break;
        default: break;
    }
    if (slot != nullptr) {
        connect(check, &QCheckBox::stateChanged, this, slot);
    }
}

// Needs addShapeSection first. Until the shape body exists the layout lookup gives null and the
// flag is ignored.
void TpQBrushEditorDialog::addShapeCheckBox(const TpBrushParameterFlag& flag) {
    addFlagCheckBox(flag, checkBoxLayoutOf(m_sectionWidgets[kShapeBody]));
}

void TpQBrushEditorDialog::addPaperTextureCheckBox(const TpBrushParameterFlag& flag) {
    addFlagCheckBox(flag, checkBoxLayoutOf(m_sectionWidgets[kPaperTextureBody]));
}

// The row goes into the same stack as the paper check boxes, so rows and boxes appear in the order
// of the calls. It is not registered in the section, since it is hidden together with the body
// that holds it. Ids such as 9 or 46, outside the parameter numbering, are refused.
void TpQBrushEditorDialog::addPaperTextureRow(const TpBrushParameterInfo& info) {
    QBoxLayout* layout = checkBoxLayoutOf(m_sectionWidgets[kPaperTextureBody]);
    if (layout == nullptr || parameterRowKind(info.id) == kNoRow) {
        return;
    }
    TpQBrushParameterWidget* row = createAdvancedRow(info, layout);
    row->setObjectName(QStringLiteral("noBorderParamWidget"));
    applyRowInfo(row, info, true, true);
}

void TpQBrushEditorDialog::addTiltSelector(int32_t section, const IString& text) {
    if (m_sectionsLayout == nullptr) {
        return;
    }
    TpQDragFrame* frame = addSectionBody(section, true);
    // Replaces the object name that addSectionBody gave the frame, so this frame no longer matches
    // style rules written for the common body name.
    frame->setObjectName(QStringLiteral("commonWidgetBackgroundTiltSelector"));
    QVBoxLayout* layout = newStack(frame);
    auto* label = new QLabel(omStringToQString(text), frame);
    label->setObjectName(QStringLiteral("tiltSelectorLabel"));
    layout->addWidget(label);
    auto* combo = new TpQComboBox(frame);
    combo->setObjectName(QStringLiteral("tiltSelectorWidget"));
    combo->installEventFilter(this);
    connect(combo, &TpQComboBox::itemActivated, this, &TpQBrushEditorDialog::onTiltSelectorChanged);
    layout->addWidget(combo);
    // The table holds plain widgets, so addTiltItem and selectTiltItem cast the entry back to a
    // combo box and do nothing when the selector has not been built.
    m_sectionWidgets[kTiltSelector] = combo;
}

void TpQBrushEditorDialog::addTiltItem(int32_t value, const IString& text) {
    auto* combo = qobject_cast<TpQComboBox*>(m_sectionWidgets[kTiltSelector]);
    // A value already in the list is skipped, so filling the selector again does not duplicate
    // entries. The text of the existing entry stays.
    if (combo != nullptr && combo->findData(value) < 0) {
        combo->addItem(QIcon(), omStringToQString(text), value);
    }
}

void TpQBrushEditorDialog::selectTiltItem(int32_t value) {
    auto* combo = qobject_cast<TpQComboBox*>(m_sectionWidgets[kTiltSelector]);
    if (combo == nullptr) {
        return;
    }
    const int index = combo->findData(value);
    if (index >= 0) {
        combo->setCurrentIndex(index);
    }
}

// ---- the Basic tab's and the media parameters' rows --------------------------------------------------------

void TpQBrushEditorDialog::addBasicRow(const TpBrushParameterInfo& info) {
    if (m_basicRowsLayout == nullptr) {
        return;
    }
    auto* row = new TpQBrushParameterWidget(info.id, editorController(), this);
    if (info.id == 10) {
        row->setObjectName(QStringLiteral("basicSizeWidget"));
    }
    connect(row, &TpQDragFrame::dragToScroll, this, &TpQBrushEditorDialog::onDragToScrollBasic);
    row->installEventFilterOnControls(this);
    m_basicRows.insert(info.id, row);
    m_basicRowsLayout->addWidget(row);
    applyRowInfo(row, info, false, true);
}

// May be called again for the same id: the existing row is reused and only its labels, range and
// slider mapping are renewed. The value is not shown here and comes through
// setMediaParameterValue.
void TpQBrushEditorDialog::addMediaParameterRow(const TpBrushParameterInfo& info) {
    if (m_mediaParameterLayout == nullptr) {
        return;
    }
    TpQBrushParameterWidget* row = m_mediaRows.value(info.id);
    if (row == nullptr) {
        row = new TpQBrushParameterWidget(info.id, editorController(), this);
        if (info.id == 0) {
            row->setObjectName(QStringLiteral("metaSizeWidget"));
        }
        connect(row, &TpQDragFrame::dragToScroll, this, &TpQBrushEditorDialog::onDragToScroll);
        row->installEventFilterOnControls(this);
        m_mediaParameterLayout->addWidget(row);
        // This must come before applyRowInfo, which recognises a media row by finding it in this
        // map. Otherwise media row 0 would miss its size mapping, and a media row with id 10 would
        // be taken for the basic size row.
        m_mediaRows.insert(info.id, row);
    }
    applyRowInfo(row, info, true, false);
}

// Takes each row out of its layout and deletes it at once, then empties the map so that no lookup
// meets a dead pointer. Pointers obtained earlier from findParameterWidget are invalid afterwards.
void TpQBrushEditorDialog::clearRows(QMap<int, TpQBrushParameterWidget*>& rows) {
    for (TpQBrushParameterWidget* row : rows) {
        if (QWidget* parent = row->parentWidget(); parent != nullptr && parent->layout() != nullptr) {
            parent->layout()->removeWidget(row);
        }
        row->setParent(nullptr);
        delete row;
    }
    rows.clear();
}

void TpQBrushEditorDialog::clearBasicRows() { clearRows(m_basicRows); }

void TpQBrushEditorDialog::clearMediaParameterRows() { clearRows(m_mediaRows); }

// ---- a row's labels, range and slider scale ----------------------------------------------------------------

void TpQBrushEditorDialog::applyRowInfo(TpQBrushParameterWidget* row, const TpBrushParameterInfo& info, bool trailing,
                                        bool value) {
    row->setName(info.label);
    if (trailing && !info.trailingLabel.isEmpty()) {
        row->addLabel(info.trailingLabel);
    }
    // Percent rows use a fixed factor of 100 and no decimals, whatever info.displayScale and
    // info.decimals say. Degree rows take the scale but also no decimals, and only plain rows use
    // both. Any other kind leaves the row's range as it is.
    switch (info.displayKind) {
        case TpBrushParameterInfo::kPercent:
            row->setRange(info.minimum, info.maximum, info.step, 0, 100.0f, IString(u"%"));
            break;
        case TpBrushParameterInfo::kDegrees:
            row->setRange(info.minimum, info.maximum, info.step, 0, float(info.displayScale), IString(u"°"));
            break;
        case TpBrushParameterInfo::kPlain:
            row->setRange(info.minimum, info.maximum, info.step, info.decimals, float(info.displayScale), IString());
            break;
        default:
            break;
    }
    // Media ids overlap the parameter ids, so the number alone does not tell what a row is.
    // Comparing the stored pointer with this row does: a media row with id 39 gets no scale
    // mapping.
    const bool mediaRow = m_mediaRows.value(info.id) == row;
    if (!mediaRow && info.id == 39) {
        row->setMappingFunctions(&scaleValueToSlider, &scaleSliderToValue);
    } else if ((!mediaRow && (info.id == 10 || info.id == 18 || info.id == 19)) || (mediaRow && info.id == 0)) {
        // Size rows get the brush size mapping from a maximum of 500 upwards. With 499 both
        // functions are cleared, which matters for a reused media row whose earlier maximum was
        // larger.
        if (info.maximum >= 500.0f) {
            row->setMappingFunctions(&brushSizeValueToSlider, &brushSizeSliderToValue);
        } else {
            row->setMappingFunctions(nullptr, nullptr);
        }
    }
    // The value comes last, after the range and the mapping that place it on the slider are set.
    if (value) {
        row->showValue(info.value);
    }
}

// ---- updates ---------------------------------------------------------------------------------------------

QWidget* TpQBrushEditorDialog::findParameterWidget(int32_t id) {
    QWidget* widget = nullptr;
    switch (parameterRowKind(id)) {
        case kNoRow: return nullptr;
        case kBasicRow: widget = m_basicRows.value(id); break;
        case kCheckBox: widget = m_checkBoxes.value(id); break;
        case kAdvancedRow: widget = m_advancedRows.value(id); break;
    }
    return widget != nullptr ? widget : m_mediaRows.value(id);
}

void TpQBrushEditorDialog::setParameterValue(int32_t id, float value) {
    // The cast leaves out check boxes, which have no numeric value: an id such as 34 is ignored
    // here and is set through setParameterChecked.
    if (auto* row = qobject_cast<TpQBrushParameterWidget*>(findParameterWidget(id))) {
        row->showValue(value);
    }
}

// Reaches advanced rows only, and always sets one decimal, a factor of 1 and no unit, replacing
// the display chosen in applyRowInfo. The slider mapping is not touched.
void TpQBrushEditorDialog::setParameterRange(int32_t id, float minimum, float maximum, float step) {
    if (TpQBrushParameterWidget* row = m_advancedRows.value(id)) {
        row->setRange(minimum, maximum, step, 1, 1.0f, IString());
    }
}

void TpQBrushEditorDialog::setParameterLabels(int32_t id, const IString& label, const IString& trailing) {
    if (auto* row = qobject_cast<TpQBrushParameterWidget*>(findParameterWidget(id))) {
        row->setName(label);
        // An empty trailing text means no change, so it cannot be used to remove a label that is
        // already there.
        if (!trailing.isEmpty()) {
            row->addLabel(trailing);
        }
    }
}

void TpQBrushEditorDialog::setParameterChecked(int32_t id, bool checked) {
    QCheckBox* check = m_checkBoxes.value(id);
    if (check != nullptr && check->isChecked() != checked) {
        // A real change emits stateChanged, so the connected slot runs just as it does after a
        // click.
        check->setChecked(checked);
    }
}

void TpQBrushEditorDialog::setParameterEnabled(int32_t id, bool enabled) {
    if (QWidget* widget = findParameterWidget(id)) {
        widget->setEnabled(enabled);
    }
}

// The choice is not remembered: for a widget registered in a section, the next expandSection shows
// it again.
void TpQBrushEditorDialog::setParameterVisible(int32_t id, bool visible) {
    if (QWidget* widget = findParameterWidget(id)) {
        widget->setVisible(visible);
    }
}

void TpQBrushEditorDialog::setMediaParameterLabel(int32_t key, const IString& text) {
    if (TpQBrushParameterWidget* row = m_mediaRows.value(key)) {
        row->setName(text);
    }
}

void TpQBrushEditorDialog::setMediaParameterValue(int32_t key, float value) {
    if (TpQBrushParameterWidget* row = m_mediaRows.value(key)) {
        row->showValue(value);
        // The preview is scheduled only when the row exists, so a value for an unknown key causes
        // no redraw.
        scheduleBrushPreview();
    }
}

namespace {

// Without a controller every section counts as expanded, so the visibility rules below still work.
bool expandedInController(TpQBrushEditorDialogController* controller, int section) {
    return controller == nullptr || controller->sectionExpanded(section);
}

}  // namespace

// Rows 20 and 21 follow section 0 and row 30 follows section 3, and each shows only when it is
// both available and in an expanded section. The flags are kept for expandSection: if rows become
// available while section 0 is collapsed, they stay hidden now and appear when it opens.
void TpQBrushEditorDialog::setOpacityRowsAvailable(bool available) {
    m_heavyOpacityAvailable = available;
    m_lightOpacityAvailable = available;
    m_opacityRandomnessAvailable = available;
    TpQBrushEditorDialogController* owner = editorController();
    const bool pressure = available && expandedInController(owner, 0);
    const bool randomness = available && expandedInController(owner, 3);
    for (int32_t id : {20, 21}) {
        if (TpQBrushParameterWidget* row = m_advancedRows.value(id)) {
            row->setVisible(pressure);
        }
    }
    if (TpQBrushParameterWidget* row = m_advancedRows.value(30)) {
        row->setVisible(randomness);
    }
}

void TpQBrushEditorDialog::setTextureBodyVisible(int32_t id, bool visible) {
    // While section 2 is collapsed nothing may appear, so the request is dropped. expandSection
    // asks again from the check boxes' states when the section opens.
    if (!expandedInController(editorController(), 2)) {
        return;
    }
    if (id == 34) {
        if (QWidget* body = m_sectionWidgets[kShapeBody]) {
            body->setVisible(visible);
            // A body that was hidden may still have an old size, so it is given its parent's
            // content width and its own preferred height straight away.
            if (visible && body->parentWidget() != nullptr) {
                body->resize(body->parentWidget()->contentsRect().width(), body->sizeHint().height());
            }
        }
    } else if (id == 37) {
        // With the body hidden the title is the last visible part of the sub-section and carries
        // the bottom border itself. With the body shown, the body's own border property takes
        // over.
        setDynamicProperty(m_sectionWidgets[kPaperTextureTitle], "bottomBorder", !visible);
        if (QWidget* body = m_sectionWidgets[kPaperTextureBody]) {
            body->setVisible(visible);
            if (visible) {
                body->resize(body->sizeHint());
            }
        }
    }
}

// Changes only the window. The controller's record of which sections are expanded, which other
// methods here consult, is not updated.
void TpQBrushEditorDialog::collapseSection(int32_t section) {
    if (auto* title = qobject_cast<TpQClickableSectionTitle*>(sectionWidget(kSectionTitles + section))) {
        title->setExpanded(false);
    }
    for (QWidget* widget : m_sectionLists.value(section)) {
        widget->hide();
    }
}

// Shows every registered widget first and then hides again what should not be seen, since show()
// knows nothing of availability or check boxes. For section 2 the controller must already report
// it as expanded, or setTextureBodyVisible returns early and both bodies stay visible.
void TpQBrushEditorDialog::expandSection(int32_t section) {
    if (auto* title = qobject_cast<TpQClickableSectionTitle*>(sectionWidget(kSectionTitles + section))) {
        title->setExpanded(true);
    }
    for (QWidget* widget : m_sectionLists.value(section)) {
        widget->show();
    }
    // Runs for every section, which does no harm because it only hides. With opacity unavailable,
    // opening section 0 shows rows 20 and 21 for a moment in the loop above and hides them here.
    const std::pair<int32_t, bool> availability[] = {
        {21, m_lightOpacityAvailable}, {20, m_heavyOpacityAvailable}, {30, m_opacityRandomnessAvailable}};
    for (const auto& [id, available] : availability) {
        TpQBrushParameterWidget* row = m_advancedRows.value(id);
        if (!available && row != nullptr) {
            row->hide();
        }
    }
    if (section == 2) {
        for (int32_t id : {34, 37}) {
            QCheckBox* check = m_checkBoxes.value(id);
            // A body follows its check box: if 34 is ticked and 37 is not, the shape body stays
            // and the paper body is hidden again. A missing check box counts as not ticked.
            setTextureBodyVisible(id, check != nullptr && check->isChecked());
        }
    }
}
