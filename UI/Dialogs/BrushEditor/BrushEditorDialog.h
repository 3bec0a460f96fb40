#pragma once
// TpQBrushEditorDialog: the tool window "Brush Properties" (slot 4 of the Qt window manager). A passive
// view of the brush editor's controller: a live stroke preview, the brush's icon, name and type, the
// parameter rows on a "Basic" and an "Advanced" tab (four collapsible sections there), the icon and
// texture pickers, and "Reset" and "Export". The controller builds the rows and pushes every value;
// every user action goes back to it, the rows through the delegate interface. Sizes come from style
// sheets the window writes at its monitor's scale and again on the scale-change event. Main thread.
//
// The operations are spread over three files: the window itself (BrushEditorDialog.cpp), the rows and
// sections (BrushEditorSections.cpp) and the style sheets (BrushEditorStyleSheets.cpp).

#include <QList>
#include <QMap>
#include <QPointer>
#include <QTimer>

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "UI/Dialogs/BrushEditor/BrushEditorDialogView.h"
#include "UI/Qt/VerticalResizableWindow.h"

class QBoxLayout;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScreen;
class QScrollArea;
class QVBoxLayout;
class TpQBrushEditorDialogController;
class TpQBrushNameEdit;
class TpQBrushParameterWidget;
class TpQClickableLabel;
class TpQClickableSectionTitle;
class TpQComboBox;
class TpQCustomBrushIconWidget;
class TpQCustomBrushImageWidge;
class TpQCustomBrushTextureWidget;
class TpQDragFrame;
class TpQTabWidget;
class ilImage;

class TpQBrushEditorDialog final : public TpQVerticalResizableWindow, public TpBrushEditorDialogView {
    Q_OBJECT
public:
    // The entries of the section widget table.
    enum SectionWidget : int {
        kSectionTitles = 0,  // 0 .. 4: the section titles by index
        kTiltSelector = 5,
        kShapeBody = 6,
        kShapePreview = 7,
        kShapeImport = 8,
        kShapeCapture = 9,
        kShapeCheckBoxes = 10,  // the check-box layouts (10, 16) are reached through their bodies
        kPaperTextureTitle = 11,
        kPaperTextureBody = 12,
        kPaperTexturePreview = 13,
        kPaperTextureImport = 14,
        kPaperTextureCapture = 15,
        kPaperTextureCheckBoxes = 16,
        kIconPicker = 17,
        kSectionWidgetCount = 18
    };
    static constexpr int kPreviewDelayMs = 10;
    static constexpr int kHudMs = 5000;

    TpQBrushEditorDialog();
    ~TpQBrushEditorDialog() override;

    // ---- TpBrushEditorDialogView: the window -----------------------------------------------------------
    TpQWindow* window() override { return this; }
    void setController(TpQWindowController* controller) override { TpQWindow::setController(controller); }
    bool isVisible() override { return QWidget::isVisible(); }
    bool isInitialized() override { return TpQWindow::isInitialized(); }
    void openDialog() override { open(); }
    void hideDialog() override { hide(); }
    void activate() override;
    void resetGeometry() override { resetSavedGeometry(); }
    void restoreGeometry() override { applyInitialGeometry(); }

    // ---- building (BrushEditorSections.cpp) ------------------------------------------------------------
    void createBrushTypeSelector() override;
    void addBrushTypeItem(int32_t type, const omString::IString& text) override;
    void addBrushTypeSeparator() override;
    void addSectionTitle(int32_t section, const omString::IString& text) override;
    void addSectionRow(int32_t section, const TpBrushParameterInfo& info) override;
    void addSectionLabel(int32_t section, const omString::IString& text) override;
    void addShapeSection(int32_t section, const TpBrushParameterFlag& flag) override;
    void addPaperTextureSection(int32_t section, const TpBrushParameterFlag& flag) override;
    void addShapeCheckBox(const TpBrushParameterFlag& flag) override;
    void addPaperTextureCheckBox(const TpBrushParameterFlag& flag) override;
    void addPaperTextureRow(const TpBrushParameterInfo& info) override;
    void addTiltSelector(int32_t section, const omString::IString& text) override;
    void addTiltItem(int32_t value, const omString::IString& text) override;
    void addBasicRow(const TpBrushParameterInfo& info) override;
    void addMediaParameterRow(const TpBrushParameterInfo& info) override;
    void clearBasicRows() override;
    void clearMediaParameterRows() override;

