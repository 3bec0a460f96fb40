#pragma once
// The canvas, image, clipboard and view actions: canvas size, image size, the growth of the canvas at its
// lower edge, colour adjustments, flipping and rotating the canvas or the layer, clear, copy, copy merged
// and cut, actual size, zoom to fit, the lagoon's collapsed state and the editor panels. Each checks its
// parameters, then calls one undoable document command, the selection tool or the canvas view. Canvas
// rectangles are the current stack's (x, y, width, height), y counted upward from the bottom.
//
// Main thread only.

#include <cstdint>

#include "Commands/Actions/Action.h"

class TpCanvasSizeAction : public omAction {
public:
    TpCanvasSizeAction() = default;
    // anchorX and anchorY: 0 keeps the centre, above 0 the right (top) edge, below 0 the left (bottom) edge.
    TpCanvasSizeAction(int32_t width, int32_t height, int32_t anchorX, int32_t anchorY)
        : width(width), height(height), anchorX(anchorX), anchorY(anchorY) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "CanvasSize"; }

    // 0 x 0 from a recording without the keys: refused.
    int32_t width = 0, height = 0;
    int32_t anchorX = 0, anchorY = 0;
};

class TpImageSizeAction : public omAction {
public:
    TpImageSizeAction() = default;
    TpImageSizeAction(int32_t width, int32_t height, float resolution, int32_t resolutionUnit)
        : width(width), height(height), resolution(resolution), resolutionUnit(resolutionUnit) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "ImageSize"; }

    int32_t width = 0, height = 0;
    float resolution = 0;
    // 0 pixels/inch, 1 pixels/cm, 2 pixels/mm, -1 none.
    int32_t resolutionUnit = -1;
};

class TpGrowCanvasAction : public omAction {
public:
    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "GrowCanvas"; }

    // Pixels added at the lower edge; 0 is computed once from the canvas window and then kept.
    int32_t dy = 0;
};

class TpImageColorAction : public omAction {
public:
    TpImageColorAction() = default;
    TpImageColorAction(int32_t type, float parm1, float parm2, float parm3, bool parm4)
        : type(type), parm1(parm1), parm2(parm2), parm3(parm3), parm4(parm4) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "ImageColor"; }

    // 0 brightness and contrast, 1 hue and saturation, 2 colour balance, 3 grayscale, 4 invert; -1 from a
    // recording without the key: refused.
    int32_t type = -1;
    float parm1 = 0, parm2 = 0, parm3 = 0;
    bool parm4 = false;
};

class TpFlipAction : public omAction {
public:
    explicit TpFlipAction(bool flipVertical = true, bool flipLayerOnly = false)
        : flipVertical(flipVertical), flipLayerOnly(flipLayerOnly) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "FlipCanvas"; }

    bool flipVertical;
    bool flipLayerOnly;
};

class TpRotateAction : public omAction {
public:
    explicit TpRotateAction(bool rotateRight = true) : rotateRight(rotateRight) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "RotateCanvas"; }

    bool rotateRight;
};

class TpClearAction : public omAction {
public:
    bool perform() override;
    omString::CString typeName() const override { return "Clear"; }
};

class TpCopyAction : public omAction {
public:
    // true: the selected pixels of the current layer; false: of all visible layers.
    explicit TpCopyAction(bool copyShallow = true) : copyShallow(copyShallow) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "Copy"; }

    bool copyShallow;
};

class TpCutAction : public omAction {
public:
    bool perform() override;
    omString::CString typeName() const override { return "Cut"; }
};

// 100 %, no rotation; reports false, as recordings of it always have.
class TpActualSizeAction : public omAction {
public:
    bool perform() override;
    omString::CString typeName() const override { return "ActualSize"; }
};

class TpZoomToFitAction : public omAction {
public:
    bool perform() override;
    omString::CString typeName() const override { return "ZoomToFit"; }
};

class TpNubAction : public omAction {
public:
    TpNubAction() = default;
    TpNubAction(bool isNub, bool isFullScreen, bool isLeftHanded)
        : isNub(isNub), isFullScreen(isFullScreen), isLeftHanded(isLeftHanded) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "Nub"; }

    bool isNub = false;
    bool isFullScreen = false;
    bool isLeftHanded = false;
};

class TpDisplayEditorsAction : public omAction {
public:
    // 1 layer pane, 2 brush palette, 3 tool pane, 4 colour editor, 7 custom colours; others name nothing.
    explicit TpDisplayEditorsAction(int32_t whichEditor = -1) : whichEditor(whichEditor) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "DisplayEditors"; }

    int32_t whichEditor;
    // Toggled while recording (the outcome is what a replay does).
    bool show = true;
};
