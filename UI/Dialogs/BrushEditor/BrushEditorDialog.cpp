// The brush editor window: its widget tree, the slots of its controls, the previews, the picker popups,
// capture mode, the two layouts, the remembered tab, scrolling and its geometry.

#include "UI/Dialogs/BrushEditor/BrushEditorDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QDoubleSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "Base/QtText.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Image/Base/Image.h"
#include "UI/Dialogs/BrushEditor/BrushEditorController.h"
#include "UI/Dialogs/BrushEditor/BrushEditorServices.h"
#include "UI/Dialogs/BrushEditor/BrushParameterWidget.h"
#include "UI/Dialogs/BrushEditor/BrushTextures.h"
#include "UI/Dialogs/BrushEditor/CustomBrushImageWidgets.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Panes/Brushes/BrushGroup.h"
#include "UI/Panes/Brushes/BrushWindowsSupport.h"
#include "UI/Qt/ClickableLabel.h"
#include "UI/Qt/ComboBox.h"
#include "UI/Qt/QHUDText.h"
#include "UI/Qt/QtConversions.h"
#include "UI/Qt/QtWindowMgr.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "UI/Qt/TabBar.h"
#include "XML/MessageBox.h"
#include "XML/UserPreferences.h"

using omString::IString;

namespace {

// Preference keys for the window's place, size and tab. A changed string would leave the value
// stored under the old key unread. Position and size are kept in units divided by the scale factor
// (see saveGeometry), and the tab is kept by its fixed id, not by its visible title.
const char16_t kPositionKey[] = u"QBrush Editor Position";
const char16_t kSizeKey[] = u"QBrush Editor Size";
const char16_t kActiveTabKey[] = u"QBrush Editor Active Tab Name";

QString dialogText(const char16_t* english) { return omStringToQString(brushEditorText(english)); }

// Returns a reference to the registered preference value, so an assignment to the result, as in
// tabCurrentIndexChanged, changes the preference itself. The caller must not keep a copy if it
// means to write.
IString& activeTabName() {
    return omUserPreference::registerString(IString(kActiveTabKey), IString(), 0);
}

// A frameless area that scrolls vertically only. The contents are resized with the viewport, and
// since the horizontal bar is off, anything wider than the viewport can't be reached by a bar.
QScrollArea* newScrollArea(QWidget* parent, const char* name) {
    auto* area = new QScrollArea(parent);
    if (name != nullptr) {
        area->setObjectName(QString::fromLatin1(name));
    }
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidgetResizable(true);
    return area;
}

// Makes owner's top-level layout, with no gaps or margins, so owner must not have a layout yet.
// The default alignment value means none is set, and the children then fill the column.
QVBoxLayout* newColumn(QWidget* owner, Qt::Alignment alignment = {}) {
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    if (alignment != Qt::Alignment()) {
        layout->setAlignment(alignment);
    }
    return layout;
}

// A positive deltaY moves the contents down, which lowers the bar's value: at 100 a drag of 30
// gives 70, at 10 it stops at the minimum. A null area is accepted.
void scrollBy(QScrollArea* area, int deltaY) {
    if (area == nullptr) {
        return;
    }
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(std::clamp(bar->value() - deltaY, bar->minimum(), bar->maximum()));
}

// Does nothing when the widget isn't in this layout, so the layout switches can call it without
// knowing the current arrangement. Removing a widget from a layout neither hides nor deletes it,
// which is why the callers show and hide explicitly.
void takeOut(QBoxLayout* layout, QWidget* widget) {
    if (layout != nullptr && widget != nullptr && layout->indexOf(widget) >= 0) {
        layout->removeWidget(widget);
    }
}

// The index check keeps a repeated switch to the same layout from adding the widget twice. The
// widget goes to the end of the layout and Qt makes it a child of the widget that owns the layout.
void putIn(QBoxLayout* layout, QWidget* widget) {
    if (layout != nullptr && widget != nullptr && layout->indexOf(widget) < 0) {
        layout->addWidget(widget);
    }
}

TpBrushEditorDialogView* provideWindowManagersDialog() { return brushEditorDialogView(); }

// Looks in the manager's slot through existingWindow instead of asking for the dialog, for callers
// that want to update a window that is already there. The result is null when the slot is empty or
// holds another type.
TpBrushEditorDialogView* windowManagersExistingDialog() {
    return dynamic_cast<TpQBrushEditorDialog*>(TpQWindowMgr::instance()->existingWindow(TpQWindowMgr::kBrushEditorSlot));
}

}  // namespace

// The counterpart that asks the manager for the dialog itself. The cast gives null if the manager
// returns no window of this class, so callers have to check.
TpBrushEditorDialogView* brushEditorDialogView() {
    return dynamic_cast<TpQBrushEditorDialog*>(TpQWindowMgr::instance()->brushEditorDialog());
}

// ---- construction -----------------------------------------------------------------------------------------