    // ---- updates (BrushEditorSections.cpp) ----------------------------------------------------------------
    // Null for ids outside 10 .. 45.
    QWidget* findParameterWidget(int32_t id);
    void setParameterValue(int32_t id, float value) override;
    void setParameterRange(int32_t id, float minimum, float maximum, float step) override;
    void setParameterLabels(int32_t id, const omString::IString& label, const omString::IString& trailing) override;
    void setParameterChecked(int32_t id, bool checked) override;
    void setParameterEnabled(int32_t id, bool enabled) override;
    void setParameterVisible(int32_t id, bool visible) override;
    void setMediaParameterLabel(int32_t key, const omString::IString& text) override;
    void setMediaParameterValue(int32_t key, float value) override;
    void setOpacityRowsAvailable(bool available) override;
    void setTextureBodyVisible(int32_t id, bool visible) override;
    void expandSection(int32_t section) override;
    void collapseSection(int32_t section) override;
    void selectBrushType(int32_t type) override;
    void selectTiltItem(int32_t value) override;

    // ---- the rest -----------------------------------------------------------------------------------------
    void showBrushIcon(int32_t command) override;
    void setBrushName(const omString::IString& name) override;
    void setCaptureMode(bool on, int32_t kind) override;
    void showStandardLayout() override;
    void showMediaParameterLayout(bool withTabs) override;
    void selectRememberedTab() override;
    void scheduleBrushPreview() override;
    void scheduleShapePreview() override;
    void schedulePaperTexturePreview() override;
    void refreshShapePreview(bool clear) override;
    void refreshPaperTexturePreview(bool clear) override;

    // ---- style sheets (BrushEditorStyleSheets.cpp) ---------------------------------------------------------
    void applyStyleSheets(bool resize);

    // ---- geometry, in unscaled pixels, 32767 for unset ------------------------------------------------------
    QRect savedGeometry() override;
    void saveGeometry() override;
    QRect defaultGeometry() override;
    void resetSavedGeometry() override;

    // ---- what the tests and the controller read ------------------------------------------------------------
    TpQBrushEditorDialogController* editorController() const;
    QLabel* previewLabel() const { return m_previewLabel; }
    TpQClickableLabel* brushIconLabel() const { return m_brushIconLabel; }
    TpQBrushNameEdit* brushNameEdit() const { return m_brushNameEdit; }
    TpQComboBox* brushTypeComboBox() const { return m_brushTypeComboBox; }
    TpQTabWidget* tabWidget() const { return m_tabWidget; }
    QPushButton* resetButton() const { return m_resetButton; }
    QPushButton* exportButton() const { return m_exportButton; }
    QScrollArea* basicScrollArea() const { return m_basicScrollArea; }
    QScrollArea* advancedScrollArea() const { return m_advancedScrollArea; }
    QScrollArea* mediaParameterArea() const { return m_mediaParameterArea; }
    QWidget* sectionWidget(int entry) const { return entry >= 0 && entry < kSectionWidgetCount ? m_sectionWidgets[entry] : nullptr; }
    const QList<QWidget*> sectionWidgets(int section) const { return m_sectionLists.value(section); }
    TpQBrushParameterWidget* basicRow(int32_t id) const { return m_basicRows.value(id); }
    TpQBrushParameterWidget* advancedRow(int32_t id) const { return m_advancedRows.value(id); }
    TpQBrushParameterWidget* mediaRow(int32_t key) const { return m_mediaRows.value(key); }
    QCheckBox* checkBox(int32_t id) const { return m_checkBoxes.value(id); }
    TpQCustomBrushIconWidget* iconPicker() const;
    TpQCustomBrushTextureWidget* texturePicker() const { return m_texturePicker; }
    bool isIconPickerOpen() const { return m_iconPickerOpen; }
    bool isTexturePickerOpen() const { return m_texturePickerOpen; }
    bool isCaptureMode() const { return m_captureMode; }
    int32_t iconCommand() const { return m_iconCommand; }
    QTimer& previewTimer() { return m_previewTimer; }
    // Renders asked for by updateBrushPreview since construction.
    int previewRenders() const { return m_previewRenders; }

