#pragma once
// The rows of the layer pane's list. TpLayerItem holds what a row of a layer and a row of a group share:
// the layer it shows, its selection and current marks, its colour label and drop mark, its small items
// (eye, colour label, locks, clipping mask, opacity slider, mover handle) and the handling of a press on
// it. TpLayerLayout is the row of a plain layer, whose picture the controller draws; TpLayerGroupFolderItem
// the row of a group, which draws its own picture and collapses or expands the group by its folder icon.
// Every change of a layer goes to the controller; a row never changes the document itself.
//
// Coordinates are logical units, origin at the row's bottom-left, y upwards. Main thread only.

#include <cstdint>

#include "Base/CallbackList.h"
#include "Base/Linear/Vector2.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Layout/WindowLayout.h"

class ilKVMemoryImg;
class TpLayerDoubleStateLayoutItem;
class TpLayerLayoutItem;
class TpLayersLayout;

namespace omUI {
class Image;
class MouseEvent;
class WindowUpdateContext;
}  // namespace omUI

// "LayerPane.layerLayout%d".
omString::CString layerRowName(std::int32_t layer);
// "LayerPane.layerGroupLayout%d".
omString::CString groupRowName(std::int32_t layer);
// The item's name with "Rep" appended.
omString::CString repName(const omString::CString& name);
omString::IString reorderTooltip();
// "Hide Layer" for a visible layer, "Show Layer" for a hidden one.
omString::IString showHideText(bool visible);
// The pane's title: the flipbook's frame and layer count, empty for a still image.
void updateLayerPaneTitle();

class TpLayerItem : public omUI::WindowLayout {
public:
    enum DropMode : std::int32_t { kNoDrop = 0, kDropAbove = 1, kDropInto = 2, kDropBelow = 3, kDropOnBackground = 4 };

    explicit TpLayerItem(TpLayersLayout* owner);
    ~TpLayerItem() override;

    // ---- what the two row kinds give ----
    virtual void refresh(bool force) { (void)force; }
    virtual void updateImage() {}
    virtual om::RefPtr<omUI::Image> dragImage() { return nullptr; }
    virtual void setIndentLevel(std::int32_t level) { (void)level; }
    virtual bool isGroup() const { return false; }
    // The fill grows from the bottom and the marker sits on its top; the value is held to 0..1 (NaN 0).
    virtual void setOpacity(float opacity, bool redraw);
    virtual void relayout() {}
    virtual void build() = 0;
    virtual void setColorLabel(std::int32_t label);
    // Where a press opens the row's marking menu.
    virtual bool isInMenuArea(const omLinear::Point2d& point) const { return (void)point, false; }
    virtual void updateItemStates();
    virtual omString::IString lockTooltip() const;

    // ---- state ----
    void setLayerIndex(std::int32_t layer) { m_layer = layer; }
    std::int32_t layerIndex() const { return m_layer; }
    void setStackIndex(std::int32_t stack) { m_stack = stack; }
    std::int32_t stackIndex() const { return m_stack; }
    void setDropMode(std::int32_t mode) { m_dropMode = mode; }
    std::int32_t dropMode() const { return m_dropMode; }
    void setCurrent(bool current) { m_current = current ? 1 : 0; }
    bool isCurrent() const { return m_current == 1; }
    bool isCurrentInOwner() const;
    // Refused for the temporary layer's row.
    void setSelected(bool selected, bool redraw);
    bool isSelected() const { return m_selected; }
    bool isShown() const { return m_shown; }
    // The row's visibility as the list decides it; setOnScreen only shows or hides it while placing.
    void setShown(bool shown);
    void setOnScreen(bool onScreen) { setVisible(onScreen); }
    void setGroupRow(bool group) { m_groupRow = group; }
    bool isGroupRow() const { return m_groupRow; }
    void setEdited(bool edited) { m_edited = edited; }
    bool isEdited() const { return m_edited; }
    bool isOnlySelectedRow() const;
    TpLayersLayout* owner() const { return m_owner; }
    std::int32_t colorLabelValue() const { return m_colorLabelValue; }

    // ---- items ----
    double eyeItemTop() const;
    double colorLabelItemTop() const;
    double lockItemTop() const;
    void setEyeItemVisible(bool visible);
    void setColorLabelShown(bool show);
    void setLockItemVisible(bool visible);
    void updateColorLabelAttachment();
    void updateColorLabelImage(std::int32_t label);
    void updateTransparencyLockItems(bool show);
    void updateMoverVisibility();
    void toggleSelection();
    void beginMove();
    void endMove();

    TpLayerDoubleStateLayoutItem* eye() const { return m_eye; }
    TpLayerDoubleStateLayoutItem* lockItem() const { return m_lock; }
    TpLayerLayoutItem* colorLabelItem() const { return m_colorLabel; }
    TpLayerDoubleStateLayoutItem* transparencyLock() const { return m_transparencyLock; }
    TpLayerDoubleStateLayoutItem* lockedOverlay() const { return m_lockedOverlay; }
    TpLayerDoubleStateLayoutItem* clippingMask() const { return m_clippingMask; }
    omUI::WindowLayout* opacitySlider() const { return m_opacitySlider; }
    omUI::WindowLayout* opacityFill() const { return m_opacityFill; }
    omUI::WindowLayoutItem* opacityMarker() const { return m_opacityMarker; }
    TpLayerLayoutItem* mover() const { return m_mover.get(); }