TpQBrushEditorDialog::TpQBrushEditorDialog() : TpQVerticalResizableWindow(3, nullptr) {
    setObjectName(QStringLiteral("brushEditorDialog"));
    // The native window's name, apart from the program's message boxes.
    setWindowTitle(dialogText(u"Brush Properties"));
    // Single-shot timers gather bursts of preview requests: the schedule methods start them, and
    // each timeout draws once. The interval is the longest a request waits before its timeout is
    // due.
    for (QTimer* timer : {&m_previewTimer, &m_shapePreviewTimer, &m_paperTexturePreviewTimer}) {
        timer->setSingleShot(true);
        timer->setInterval(kPreviewDelayMs);
    }
    m_hudTimer.setSingleShot(true);
    m_hudTimer.setInterval(kHudMs);
    buildWidgets();
    // Has to come after buildWidgets, which makes the label. The filter is how a resize of the
    // label leads to a new rendering at the new size.
    m_previewLabel->installEventFilter(this);
    connect(&m_previewTimer, &QTimer::timeout, this, &TpQBrushEditorDialog::updateBrushPreview);
    connect(&m_shapePreviewTimer, &QTimer::timeout, this, &TpQBrushEditorDialog::updateShapePreview);
    connect(&m_paperTexturePreviewTimer, &QTimer::timeout, this, &TpQBrushEditorDialog::updatePaperTexturePreview);
    // Forces the native window into being. Without it windowHandle() could still be null here, and
    // the screenChanged connection below would not be made.
    winId();
    if (QWindow* handle = windowHandle()) {
        connect(handle, &QWindow::screenChanged, this, &TpQBrushEditorDialog::onScreenChanged);
    }
    connect(&m_hudTimer, &QTimer::timeout, this, &TpQBrushEditorDialog::delayHideHUD);
    hide();
}

TpQBrushEditorDialog::~TpQBrushEditorDialog() {
    // Stopped first so that no timeout can call a slot while the window is being taken apart.
    for (QTimer* timer : {&m_previewTimer, &m_shapePreviewTimer, &m_paperTexturePreviewTimer, &m_hudTimer}) {
        timer->stop();
    }
    m_mediaRows.clear();
    m_basicRows.clear();
    m_advancedRows.clear();
    m_checkBoxes.clear();
    m_sectionLists.clear();
}

// Converts a design length to this widget's current scale; it must be asked again after a scale
// change rather than stored.
int TpQBrushEditorDialog::scaled(int pixels) {
    return scaleByWidgetDpi(pixels, this);
}

