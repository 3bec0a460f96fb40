// The floating content of the layer transform: a pasted or added image that floats above the current
// layer (or as a new layer of its own) while it is transformed, and is merged down or thrown away when the
// transform ends. The whole paste is undone through one layer-stack record.
#include <algorithm>
#include <cmath>

#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Image/Masks/MaskImage.h"
#include "Image/Smart/SmartImage.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/PlaceholderTool.h"
#include "Tools/Transform/SelectionLift.h"
#include "Tools/Transform/TransformLayerTool.h"
#include "Tools/Transform/TransformMath.h"
#include "Tools/Transform/TransformViewServices.h"

namespace {

using paint_manager_access::kCurrent;
// This bit is set on the floating layer while it waits to be merged. mergeFloatingDown() masks it
// out again before the merge, and a paste that becomes a layer of its own never gets it.
constexpr uint32_t kTemporaryLayerFlag = 0x200;
using paint_manager_access::pm;

// The paste timer's receiver: it asks for tool 4 once the paste's own handling has returned.
struct PasteTimerTarget {
    CallbackList trackingCallbacks;
    void fired(TpToolTimer* timer) {
        // Stopping first makes each start of the timer ask for the tool once.
        timer->stop();
        omToolManager* manager = nullptr;
        if (TpTransformLayerToolImpl* tool = TpTransformLayerToolImpl::instance()) {
            manager = tool->toolManager();
        }
        // The tool may be gone by the time the timer fires; with no tool or no manager the request
        // is dropped.
        if (manager == nullptr) {
            return;
        }
        // Without the quick transform tool's class, tool 4 itself takes the floating content.
        if (dynamic_cast<TpPlaceholderTool*>(manager->getTool(TpToolId::kQuickTransform)) != nullptr) {
            // The qualified call runs omToolManager's own setCurrentTool() even where a derived
            // manager overrides it; the other branch goes through normal dispatch.
            manager->omToolManager::setCurrentTool(TpToolId::kTransformLayer);
        } else {
            manager->setCurrentTool(TpToolId::kTransformLayer);
        }
    }
};
// The receiver is built on first use and lives until the program ends, so the timer can hold a
// pointer to it from one paste to the next.
PasteTimerTarget& pasteTimerTarget() {
    static PasteTimerTarget target;
    return target;
}

}  // namespace

// Prepares the floating image and its position but adds no layer: makeFloatingLayer() does that
// later from m_floatingImage, m_floatingSize and m_floatingOffset. A null image means the
// clipboard is asked, and m_imageGiven remembers which of the two it was.
void TpTransformLayerToolImpl::pasteImage(ilImage* image) {
    m_imageGiven = true;
    m_pasteInProgress = true;
    om::RefPtr<ilImage> source(image);
    if (!source) {
        m_imageGiven = false;
        if (pasteSources.clipboardImage != nullptr) {
            source = pasteSources.clipboardImage();
        }
    }
    // An image beyond the canvas limits is refused like one of no usable format.
    if (!source || !pm().IsCanvasSizeAllowed(source->getWidth(), source->getHeight()) ||
        pm().GetCurrentLayerStack() == nullptr) {
        // Both flags go back down before leaving, so that a refused paste does not look like one
        // in progress. The floating image, size and offset have not been touched yet.
        m_imageGiven = m_pasteInProgress = false;
        const char16_t* message = u"The image you are pasting from the clipboard does not have a compatible format.";
        if (pasteSources.informUser != nullptr) {
            pasteSources.informUser(omResourceManager::current != nullptr
                                        ? omResourceManager::current->localizedString(message)
                                        : omString::IString(message));
        }
        return;
    }
    // The offset members are passed by reference and receive the position.
    placePastedImage(source.get(), m_floatingOffset[0], m_floatingOffset[1], true);
    const uint8_t zero[4] = {0, 0, 0, 0};
    // The pixels are copied into a four-channel, 8-bit image of the tool's own, so the floating
    // content does not depend on the source after this method returns.
    m_floatingImage = new ilSmartImage(ilPixel(ilUChar, 4, zero));
    m_floatingSize[0] = source->getWidth();
    m_floatingSize[1] = source->getHeight();
    m_floatingImage->copyTile(0, 0, 0, m_floatingSize[0], m_floatingSize[1], 1, source.get(), 0, 0, 0, nullptr, 1);
    m_floatingContent = true;
    // The timer is created and connected only once; later pastes restart the same one. Connecting
    // again on each paste would make fired() run several times.
    if (!m_pasteTimer) {
        m_pasteTimer = TpToolTimer::create(0.0);
        omRTB::connect(m_pasteTimer->firedCallbacks, &pasteTimerTarget(), &PasteTimerTarget::fired);
    }
    m_pasteTimer->start();
}

