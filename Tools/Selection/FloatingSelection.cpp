// The older selection tools' floating layer (lifting the selected pixels, showing them transformed,
// committing them back), their hit tests and their edit operations.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Commands/Actions/ActionRecorder.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/Document/CanvasCommands.h"
#include "Commands/Document/DocumentCommands.h"
#include "Commands/Document/ToolCommands.h"
#include "Commands/Undo/DovezUdodCommand.h"
#include "Image/Base/Image.h"
#include "Image/Masks/MaskImage.h"
#include "Image/Masks/SelectionMaskGenerator.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "PaintManager/Undo/PntUndoOper.h"
#include "Session/Documents/SnapshotImage.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Selection/RegionSelect.h"
#include "Tools/Transform/Puck.h"
#include "XML/MessageBox.h"
#include "XML/WaitCursor.h"

namespace {

using paint_manager_access::kCurrent;
// Passed as a pointer position when there is no real one. It is meant to miss the selection, so
// that floatSelection() goes on to place the puck.
constexpr float kFarPoint = -32000.0f;

using paint_manager_access::pm;
TpToolViewServices& viewServices() {
    return TpToolViewServices::current();
}

// Whether the latest proxy transform took more than 500 ms. It is shared by all tools in this file
// and decides if the next transform shows a wait cursor.
bool g_slowTransform = false;

ilTile canvasTile() {
    int32_t x = 0, y = 0, w = 0, h = 0;
    pm().GetCanvasRect(x, y, w, h, kCurrent);
    return ilTile{x, y, 0, w, h, 1};
}

int32_t currentIndex() {
    return pm().GetCurrentLayerIndex(kCurrent);
}
int64_t currentHandle() {
    return pm().GetLayerHandle(kCurrent, kCurrent, true);
}

void showMessage(const char16_t* text) {
    omMessageBox(omString::IString(text), omString::IString(), kMessageBoxInformation, kMessageBoxOK, 1);
}

constexpr const char16_t* kCannotCopy =
    u"The current selection cannot be copied. Check the amount of available memory.";
constexpr const char16_t* kEmptyCopy = u"The current selection is empty, so cannot be copied.";
constexpr const char16_t* kBadPaste =
    u"The image you are pasting from the clipboard does not have a compatible format.";

// Blocks redrawing for a scope and then puts back the state it found instead of switching the
// block off. With two nested blocks, the inner one restores "blocked" and the outer one still
// holds.
class RedrawBlock {
public:
    RedrawBlock() : m_was(TpPindleViewControllerServices::current().isRedrawBlocked()) {
        TpPindleViewControllerServices::current().setRedrawBlocked(true);
    }
    ~RedrawBlock() { TpPindleViewControllerServices::current().setRedrawBlocked(m_was); }

private:
    bool m_was;
};

// A command made in the group and run at once; without a group it runs and goes.
template <class Command, class... Args>
void execute(omUndo::Group* group, Args&&... args) {
    auto* command = new Command(group, std::forward<Args>(args)...);
    command->doCommand();
    // A command in a group has to stay alive after this call for undo, so it is deleted here only
    // when there is no group.
    if (group == nullptr) {
        delete command;
    }
}

void setOpacity(omUndo::Group* group, float opacity, int32_t index) {
    // The old opacity is read before the command runs, because afterwards the layer would report
    // the new value.
    std::vector<float> old{pm().GetLayerOpacity(index, kCurrent)};
    execute<TpLayerTransparencyCommand>(group, opacity, old, TpLayerList{index});
}

void recordMaskImage(omUndo::Group* group, bool set, ilImage* image, TpSelect* tool) {
    TpSetSelectMaskImgCommand::performCommand(group, set, image, tool);
}
void recordOrigImage(omUndo::Group* group, bool set, ilImage* image, TpSelect* tool) {
    TpSetSelectOrigLayerImgCommand::performCommand(group, set, image, tool);
}

// The box is in the image's own coordinates. For a smart image it need not start at (0, 0), so
// callers must carry x and y along with the size. A null image gives an empty box, which callers
// catch by testing nx and ny.
ilTile dataBounds(ilImage* image) {
    ilTile box{0, 0, 0, 0, 0, 0};
    if (image == nullptr) {
        return box;
    }
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
        return box;
    }
    return ilTile{0, 0, 0, image->getWidth(), image->getHeight(), 1};
}

// The selection matrices work in layer-stack coordinates, so the layer turns and scales about the
// stack's origin; the stack hands its pivot to the layers it transforms.
void setStackOriginPivot(int32_t index) {
    if (LayerStack* stack = pm().GetLayerStack(kCurrent)) {
        LayerPivot pivot{0, 0, 1};
        stack->SetLayerPivot(pivot, index);
    }
}

const ilPixel& clearRgba() {
    // The bytes are static like the pixel built from them, so they remain valid for as long as the
    // pixel may refer to them.
    static const uint8_t zero[4] = {0, 0, 0, 0};
    static const ilPixel pixel(ilUChar, 4, zero);
    return pixel;
}

}  // namespace

// ---- the layer's pixels -------------------------------------------------------------------------------

om::RefPtr<ilImage> TpSelectImpl::currentLayerCopy(int32_t& lx, int32_t& ly) const {
    // Cleared first, so that a caller gets a zero offset along with the empty pointer when the
    // layer has no image.
    lx = ly = 0;
    ilImage* image = pm().GetLayerImage(currentHandle(), lx, ly, kCurrent);
    if (image == nullptr) {
        return {};
    }
    return om::RefPtr<ilImage>(new ilSmartImage(image));
}