void TpQBrushEditorDialog::buildWidgets() {
    QFrame* content = contentFrame();
    QVBoxLayout* contentLayout = newColumn(content);

    // The preview sits above the body and outside every scroll area, so it stays in view while the
    // parameters scroll.
    m_previewLabel = new QLabel(content);
    m_previewLabel->setObjectName(QStringLiteral("brushPreviewLabel"));
    m_previewLabel->setScaledContents(false);
    m_previewLabel->setAlignment(Qt::AlignCenter);
    contentLayout->addWidget(m_previewLabel);

    auto* body = new QWidget(content);
    body->setObjectName(QStringLiteral("bodyWidget"));
    body->setMinimumSize(0, 0);
    body->setAutoFillBackground(true);
    m_bodyLayout = newColumn(body);
    contentLayout->addWidget(body);

    // The order in which the body's children are added is their order on screen: title, media
    // parameters, tabs. The two layout switches later move the media and basic areas between this
    // column and the Basic tab.
    m_titleWidget = new QWidget(body);
    m_titleWidget->setObjectName(QStringLiteral("brushTitleWidget"));
    m_titleWidget->setAutoFillBackground(true);
    auto* titleLayout = new QHBoxLayout(m_titleWidget);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->addWidget(m_titleWidget);

    m_brushIconLabel = new TpQClickableLabel(m_titleWidget);
    m_brushIconLabel->setObjectName(QStringLiteral("brushIconLabel"));
    m_brushIconLabel->setAlignment(Qt::AlignCenter);
    m_brushIconLabel->setFrameShape(QFrame::Panel);
    m_brushIconLabel->setFrameShadow(QFrame::Sunken);
    m_brushIconLabel->setScaledContents(false);
    m_brushIconLabel->setCornerIconEnabled(true);
    connect(m_brushIconLabel, &TpQClickableLabel::clicked, this, &TpQBrushEditorDialog::onIconButtonClicked);
    titleLayout->addWidget(m_brushIconLabel);

    auto* nameAndType = new QWidget(m_titleWidget);
    nameAndType->setObjectName(QStringLiteral("brushTypeLayoutWidget"));
    m_nameTypeLayout = newColumn(nameAndType, Qt::AlignCenter);
    titleLayout->addWidget(nameAndType);

    m_brushNameEdit = new TpQBrushNameEdit(nameAndType);
    m_brushNameEdit->setObjectName(QStringLiteral("brushNameLabel"));
    TpQBrushNameEdit::setNameSelected(m_brushNameEdit, false);
    // The name takes the keyboard on a click but not through the Tab key, so stepping through the
    // controls doesn't start an edit of the name.
    m_brushNameEdit->setFocusPolicy(Qt::ClickFocus);
    connect(m_brushNameEdit, &TpQBrushNameEdit::selected, this, &TpQBrushEditorDialog::onBrushNameSelected);
    // Losing the focus is what commits a name. Return and a change of tab both just clear the
    // focus and so end up in onBrushNameEdited too.
    connect(m_brushNameEdit, &TpQBrushNameEdit::focusOut, this, &TpQBrushEditorDialog::onBrushNameEdited);
    connect(m_brushNameEdit, &QLineEdit::returnPressed, this, &TpQBrushEditorDialog::onBrushNameReturnPressed);
    m_nameTypeLayout->addWidget(m_brushNameEdit);

    m_mediaParameterArea = newScrollArea(body, nullptr);
    m_mediaParameterArea->installEventFilter(this);
    auto* mediaContents = new QWidget;
    mediaContents->setObjectName(QStringLiteral("basicPropertyWidget"));
    // The Maximum policy stops the contents from growing past their size hint when the area is
    // taller than the rows, so a short list stays together at the top.
    mediaContents->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_mediaParameterLayout = newColumn(mediaContents, Qt::AlignTop);
    m_mediaParameterArea->setWidget(mediaContents);
    m_bodyLayout->addWidget(m_mediaParameterArea);

    m_tabWidget = new TpQTabWidget(body);
    m_tabWidget->setObjectName(QStringLiteral("propertyTabWidget"));
    m_tabWidget->tabBar()->setObjectName(QStringLiteral("propertyTabBar"));
    m_tabWidget->setAutoFillBackground(true);
    m_bodyLayout->addWidget(m_tabWidget);

    m_basicTab = new QWidget;
    m_basicTabLayout = new QVBoxLayout(m_basicTab);
    m_basicTabLayout->setContentsMargins(0, 0, 0, 0);
    m_basicScrollArea = newScrollArea(m_basicTab, "basicTabScrollArea");
    m_basicScrollArea->installEventFilter(this);
    auto* basicContents = new QWidget;
    m_basicRowsLayout = newColumn(basicContents, Qt::AlignTop | Qt::AlignHCenter);
    m_basicScrollArea->setWidget(basicContents);
    m_basicTabLayout->addWidget(m_basicScrollArea);
    m_tabWidget->addTab(m_basicTab, dialogText(u"Basic"));
    // The "what's this" text serves as the tab's id. It is what gets stored and compared, so it
    // must stay the same whatever the title passed through dialogText reads.
    m_tabWidget->setTabWhatsThis(0, QStringLiteral("basic"));

    m_advancedTab = new QWidget;
    m_advancedTabLayout = new QVBoxLayout(m_advancedTab);
    m_advancedTabLayout->setContentsMargins(0, 0, 0, 0);
    m_advancedScrollArea = newScrollArea(m_advancedTab, "advTabScrollArea");
    m_advancedScrollArea->installEventFilter(this);
    auto* advancedContents = new QWidget;
    advancedContents->setObjectName(QStringLiteral("advTabScrollAreaWidget"));
    m_sectionsLayout = newColumn(advancedContents, Qt::AlignTop | Qt::AlignHCenter);
    m_advancedScrollArea->setWidget(advancedContents);
    m_advancedTabLayout->addWidget(m_advancedScrollArea);
    m_tabWidget->addTab(m_advancedTab, dialogText(u"Advanced"));
    m_tabWidget->setTabWhatsThis(1, QStringLiteral("advanced"));

    auto* buttons = new QWidget(content);
    buttons->setAutoFillBackground(true);
    buttons->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    buttons->setMinimumSize(0, 0);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setSpacing(0);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_resetButton = new QPushButton(dialogText(u"Reset"), buttons);
    m_resetButton->setObjectName(QStringLiteral("resetButton"));
    connect(m_resetButton, &QPushButton::clicked, this, &TpQBrushEditorDialog::onResetButtonClicked);
    buttonLayout->addWidget(m_resetButton);
    m_exportButton = new QPushButton(dialogText(u"Export"), buttons);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    connect(m_exportButton, &QPushButton::clicked, this, &TpQBrushEditorDialog::onExportButtonClicked);
    buttonLayout->addWidget(m_exportButton);
    contentLayout->addWidget(buttons);

    // Comes after both tabs were added, since it searches them by id.
    selectRememberedTab();
    applyStyleSheets(true);
    setTitle(IString(u"Brush Properties"));
    // Connected last on purpose: adding the first tab and restoring the remembered one both change
    // the current index, and an earlier connection would overwrite the stored tab name while the
    // window is being built.
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &TpQBrushEditorDialog::tabCurrentIndexChanged);
}

// Null when no controller is set or it is of another class. The window can exist before it is
// bound to one, so the slots test the result before they use it.
TpQBrushEditorDialogController* TpQBrushEditorDialog::editorController() const {
    return dynamic_cast<TpQBrushEditorDialogController*>(controller());
}

void TpQBrushEditorDialog::activate() {
    raise();
    activateWindow();
}

void TpQBrushEditorDialog::setDynamicProperty(QWidget* widget, const char* name, const QVariant& value) {
    TpQVerticalResizableWindow::setDockProperty(widget, name, value);
}

// ---- previews -----------------------------------------------------------------------------------------------

void TpQBrushEditorDialog::scheduleBrushPreview() {
    // A running timer is left alone rather than restarted. During a long drag the preview
    // therefore keeps refreshing at the timer's interval; restarting it on each change would hold
    // the drawing back until the drag paused.
    if (!m_previewTimer.isActive()) {
        m_previewTimer.start();
    }
}

void TpQBrushEditorDialog::scheduleShapePreview() {
    if (!m_shapePreviewTimer.isActive()) {
        m_shapePreviewTimer.start();
    }
}

void TpQBrushEditorDialog::schedulePaperTexturePreview() {
    if (!m_paperTexturePreviewTimer.isActive()) {
        m_paperTexturePreviewTimer.start();
    }
}