    omString::IString eyeTooltip() const;
    omString::IString transparencyLockTooltip() const;
    omString::IString clippingMaskTooltip() const;

    bool onMouseEvent(omUI::MouseEvent& event) override;
    bool onLeave() override;

protected:
    // The item callbacks; the list holds the row's layer alone.
    void onEyeToggled(bool on);
    void onTransparencyLockToggled(bool on);
    void onClippingMaskToggled(bool on);
    void onColorLabelMouse(omUI::MouseEvent& event);
    // After one of the row's own items changed its layer: the row and the item's tooltip follow.
    void showToggledItem(omUI::WindowLayoutItem* item, const omString::IString& tooltip);
    // The eye and the colour label in their column, the opacity slider with its fill and marker.
    void buildEyeAndColor(const char* columnName, double eyeY, bool appendColumn);
    void buildOpacitySlider(double width);
    // "colorMM" at the bottom of the eye column; the mover handle in "moveAndLockLayout" at the row's right.
    void buildColorLabel();
    void buildMoveColumn(double width, double height);
    om::RefPtr<TpLayerDoubleStateLayoutItem> makeTwoState(const char* name, const char* on[4], const char* off[4],
                                                          double width, double height);
    // An update pass over a row whose rep dropped its picture draws it again.
    bool preVisitUpdate(omUI::WindowUpdateContext& context) override;
    void releaseItems();

    TpLayerDoubleStateLayoutItem* m_eye = nullptr;
    TpLayerDoubleStateLayoutItem* m_lock = nullptr;
    TpLayerLayoutItem* m_colorLabel = nullptr;
    om::RefPtr<TpLayerDoubleStateLayoutItem> m_eyeRef;
    om::RefPtr<TpLayerDoubleStateLayoutItem> m_lockRef;
    om::RefPtr<TpLayerDoubleStateLayoutItem> m_transparencyLockRef;
    om::RefPtr<TpLayerDoubleStateLayoutItem> m_lockedOverlayRef;
    om::RefPtr<TpLayerDoubleStateLayoutItem> m_clippingMaskRef;
    omUI::WindowLayout* m_opacitySlider = nullptr;
    omUI::WindowLayout* m_opacityFill = nullptr;
    omUI::WindowLayoutItem* m_opacityMarker = nullptr;
    om::RefPtr<TpLayerLayoutItem> m_mover;
    TpLayerDoubleStateLayoutItem* m_transparencyLock = nullptr;
    TpLayerDoubleStateLayoutItem* m_lockedOverlay = nullptr;
    TpLayerDoubleStateLayoutItem* m_clippingMask = nullptr;
    omUI::WindowLayout* m_eyeColumn = nullptr;
    om::RefPtr<omUI::WindowLayout> m_moveColumn;
    om::RefPtr<TpLayerLayoutItem> m_colorLabelRef;
    TpLayersLayout* m_owner;
    std::int32_t m_current = 0;
    std::int32_t m_colorLabelValue = 0;
    std::int32_t m_layer = 0;
    std::int32_t m_stack = -1;
    bool m_edited = false;
    bool m_selected = false;
    bool m_shown = true;
    bool m_groupRow = false;
    std::int32_t m_dropMode = 0;
    bool m_colorLabelDetached = false;
    // Receiver side of the item connections: they end with the row.
    CallbackList m_tracking;
};

class TpLayerLayout : public TpLayerItem {
public:
    explicit TpLayerLayout(TpLayersLayout* owner);
    ~TpLayerLayout() override;

    void refresh(bool force) override;
    void updateImage() override;
    om::RefPtr<omUI::Image> dragImage() override;
    void relayout() override;
    void build() override;
    // 25 < x <= width - 40.
    bool isInMenuArea(const omLinear::Point2d& point) const override;

private:
    // A plain rep named "LayerThumbnail" on first use, then the items' tooltips; true when it was made.
    bool ensurePictureRepAndTooltips();
};

class TpLayerGroupFolderItem : public TpLayerItem {
public:
    explicit TpLayerGroupFolderItem(TpLayersLayout* owner);
    ~TpLayerGroupFolderItem() override;

    void refresh(bool force) override;
    void updateImage() override;
    om::RefPtr<omUI::Image> dragImage() override;
    void setIndentLevel(std::int32_t level) override;
    bool isGroup() const override { return true; }
    void relayout() override;
    void build() override;
    // 25 < x <= width - 58.
    bool isInMenuArea(const omLinear::Point2d& point) const override;
    omString::IString lockTooltip() const override;

    om::RefPtr<ilKVMemoryImg> composeRowPicture();
    om::RefPtr<ilKVMemoryImg> composeDragTop();
    // The name in the row's face, shortened with "..." to the width left beside the folder icon; null when
    // no width is left.
    om::RefPtr<ilKVMemoryImg> renderName(const omString::IString& text);

    TpLayerDoubleStateLayoutItem* folderIcon() const { return m_folderIcon.get(); }
    std::int32_t indentLevel() const { return m_indentLevel; }
    ilKVMemoryImg* picture() const { return m_picture.get(); }

private:
    void onLockToggled(bool on);
    void onFolderToggled(bool on);
    // The folder icon's left edge in pixels for the indentation.
    std::int32_t folderEdge() const;

    om::RefPtr<ilKVMemoryImg> m_picture;
    om::RefPtr<TpLayerDoubleStateLayoutItem> m_folderIcon;
    std::int32_t m_indentLevel = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};