void TpTransformLayerToolImpl::pasteFromClipboardCommand() {
    // During playback the command does nothing, so it neither submits a new action nor posts to a
    // running one.
    if (omActionRecorder::instance().isPlaying()) {
        return;
    }
    // A running operation gets the paste as a posted event; only without one is a new action
    // created and submitted.
    if (m_action != nullptr) {
        post(5, 0, 0);
    } else {
        auto* action = new TpTransformLayerAction(true);
        action->recordTransformPaste();
        omActionRecorder::instance().submit(action, false);
    }
    if (TpLayerPaneController* pane = TpLayerPaneController::instance()) {
        pane->blockUpdates(false, true);
    }
}

// Writes the image's first corner to x and y in canvas coordinates, where the canvas itself starts
// at minus its origin. It centres on the canvas first, then, if asked, replaces that axis by axis
// with the centre of the visible part. Each early return leaves the last complete answer in place.
void TpTransformLayerToolImpl::placePastedImage(ilImage* image, int32_t& x, int32_t& y, bool centreInView) {
    // When this hook returns true its position is final: no centring and no clamping follow.
    if (pasteSources.copiedImagePosition != nullptr && pasteSources.copiedImagePosition(image, x, y)) {
        return;
    }
    int32_t cx, cy, cw, ch, ox, oy;
    pm().GetCanvasRect(cx, cy, cw, ch, kCurrent);
    pm().GetCanvasOrigin(ox, oy, kCurrent);
    const int32_t iw = image->getWidth(), ih = image->getHeight();
    const int32_t size[2] = {iw, ih}, canvas[2] = {cw, ch};
    int32_t* out[2] = {&x, &y};
    // With a canvas 1000 wide, an image 400 wide and an origin of 100, x becomes (1000 - 400) / 2
    // - 100 = 200. An image larger than the canvas gets a start before the canvas edge and hangs
    // over on both sides.
    for (int axis = 0; axis < 2; ++axis) {
        *out[axis] = (canvas[axis] - size[axis]) / 2 - (axis == 0 ? ox : oy);
    }
    if (!centreInView) {
        return;
    }
    const Transform2D* view = pm().GetViewTransform(kCurrent);
    int32_t vw, vh;
    TpTransformViewServices::current().viewSize(vw, vh);
    if (view == nullptr || vw <= 0 || vh <= 0) {
        return;
    }
    // The canvas's first corner in the view.
    float fx = float(-ox), fy = float(-oy);
    pm().CanvasToView(fx, fy, kCurrent);
    // A canvas that starts beyond the right or bottom edge of the view gives no visible part to
    // centre in, so the canvas centre stands.
    if (fx >= float(vw) || fy >= float(vh)) {
        return;
    }
    const float scale = view->scaleX;
    const int32_t viewSize[2] = {vw, vh};
    const float first[2] = {fx, fy};
    for (int axis = 0; axis < 2; ++axis) {
        const int32_t canvasView = int32_t(std::ceil(float(canvas[axis]) * scale));
        const int32_t imageView = int32_t(std::ceil(float(size[axis]) * scale));
        // Passing this test also means the image is smaller than the canvas on this axis, which
        // keeps low below high in the clamp further down.
        if (imageView >= canvasView) {
            continue;  // centred on the canvas
        }
        // The visible part of the canvas in this direction, and the image centred in it.
        const float visibleStart = std::max(0.0f, first[axis]);
        const float visibleEnd = std::min(float(viewSize[axis]), first[axis] + float(canvasView));
        // Continuing the example at scale 2 with the canvas starting at -500 in a view 1200 wide:
        // the visible part runs from 0 to 1200, the image takes 800, so it starts at 200. An image
        // larger than the visible part could come out negative and is held at the view's edge.
        const float at = std::max(0.0f, visibleStart + (visibleEnd - visibleStart - float(imageView)) / 2);
        // The conversion needs a whole point, so the other axis is filled with the canvas corner
        // and its result is ignored.
        float px = axis == 0 ? at : fx, py = axis == 1 ? at : fy;
        pm().ViewToCanvas(px, py, kCurrent);
        // In the example, view position 200 is (200 + 500) / 2 = 350 from the canvas edge, which
        // is 250 after the origin. The limits are -100 and 500, so 250 stands; they keep the image
        // fully on the canvas.
        int32_t v = int32_t(std::floor(axis == 0 ? px : py));
        const int32_t low = -(axis == 0 ? ox : oy);
        const int32_t high = canvas[axis] - (axis == 0 ? ox : oy) - size[axis];
        v = std::min(std::max(v, low), high);
        *out[axis] = v;
    }
}