void TpQBrushEditorDialog::updateBrushPreview() {
    // A direct call also satisfies a waiting request, so the same state isn't rendered a second
    // time when the timer would have fired.
    m_previewTimer.stop();
    TpQBrushEditorDialogController* owner = editorController();
    if (owner == nullptr) {
        return;
    }
    const double ratio = devicePixelRatioF();
    const QSize size = m_previewLabel->size();
    ++m_previewRenders;
    // The label's size is in logical pixels and the image is asked for in device pixels: a label
    // 301 wide at a ratio of 1.25 asks for 376.25, rounded to 376.
    om::RefPtr<ilImage> image = owner->brushPreviewImage(int32_t(std::lround(size.width() * ratio)),
                                                         int32_t(std::lround(size.height() * ratio)));
    // With no image the label is emptied, so that the picture of an earlier brush doesn't stay
    // behind.
    if (!image) {
        m_previewLabel->setPixmap(QPixmap());
        return;
    }
    setPreviewPixmap(m_previewLabel, image.get(), ratio, false, false);
}

void TpQBrushEditorDialog::updateShapePreview() { refreshShapePreview(false); }

void TpQBrushEditorDialog::updatePaperTexturePreview() { refreshPaperTexturePreview(false); }

// The request is made in device pixels at the monitor's scale; the pixmap keeps the window's device
// pixel ratio, so that it shows pixel for pixel.
void TpQBrushEditorDialog::refreshShapePreview(bool clear) {
    // Stopped before any early return, so a call made while the label doesn't exist yet also uses
    // up the waiting request. With clear set the label is emptied without asking the controller
    // for an image.
    m_shapePreviewTimer.stop();
    auto* label = qobject_cast<QLabel*>(m_sectionWidgets[kShapePreview]);
    if (label == nullptr) {
        return;
    }
    TpQBrushEditorDialogController* owner = editorController();
    if (clear || owner == nullptr) {
        label->setPixmap(QPixmap());
        return;
    }
    // The side is 88 units at the monitor's scale, for instance 110 pixels at 1.25 and 132 at 1.5.
    // As the image is requested at its final size, setPreviewPixmap is told not to scale it.
    const int n = int(std::lround(dpiScaleForWidget(this) * 88.0f));
    om::RefPtr<ilImage> image = owner->shapePreviewImage(n, n);
    setPreviewPixmap(label, image.get(), devicePixelRatioF(), false, false);
}

void TpQBrushEditorDialog::refreshPaperTexturePreview(bool clear) {
    m_paperTexturePreviewTimer.stop();
    auto* label = qobject_cast<QLabel*>(m_sectionWidgets[kPaperTexturePreview]);
    if (label == nullptr) {
        return;
    }
    TpQBrushEditorDialogController* owner = editorController();
    if (clear || owner == nullptr) {
        label->setPixmap(QPixmap());
        return;
    }
    // Unlike the shape preview, this request carries no size, so the image may not match the label
    // and setPreviewPixmap is asked to fit it.
    om::RefPtr<ilImage> image = owner->paperTexturePreviewImage();
    setPreviewPixmap(label, image.get(), devicePixelRatioF(), true, false);
}