std::vector<uint8_t> TpSelectImpl::outlineCoverage(const ilTile& box) const {
    // One byte per pixel of the box, row by row, starting at 0 for outside. A negative size counts
    // as 0, and an outline of fewer than three points encloses nothing, so the zeros are returned
    // as they are.
    std::vector<uint8_t> cover(size_t(std::max(0, box.nx)) * size_t(std::max(0, box.ny)), 0);
    if (m_pointCount < 3 || cover.empty()) {
        return cover;
    }
    PolygonEdgeList edges;
    for (int32_t i = 0; i < m_pointCount; ++i) {
        // The index wraps, so the last point joins the first and the polygon closes. Both ends of
        // an edge are rounded by the same rule (10.5 gives 11), so neighbouring edges meet in the
        // same pixel. An edge is stored as its start and the difference to its end.
        const int32_t j = (i + 1) % m_pointCount;
        const int32_t ax = int32_t(std::floor(m_points[size_t(i) * 2] + 0.5f));
        const int32_t ay = int32_t(std::floor(m_points[size_t(i) * 2 + 1] + 0.5f));
        const int32_t bx = int32_t(std::floor(m_points[size_t(j) * 2] + 0.5f));
        const int32_t by = int32_t(std::floor(m_points[size_t(j) * 2 + 1] + 0.5f));
        edges.append(PolygonEdge{ax, ay, bx - ax, by - ay});
    }
    MaskImage raster;
    raster.fillPolygon(edges, Masking::Replace, 1);
    raster.getImage()->getTile(box.x, box.y, 0, box.nx, box.ny, 1, cover.data(), box.x, box.y, 0, box.nx, box.ny, 1,
                               nullptr);
    return cover;
}

void TpSelectImpl::buildSelectionMask() {
    // The stack's selection layer stores how much is masked off: the polygon is free, the rest of the
    // canvas masked.
    const int64_t selection = pm().GetSelectionLayerHandle(kCurrent);
    LayerStack* stack = pm().GetLayerStack(kCurrent);
    if (stack == nullptr) {
        return;
    }
    // Without a selection layer the handle read above may be -1. ClearSelection() runs first for
    // that case, and the handle is asked for again when the image is installed below.
    if (!stack->selectionLayer) {
        stack->ClearSelection();
    }
    const ilTile canvas = canvasTile();
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilZeroGreyPixel()));
    if (canvas.nx > 0 && canvas.ny > 0) {
        int32_t sx = 0, sy = 0;
        pm().GetSelectionLayerPosition(sx, sy, kCurrent);
        std::vector<uint8_t> bytes = outlineCoverage(canvas);
        for (uint8_t& b : bytes) {
            // Turns coverage into masking: 255 inside the polygon becomes 0, and 0 outside becomes
            // 255. isInside() and copySelection() rely on this sense, where low values mean
            // selected.
            b = uint8_t(255 - b);
        }
        // The bytes cover the canvas, but the image has its own origin at the selection layer's
        // position. With the canvas at 0 and the layer at -10, writing starts at 10.
        image->setTile(canvas.x - sx, canvas.y - sy, 0, canvas.nx, canvas.ny, 1, bytes.data(), canvas.x - sx,
                       canvas.y - sy, 0, canvas.nx, canvas.ny, 1, nullptr);
    }
    pm().ReplaceLayerImage(image.get(), selection != -1 ? selection : pm().GetSelectionLayerHandle(kCurrent), 0,
                           true, false);
    pm().UpdateSelectionState(kCurrent);
    pm().SetSelectionShown(true, kCurrent);
    // Read back after UpdateSelectionState(), so the tool keeps a copy of the mask as the stack
    // now has it. The copy reaches the tool through an undo command; if the stack has no mask, the
    // previous copy is taken away the same way.
    ilImage* mask = pm().GetLayerStack(kCurrent) != nullptr ? pm().GetLayerStack(kCurrent)->GetSelectionMaskImage()
                                                            : nullptr;
    if (mask != nullptr) {
        om::RefPtr<ilImage> copy(new ilSmartImage(mask));
        recordMaskImage(m_group, true, copy.get(), this);
    } else if (m_maskCopy) {
        recordMaskImage(m_group, false, m_maskCopy.get(), this);
    }
}

void TpSelectImpl::backupLayerImage() {
    int32_t lx = 0, ly = 0;
    ilImage* image = pm().GetLayerImage(currentHandle(), lx, ly, kCurrent);
    const ilTile b = dataBounds(image);
    // An empty layer leaves no backup. commitFloating() reads a missing backup as a reason to
    // merge the floating layer instead of restoring the old pixels.
    if (b.nx < 1 || b.ny < 1 || b.nz < 1) {
        m_layerBackup.reset();
        return;
    }
    om::RefPtr<ilImage> backup(new ilSmartImage(image));
    recordOrigImage(m_group, true, backup.get(), this);
}