// Turns the prepared floating image into a real layer directly above the current one and selects
// it. The offset, size and image must already be set, by pasteImage() or liftSelection().
void TpTransformLayerToolImpl::makeFloatingLayer() {
    const float x = float(m_floatingOffset[0]), y = float(m_floatingOffset[1]);
    const float w = float(m_floatingSize[0]), h = float(m_floatingSize[1]);
    // A lifted selection keeps the outline of its mask; pasted pixels have their rectangle.
    if (!m_liftedSelection || m_outline.empty()) {
        m_outline = {{x, y, x + w, y, x + w, y + h, x, y + h}};
    }
    // The snapshot of the stack before the paste is the one undo record of the whole paste.
    int32_t slot = pm().GetCurrentLayerStackIndex();
    // The copy must be taken before the source is cleared or a layer added, or undo would bring
    // back a stack that is already changed.
    m_snapshotSlot = pm().DuplicateLayerStack(slot);
    // The steps from here on are not recorded one by one. The earlier state is kept because
    // endFloating() restores it rather than simply switching undo back on.
    m_savedUndoSuspended = pm().SetUndoSuspended(true);
    m_sourceLayer = pm().GetCurrentLayerIndex(kCurrent);
    const int64_t sourceHandle = pm().GetLayerHandle(m_sourceLayer, kCurrent, true);
    if (m_liftedSelection) {
        // Inside the snapshot, so that the lift and its landing undo as one step.
        pm().ClearLayerByHandle(sourceHandle, true);
    }
    // Read from the source so that the floating layer can take the same opacity and blend mode and
    // look, while it is transformed, as its pixels would in the source layer.
    const float opacity = pm().GetLayerOpacity(m_sourceLayer, kCurrent);
    const int32_t blend = pm().GetLayerBlendMode(sourceHandle, kCurrent);
    // The position m_sourceLayer + 1 matters: merging down later has to land on the source, and
    // the source's own index must not shift.
    const int64_t handle = pm().AddLayer(m_floatingImage.get(), nullptr, false, 0, false, kCurrent,
                                         m_floatingOffset[0], m_floatingOffset[1], false, false, m_sourceLayer + 1, false, -1, true);
    int32_t index = -1, stack = kCurrent;
    pm().FindLayer(handle, index, stack);
    m_floatingLayer = index;
    if (index >= 0) {
        pm().SetCurrentLayer(index, kCurrent, false, true, true);
        // A layer of its own starts at full opacity and blend mode 0, and without the temporary
        // flag, since it stays after the commit.
        if (m_pasteInProgress && m_importIntoNewLayer) {
            pm().SetLayerOpacity(1.0f, index, kCurrent);
            pm().SetLayerBlendMode(0, handle, kCurrent);
        } else {
            pm().SetLayerFlags(pm().GetLayerFlags(handle, kCurrent) | kTemporaryLayerFlag, handle, kCurrent);
            pm().SetLayerOpacity(opacity, index, kCurrent);
            pm().SetLayerBlendMode(blend, handle, kCurrent);
        }
    }
    m_outlineDirty = true;
}

void TpTransformLayerToolImpl::mergeFloatingDown() {
    // Both at full opacity for the merge; the source layer keeps its own afterwards.
    const int64_t handle = pm().GetLayerHandle(m_floatingLayer, kCurrent, true);
    const float sourceOpacity = pm().GetLayerOpacity(m_sourceLayer, kCurrent);
    pm().SetLayerFlags(pm().GetLayerFlags(handle, kCurrent) & ~kTemporaryLayerFlag, handle, kCurrent);
    pm().SetLayerOpacity(1.0f, m_floatingLayer, kCurrent);
    pm().SetLayerOpacity(1.0f, m_sourceLayer, kCurrent);
    pm().MergeLayerDown(handle);
    // The source index still holds after the merge because the layer that vanished lay above it.
    pm().SetLayerOpacity(sourceOpacity, m_sourceLayer, kCurrent);
}

// Ends the transform by keeping the result. The merge and the outline come before endFloating(),
// which resets the layer indices they rely on.
void TpTransformLayerToolImpl::commitFloating() {
    if (!m_floatingContent) {
        return;
    }
    if (!(m_pasteInProgress && m_importIntoNewLayer)) {
        mergeFloatingDown();
    }
    if (m_liftedSelection) {
        landSelectionOutline();
    }
    endFloating(true);
}