void TpQBrushEditorDialog::setPreviewPixmap(QLabel* label, ilImage* image, double ratio, bool scaleToLabel,
                                            bool scaledContents) {
    // The target is in device pixels, matching the pixmap's own size. With contents of 88 by 88 at
    // ratio 2 it is 176 by 176, and a 256 by 128 image becomes 176 by 88, shown as 88 by 44.
    const QSize target = label->contentsRect().size() * ratio;
    QPixmap pixmap = image != nullptr ? pixmapFromImageChecked(image, true) : QPixmap();
    // An empty target is skipped because the label may have no size before its first layout;
    // scaling to it would throw the picture away. A pixmap that already fits is left untouched.
    if (scaleToLabel && !pixmap.isNull() && pixmap.size() != target && !target.isEmpty()) {
        pixmap = pixmap.scaled(target, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    // Set after scaling, because the size comparison and the scaling above work in raw pixels.
    // Without it the picture would be drawn too large on a high-density screen.
    pixmap.setDevicePixelRatio(ratio);
    label->setPixmap(pixmap);
    label->setAlignment(Qt::AlignCenter);
    // Setting this to false ends the temporary stretching that eventFilter turns on when the
    // preview label is resized.
    label->setScaledContents(scaledContents);
}

void TpQBrushEditorDialog::onScreenChanged(QScreen* screen) {
    (void)screen;
    // Another screen can have another device pixel ratio, so the image has to be rendered again
    // even though the label's logical size may be unchanged.
    scheduleBrushPreview();
}

// ---- the brush's icon, name and type ------------------------------------------------------------------------

void TpQBrushEditorDialog::showBrushIcon(int32_t command) {
    // Remembered so that event() can draw the same icon again after a scale change, without asking
    // the controller.
    m_iconCommand = command;
    const float scale = dpiScaleForWidget(this);
    om::RefPtr<ilImage> icon =
        TpBrushLibraryManager::instance().brushIconForCommand(uint32_t(command), scale, false, nullptr);
    QPixmap pixmap = icon ? pixmapFromImage(icon.get(), true) : QPixmap();
    // A texture's icon comes at double resolution whatever the scale: it is fitted to the label's icon.
    const int side = int(std::lround(40.0f * scale));
    // Icons are reduced but not enlarged: at scale 1.5 the side is 60, so an 80 pixel icon shrinks
    // to 60 while a 48 pixel one keeps its size.
    if (!pixmap.isNull() && (pixmap.width() > side || pixmap.height() > side)) {
        pixmap = pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    m_brushIconLabel->setPixmap(pixmap);
}

void TpQBrushEditorDialog::setBrushName(const IString& name) {
    m_brushNameEdit->setFullText(omStringToQString(name));
}

void TpQBrushEditorDialog::onBrushNameSelected() {
    TpQBrushNameEdit::setNameSelected(m_brushNameEdit, true);
}

void TpQBrushEditorDialog::onBrushNameEdited() {
    if (TpQBrushEditorDialogController* owner = editorController()) {
        // The text is read with fullText, the counterpart of the setFullText in setBrushName, so
        // both directions use the same form of the name.
        owner->renameBrush(qStringToIString(m_brushNameEdit->fullText()));
    }
}

void TpQBrushEditorDialog::onBrushNameReturnPressed() {
    // The rename isn't done here. Clearing the focus leads to onBrushNameEdited, and calling the
    // controller here as well would rename the brush twice.
    if (auto* edit = qobject_cast<TpQBrushNameEdit*>(sender())) {
        edit->clearFocus();
    }
}

void TpQBrushEditorDialog::onBrushTypeSelectionChanged(int index) {
    TpQBrushEditorDialogController* owner = editorController();
    if (owner != nullptr && m_brushTypeComboBox != nullptr) {
        // The type comes from the item's data, not its row, so the entries can be ordered freely
        // in the combo box as long as each carries its type.
        owner->setBrushType(m_brushTypeComboBox->itemData(index).toInt());
    }
}

void TpQBrushEditorDialog::onTiltSelectorChanged(int index) {
    // The combo box is found through sender(), so this works only as a slot: called directly there
    // is no sender and nothing happens.
    auto* combo = qobject_cast<TpQComboBox*>(sender());
    TpQBrushEditorDialogController* owner = editorController();
    if (owner != nullptr && combo != nullptr) {
        owner->setRotationDynamics(combo->itemData(index).toInt());
    }
}

// ---- check boxes, sections, import and capture --------------------------------------------------------------

void TpQBrushEditorDialog::parameterToggled(int32_t id, int state) {
    // Qt reports three states here; anything but fully checked, a partial check included, is
    // passed on as off.
    if (TpQBrushEditorDialogController* owner = editorController()) {
        owner->parameterToggled(id, state == Qt::Checked);
    }
}

// The numbers in these slots are the ids under which the controller looks up the parameters. They
// must match its catalogue, or a check box would switch a different setting.
void TpQBrushEditorDialog::onShapeStateChanged(int state) { parameterToggled(34, state); }
void TpQBrushEditorDialog::onShapeWithColorStateChanged(int state) { parameterToggled(35, state); }
void TpQBrushEditorDialog::onShapeIgnoreEdgeStateChanged(int state) { parameterToggled(36, state); }
void TpQBrushEditorDialog::onPaperTextureStateChanged(int state) { parameterToggled(37, state); }
void TpQBrushEditorDialog::onPaperTextureInvertStateChanged(int state) { parameterToggled(38, state); }
void TpQBrushEditorDialog::onPaperTexturePerTipStateChanged(int state) { parameterToggled(42, state); }
void TpQBrushEditorDialog::onPaperTextureOffsetJitterFlagStateChanged(int state) { parameterToggled(45, state); }

void TpQBrushEditorDialog::sectionTitleClicked(int section) {
    if (TpQBrushEditorDialogController* owner = editorController()) {
        owner->toggleSection(section);
    }
}

void TpQBrushEditorDialog::importTexture(int kind) {
    TpQBrushEditorDialogController* owner = editorController();
    if (owner == nullptr) {
        return;
    }
    // Import and capture both supply a texture, so a running capture is ended before the import
    // starts; otherwise the capture could still be under way while the user picks an image.
    if (m_captureMode) {
        owner->leaveCaptureMode();
    }
    owner->importTexture(kind);
}

void TpQBrushEditorDialog::captureTexture(int kind) {
    TpQBrushEditorDialogController* owner = editorController();
    if (owner == nullptr) {
        return;
    }
    // Works as a toggle for the mode as a whole: with a shape capture running, a click on the
    // paper capture button ends it and doesn't start a paper capture. The flag itself changes in
    // setCaptureMode, not here.
    if (m_captureMode) {
        owner->leaveCaptureMode();
    } else {
        owner->enterCaptureMode(kind);
    }
}

void TpQBrushEditorDialog::onImportTextureButtonClicked() { importTexture(kShapeTexture); }
void TpQBrushEditorDialog::onCaptureTextureButtonClicked() { captureTexture(kShapeTexture); }
void TpQBrushEditorDialog::onImportPaperTextureButtonClicked() { importTexture(kPaperTexture); }
void TpQBrushEditorDialog::onCapturePaperTextureButtonClicked() { captureTexture(kPaperTexture); }

void TpQBrushEditorDialog::setCaptureMode(bool on, int32_t kind) {
    // A repeated call with the same state must not show the message again or restart its timer. It
    // also leaves the buttons as they are, even if kind differs.
    if (m_captureMode == on) {
        return;
    }
    m_captureMode = on;
    TpQHUDText* hud = TpQHUDText::instance();
    if (on) {
        if (hud != nullptr) {
            hud->setHUDText(brushEditorText(u"Texture Capture Mode"));
            hud->showHUD();
        }
        m_hudTimer.start();
    } else {
        // The message display is shared by the program. A timer left running would later hide
        // whatever text another part had put there by then.
        m_hudTimer.stop();
        if (hud != nullptr) {
            hud->hideHUD();
        }
    }
    for (int entry : {kShapeCapture, kPaperTextureCapture}) {
        // Each kind addresses its own capture button, and any other kind addresses both. That lets
        // the mode be ended for both buttons without knowing which one began it.
        const bool addressed = (kind == kShapeTexture && entry == kShapeCapture) ||
                               (kind == kPaperTexture && entry == kPaperTextureCapture) ||
                               (kind != kShapeTexture && kind != kPaperTexture);
        auto* button = qobject_cast<QPushButton*>(m_sectionWidgets[entry]);
        if (addressed && button != nullptr) {
            button->setDown(on);
            setDynamicProperty(button, "down", on);
        }
    }
}

void TpQBrushEditorDialog::delayHideHUD() {
    // Hides the message and nothing else: capture mode goes on, and the button stays down until
    // setCaptureMode(false) is called.
    if (TpQHUDText* hud = TpQHUDText::instance()) {
        hud->hideHUD();
    }
}

// ---- reset and export -------------------------------------------------------------------------------------------

void TpQBrushEditorDialog::onResetButtonClicked() {
    const int32_t answer =
        TpBrushEditorServices::current().messageBox(brushEditorText(u"The brush will be reset to its default settings."),
                                                    IString(), kMessageBoxWarning, kMessageBoxOKCancel,
                                                    kMessageBoxResultOK);
    // Only Cancel stops here. The capture check comes after the question, so during capture mode a
    // confirmed reset ends in a message and the brush stays as it is.
    if (answer == kMessageBoxResultCancel) {
        return;
    }
    if (m_captureMode) {
        showCaptureModeMessage(2);
    } else if (TpQBrushEditorDialogController* owner = editorController()) {
        owner->resetBrush();
    }
}

void TpQBrushEditorDialog::onExportButtonClicked() {
    if (m_captureMode) {
        showCaptureModeMessage(3);
    } else if (TpQBrushEditorDialogController* owner = editorController()) {
        owner->exportBrush();
    }
}

// ---- the picker popups ------------------------------------------------------------------------------------------

TpQCustomBrushIconWidget* TpQBrushEditorDialog::iconPicker() const {
    // The static cast relies on ensureIconPicker being what fills this entry. Before that has run
    // the result is null, and storing another widget type under this index would make the cast
    // invalid.
    return static_cast<TpQCustomBrushIconWidget*>(m_sectionWidgets[kIconPicker]);
}

void TpQBrushEditorDialog::ensureIconPicker() {
    if (m_sectionWidgets[kIconPicker] != nullptr) {
        return;
    }
    // Made on the first opening and then reused. The window is its parent and deletes it, so the
    // pointer stays good for as long as the window lives.
    auto* picker = new TpQCustomBrushIconWidget(this);
    picker->buildContents();
    connect(picker, &TpQCustomBrushImageWidge::widgetHidden, this, &TpQBrushEditorDialog::onCustomBrushIconWidgetHidden);
    m_sectionWidgets[kIconPicker] = picker;
}

void TpQBrushEditorDialog::ensureTexturePicker() {
    if (m_texturePicker != nullptr) {
        return;
    }
    m_texturePicker = new TpQCustomBrushTextureWidget(this);
    m_texturePicker->buildContents();
    connect(m_texturePicker, &TpQCustomBrushImageWidge::widgetHidden, this,
            &TpQBrushEditorDialog::onCustomBrushTextureWidgetHidden);
}

void TpQBrushEditorDialog::onIconButtonClicked() {
    // A press on the icon while the popup is open first hides the popup, and the hidden handler
    // leaves the flag set since the pointer is over the icon. The click then arrives here and
    // clears the flag; without this test it would open the popup again at once.
    if (m_iconPickerOpen) {
        // The click that closed the popup.
        m_iconPickerOpen = false;
        return;
    }
    ensureIconPicker();
    placePopupBelow(m_brushIconLabel, iconPicker());
    m_iconPickerOpen = true;
    TpQBrushEditorDialogController* owner = editorController();
    if (owner != nullptr && owner->editedBrush() != nullptr) {
        iconPicker()->selectBrushIcon(owner->editedBrush());
    }
}

void TpQBrushEditorDialog::openTexturePicker(int kind) {
    TpQBrushEditorDialogController* owner = editorController();
    // Without a brush there is no texture name to select, so the popup doesn't open and the open
    // flag isn't touched.
    BrushPreset* brush = owner != nullptr ? owner->editedBrush() : nullptr;
    if (brush == nullptr) {
        return;
    }
    if (m_texturePickerOpen) {
        m_texturePickerOpen = false;
        return;
    }
    const IString name = kind == kShapeTexture ? brush->textureName() : brush->paperTextureName();
    ensureTexturePicker();
    // One popup serves both textures, so its kind is set on every opening, before the selection.
    // The hidden handler reads the kind back to find the preview label the popup belonged to.
    m_texturePicker->setTextureKind(kind);
    placePopupBelow(m_sectionWidgets[kind == kShapeTexture ? kShapePreview : kPaperTexturePreview], m_texturePicker);
    m_texturePickerOpen = true;
    m_texturePicker->selectTexture(name);
}

void TpQBrushEditorDialog::onShapePreviewClicked() { openTexturePicker(kShapeTexture); }
void TpQBrushEditorDialog::onPaperTexturePreviewClicked() { openTexturePicker(kPaperTexture); }

namespace {

// The label under the pointer keeps the open flag: its click, which closed the popup, comes next.
bool pointerInside(QWidget* anchor) {
    return anchor != nullptr && QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()).contains(QCursor::pos());
}

}  // namespace

void TpQBrushEditorDialog::onCustomBrushIconWidgetHidden() {
    if (pointerInside(m_brushIconLabel)) {
        return;
    }
    // The popup can take the pointer events that would normally end the hover, so the highlight is
    // cleared by hand. Clearing the flag makes the next click open the popup again.
    m_brushIconLabel->setHovered(false);
    m_iconPickerOpen = false;
}

void TpQBrushEditorDialog::onCustomBrushTextureWidgetHidden() {
    const bool paper = m_texturePicker != nullptr && m_texturePicker->textureKind() == kPaperTexture;
    auto* anchor = qobject_cast<TpQClickableLabel*>(m_sectionWidgets[paper ? kPaperTexturePreview : kShapePreview]);
    // The test uses the preview the popup was opened from. A click on the other preview is outside
    // it, so the flag is cleared here and that same click can open the popup for the other
    // texture.
    if (pointerInside(anchor)) {
        return;
    }
    if (anchor != nullptr) {
        anchor->setHovered(false);
    }
    m_texturePickerOpen = false;
}

void TpQBrushEditorDialog::placePopupBelow(QWidget* anchor, TpQCustomBrushImageWidge* popup) {
    if (anchor == nullptr || popup == nullptr) {
        return;
    }
    const int gap = scaled(4);
    QPoint position = anchor->mapToGlobal(QPoint(0, 0)) + QPoint(0, anchor->height() + gap);
    // The popup isn't shown yet, so its size hint stands in for its size in the checks below.
    const QSize hint = popup->sizeHint();
    const QScreen* screen = anchor->screen() != nullptr ? anchor->screen() : QApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect available = screen->availableGeometry();
        if (position.x() < available.left()) {
            position.rx() += available.left() - position.x();
        } else if (position.x() + hint.width() > available.right() + 1) {
            position.rx() -= position.x() + hint.width() - (available.right() + 1);
        }
        if (position.y() < available.top()) {
            position.ry() += available.top() - position.y();
        } else if (position.y() + hint.height() > available.bottom() + 1) {
            // Flips the popup above the anchor. For an anchor at y 900, 40 high, with a gap of 4,
            // the popup starts at 944; if it is 300 high it moves up by 348 to 596 and ends at
            // 896, again 4 away from the anchor.
            position.ry() -= hint.height() + 2 * gap + anchor->height();
        }
    }
    popup->move(position);
    popup->showPopup();
}

// ---- the two layouts and the tabs --------------------------------------------------------------------------------

void TpQBrushEditorDialog::showStandardLayout() {
    m_tabWidget->show();
    if (m_brushTypeWidget != nullptr) {
        m_brushTypeWidget->show();
    }
    m_mediaParameterArea->hide();
    // The media area may sit in the body or in the Basic tab, depending on the last layout, so it
    // is taken out of both before the basic area goes back into its tab.
    takeOut(m_bodyLayout, m_mediaParameterArea);
    takeOut(m_basicTabLayout, m_mediaParameterArea);
    putIn(m_basicTabLayout, m_basicScrollArea);
    m_basicScrollArea->show();
    // The lookup gives null when the brush's rows don't include this one, and the property is then
    // skipped.
    if (TpQBrushParameterWidget* size = m_basicRows.value(10)) {
        setDynamicProperty(size, "inTab", true);
    }
}

void TpQBrushEditorDialog::showMediaParameterLayout(bool withTabs) {
    if (m_brushTypeWidget != nullptr) {
        m_brushTypeWidget->hide();
    }
    m_basicScrollArea->hide();
    takeOut(m_bodyLayout, m_basicScrollArea);
    // With tabs, the media area takes the basic area's place inside the Basic tab, so the Advanced
    // tab stays within reach. Without them it goes straight into the body and the whole tab widget
    // is hidden. It leaves one layout before it enters the other.
    if (withTabs) {
        m_tabWidget->show();
        takeOut(m_basicTabLayout, m_basicScrollArea);
        takeOut(m_bodyLayout, m_mediaParameterArea);
        putIn(m_basicTabLayout, m_mediaParameterArea);
    } else {
        m_tabWidget->hide();
        takeOut(m_basicTabLayout, m_mediaParameterArea);
        putIn(m_bodyLayout, m_mediaParameterArea);
    }
    m_mediaParameterArea->show();
}

void TpQBrushEditorDialog::tabCurrentIndexChanged(int index) {
    activeTabName() = qStringToIString(m_tabWidget->tabWhatsThis(index));
    // Dropping the focus commits a name that is still being typed before the user goes on in the
    // other tab.
    m_brushNameEdit->clearFocus();
}

void TpQBrushEditorDialog::selectRememberedTab() {
    const QString remembered = omStringToQString(activeTabName());
    // A stored id that matches no tab leaves the first one selected.
    int current = 0;
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        if (m_tabWidget->tabWhatsThis(i) == remembered) {
            current = i;
            break;
        }
    }
    m_tabWidget->setCurrentIndex(current);
}

