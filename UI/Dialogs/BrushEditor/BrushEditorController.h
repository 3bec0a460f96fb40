#pragma once
// TpQBrushEditorDialogController: the one object behind the brush editor. It edits the brush manager's
// own preset of the brush tool's current brush command: every change goes into that live preset (so the
// brush tool paints with it at once), is announced to the brush-change listeners, and reaches the brush
// library 200 ms after the last change of a series. It describes the brush to its window as rows and
// check boxes (the parameter catalogue), answers the on-canvas resize pad through the same rows, owns
// the preview images, and runs the resets, the icon and texture choices and the texture capture.
//
// The window is optional: every operation works without it, and the pad keeps working while it is
// closed. Edits are not undoable; a reset to the factory values is the way back.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Tools/Brush/BrushResize.h"
#include "UI/Dialogs/BrushEditor/BrushEditorTypes.h"
#include "UI/Qt/QtWindowController.h"

class BrushPreset;
class ilImage;
class omTimer;
class TpBrushEditorDialogView;
class TpPreviewGenerator;

class TpQBrushEditorDialogController final : public TpQWindowController,
                                             public TpQBrushParameterDelegate,
                                             public TpBrushResizeEditor {
public:
    static constexpr int32_t kSaveDelayMs = 200;
    static constexpr int32_t kSectionCount = 4;  // 0 "Pressure", 1 "Stamp", 2 "Nib", 3 "Randomness"

    // The process-wide controller, made on first use.
    static TpQBrushEditorDialogController& instance();

    TpQBrushEditorDialogController();
    ~TpQBrushEditorDialogController() override;
    TpQBrushEditorDialogController(const TpQBrushEditorDialogController&) = delete;
    TpQBrushEditorDialogController& operator=(const TpQBrushEditorDialogController&) = delete;

    // ---- the window ------------------------------------------------------------------------------
    void resetPreferences(int flags) override { onPreferenceReset(flags); }
    void postResetPreferences(int flags) override { onPreferenceResetDone(flags); }
    // Flag 1 (the brush library was reloaded) drops a pending save.
    void onPreferenceReset(int flags);
    // Flag 16 (display scale) places the window afresh; flag 1 reloads the brush into a shown window.
    void onPreferenceResetDone(int flags);
    void openWindow() override;
    void closeWindow() override;
    bool isWindowVisible() override;
    // The window's own open operation, without reloading the brush.
    void showWindow() override;
    // Hides a shown window and records the editor as closed (no broadcast, capture mode kept).
    void hideWindow() override;
    void closeDialogWidget();
    TpQWindow* window() override;
    void showAndActivate();

    // ---- what the rest of the program tells it ---------------------------------------------------
    // Another part of the program changed the brush (its own broadcasts are ignored).
    void onBrushChanged(const void* source, int32_t what);
    void onColorChanged(const PaintColor& colour);
    // Writes a pending change while the library is still open, then lets go of the brush and images.
    void onApplicationShutdown();

    // ---- rows report here -------------------------------------------------------------------------
    void parameterToggled(int32_t id, bool checked) override;
    void parameterValueChanged(int32_t id, float value, bool dragging) override;
    void parameterEditingFinished(int32_t id) override;

    // ---- the window's operations --------------------------------------------------------------------
    void toggleSection(int32_t section);
    bool sectionExpanded(int32_t section) const;
    void renameBrush(const omString::IString& text);
    void setBrushType(int32_t index);
    // 0 "Off", 1 "Rotate to Stroke", 2 "Controlled by stylus tilt"; true when it changed.
    bool setRotationDynamics(int32_t mode);
    void resetBrush();
    void resetIcon();
    void resetShapeTexture();
    void resetPaperTexture();
    void resetTexture(int32_t kind);

    // ---- the parameter catalogue (BrushParameterCatalogue.cpp) ------------------------------------
    TpBrushParameterInfo parameterInfo(int32_t id);
    TpBrushParameterFlag parameterFlag(int32_t id);
    omString::IString depthLabel();
    // min(511, the brush's largest allowed radius); 511 without a brush.
    float maxRadius();
    // Clamps value in place and writes it; true when the brush changed.
    bool setParameterValue(int32_t id, float& value, bool dragging);
    bool setParameterFlag(int32_t id, bool checked);
    void addBasicRows(bool force);
    void addMediaParameterRows(bool force);
    void refreshAdvancedControls();
    void showMediaParameterValue(int32_t i, float value);
    omString::IString formatMediaParameterValue(int32_t i, float value);

    // ---- rows of the resize pad ----------------------------------------------------------------------
    // Accepted and ignored: a drag changes the brush as it goes.
    void beginSizeGesture() override {}
    void endSizeGesture() override {}
    void ensureRows() override;
    int32_t rowCount() override { return int32_t(m_rows.size()); }
    TpBrushParameterInfo rowInfo(int32_t index) override;
    void setRowValue(int32_t index, float& value, bool refreshPreview) override;
    bool rotationParameter(TpBrushParameterInfo& out) override;
    void setRotation(float& value, bool refreshPreview) override;
    omString::IString formatRowValue(int32_t index, float value);
    omString::IString formatAngle(float value);

    // ---- textures, icons, capture and previews (BrushTextures.cpp) --------------------------------
    void setShapeTexture(const omString::IString& name, bool fromNewImage);
    void setPaperTexture(const omString::IString& name, bool fromNewImage);
    void setTextureType(int32_t type);
    void chooseLibraryTexture(int32_t kind, const omString::IString& name);
    void textureChanged(bool updateShape, bool parametersChanged, bool fromNewImage);
    void importTexture(int32_t kind);
    void importIconImage();
    void setIcon(const omString::IString& name);
    void useTextureAsIcon();
    void enterCaptureMode(int32_t kind);
    void leaveCaptureMode();
    void captureFinished(const omString::IString& name);
    bool isCaptureModeOn();
    om::RefPtr<ilImage> brushPreviewImage(int32_t width, int32_t height);
    om::RefPtr<ilImage> libraryPreviewImage(int32_t command, int32_t width, int32_t height);
    om::RefPtr<ilImage> shapePreviewImage(int32_t width, int32_t height);
    om::RefPtr<ilImage> paperTexturePreviewImage();
    void updateShapePreview();
    void updatePaperTexturePreview();
    void refreshTexturePreviews();
    void showBrushIcon(int32_t command);

    // ---- export (BrushExport.cpp) ---------------------------------------------------------------------
    // The Export button: refused during capture mode, else the save question and the file.
    void exportBrush();
    void exportBrushWithFileDialog();
    // Writes the edited brush to path (staged when the sandbox asks for it); a failure is told to the
    // user and leaves neither a partial target nor scratch files. False on failure or an empty path.
    bool writeBrushFile(const omString::IString& path);
    // A package for ".qelbrushes" and ".zip" (any letter case), else the brush XML with its images beside
    // it; the target is replaced only by a complete file. False with exportFailure() saying why.
    bool writeBrushPackage(const omString::IString& path);
    const omString::IString& exportFailure() const { return m_exportFailure; }

    // ---- state ---------------------------------------------------------------------------------------
    int32_t editedCommand() const { return m_editedCommand; }
    BrushPreset* editedBrush() const { return m_editedBrush.get(); }
    const std::vector<TpBrushParameterInfo>& rows() const { return m_rows; }
    int32_t captureKind() const { return m_captureKind; }
    bool advancedForMediaBrushes() const { return m_advancedForMediaBrushes; }
    void setAdvancedForMediaBrushes(bool on) { m_advancedForMediaBrushes = on; }
    bool isSavePending() const;

    // ---- the steps every edit goes through -------------------------------------------------------------
    // The window from the Qt window manager once it was made, bound to this controller the first time;
    // null before (the window is made when it first opens: until then there is nothing to update).
    TpBrushEditorDialogView* editorDialog();
    // The window, made now when it was not yet.
    TpBrushEditorDialogView* madeDialog();
    // restartSave: the library is written (after 200 ms when defer, else now); the brush tool always
    // takes the brush again; broadcast: the listeners hear of what.
    void commitChange(bool restartSave, bool broadcast, int32_t what, bool defer);
    void broadcastBrushChange(int32_t what);
    void refreshEditor(bool full);
    void clearRows();
    void refreshPreview();
    // A pending change of the previous brush is written first.
    void loadCurrentBrush();
    void reloadCurrentBrush();
    void saveEditedBrush();

    CallbackList trackingCallbacks;

private:
    void bindDialog();
    void fillBrushTypeCombo();
    void buildSections();
    void loadSectionStates();
    void applySectionStates();
    void restoreDialogPlacement();
    void onSaveTimer() { saveEditedBrush(); }
    // The flag check box ids into the dialog, as the brush has them.
    void showTwinRows(int32_t id);
    void releaseImages();
    omString::IString formatWith(int32_t kind, int32_t decimals, float value);

    int32_t m_editedCommand = 0;
    om::RefPtr<BrushPreset> m_editedBrush;
    om::RefPtr<TpPreviewGenerator> m_previewGenerator;
    om::RefPtr<TpPreviewGenerator> m_libraryPreviewGenerator;
    om::RefPtr<ilImage> m_previewImage;
    om::RefPtr<ilImage> m_libraryPreviewImage;
    om::RefPtr<ilImage> m_shapeTextureImage;
    om::RefPtr<ilImage> m_paperTextureImage;
    bool m_advancedForMediaBrushes = false;
    std::unique_ptr<omTimer> m_saveTimer;
    bool m_sectionExpanded[kSectionCount] = {true, true, true, true};
    std::vector<TpBrushParameterInfo> m_rows;
    int32_t m_captureKind = 0;
    bool m_dialogBound = false;
    // A failed save is told once, until a save succeeds again.
    bool m_saveFailureShown = false;
    omString::IString m_exportFailure;
};