void TpTransformLayerToolImpl::landSelectionOutline() {
    // The selection follows its pixels. A move shifts the mask by the whole pixels the pixels moved,
    // exactly; otherwise the transformed outline, filled, replaces the mask.
    om::RefPtr<MaskImageManager> masks = MaskImageManager::instance();
    if (TpAffine::isIdentity(m_committed)) {
        om::RefPtr<MaskImage> mask = masks->getMask();
        int32_t dx = 0, dy = 0;
        mask->getOffset(dx, dy);
        // The two translations are added before rounding: 10.4 and 2.3 give 12.7 and so 13, where
        // rounding each first would give 12 and leave the mask a pixel off.
        mask->setOffset(dx + int32_t(std::lround(m_translation[0] + m_dragTranslation[0])),
                        dy + int32_t(std::lround(m_translation[1] + m_dragTranslation[1])));
        if (selectionLift.maskChanged != nullptr) {
            selectionLift.maskChanged();
        }
        return;
    }
    // Forces the outline to be computed afresh from the current transform instead of taken from
    // the cache.
    m_outlineDirty = true;
    masks->clearPolygons();
    for (const std::vector<float>& polygon : transformedOutline()) {
        // Fewer than six floats is fewer than three points, which encloses no area.
        if (polygon.size() < 6) {
            continue;
        }
        auto* xy = new float[polygon.size()];
        std::copy(polygon.begin(), polygon.end(), xy);
        // The count is in points, not floats: a rectangle's 8 floats make 4.
        masks->polygons().append(OutlinePolyline{xy, int32_t(polygon.size() / 2)});
    }
    masks->releasePolygonImage();
    om::RefPtr<ilSmartImage> coverage = masks->polygonImage();
    // Without a coverage image the mask stays as it was.
    if (coverage) {
        masks->getMask()->combine(coverage, Masking::Replace);
        masks->setMaskFromPolygons(1);
    }
    // The polygons served the fill only: left behind they would count as a selection of their own.
    masks->clearPolygons();
    masks->releasePolygonImage();
    if (selectionLift.maskChanged != nullptr) {
        selectionLift.maskChanged();
    }
}

// Ends the transform without keeping its result. Lifted pixels are either deleted or merged back
// into the source; a pasted layer is deleted and the source selected again.
void TpTransformLayerToolImpl::discardFloating() {
    if (!m_floatingContent) {
        return;
    }
    if (m_liftedSelection && m_floatingLayer >= 0) {
        if (m_discardLifted) {
            // Cleared: the lifted pixels go, the source keeps its hole, as one undo step.
            pm().SetCurrentLayer(m_floatingLayer, kCurrent, false, true, true);
            pm().DeleteCurrentLayer(kCurrent);
            if (m_sourceLayer >= 0) {
                pm().SetCurrentLayer(m_sourceLayer, kCurrent, false, true, true);
            }
            endFloating(true);
            return;
        }
        // Untransformed, the lifted pixels land where they came from; nothing changed, nothing recorded.
        mergeFloatingDown();
        endFloating(false);
        return;
    }
    if (m_floatingLayer >= 0) {
        pm().SetCurrentLayer(m_floatingLayer, kCurrent, false, true, true);
        pm().DeleteCurrentLayer(kCurrent);
        if (m_sourceLayer >= 0) {
            pm().SetCurrentLayer(m_sourceLayer, kCurrent, false, true, true);
        }
    }
    endFloating(true);
}

// Shared end of commit and discard. With record true the snapshot becomes the undo record; with
// false it is thrown away.
void TpTransformLayerToolImpl::endFloating(bool record) {
    m_floatingImage = nullptr;
    // Restored before the record is made, so that recording runs under the undo state that held
    // before the floating layer.
    pm().SetUndoSuspended(m_savedUndoSuspended);
    if (m_snapshotSlot >= 0) {
        // The snapshot is deleted here when no record is wanted or when recording reports failure;
        // otherwise its slot is left to the undo record.
        if (!record || !pm().RecordCurrentLayerStackUndo(m_snapshotSlot)) {
            pm().DeleteLayerStack(m_snapshotSlot);
        }
        // Clearing the slot keeps a second call from recording or deleting the same snapshot
        // again.
        m_snapshotSlot = -1;
    }
    m_floatingContent = false;
    m_floatingLayer = m_sourceLayer = -1;
}