// ---- scrolling and events -------------------------------------------------------------------------------------

void TpQBrushEditorDialog::onDragToScroll(int deltaY) {
    // The media-parameter rows scroll the area that holds them.
    auto* row = qobject_cast<TpQBrushParameterWidget*>(sender());
    // The id alone isn't enough, as another list may hold a row with the same id; comparing the
    // pointer proves that the sender is the media row itself. Other senders, rows or not, scroll
    // the advanced area.
    if (row != nullptr && m_mediaRows.value(row->id()) == row) {
        scrollBy(m_mediaParameterArea, deltaY);
        return;
    }
    scrollBy(m_advancedScrollArea, deltaY);
}

void TpQBrushEditorDialog::onDragToScrollBasic(int deltaY) {
    scrollBy(m_basicScrollArea, deltaY);
}

bool TpQBrushEditorDialog::eventFilter(QObject* watched, QEvent* e) {
    // Both steps are needed: returning true keeps the control from changing its value, and the
    // ignored event is what Qt hands on to the parent, so the list scrolls when the pointer
    // happens to pass over a slider.
    if (e->type() == QEvent::Wheel &&
        (qobject_cast<QComboBox*>(watched) != nullptr || qobject_cast<QSlider*>(watched) != nullptr ||
         qobject_cast<QDoubleSpinBox*>(watched) != nullptr)) {
        // The value stays; the enclosing scroll area takes the wheel.
        e->ignore();
        return true;
    }
    if (watched == m_previewLabel && e->type() == QEvent::Resize) {
        // The old picture is stretched to the new size until the timer fires, so the label isn't
        // left with a misfitting image during a resize. The next rendering switches the stretching
        // off.
        m_previewLabel->setScaledContents(true);
        scheduleBrushPreview();
    } else if (e->type() == QEvent::Resize) {
        for (QScrollArea* area : {m_mediaParameterArea, m_basicScrollArea, m_advancedScrollArea}) {
            if (watched == area && area->widget() != nullptr) {
                // The contents may shrink to their minimum hint less the width of the vertical
                // bar: a hint of 304 and a bar of 14 give 290. A result of zero or less, as with
                // empty contents, is not applied.
                const int width = area->widget()->minimumSizeHint().width() - area->verticalScrollBar()->width();
                if (width > 0) {
                    area->widget()->setMinimumWidth(width);
                }
            }
        }
    }
    return TpQVerticalResizableWindow::eventFilter(watched, e);
}

