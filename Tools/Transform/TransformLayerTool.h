#pragma once
// The layer transform tool (tool 4): moves, rotates and scales the selected layers, or a floating image
// (a paste or an added image), by drags on its four-zone puck. While a drag runs the paint manager shows
// the result live in proxy mode; each finished drag is one undo step of the open "LayerTransform" group;
// when the transform ends, the accumulated transform is applied to the layer pixels once, with one paint
// undo record ("KvdLayerTrans"). The document commands reach the tool through the TpTransformLayerTool
// seam of the commands library, which this class implements.
//
// Every user action runs through the recordable TpTransformLayerAction: the tool hands it pen events and
// the action calls the tool back with positions, so recordings replay a transform exactly.
//
// View coordinates have y counted from the bottom; the transform's maps are canvas coordinates.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/Tile.h"
#include "Commands/Actions/GestureActions.h"
#include "Commands/Document/ToolSeams.h"
#include "LayerGeometry/Transform2D.h"
#include "Tools/Framework/CanvasTool.h"
#include "Tools/Framework/PenLists.h"
#include "Tools/Framework/ToolOutlineOverlays.h"
#include "Tools/Framework/ToolTimer.h"
#include "Tools/Transform/Puck.h"

class ilImage;
class ilSmartImage;
class TpTransformGestureTool;
class LayerTextObj;
namespace omUndo {
class Group;
}

// Where a pasted or added image comes from and the pixels this program copied last; the clipboard and
// the copied-image registry come with the document layer above, which installs its answers.
struct TpPasteSources {
    // The clipboard's image, or null when it holds none that is usable.
    om::RefPtr<ilImage> (*clipboardImage)() = nullptr;
    // The canvas position recorded when this program copied the image; false for an unknown image.
    bool (*copiedImagePosition)(ilImage* image, int32_t& x, int32_t& y) = nullptr;
    // The document preference "Import a image into a new layer".
    bool (*importIntoNewLayer)() = nullptr;
    // Shows the message in an information box.
    void (*informUser)(const omString::IString& message) = nullptr;
};
inline TpPasteSources pasteSources;