    // Sets a dynamic property and has the widget's style apply it.
    static void setDynamicProperty(QWidget* widget, const char* name, const QVariant& value);
    // The largest brush type name in "X" widths seen in the process, which sets the list's width.
    static int longestBrushTypeName();

public slots:
    void onScreenChanged(QScreen* screen);
    void onDragToScroll(int deltaY);
    void onDragToScrollBasic(int deltaY);
    void onResetButtonClicked();
    void onExportButtonClicked();
    void tabCurrentIndexChanged(int index);
    void sectionTitleClicked(int section);
    void onBrushNameSelected();
    void onBrushNameEdited();
    void onBrushNameReturnPressed();
    void onBrushTypeSelectionChanged(int index);
    void onTiltSelectorChanged(int index);
    void onShapeStateChanged(int state);
    void onShapeWithColorStateChanged(int state);
    void onShapeIgnoreEdgeStateChanged(int state);
    void onPaperTextureStateChanged(int state);
    void onPaperTextureInvertStateChanged(int state);
    void onPaperTexturePerTipStateChanged(int state);
    void onPaperTextureOffsetJitterFlagStateChanged(int state);
    void onImportTextureButtonClicked();
    void onCaptureTextureButtonClicked();
    void onImportPaperTextureButtonClicked();
    void onCapturePaperTextureButtonClicked();
    void onIconButtonClicked();
    void onShapePreviewClicked();
    void onPaperTexturePreviewClicked();
    void onCustomBrushIconWidgetHidden();
    void onCustomBrushTextureWidgetHidden();
    void updateBrushPreview();
    void updateShapePreview();
    void updatePaperTexturePreview();
    void delayHideHUD();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildWidgets();
    // The popup below the anchor, kept on the anchor's screen (above the anchor when there is no room).
    void placePopupBelow(QWidget* anchor, TpQCustomBrushImageWidge* popup);
    void ensureIconPicker();
    void ensureTexturePicker();
    void openTexturePicker(int kind);
    void onTextureCheckChanged(int id, int state);
    void importTexture(int kind);
    void captureTexture(int kind);
    void setPreviewPixmap(QLabel* label, ilImage* image, double ratio, bool scaleToLabel, bool scaledContents);
    // Section building blocks.
    TpQBrushParameterWidget* createAdvancedRow(const TpBrushParameterInfo& info, QBoxLayout* layout);
    TpQDragFrame* addSubSectionTitle(int32_t section, bool withLayout);
    TpQDragFrame* addSectionBody(int32_t section, bool bottomBorder);
    void addTextureSection(int32_t section, const TpBrushParameterFlag& flag, bool paper);
    void addFlagCheckBox(const TpBrushParameterFlag& flag, QBoxLayout* layout);
    void applyRowInfo(TpQBrushParameterWidget* row, const TpBrushParameterInfo& info, bool trailing, bool value);
    void clearRows(QMap<int, TpQBrushParameterWidget*>& rows);
    void registerInSection(int32_t section, QWidget* widget);
    void parameterToggled(int32_t id, int state);
    int scaled(int pixels);

    // The widgets the dialog addresses later.
    QLabel* m_previewLabel = nullptr;
    QWidget* m_titleWidget = nullptr;
    TpQClickableLabel* m_brushIconLabel = nullptr;
    TpQBrushNameEdit* m_brushNameEdit = nullptr;
    QVBoxLayout* m_nameTypeLayout = nullptr;
    QWidget* m_brushTypeWidget = nullptr;
    TpQComboBox* m_brushTypeComboBox = nullptr;
    TpQTabWidget* m_tabWidget = nullptr;
    QWidget* m_basicTab = nullptr;
    QWidget* m_advancedTab = nullptr;
    QPushButton* m_resetButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QScrollArea* m_mediaParameterArea = nullptr;
    QVBoxLayout* m_mediaParameterLayout = nullptr;
    QVBoxLayout* m_basicRowsLayout = nullptr;
    QVBoxLayout* m_basicTabLayout = nullptr;
    QScrollArea* m_basicScrollArea = nullptr;
    QVBoxLayout* m_sectionsLayout = nullptr;
    QVBoxLayout* m_advancedTabLayout = nullptr;
    QScrollArea* m_advancedScrollArea = nullptr;

    QMap<int, TpQBrushParameterWidget*> m_mediaRows;
    QMap<int, TpQBrushParameterWidget*> m_basicRows;
    QMap<int, TpQBrushParameterWidget*> m_advancedRows;
    QMap<int, QCheckBox*> m_checkBoxes;
    QMap<int, QList<QWidget*>> m_sectionLists;

    QWidget* m_sectionWidgets[kSectionWidgetCount] = {};
    bool m_iconPickerOpen = false;
    TpQCustomBrushTextureWidget* m_texturePicker = nullptr;
    bool m_texturePickerOpen = false;

    QTimer m_previewTimer;
    QTimer m_shapePreviewTimer;
    QTimer m_paperTexturePreviewTimer;
    QTimer m_hudTimer;
    bool m_captureMode = false;
    bool m_lightOpacityAvailable = true;
    bool m_heavyOpacityAvailable = true;
    bool m_opacityRandomnessAvailable = true;
    int32_t m_iconCommand = 0;
    int m_previewRenders = 0;
};

// The window manager's brush editor window as the controller's view; null before its maker is set.
TpBrushEditorDialogView* brushEditorDialogView();
// Registers the window's maker in the Qt window manager's slot 4 and the controller's window provider.
void installBrushEditorWindow();