void TpSelectImpl::addFloatingLayer(ilImage* image, int32_t x, int32_t y) {
    // The index and blend mode are read while the source layer is still current. The new layer
    // goes in directly above it, at source + 1; commitFloating() depends on this when it merges
    // down or takes currentIndex() - 1 as the source.
    const int32_t source = currentIndex();
    const int32_t blend = pm().GetLayerBlendMode(currentHandle(), kCurrent);
    const int64_t handle =
        pm().AddLayer(image, nullptr, false, 0, true, kCurrent, 0, 0, false, false, source + 1, false, -1, true);
    int32_t index = -1, stackIndex = kCurrent;
    // AddLayer() gives a handle, while the calls below partly need an index. If the handle cannot
    // be found the index stays -1, and the current layer is left as it was.
    pm().FindLayer(handle, index, stackIndex);
    if (index < 0) {
        return;
    }
    pm().SetCurrentLayer(index, kCurrent, false, true, true);
    pm().SetLayerNameByHandle(omString::IString(kFloatingLayerName, omString::kUTF8Encoding), handle, kCurrent);
    // The flag is added to those the layer already has, so none of them is lost.
    pm().SetLayerFlags(pm().GetLayerFlags(handle, kCurrent) | kTemporaryLayerFlag, handle, kCurrent);
    pm().SetLayerPosition(Transform2D{}, float(x), float(y), index, kCurrent, false, true);
    pm().SetLayerBlendMode(blend, handle, kCurrent);
}

// Lifts the selected pixels out of the current layer into a floating one and enters proxy mode.
// Both points are in view coordinates: the puck goes to the first, and the second is tested
// against the selection to decide whether the puck must be placed at all.
void TpSelectImpl::floatSelection(float puckX, float puckY, float testX, float testY, bool place) {
    m_state = kFloating;
    if (!hasSelection()) {
        m_state = kNone;
        startOutlineTimer();
        return;
    }
    {
        RedrawBlock block;
        // This block stays on while the selection floats and is taken off by commitBase(). A path
        // that ends the floating state has to go through there once.
        execute<TpBlockLayerEditorUpdateCommand>(m_group, true);
        const int32_t source = currentIndex();
        const float o = pm().GetLayerOpacity(source, kCurrent);
        // The pixels are lifted at full opacity, and the old value then goes to both layers. With
        // a layer at 0.5, pixels that already carried the 0.5 would show at 0.25 in a floating
        // layer of 0.5.
        if (o != 1.0f) {
            setOpacity(m_group, 1.0f, source);
        }
        om::RefPtr<ilImage> image;
        int32_t x = 0, y = 0;
        extractSelection(image, x, y);
        if (o != 1.0f) {
            setOpacity(m_group, o, source);
        }
        addFloatingLayer(image.get(), x, y);
        // The lifted pixels look as they did in their own layer.
        if (o != 1.0f) {
            // currentIndex() is asked again because addFloatingLayer() has made the new layer
            // current; the source index still names the layer below.
            setOpacity(m_group, o, currentIndex());
        }
        clearSelectedArea();
    }
    pm().InvalidateCanvasRect(canvasTile(), kCurrent);
    pm().RefreshLayerStack(true, true, kCurrent, true);
    execute<TpEnterProxyCommand>(m_group, true);
    // The lifted pixels already lie in their place, so the matrices start as identity. With
    // m_transformed at 0, a commit without any move can put the backup back instead of resampling.
    m_forward.setIdentity(), m_inverse.setIdentity();
    m_transformed = 0;
    float cx = testX, cy = testY;
    viewToCanvas(cx, cy);
    if (place && !isInside(cx, cy)) {
        placePuck(*m_transformPuck, puckX, puckY);
    }
    m_pivotSet = 0;
    startOutlineTimer();
}

void TpSelectImpl::applyTransformToLayer(const Affine2D& matrix) {
    const Transform2D t = matrix.toTransform2D();
    const int32_t index = currentIndex();
    // Proxy mode may have been left in between, as copy() does, so it is entered again here before
    // the transform.
    if (!pm().IsInProxyMode(kCurrent)) {
        LayerProxyParams params;
        pm().EnterProxyMode(params, 1, &index, kCurrent);
    }
    setStackOriginPivot(index);
    // The duration is known only afterwards, so the cursor depends on the previous run: the first
    // slow transform shows none, the next one does, and a fast one switches it off again.
    std::unique_ptr<omWaitCursor> wait = g_slowTransform ? omWaitCursor::create() : nullptr;
    const auto start = std::chrono::steady_clock::now();
    pm().TransformProxyLayersWithPivot(t, 1, 1, kCurrent);
    g_slowTransform = std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500);
}

void TpSelectImpl::bakeTransform() {
    execute<TpEnterProxyCommand>(m_group, false);
    const Transform2D full = m_forward.toTransform2D();
    Transform2D t = full;
    // The resampling gets the scale and rotation without the shift. The shift is added to the
    // position read after the transform: a layer then at 40 with a shift of 12.5 ends at 52.5,
    // fraction included.
    t.translateX = t.translateY = 0;
    const int32_t index = currentIndex();
    // One snapshot of the stack holds the resampled pixels and the moved position, so that undo brings
    // both back together.
    pm().RecordLayerStackUndo(kCurrent, true);
    // Suspended after the snapshot, so that the transform and the move add no undo steps of their
    // own. The former state is put back at the end, which keeps an outer suspension in force.
    const bool wasSuspended = pm().SetUndoSuspended(true);
    setStackOriginPivot(index);
    pm().TransformLayers(t, 1, &index, 1, 2, kCurrent, true);
    float x = 0, y = 0;
    pm().GetLayerPositionF(x, y, index, kCurrent);
    pm().SetLayerPosition(Transform2D{}, x + full.translateX, y + full.translateY, index, kCurrent, false, true);
    pm().SetUndoSuspended(wasSuspended);
}