bool TpQBrushEditorDialog::event(QEvent* e) {
    // The icon is drawn in pixels for one scale, so it has to be fetched again along with the
    // style sheets. The event still goes on to the base class, whether or not it was handled here.
    if (e->type() == TpQScaleFactorChangedEvent::eventType() && TpQWindow::isInitialized()) {
        showBrushIcon(m_iconCommand);
        applyStyleSheets(false);
        update();
    }
    return TpQVerticalResizableWindow::event(e);
}

void TpQBrushEditorDialog::resizeEvent(QResizeEvent* e) {
    // Goes directly to TpQWindow, so a resize handler of the immediate base class is not run for
    // this window.
    TpQWindow::resizeEvent(e);
}

void TpQBrushEditorDialog::closeEvent(QCloseEvent* e) {
    e->accept();
    QWidget::closeEvent(e);
}

// ---- geometry ---------------------------------------------------------------------------------------------------

QRect TpQBrushEditorDialog::savedGeometry() {
    // The stored values are returned as they are, still divided by the scale factor, and hold the
    // unset marker after resetSavedGeometry. The caller has to test for the marker and scale the
    // rest before placing the window.
    const omPreferencePoint& position = brushWindowPoint(kPositionKey);
    const omPreferencePoint& size = brushWindowPoint(kSizeKey);
    return QRect(position.x, position.y, size.x, size.y);
}

