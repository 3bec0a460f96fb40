#pragma once
// The brush editor window as its controller drives it: the building operations that lay out the rows,
// check boxes and sections, the update operations that address them by parameter id, and the window's
// own state. The window ("Brush Properties") implements this and is handed out by the Qt window manager
// through the installed provider; until one is installed the controller works without a window.
//
// Main thread only.

#include <cstdint>

#include "Base/String.h"
#include "UI/Dialogs/BrushEditor/BrushEditorTypes.h"

class TpQWindow;
class TpQWindowController;

class TpBrushEditorDialogView {
public:
    virtual ~TpBrushEditorDialogView() = default;

    // ---- the window ------------------------------------------------------------------------------------
    virtual TpQWindow* window() = 0;
    virtual void setController(TpQWindowController* controller) = 0;
    virtual bool isVisible() = 0;
    // Shown at least once.
    virtual bool isInitialized() = 0;
    // The dialog's open operation: shown and raised.
    virtual void openDialog() = 0;
    virtual void hideDialog() = 0;
    virtual void activate() = 0;
    // Forgets the stored geometry, and places the window by its stored (or default) geometry.
    virtual void resetGeometry() = 0;
    virtual void restoreGeometry() = 0;

    // ---- building ----------------------------------------------------------------------------------------
    virtual void createBrushTypeSelector() = 0;
    virtual void addBrushTypeItem(int32_t type, const omString::IString& text) = 0;
    virtual void addBrushTypeSeparator() = 0;
    virtual void addSectionTitle(int32_t section, const omString::IString& text) = 0;
    virtual void addSectionRow(int32_t section, const TpBrushParameterInfo& info) = 0;
    virtual void addSectionLabel(int32_t section, const omString::IString& text) = 0;
    virtual void addShapeSection(int32_t section, const TpBrushParameterFlag& flag) = 0;
    virtual void addPaperTextureSection(int32_t section, const TpBrushParameterFlag& flag) = 0;
    virtual void addShapeCheckBox(const TpBrushParameterFlag& flag) = 0;
    virtual void addPaperTextureCheckBox(const TpBrushParameterFlag& flag) = 0;
    virtual void addPaperTextureRow(const TpBrushParameterInfo& info) = 0;
    virtual void addTiltSelector(int32_t section, const omString::IString& text) = 0;
    virtual void addTiltItem(int32_t value, const omString::IString& text) = 0;
    virtual void addBasicRow(const TpBrushParameterInfo& info) = 0;
    virtual void addMediaParameterRow(const TpBrushParameterInfo& info) = 0;
    virtual void clearBasicRows() = 0;
    virtual void clearMediaParameterRows() = 0;

    // ---- updates (nothing for an id without a widget) -----------------------------------------------------
    virtual void setParameterValue(int32_t id, float value) = 0;
    virtual void setParameterRange(int32_t id, float minimum, float maximum, float step) = 0;
    virtual void setParameterLabels(int32_t id, const omString::IString& label, const omString::IString& trailing) = 0;
    virtual void setParameterChecked(int32_t id, bool checked) = 0;
    virtual void setParameterEnabled(int32_t id, bool enabled) = 0;
    virtual void setParameterVisible(int32_t id, bool visible) = 0;
    virtual void setMediaParameterLabel(int32_t key, const omString::IString& text) = 0;
    virtual void setMediaParameterValue(int32_t key, float value) = 0;
    virtual void setOpacityRowsAvailable(bool available) = 0;
    virtual void setTextureBodyVisible(int32_t id, bool visible) = 0;
    virtual void expandSection(int32_t section) = 0;
    virtual void collapseSection(int32_t section) = 0;
    virtual void selectBrushType(int32_t type) = 0;
    virtual void selectTiltItem(int32_t value) = 0;

    // ---- the rest ----------------------------------------------------------------------------------------
    virtual void showBrushIcon(int32_t command) = 0;
    virtual void setBrushName(const omString::IString& name) = 0;
    virtual void setCaptureMode(bool on, int32_t kind) = 0;
    virtual void showStandardLayout() = 0;
    virtual void showMediaParameterLayout(bool withTabs) = 0;
    virtual void selectRememberedTab() = 0;
    // Each starts its 10 ms timer unless it runs.
    virtual void scheduleBrushPreview() = 0;
    virtual void scheduleShapePreview() = 0;
    virtual void schedulePaperTexturePreview() = 0;
    // clear: the brush uses no such texture, the preview empties.
    virtual void refreshShapePreview(bool clear) = 0;
    virtual void refreshPaperTexturePreview(bool clear) = 0;

    // ---- where the window comes from ------------------------------------------------------------------
    // The Qt window manager's brush editor window, made on first request; null while no maker is
    // installed. existing() answers it only once made (null before); without an existing-provider it is
    // provide().
    using Provider = TpBrushEditorDialogView* (*)();
    static void installProvider(Provider provider, Provider existing = nullptr) {
        s_provider = provider;
        s_existing = existing;
    }
    static TpBrushEditorDialogView* provide() { return s_provider != nullptr ? s_provider() : nullptr; }
    static TpBrushEditorDialogView* existing() { return s_existing != nullptr ? s_existing() : provide(); }

private:
    static inline Provider s_provider = nullptr;
    static inline Provider s_existing = nullptr;
};