void TpSelectImpl::commitFloating() {
    // Noted before resetSelection() runs, so the choice below rests on the state at entry.
    const bool floating = m_state == kFloating || m_state == kFloatingDrag;
    if (m_transformPuck->isEngaged()) {
        m_transformPuck->disengage();
    }
    const int64_t h = currentHandle();
    resetSelection();
    if (floating && commitOnFinish()) {
        // Pixels that were moved, or that have no backup, are baked and merged down. Otherwise
        // nothing has changed, and the other branch deletes the floating layer and writes the
        // backup into the source, which avoids resampling.
        if ((m_transformed != 0 && !m_forward.isIdentity()) || !m_layerBackup) {
            if (m_group != nullptr) {
                // Made for the group but not run. The matrices before and after are the same pair,
                // so it changes nothing now and records them at this point of the undo sequence.
                new TpXFormSelectionCommand(m_group, "XFormSelectionCommit", m_forward, m_inverse, m_forward,
                                            m_inverse, this, 1);
            }
            execute<TpBlockRedrawCommand>(m_group, true, false);
            const int32_t index = currentIndex();
            const float o = pm().GetLayerOpacity(index, kCurrent);
            // Raised for the same reason as when lifting: the source below keeps its own opacity,
            // so the floating layer's must not enter the merged pixels too.
            if (o != 1.0f) {
                setOpacity(m_group, 1.0f, index);
            }
            bakeTransform();
            pm().MergeLayerDown(h);
            // The merged layer is the source, which kept its own opacity; no other layer is touched.
            const int32_t merged = currentIndex();
            if (o != 1.0f && merged >= 0 && pm().GetLayerOpacity(merged, kCurrent) != o) {
                setOpacity(m_group, o, merged);
            }
            execute<TpBlockRedrawCommand>(m_group, false, true);
        } else {
            // Taken before the floating layer is deleted, while the source is still the layer just
            // below the current one.
            const int32_t source = currentIndex() - 1;
            {
                RedrawBlock block;
                execute<TpEnterProxyCommand>(m_group, false);
                pm().DeleteCurrentLayer(kCurrent);
                if (source >= 1) {
                    pm().SetCurrentLayer(source, kCurrent, false, true, true);
                }
            }
            const ilTile b = dataBounds(m_layerBackup.get());
            if (b.nx > 0 && b.ny > 0) {
                // The stroke record installs the image that takes the change: read it after.
                pm().RecordStrokeUndo(kCurrent, kCurrent, true);
            }
            int32_t lx = 0, ly = 0;
            ilImage* image = pm().GetLayerImage(currentHandle(), lx, ly, kCurrent);
            if (image != nullptr && b.nx > 0 && b.ny > 0) {
                // One 32-bit value holds the four 8-bit channels of a pixel. The box b is in the
                // layer image's coordinates for both reading and writing; the layer's offset is
                // added just for the canvas area to redraw.
                std::vector<uint32_t> px(size_t(b.nx) * size_t(b.ny));
                m_layerBackup->getTile(b.x, b.y, 0, b.nx, b.ny, 1, px.data(), b.x, b.y, 0, b.nx, b.ny, 1, nullptr);
                image->setTile(b.x, b.y, 0, b.nx, b.ny, 1, px.data(), b.x, b.y, 0, b.nx, b.ny, 1, nullptr);
                if (LayerStack* stack = pm().GetLayerStack(kCurrent)) {
                    if (Layer* layer = stack->currentLayer.get()) {
                        stack->MarkLayerChanged(om::RefPtr<Layer>(layer), true);
                    }
                }
                pm().InvalidateCanvasRect(ilTile{b.x + lx, b.y + ly, 0, b.nx, b.ny, 1}, kCurrent);
            }
        }
    }
    commitBase();
}

// The shared end of a floating selection, used by commitFloating() and by clear(). It drops the
// stack's selection, lifts the layer editor block, and gives up the mask copy and layer backup
// through undo commands, so that undo can return them to the tool.
void TpSelectImpl::commitBase() {
    m_pivotSet = 0;
    pm().ClearSelection(kCurrent);
    pm().UpdateSelectionState(kCurrent);
    execute<TpBlockLayerEditorUpdateCommand>(m_group, false);
    if (m_maskCopy) {
        recordMaskImage(m_group, false, m_maskCopy.get(), this);
    }
    if (m_layerBackup) {
        recordOrigImage(m_group, false, m_layerBackup.get(), this);
    }
    viewServices().redrawCanvas();
}

// Switches the same selection between floating pixels and a bare outline. m_keepSelection is
// raised just around the commit or the drop and is lowered again before the new state is entered.
void TpSelectImpl::changeMode(float x, float y) {
    if (m_state == kFloating) {
        beginUndoGroup("changeMode");
        m_keepSelection = 1;
        commitFloating();
        m_floatOnSelect = 0;
        m_keepSelection = 0;
        m_state = kOutline;
        enterOutlineState(x, y, kFarPoint, kFarPoint, true);
        endUndoGroup();
    } else if (m_state == kOutline) {
        beginUndoGroup("changeMode");
        m_keepSelection = 1;
        dropOutline();
        m_floatOnSelect = 1;
        m_keepSelection = 0;
        floatSelection(x, y, kFarPoint, kFarPoint, true);
        endUndoGroup();
    } else if (m_state == kNone) {
        // With nothing selected there is nothing to convert, so just the flag for the mode flips.
        m_floatOnSelect = m_floatOnSelect != 0 ? 0 : 1;
    }
}

// ---- hit tests ----------------------------------------------------------------------------------------