void TpQBrushEditorDialog::saveGeometry() {
    const double f = scaleFactor();
    // Without a valid scale factor the division has no meaning, so the values saved earlier are
    // kept.
    if (f <= 0) {
        return;
    }
    const QRect g = geometry();
    // Dividing makes the stored place independent of the scale: x 300 at factor 1.5 is saved as
    // 200. The fraction is cut off, so a value can lose up to one unit on each save.
    brushWindowPoint(kPositionKey) = omPreferencePoint{int(g.x() / f), int(g.y() / f)};
    brushWindowPoint(kSizeKey) = omPreferencePoint{int(g.width() / f), int(g.height() / f)};
}

QRect TpQBrushEditorDialog::defaultGeometry() {
    const double f = scaleFactor() > 0 ? scaleFactor() : 1.0;
    int height = 700;
    if (const QScreen* screen = this->screen()) {
        // At most nine tenths of the screen's height: 720 gives 648, while a screen of 1080 allows
        // 972 and leaves the 700.
        height = std::min(height, int(screen->geometry().height() * 0.9));
    }
    int x = 0;
    int y = 0;
    brushWindowOrigin(this, &x, &y);
    // In the same units as savedGeometry. An origin at x 300 with factor 1.5 counts as 200, so the
    // window's left edge is at 695.
    return QRect(int(x / f + 495), int(y / f + 200), 304, height);
}

void TpQBrushEditorDialog::resetSavedGeometry() {
    // Writes the marker to both preferences rather than a default rectangle, so the default is
    // worked out when the window is next placed, for the screen in use then.
    const omPreferencePoint unset{TpQWindow::unsetGeometryValue, TpQWindow::unsetGeometryValue};
    brushWindowPoint(kPositionKey) = unset;
    brushWindowPoint(kSizeKey) = unset;
}

// ---- the window manager's slot --------------------------------------------------------------------------------

void installBrushEditorWindow() {
    // Registers how to make the window without making it. This must run before the manager is
    // first asked for the editor, or the slot has no maker.
    TpQWindowMgr::instance()->setWindowMaker(TpQWindowMgr::kBrushEditorSlot, []() -> TpQWindow* {
        return new TpQBrushEditorDialog;
    });
    // The order of the two functions matters: the first asks for the dialog, the second just looks
    // for an existing one. Swapped, a plain update could bring the window into being.
    TpBrushEditorDialogView::installProvider(&provideWindowManagersDialog, &windowManagersExistingDialog);
}
