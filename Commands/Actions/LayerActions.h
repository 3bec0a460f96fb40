#pragma once
// The layer actions: the layer pane's operations by command id, renaming, moving, opacity, row
// selection, the current layer, the background, the pivot flip and rotation of the selected layers, and
// text-layer edits. Most hand their parameters to the layer pane controller or to one undoable document
// command, which opens its own named undo group. Layers are indices of the current stack counted through
// groups from 1; a stack number of -2 is the current stack. A number a recording carries that names no
// layer or stack makes perform refuse (false) with nothing changed.
//
// Main thread only.

#include <cstdint>
#include <utility>
#include <vector>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Commands/Actions/Action.h"

class ilImage;
class LayerTextObj;

class TpLayersEditorOperationAction : public omAction {
public:
    TpLayersEditorOperationAction() = default;
    TpLayersEditorOperationAction(int32_t operation, std::vector<int32_t> layers, int32_t layerStackHandle,
                                  const omString::IString& text)
        : operation(operation), layers(std::move(layers)), layerStackHandle(layerStackHandle), text(text) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "LayersEditorOperation"; }

    // A layer command id.
    int32_t operation = -1;
    std::vector<int32_t> layers;
    int32_t layerStackHandle = -2;
    // The RTF text of the text-layer commands.
    omString::IString text;
};

class TpRenameLayerAction : public omAction {
public:
    TpRenameLayerAction();
    // Holds a reference of the label image.
    TpRenameLayerAction(bool textVisible, bool thumbnailVisible, const omString::IString& name,
                        ilImage* labelImage, int32_t layerIndex);
    ~TpRenameLayerAction() override;

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "RenameLayer"; }

    bool textVisible = false;
    bool thumbnailVisible = false;
    omString::IString name;
    om::RefPtr<ilImage> labelImage;
    int32_t layerIndex = -1;
};

class TpReorderLayersAction : public omAction {
public:
    TpReorderLayersAction() = default;
    TpReorderLayersAction(std::vector<int32_t> sources, int32_t destinationLayerIndex,
                          int32_t movingLayerStatus)
        : sources(std::move(sources)),
          destinationLayerIndex(destinationLayerIndex),
          movingLayerStatus(movingLayerStatus) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "ReorderLayers"; }

    std::vector<int32_t> sources;
    int32_t destinationLayerIndex = -1;
    // The pane's kind of move, 0 to 4.
    int32_t movingLayerStatus = 0;
};

class TpLayerTransparencyAction : public omAction {
public:
    TpLayerTransparencyAction() = default;
    TpLayerTransparencyAction(float transparency, std::vector<float> oldTransparencies,
                              std::vector<int32_t> layers)
        : transparency(transparency),
          oldTransparencies(std::move(oldTransparencies)),
          layers(std::move(layers)) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "LayerTransparency"; }

    // The new opacity, 0 to 1.
    float transparency = -1.0f;
    // One per layer; recorded, while the command reads the layers' own opacities before the change.
    std::vector<float> oldTransparencies;
    std::vector<int32_t> layers;
};

class TpSelectLayerAction : public omAction {
public:
    explicit TpSelectLayerAction(int32_t layerIndex = -1) : layerIndex(layerIndex) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "TpSelectLayer"; }

    int32_t layerIndex;
};

class TpToggleSelectLayerAction : public omAction {
public:
    TpToggleSelectLayerAction(int32_t layerIndex = -1, int32_t layerStackHandle = -1)
        : layerIndex(layerIndex), layerStackHandle(layerStackHandle) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "TpToggleSelectLayer"; }

    int32_t layerIndex;
    int32_t layerStackHandle;
};

class TpChangeLayerAction : public omAction {
public:
    TpChangeLayerAction() = default;
    TpChangeLayerAction(bool makeCurrent, int32_t currentLayerStackHandle, int32_t layerIndex,
                        int32_t oldLayerStackHandle, int32_t oldLayerIndex)
        : makeCurrent(makeCurrent),
          currentLayerStackHandle(currentLayerStackHandle),
          oldLayerStackHandle(oldLayerStackHandle),
          layerIndex(layerIndex),
          oldLayerIndex(oldLayerIndex) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "ChangeLayer"; }

    bool makeCurrent = true;
    int32_t currentLayerStackHandle = -2;
    // Recorded; the command takes the layer that is current when it runs as the one to go back to.
    int32_t oldLayerStackHandle = -2;
    int32_t layerIndex = -1;
    int32_t oldLayerIndex = -2;
};

class TpChangeBackgroundAction : public omAction {
public:
    TpChangeBackgroundAction() = default;
    TpChangeBackgroundAction(const PaintColor& newColor, bool newState, const PaintColor& oldColor,
                             bool oldState)
        : oldState(oldState), oldColor(oldColor), newState(newState), newColor(newColor) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "ChangeBackground"; }

    // The background's visibility and colour before (recorded; the command reads the stack's own) and after.
    bool oldState = false;
    PaintColor oldColor{0, 0, 0, 0};
    bool newState = false;
    PaintColor newColor{0, 0, 0, 0};
};

class TpFlipPivotAction : public omAction {
public:
    explicit TpFlipPivotAction(bool horizontal = true) : horizontal(horizontal) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "FlipPivot"; }

    bool horizontal;
};

class TpRotatePivotAction : public omAction {
public:
    explicit TpRotatePivotAction(bool rotateRight = true) : rotateRight(rotateRight) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "RotatePivot"; }

    bool rotateRight;
};

class TpEditTextLayerAction : public omAction {
public:
    TpEditTextLayerAction();
    // Holds a reference of each text object.
    TpEditTextLayerAction(LayerTextObj* oldText, LayerTextObj* newText);
    ~TpEditTextLayerAction() override;

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "EditTextLayer"; }

    om::RefPtr<LayerTextObj> oldText;
    om::RefPtr<LayerTextObj> newText;
};