bool TpSelectImpl::mapToMaskCopy(float& x, float& y) const {
    // Takes a canvas point back through the selection's transform into the mask copy. The matrix
    // works from the stack's origin, so the canvas origin is added before it and removed after it.
    // With origin 10, an inverse shift of -5 and the selection layer at -10, x = 20 goes 30, 25,
    // 15 and ends at 25. The arguments are overwritten even when the result is false.
    int32_t ox = 0, oy = 0;
    pm().GetCanvasOrigin(ox, oy, kCurrent);
    x += float(ox), y += float(oy);
    m_inverse.map(x, y);
    x -= float(ox), y -= float(oy);
    int32_t sx = 0, sy = 0;
    pm().GetSelectionLayerPosition(sx, sy, kCurrent);
    x -= float(sx), y -= float(sy);
    return std::isfinite(x) && std::isfinite(y);
}

bool TpSelectImpl::isInside(float x, float y) const {
    // Without a mask copy the region's rectangle decides, its last pixel included: x = 10 with a
    // width of 5 accepts 10 to 14.
    if (!m_maskCopy) {
        return x >= float(m_region.x) && x <= float(m_region.x + m_region.nx - 1) && y >= float(m_region.y) &&
               y <= float(m_region.y + m_region.ny - 1);
    }
    // The limit keeps the conversion to int32_t below in range, since converting a larger float is
    // undefined behaviour.
    if (!mapToMaskCopy(x, y) || std::fabs(x) > 1e9f || std::fabs(y) > 1e9f) {
        return false;
    }
    // Starts as fully masked, so a pixel that the read leaves untouched counts as outside. Values
    // below 128 are selected.
    uint8_t v = 255;
    m_maskCopy->getTile(int32_t(std::floor(x)), int32_t(std::floor(y)), 0, 1, 1, 1, &v, int32_t(std::floor(x)),
                        int32_t(std::floor(y)), 0, 1, 1, 1, nullptr);
    return v < 128;
}

bool TpSelectImpl::isNearSelection(float x, float y) const {
    if (isInside(x, y)) {
        return true;
    }
    // Distances are given in view pixels and divided by the zoom: at zoom 2 the reach of 64 is 32
    // canvas units. The diagonals use 46 because 64 / sqrt(2) is about 45.3, which makes the reach
    // similar in those directions.
    const float s = 1.0f / zoom();
    const float d = 64 * s, e = 46 * s, step = 2 * s;
    // Probing along the axes and diagonals is the quick test. The step shrinks with the zoom as
    // well, so the number of probes stays about the same, 64 for this loop.
    for (float t = -d; t < d; t += step) {
        if (isInside(x + t, y) || isInside(x, y + t)) {
            return true;
        }
    }
    for (float t = -e; t < e; t += step) {
        if (isInside(x + t, y + t) || isInside(x + t, y - t)) {
            return true;
        }
    }
    // Reached when all probes miss. The region widened by the tolerance rules out distant points
    // before a block of the mask is read; without a mask copy the rectangle is the whole answer.
    const int32_t tol = int32_t(64.0f / zoom());
    if (!(x >= float(m_region.x - tol) && x <= float(m_region.x + m_region.nx - 1 + tol) &&
          y >= float(m_region.y - tol) && y <= float(m_region.y + m_region.ny - 1 + tol))) {
        return false;
    }
    if (!m_maskCopy) {
        return true;
    }
    // Above zoom 64 the reach is less than one canvas pixel, and the probes have already settled
    // the matter.
    if (d < 1) {
        return false;
    }
    // Limits the block to be searched when zoomed far out: at zoom 0.1 the reach would be 640.
    const float r = std::min(d, 512.0f);
    float x0 = x - r, y0 = y - r, x1 = x + r, y1 = y + r;
    if (!mapToMaskCopy(x0, y0) || !mapToMaskCopy(x1, y1)) {
        return false;
    }
    // Held to the mask copy's own bounds so that a far point reads nothing.
    const ilTile bounds = dataBounds(m_maskCopy.get());
    // The transform can swap the corners, for example by a half turn, so the smaller and larger
    // coordinates are sorted out first. Rounding outwards then keeps partly covered pixels.
    const int32_t bx0 = std::max(int32_t(std::floor(std::min(x0, x1))), bounds.x);
    const int32_t by0 = std::max(int32_t(std::floor(std::min(y0, y1))), bounds.y);
    const int32_t bx1 = std::min(int32_t(std::ceil(std::max(x0, x1))), bounds.x + bounds.nx);
    const int32_t by1 = std::min(int32_t(std::ceil(std::max(y0, y1))), bounds.y + bounds.ny);
    if (bx1 <= bx0 || by1 <= by0) {
        return false;
    }
    std::vector<uint8_t> px(size_t(bx1 - bx0) * size_t(by1 - by0), 255);
    m_maskCopy->getTile(bx0, by0, 0, bx1 - bx0, by1 - by0, 1, px.data(), bx0, by0, 0, bx1 - bx0, by1 - by0, 1,
                        nullptr);
    return std::any_of(px.begin(), px.end(), [](uint8_t v) { return v < 128; });
}

// ---- edit operations ----------------------------------------------------------------------------------