class TpTransformLayerToolImpl : public TpTool,
                                 public TpTransformLayerTool,
                                 public TpLagoonHoverTool,
                                 public TpTransformOverlay {
public:
    explicit TpTransformLayerToolImpl(omToolManager* manager);
    ~TpTransformLayerToolImpl() override;

    // ---- TpTool ----
    bool activate() override;
    bool deactivate() override;
    bool suspend() override;
    bool resume() override;
    void updateCursor() override;
    int32_t id() const override { return 4; }
    const char* name() const override { return "TransformLayerTool"; }
    void finishOperation(bool commit) override;
    void penDown(const TpPenEvent& event) override;
    void penMove(const TpPenEvent& event) override;
    void penUp(const TpPenEvent& event) override;
    bool isInteractiveTransform() const override { return m_transformActive && m_previewRunning; }
    bool hasPendingOperation() const override;
    void commitPending() override;
    bool penOverLagoon() const override { return m_penOverLagoon; }

    // ---- the commands' seam ----
    void redoTransform(const Affine2D& transform, const float pair[2]) override;
    void undoTransform(const Affine2D& transform, const float pair[2]) override;
    // Moves the text layer so that its rotated and scaled block stays centred on the text's position.
    static void refreshTextLayerPlacement(int32_t layerIndex);

    // ---- the quick transform tool and the paste entries ----
    // The bodies of activate and deactivate without the tool-pane notice.
    void startTransformTool();
    void stopTransformTool();
    void setFromQuickTransform(bool on) { m_fromQuickTransform = on; }
    bool isFromQuickTransform() const { return m_fromQuickTransform; }
    // Ends a transform of lifted selected pixels by throwing them away, and resets the selection mask.
    void clearSelectedPixels();
    void resetSelectionMask();
    // The floating content with its current transform applied, or null when nothing floats.
    om::RefPtr<ilImage> renderTransformedLayer();
    bool isSelectionLifted() const { return m_liftedSelection; }
    // Pastes the image, or the clipboard's when null.
    void pasteImage(ilImage* image);
    // The Paste command: a paste event into the running action, or a new one handed to the recorder.
    void pasteFromClipboardCommand();
    void readImportIntoNewLayer();
    // The floating offset of an image pasted at (x, y) in canvas pixels.
    void placePastedImage(ilImage* image, int32_t& x, int32_t& y, bool centreInView);
    bool isFloating() const { return m_floatingContent; }
    // The outline polygons of floating content, transformed like the content.
    const std::vector<std::vector<float>>& transformedOutline();
    // The canvas view draws that outline while content floats.
    bool isOutlineVisible() const override { return isFloating(); }
    std::vector<std::vector<float>> outlinePolylines() override { return transformedOutline(); }

    // ---- what the action calls ----
    void beginTransform(TpTransformLayerAction& action);
    void onTransformPenDown(float x, float y);
    void onTransformPenMove(float x, float y);
    void onTransformPenUp(float x, float y);
    void finishTransform();

    // ---- state, for the view and the tests ----
    bool isTransformActive() const { return m_transformActive; }
    int32_t dragMode() const { return m_dragMode; }
    const Affine2D& committedTransform() const { return m_committed; }
    const Affine2D& previewTransform() const { return m_preview; }
    void accumulatedTranslation(float& x, float& y) const { x = m_translation[0], y = m_translation[1]; }
    void dragFactors(float& x, float& y) const { x = m_dragScale[0], y = m_dragScale[1]; }
    float baseRotation() const { return m_baseRotation; }
    void pivot(float& x, float& y) const { x = m_pivot[0], y = m_pivot[1]; }
    TpTransformPuck* puck() const { return m_puck.get(); }
    TpTransformLayerAction* transformAction() const { return m_action; }
    // The read-out of a rotation drag for the total rotation in degrees.
    static omString::IString rotationReadout(float degrees);
    // The scale limits applied to drag factors for content of the size, given the committed scale and
    // the drag mode (4 scales one axis).
    static void clampScale(float& dragX, float& dragY, float width, float height, float committedX,
                           float committedY, int32_t mode);

    // The tool made by the tool manager, or null.
    static TpTransformLayerToolImpl* instance();
    // Puts the tool into the program's tool table.
    static void install();

private:
    void connectPenLists();
    void disconnectPenLists();
    void post(int8_t kind, float x, float y);
    void onPenDownList(const TpPenEvent& event);
    void onPenMoveList(const TpPenEvent& event);
    void onPenUpList(const TpPenEvent& event);
    void onHoverList(const TpPenEvent& event);
    void onLagoonHoverList(const TpPenEvent& event);
    void onViewImagesReset();
    void leaveTool();

    bool canTransform() const;
    void updatePuckHover(float x, float y);
    void beginMove(float x, float y);
    void dragMove(float x, float y);
    void beginRotate(float x, float y);
    void dragRotate(float x, float y);
    void endRotate();
    void beginScale(float x, float y);
    void dragScale(float x, float y);
    void endScale();
    void startPreview(bool first);
    void commitStep();
    void enterPreviewProxy();
    void applyPreviewTransform(const Affine2D& transform, bool timed);
    // The layers' transform record of the map with the accumulated and drag translations.
    Transform2D layerTransform(const Affine2D& transform) const;
    void endTransform(bool commit);
    bool applyFinalTransform();
    void restoreTransformState(const Affine2D& transform, const float translation[2]);
    void computeLayerCentre();
    void computePivot();
    float angleAtPoint(float x, float y) const;
    void previewMove();
    void previewRotate();
    void previewScale();
    void resetTransformState();
    void refreshSelectedLayers();
    void pivotPoint(float& x, float& y) const;
    void showReadout(bool rotate);
    void showCentreMarker();
    void hideCentreMarker();
    void invalidateCanvas();
    // A text layer is transformed through its text object, not its pixels.
    bool isTextTransform() const;
    void startTextPreview();
    void updateTextCopy();
    void commitTextStep();
    void endTextTransform(bool commit);

    // Floating content.
    void makeFloatingLayer();
    void commitFloating();
    void landSelectionOutline();
    void discardFloating();
    void endFloating(bool record);
    void mergeFloatingDown();
    void liftSelection();

    TpPenLists m_penLists;
    CallbackConnection* m_viewConnection = nullptr;
    std::unique_ptr<TpToolTimer> m_pasteTimer;
    TpTransformLayerAction* m_action = nullptr;
    // What TpTransformLayerAction drives, installed under tool id 4.
    std::unique_ptr<TpTransformGestureTool> m_gesture;
    std::unique_ptr<TpTransformPuck> m_puck;

    bool m_transformActive = false;
    bool m_penWentDown = false;
    bool m_penOverLagoon = false;
    bool m_previewRunning = false;
    bool m_previewStarted = false;
    bool m_stateFromUndo = false;
    bool m_layerCentreKnown = false;
    bool m_fromQuickTransform = false;
    bool m_outlineDirty = false;
    bool m_memoryReserved = false;

    int32_t m_dragMode = 0;
    int32_t m_axisLock = 0;
    Affine2D m_committed, m_preview, m_rotationPart, m_scalePart;
    float m_penDownPoint[2] = {0, 0};
    float m_lastPoint[2] = {0, 0};
    float m_dragStart[2] = {0, 0};
    float m_pivot[2] = {0, 0};
    float m_translation[2] = {0, 0};
    float m_dragTranslation[2] = {0, 0};
    float m_baseRotation = 0, m_dragRotation = 0;
    float m_baseScale[2] = {1, 1};
    float m_dragScale[2] = {1, 1};
    float m_contentSize[2] = {1, 1};
    float m_layerPosition[2] = {0, 0};
    float m_layerCentre[2] = {0, 0};
    om::RefPtr<ilImage> m_centreMarker;
    ilTile m_selectionTile{0, 0, 0, 0, 0, 1};
    std::vector<int32_t> m_selectedLayers;
    omUndo::Group* m_group = nullptr;

    // Text layer: the untouched text object, the working copy the drags change and the stored position.
    om::RefPtr<LayerTextObj> m_textOriginal;
    om::RefPtr<LayerTextObj> m_textWorking;
    float m_textPosition[2] = {0, 0};

    // Floating content.
    bool m_imageGiven = false;
    bool m_pasteInProgress = false;
    bool m_importIntoNewLayer = false;
    bool m_floatingContent = false;
    // The floating content is the selection lifted off the source layer: a cancel puts it back.
    bool m_liftedSelection = false;
    bool m_discardLifted = false;
    int32_t m_sourceLayer = -1;
    int32_t m_floatingLayer = -1;
    bool m_savedUndoSuspended = false;
    bool m_undoSuspensionSaved = false;
    int32_t m_snapshotSlot = -1;
    om::RefPtr<ilSmartImage> m_floatingImage;
    int32_t m_floatingOffset[2] = {0, 0};
    int32_t m_floatingSize[2] = {0, 0};
    std::vector<std::vector<float>> m_outline;
    std::vector<std::vector<float>> m_transformedOutline;
};
