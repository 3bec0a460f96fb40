/*
 * Answers the layer-stack view's questions by looking a tool up by id in the manager and casting
 * it to the overlay interface it may implement beside omTool. Nothing is cached, so an answer
 * follows the tools' state at the moment of the call. A tool that is missing or lacks the
 * interface gives null from the cast, which becomes false or an empty list. The shape preview
 * instead starts from the guide registered as current.
 */
#include "Tools/Framework/ToolViewAnswers.h"

#include <memory>

#include "Canvas/View/PindleViewController.h"
#include "Commands/CommandManager/CommandIds.h"
#include "Commands/Undo/Undo.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/SymmetryOverlay.h"
#include "Tools/Framework/Tool.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Framework/ToolOutlineOverlays.h"
#include "Tools/Framework/VanishingLinesOverlay.h"

namespace {
// Casts sideways from omTool to an interface that is a separate base of the same object, which
// needs dynamic_cast. A null tool stays null, so callers test one pointer.
template <class Overlay>
Overlay* overlayOf(const omToolManager& manager, int32_t id) {
    return dynamic_cast<Overlay*>(manager.getTool(id));
}

const TpSymmetryOverlay* shownSymmetry(const omToolManager& manager) {
    const omTool* tool = manager.getTool(TpToolId::kSymmetry);
    const auto* symmetry = dynamic_cast<const TpSymmetryOverlay*>(tool);
    // The tool itself can be used here without its own null test: a non-null cast result means the
    // tool was found.
    return symmetry != nullptr && tool->isActive() && symmetry->isLinesVisible() ? symmetry : nullptr;
}
}  // namespace

// Leaves opacity as it was when the answer is false.
bool TpToolViewAnswers::symmetryShown(float& opacity) {
    const TpSymmetryOverlay* symmetry = shownSymmetry(m_manager);
    if (symmetry == nullptr) {
        return false;
    }
    opacity = symmetry->lineOpacity();
    return true;
}

std::vector<std::vector<float>> TpToolViewAnswers::symmetryAxes() {
    std::vector<std::vector<float>> axes;
    if (const TpSymmetryOverlay* symmetry = shownSymmetry(m_manager)) {
        for (int32_t i = 0; i < symmetry->lineCount(); ++i) {
            std::vector<float> points;
            symmetry->linePoints(i, points);
            axes.push_back(std::move(points));
        }
    }
    return axes;
}

std::vector<TpLayerStackViewTools::GuideLine> TpToolViewAnswers::perspectiveGuides() {
    const omTool* tool = m_manager.getTool(TpToolId::kPerspectiveGuides);
    const auto* guides = dynamic_cast<const TpPerspectiveOverlay*>(tool);
    if (guides == nullptr || !tool->isActive()) {
        return {};
    }
    return guides->guideLines();
}

float TpToolViewAnswers::viewScaleFactor() {
    TpPindleViewController* view = TpPindleViewController::current();
    return view != nullptr ? view->viewScaleFactor() : 1.0f;
}

int32_t TpToolViewAnswers::activeToolId() {
    // A temporary tool hides the current one for as long as it is set.
    const omTool* tool = m_manager.temporaryTool() != nullptr ? m_manager.temporaryTool() : m_manager.currentTool();
    return tool != nullptr ? tool->id() : -1;
}

bool TpToolViewAnswers::isToolRegistered(int32_t toolId) { return m_manager.getTool(toolId) != nullptr; }

// The outputs are written in steps. Without a crop tool neither is touched; while a new rectangle
// is dragged out the answer is true but rect is left alone, so a caller has to look at dragging
// before it uses rect.
bool TpToolViewAnswers::cropRectangle(ilTile& rect, bool& dragging) {
    const auto* crop = overlayOf<const TpCropOverlay>(m_manager, TpToolId::kCropNew);
    if (crop == nullptr) {
        return false;
    }
    dragging = crop->isDrawingNewRect();
    if (!crop->hasCropFrame()) {
        return dragging;
    }
    rect = crop->cropBoundsInView(0);
    return true;
}

std::vector<float> TpToolViewAnswers::cropOutline() {
    const auto* crop = overlayOf<const TpCropOverlay>(m_manager, TpToolId::kCropNew);
    return crop != nullptr && crop->hasCropFrame() ? crop->cropCorners(false) : std::vector<float>{};
}

bool TpToolViewAnswers::outlineInProgress(int32_t toolId) {
    const auto* select = overlayOf<const TpSelectionOverlay>(m_manager, toolId);
    return select != nullptr && select->isOutlining();
}

std::vector<float> TpToolViewAnswers::toolOutlineTopDown() {
    std::vector<float> points;
    // The active selection tool first, then tool 29, which the quick transform tool drives while current.
    for (const int32_t id : {activeToolId(), TpToolId::kSelectNew}) {
        const auto* select = overlayOf<const TpSelectionOverlay>(m_manager, id);
        // These points already count y from the top, so they are returned without the flip the
        // crop corners get below.
        if (select != nullptr && select->isOutlining() && select->outlinePointsTopDown(points)) {
            return points;
        }
    }
    const auto* crop = overlayOf<const TpCropOverlay>(m_manager, TpToolId::kCropNew);
    TpPindleViewController* view = TpPindleViewController::current();
    if (crop == nullptr || view == nullptr) {
        return {};
    }
    points = crop->cropCorners(true);
    const float height = float(view->viewHeight());
    // Odd entries are the y values. Counted from the bottom they become counted from the top: with
    // a view 600 high, 150 turns into 450.
    for (size_t i = 1; i < points.size(); i += 2) {
        points[i] = height - points[i];
    }
    return points;
}

bool TpToolViewAnswers::transformOutlineVisible() {
    const auto* transform = overlayOf<const TpTransformOverlay>(m_manager, TpToolId::kTransformLayer);
    return transform != nullptr && transform->isOutlineVisible();
}

std::vector<std::vector<float>> TpToolViewAnswers::transformOutlines() {
    auto* transform = overlayOf<TpTransformOverlay>(m_manager, TpToolId::kTransformLayer);
    return transform != nullptr && transform->isOutlineVisible() ? transform->outlinePolylines()
                                                                 : std::vector<std::vector<float>>{};
}

// The leading :: picks the free function; without it the member would call itself without end.
void TpToolViewAnswers::canvasToView(float& x, float& y) { ::canvasToView(x, y); }

// Clears points first, so a false answer comes with an empty list.
bool TpToolViewAnswers::shapePreview(std::vector<float>& points, bool& closed) {
    points.clear();
    TpShapeGuide* guide = TpShapeGuide::current();
    if (guide == nullptr || !m_manager.hasActiveStrokeModifier()) {
        return false;
    }
    int count = 0;
    // The guide hands over an array made with new[]. The array form of unique_ptr frees it with
    // delete[] on both ways out, including a non-null array with a count of 0.
    const std::unique_ptr<float[]> xy(guide->previewPolygon(count, closed));
    if (xy == nullptr || count <= 0) {
        return false;
    }
    // The count is in pairs, so 3 points copy 6 floats.
    points.assign(xy.get(), xy.get() + size_t(count) * 2);
    return true;
}

bool TpToolViewAnswers::isRedoingGroup() {
    const omUndo::Manager* undo = omUndo::currentManager();
    return undo != nullptr && undo->isRedoing();
}