om::RefPtr<ilImage> TpSelectImpl::renderTransformed(ilImage* image, const Transform2D& t, int32_t qualityX,
                                                    int32_t qualityY) {
    om::RefPtr<ilSmartImage> source(new ilSmartImage(image));
    source->setMinifyFilter(qualityX);
    source->setMagnifyFilter(qualityY);
    float rotation = t.rotation;
    // Brings the rotation into one turn: 725 becomes 5 and -30 becomes 330. A remainder under
    // 0.001 is then set to exactly 0.
    while (rotation > 360) {
        rotation -= 360;
    }
    while (rotation < 0) {
        rotation += 360;
    }
    if (std::fabs(rotation) < 0.001f) {
        rotation = 0;
    }
    // The shift is left out, as the result is an image without a position. Its size comes from the
    // transformed bounds.
    source->setTransform(t.scaleX, t.scaleY, rotation, 0, 0);
    ilTile d{0, 0, 0, 0, 0, 0};
    source->getDataBounds(d);
    int32_t ox = 0, oy = 0, w = 0, h = 0;
    source->transformedBounds(float(d.x), float(d.y), float(d.nx), float(d.ny), ox, oy, w, h);
    // An empty result returns an empty pointer, and copySelection() then keeps the image as it was
    // before the transform.
    if (w < 1 || h < 1) {
        return {};
    }
    om::RefPtr<ilImage> target(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    source->transformInto(d.x, d.y, d.nx, d.ny, target.get(), w, h, nullptr, nullptr, 0, 1.0f, false);
    return target;
}

bool TpSelectImpl::copySelection(const char16_t*& error) {
    auto wait = omWaitCursor::create();
    int32_t lx = 0, ly = 0;
    om::RefPtr<ilImage> layer = currentLayerCopy(lx, ly);
    // The selected pixels: the layer limited by the mask copy (premultiplied, so scaled as a whole).
    ilTile b{0, 0, 0, 0, 0, 0};
    std::vector<uint32_t> px;
    if (layer) {
        ilTile content = dataBounds(layer.get());
        if (m_maskCopy) {
            int32_t sx = 0, sy = 0;
            pm().GetSelectionLayerPosition(sx, sy, kCurrent);
            std::vector<uint8_t> mask;
            // The region is in canvas coordinates and the content in the layer's, so the layer
            // offset is subtracted before they are intersected.
            content = ilTile::intersection(content, ilTile{m_region.x - lx, m_region.y - ly, 0, m_region.nx,
                                                           m_region.ny, 1});
            if (content.nx > 0 && content.ny > 0) {
                px.assign(size_t(content.nx) * size_t(content.ny), 0);
                layer->getTile(content.x, content.y, 0, content.nx, content.ny, 1, px.data(), content.x, content.y,
                               0, content.nx, content.ny, 1, nullptr);
                // Starts as fully masked, so a pixel the mask copy does not supply is dropped
                // rather than copied.
                mask.assign(px.size(), 255);
                // From layer to canvas by adding lx, then to the selection layer by subtracting
                // sx: x = 5 with lx = 20 and sx = -10 is read at 35.
                m_maskCopy->getTile(content.x + lx - sx, content.y + ly - sy, 0, content.nx, content.ny, 1,
                                    mask.data(), content.x + lx - sx, content.y + ly - sy, 0, content.nx,
                                    content.ny, 1, nullptr);
                bool any = false;
                for (size_t i = 0; i < px.size(); ++i) {
                    // The mask says how much to hide, so its complement is the share to keep.
                    // Adding 127 before dividing rounds to the nearest value: a channel of 200 at
                    // keep 128 gives (25600 + 127) / 255 = 100.
                    const uint32_t keep = 255u - mask[i];
                    uint32_t p = px[i], out = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        out |= ((((p >> shift) & 0xFFu) * keep + 127) / 255) << shift;
                    }
                    px[i] = out;
                    any = any || out != 0;
                }
                // If not one pixel survives the mask, b stays empty and the copy is reported as
                // empty instead of filling the clipboard with a transparent image.
                if (any) {
                    b = content;
                }
            }
        } else if (content.nx > 0 && content.ny > 0) {
            b = content;
            px.assign(size_t(b.nx) * size_t(b.ny), 0);
            layer->getTile(b.x, b.y, 0, b.nx, b.ny, 1, px.data(), b.x, b.y, 0, b.nx, b.ny, 1, nullptr);
        }
    }
    if (b.nx <= 0 || b.ny <= 0) {
        error = kEmptyCopy;
        return false;
    }
    om::RefPtr<ilImage> image(new ilKVMemoryImg(b.nx, b.ny, 1, 4, ilUChar, ilInterleaved));
    image->setTile(0, 0, 0, b.nx, b.ny, 1, px.data(), 0, 0, 0, b.nx, b.ny, 1, nullptr);
    if (!m_forward.isIdentity()) {
        const Transform2D t = m_forward.toTransform2D();
        // The filter setting follows the transform: 0 for a plain move, 2 when a scale is above 2
        // or below 0.5, and 1 for the rest. A scale of 1.5 gives 1, and 2.5 gives 2.
        int32_t q = 1;
        if (t.scaleX == 1 && t.scaleY == 1 && t.rotation == 0) {
            q = 0;
        } else if (t.scaleX > 2 || t.scaleY > 2 || t.scaleX < 0.5f || t.scaleY < 0.5f) {
            q = 2;
        }
        if (om::RefPtr<ilImage> turned = renderTransformed(image.get(), t, q, q)) {
            image = turned;
        }
    }
    const int32_t size[2] = {image->getWidth(), image->getHeight()};
    om::RefPtr<ilImage> smart(new ilSmartImage(image.get()));
    if (!clipboardObject().copyImage(smart.get(), size)) {
        error = kCannotCopy;
        return false;
    }
    return true;
}