// Returns the cached outline and recomputes it only when m_outlineDirty is set, so code that
// changes the transform must set that flag. The reference is to a member, whose contents change at
// the next recomputation.
const std::vector<std::vector<float>>& TpTransformLayerToolImpl::transformedOutline() {
    if (!m_outlineDirty) {
        return m_transformedOutline;
    }
    m_outlineDirty = false;
    const TpAffine::Decomposition d = TpAffine::decompose(m_preview);
    // The rotation is in degrees; the divisor is 180 / pi.
    const double r = double(d.rotation) / 57.29577951308232;
    const double c = std::cos(r), s = std::sin(r);
    // Starting from the untransformed outline each time keeps rounding errors from adding up over
    // a long drag.
    m_transformedOutline = m_outline;
    for (std::vector<float>& polygon : m_transformedOutline) {
        for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
            // Each point is taken relative to the pivot, scaled, rotated, then moved. With pivot
            // (50, 50), scale 2 and rotation 90, point (60, 50) becomes (10, 0), then (20, 0),
            // then (0, 20), and ends at (50, 70) plus the translations.
            double hx = polygon[i] - m_pivot[0], ly = polygon[i + 1] - m_pivot[1];
            if (std::fabs(d.scaleX - 1) >= 1e-6f || std::fabs(d.scaleY - 1) >= 1e-6f) {
                hx *= d.scaleX, ly *= d.scaleY;
            }
            if (d.rotation != 0) {
                // The new value waits in nh because the next line still needs the old hx.
                const double nh = hx * c - ly * s;
                ly = ly * c + hx * s;
                hx = nh;
            }
            polygon[i] = float(m_pivot[0] + m_translation[0] + m_dragTranslation[0] + hx);
            polygon[i + 1] = float(m_pivot[1] + m_translation[1] + m_dragTranslation[1] + ly);
        }
    }
    return m_transformedOutline;
}

// Copies the selected pixels into the floating image and traces the mask's outline. The source is
// left alone here; makeFloatingLayer() clears it once the snapshot exists.
void TpTransformLayerToolImpl::liftSelection() {
    if (selectionLift.selectedPixels == nullptr || pm().GetCurrentLayerStack() == nullptr) {
        return;
    }
    int32_t x = 0, y = 0;
    om::RefPtr<ilImage> pixels = selectionLift.selectedPixels(x, y);
    // With nothing selected no member has been changed, so m_floatingContent and m_liftedSelection
    // keep their values.
    if (!pixels || pixels->getWidth() < 1 || pixels->getHeight() < 1) {
        return;
    }
    const uint8_t zero[4] = {0, 0, 0, 0};
    m_floatingImage = new ilSmartImage(ilPixel(ilUChar, 4, zero));
    m_floatingSize[0] = pixels->getWidth();
    m_floatingSize[1] = pixels->getHeight();
    m_floatingImage->copyTile(0, 0, 0, m_floatingSize[0], m_floatingSize[1], 1, pixels.get(), 0, 0, 0, nullptr, 1);
    m_floatingOffset[0] = x, m_floatingOffset[1] = y;
    m_floatingContent = true;
    m_liftedSelection = true;
    m_outline = Masking::traceOutlines(*MaskImageManager::instance()->getMask());
    m_selectionTile = ilTile{x, y, 0, m_floatingSize[0], m_floatingSize[1], 1};
}

// Pixels already lifted are dropped by ending the operation; with no operation running, the
// current layer is cleared directly. In both cases the selection mask is reset afterwards, since
// clearing still needs it.
void TpTransformLayerToolImpl::clearSelectedPixels() {
    if (m_liftedSelection && m_action != nullptr) {
        // discardFloating() reads this flag to choose between deleting the lifted pixels and
        // merging them back, so it is raised only around this call.
        m_discardLifted = true;
        finishOperation(false);
        m_discardLifted = false;
    } else if (m_action == nullptr) {
        pm().ClearLayerByHandle(pm().GetLayerHandle(pm().GetCurrentLayerIndex(kCurrent), kCurrent, true), true);
    }
    resetSelectionMask();
}

void TpTransformLayerToolImpl::resetSelectionMask() {
    if (selectionLift.resetMask != nullptr) {
        selectionLift.resetMask();
    }
}

// Gives the floating layer's image, or an empty pointer when there is no floating layer; callers
// must check. The layer's position is fetched but not passed on.
om::RefPtr<ilImage> TpTransformLayerToolImpl::renderTransformedLayer() {
    if (!m_floatingContent || m_floatingLayer < 0) {
        return {};
    }
    int32_t x = 0, y = 0;
    ilImage* image = pm().GetLayerImage(pm().GetLayerHandle(m_floatingLayer, kCurrent, true), x, y, kCurrent);
    return om::RefPtr<ilImage>(image);
}