void TpSelectImpl::copy() {
    if (!hasSelection()) {
        return;
    }
    const char16_t* error = nullptr;
    bool ok = false;
    {
        RedrawBlock block;
        // The pixels are read outside proxy mode and transformed here by copySelection(). For a
        // floating selection, applyTransformToLayer() then enters proxy mode again with the same
        // matrix, so the display returns to what it was.
        if (pm().IsInProxyMode(kCurrent)) {
            pm().ExitProxyMode(kCurrent);
        }
        ok = copySelection(error);
        if (m_state == kFloating || m_state == kFloatingDrag) {
            applyTransformToLayer(m_forward);
        }
    }
    // Shown after the scope above has ended, so redrawing is no longer blocked by this call while
    // the message box is open.
    if (!ok && error != nullptr) {
        showMessage(error);
    }
}

void TpSelectImpl::copyMerged() {
    if (!hasSelection()) {
        return;
    }
    om::RefPtr<ilImage> composite = pm().FlattenLayerStack(kCurrent, 0);
    const int32_t w = m_region.nx, h = m_region.ny;
    if (!composite) {
        showMessage(kCannotCopy);
        return;
    }
    const ilTile c = canvasTile();
    std::vector<uint32_t> px(size_t(w) * size_t(h), 0);
    // The flattened image starts at the canvas corner, so that corner is subtracted: a region at
    // 30 on a canvas starting at -10 is read from 40. The full rectangle of the region is taken.
    composite->getTile(m_region.x - c.x, m_region.y - c.y, 0, w, h, 1, px.data(), m_region.x - c.x,
                       m_region.y - c.y, 0, w, h, 1, nullptr);
    om::RefPtr<ilImage> image(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    image->setTile(0, 0, 0, w, h, 1, px.data(), 0, 0, 0, w, h, 1, nullptr);
    om::RefPtr<ilImage> smart(new ilSmartImage(image.get()));
    const int32_t size[2] = {w, h};
    if (!clipboardObject().copyImage(smart.get(), size)) {
        showMessage(kCannotCopy);
    }
}

void TpSelectImpl::cut() {
    copy();
    clear();
}

void TpSelectImpl::clear() {
    // Tested before the undo group is opened, so a refused call returns without leaving a group
    // open.
    if (!canEditCurrentLayer()) {
        return;
    }
    beginUndoGroup("Clear");
    // The source layer lost these pixels when they were lifted, so deleting the floating layer
    // without merging it is enough to clear them.
    if (hasSelection() && m_state == kFloating) {
        if (m_group != nullptr) {
            new TpXFormSelectionCommand(m_group, "XFormSelectionCommit", m_forward, m_inverse, m_forward, m_inverse,
                                        this, 1);
        }
        execute<TpBlockRedrawCommand>(m_group, true, false);
        execute<TpEnterProxyCommand>(m_group, false);
        pm().DeleteCurrentLayer(kCurrent);
        execute<TpBlockRedrawCommand>(m_group, false, true);
        // The base commit lifts the one update block the lift set; a second unblock would leave the layer
        // pane's count below zero.
        commitBase();
        resetSelection();
    } else if (hasSelection()) {
        // Only an outline: the pixels inside it are cleared from the layer itself, which stays.
        buildSelectionMask();
        pm().ClearLayerByHandle(currentHandle(), true);
        pm().ClearSelection(kCurrent);
        pm().UpdateSelectionState(kCurrent);
        if (m_maskCopy) {
            recordMaskImage(m_group, false, m_maskCopy.get(), this);
        }
        if (m_selectionPuck->isEngaged()) {
            m_selectionPuck->disengage();
        }
        resetSelection();
    } else {
        // With no selection the whole layer is cleared.
        pm().ClearLayerByHandle(currentHandle(), true);
    }
    if (m_transformPuck->isEngaged()) {
        m_transformPuck->disengage();
    }
    viewServices().redrawCanvas();
    endUndoGroup();
}

void TpSelectImpl::pastePosition(ilImage* image, bool centreInView, int32_t& x, int32_t& y) const {
    const ilTile c = canvasTile();
    const int32_t cw = c.nx, ch = c.ny;
    int32_t ox = 0, oy = 0;
    pm().GetCanvasOrigin(ox, oy, kCurrent);
    const int32_t w = image->getWidth(), h = image->getHeight();
    const Transform2D* view = pm().GetViewTransform(kCurrent);
    // Without a view transform the scale is taken as 1. The scaled size is needed because centring
    // is done in window pixels: a width of 200 at scale 2 in a window of 800 starts at (800 - 400)
    // / 2 = 200, which is then converted to the canvas.
    const float zx = view != nullptr ? view->scaleX : 1.0f, zy = view != nullptr ? view->scaleY : 1.0f;
    const float sw = std::ceil(float(w) * zx), sh = std::ceil(float(h) * zy);
    int32_t vw = 0, vh = 0;
    viewServices().canvasWindowSize(vw, vh);
    if (centreInView && w < cw) {
        float px = (float(vw) - sw) * 0.5f, py = 0;
        viewToCanvas(px, py);
        x = int32_t(std::floor(px));
        // In these coordinates the canvas runs from -ox to cw - ox, and the image is shifted to
        // fit inside. With ox = 0, a canvas of 1000 and a width of 200, x ends between 0 and 800.
        if (x < -ox) {
            x = -ox;
        } else if (ox + x + w > cw) {
            x = cw - ox - w;
        }
    } else {
        // An image at least as wide as the canvas is centred on the canvas instead and may stick
        // out evenly: (1000 - 1200) / 2 = -100. Height is decided separately, so the two axes can
        // follow different rules.
        x = (cw - w) / 2 - ox;
    }
    if (centreInView && h < ch) {
        float px = 0, py = (float(vh) - sh) * 0.5f;
        viewToCanvas(px, py);
        y = int32_t(std::floor(py));
        if (y < -oy) {
            y = -oy;
        } else if (oy + y + h > ch) {
            y = ch - oy - h;
        }
    } else {
        y = (ch - h) / 2 - oy;
    }
}

void TpSelectImpl::paste(ilImage* given) {
    om::RefPtr<ilImage> image(given);
    if (!image) {
        image = clipboardObject().pasteImage();
    }
    if (!image || image->getWidth() < 1 || image->getHeight() < 1) {
        showMessage(kBadPaste);
        return;
    }
    {
        RedrawBlock block;
        beginUndoGroup("Paste");
        int32_t x = 0, y = 0;
        pastePosition(image.get(), true, x, y);
        // A selection still in place is finished first, because the region, outline and matrices
        // below are about to be replaced by those of the pasted image.
        if (hasSelection()) {
            if (m_state == kFloating) {
                commitFloating();
            } else {
                dropOutline();
            }
        }
        const int32_t w = image->getWidth(), h = image->getHeight();
        pm().ResetPathSmoother();
        m_origin[0] = float(x), m_origin[1] = float(y);
        m_region = ilTile{x, y, 0, w, h, 1};
        const float outline[8] = {float(x), float(y + h), float(x + w), float(y + h),
                                  float(x + w), float(y), float(x), float(y)};
        setOutline(outline, 4);
        // The matrices go back to identity through a command, so that undo returns the earlier
        // ones.
        TpXFormSelectionCommand::performCommand(m_group, "SelectionClearMatrix", m_forward, m_inverse, Affine2D{},
                                                Affine2D{}, this, 0);
        std::vector<uint32_t> px(size_t(w) * size_t(h), 0);
        image->getTile(0, 0, 0, w, h, 1, px.data(), 0, 0, 0, w, h, 1, nullptr);
        om::RefPtr<ilSmartImage> copy(new ilSmartImage(clearRgba()));
        copy->setTile(0, 0, 0, w, h, 1, px.data(), 0, 0, 0, w, h, 1, nullptr);
        // Matches the block made when a selection is lifted; commitBase() takes it off when the
        // pasted layer is committed or cleared.
        execute<TpBlockLayerEditorUpdateCommand>(m_group, true);
        addFloatingLayer(copy.get(), x, y);
        execute<TpEnterProxyCommand>(m_group, true);
        applyTransformToLayer(Affine2D{});
        // No layer backup is taken on this path. When commitFloating() finds none, it merges the
        // pasted layer down even if it was not moved, instead of deleting it.
        m_state = kFloating;
        // Comes after setOutline(), since the mask is drawn from the outline's points.
        buildSelectionMask();
        m_transformed = 1;
        endUndoGroup();
    }
    viewServices().redrawCanvas();
}

void TpSelectImpl::selectAll() {
    beginUndoGroup("SelectAll");
    if (hasSelection()) {
        if (m_state == kFloating) {
            commitFloating();
        } else {
            dropOutline();
        }
    }
    pm().ResetPathSmoother();
    const ilTile c = canvasTile();
    m_origin[0] = float(c.x), m_origin[1] = float(c.y);
    m_region = ilTile{c.x, c.y, 0, c.nx, c.ny, 1};
    const float outline[8] = {float(c.x), float(c.y + c.ny), float(c.x + c.nx), float(c.y + c.ny),
                              float(c.x + c.nx), float(c.y), float(c.x), float(c.y)};
    setOutline(outline, 4);
    // The puck goes to the middle of the canvas, converted to view coordinates as floatSelection()
    // expects. A canvas starting at -10 with a width of 101 gives -10 + 50 = 40.
    float px = float(c.x + c.nx / 2), py = float(c.y + c.ny / 2);
    canvasToView(px, py);
    floatSelection(px, py, kFarPoint, kFarPoint, true);
    endUndoGroup();
    redrawOutline(false);
}

void TpSelectImpl::cropToSelection() {
    ilTile r;
    // The rectangle is taken first, because ending the selection below may discard it. Without one
    // nothing has been changed yet and no undo group is open.
    if (!getSelectionRect(r)) {
        return;
    }
    m_keepSelection = 0;
    beginUndoGroup("Crop");
    if (m_floatOnSelect != 0 && m_state == kFloating) {
        commitFloating();
    } else {
        dropOutline();
    }
    const ilTile newRect{r.x, r.y, 0, r.nx, r.ny, 1};
    // Read before the crop changes the canvas, as the command needs both the old and the new
    // rectangle.
    const ilTile oldRect = canvasTile();
    if (m_group != nullptr) {
        new TpOperateMaskImgCommand(m_group);
    }
    MaskImageManager::instance()->getMask()->clear();
    {
        RedrawBlock block;
        TpCropCommand::performCommand(oldRect, newRect, true, m_group);
    }
    endUndoGroup();
}

void TpSelectImpl::postPasteEvent() {
    // Playing back recorded actions runs the same operations, so recording is skipped then;
    // otherwise playback would record its own steps again. The two functions below keep the same
    // rule.
    if (!omActionRecorder::instance().isPlaying() && m_action != nullptr) {
        m_action->recordSelectPaste();
    }
}

void TpSelectImpl::postSelectAllEvent() {
    if (!omActionRecorder::instance().isPlaying() && m_action != nullptr) {
        m_action->recordSelectAll();
    }
}

void TpSelectImpl::postCropEvent() {
    if (!omActionRecorder::instance().isPlaying() && m_action != nullptr) {
        m_action->recordSelectCrop();
    }
}
