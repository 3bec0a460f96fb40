/*
 * Keeps the crop rectangle in the warp engine's four corners, turns them into a whole-pixel tile
 * and hands that tile to the crop command on commit. While the crop runs, the command creator
 * gathers the edits as steps of one undo group, opened by the first of them. The engine holds a
 * plain pointer to that creator, so that cancelWarp and commitWarp can both throw the group away.
 * The order in commitWarp matters: the steps go first, then the canvas is cropped.
 */
#include "Tools/Crop/CropEngine.h"

#include <algorithm>
#include <cmath>

#include "Commands/Document/CanvasCommands.h"
#include "Commands/Document/ToolCommands.h"
#include "Commands/Undo/Undo.h"
#include "Image/Base/Image.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Framework/ToolCoordinates.h"

bool TpCropEngine::beginWarp(ilImage*& floatingImage, ilImage*& cutMask, const std::vector<int32_t>&, float,
                             ilTile& bounds) {
    bounds = ilTile{0, 0, 0, 0, 0, 1};
    // With a lifted selection the rectangle starts as its pixels' bounds (the tile they were copied from).
    if (cutMask != nullptr && floatingImage != nullptr) {
        bounds = ilTile{0, 0, 0, floatingImage->getWidth(), floatingImage->getHeight(), 1};
    }
    // The references are the engine's to drop.
    if (floatingImage != nullptr) {
        floatingImage->release();
        floatingImage = nullptr;
    }
    if (cutMask != nullptr) {
        cutMask->release();
        cutMask = nullptr;
    }
    const float x0 = float(bounds.x), y0 = float(bounds.y);
    const float x1 = float(bounds.x + bounds.nx), y1 = float(bounds.y + bounds.ny);
    // The top corners take the larger y. Content of 200 x 100 gives lt (0, 100) and rb (200, 0);
    // without content all four corners fall on (0, 0).
    const float lt[2] = {x0, y1}, lb[2] = {x0, y0}, rb[2] = {x1, y0}, rt[2] = {x1, y1};
    setCorners(lt, lb, rb, rt);
    return true;
}

bool TpCropEngine::biasPosition(WarpPoint& out) {
    // The centre handle sits on the second point of the first row of the corner grid.
    float lt[2], lb[2], rb[2], rt[2];
    if (!getCorners(lt, lb, rb, rt)) {
        return false;
    }
    out = {lt[0], lt[1]};
    return true;
}

ilTile TpCropEngine::cropRect() const {
    float lt[2], lb[2], rb[2], rt[2];
    if (!getCorners(lt, lb, rb, rt)) {
        return ilTile{0, 0, 0, 0, 0, 1};
    }
    const float xs[4] = {lt[0], lb[0], rb[0], rt[0]}, ys[4] = {lt[1], lb[1], rb[1], rt[1]};
    // Both extremes are floored, not rounded outwards: corners from 10.6 to 20.2 give x 10 and
    // width 10. Taking min and max keeps nx and ny from going negative when a corner was dragged
    // past its opposite.
    const int32_t x0 = int32_t(std::floor(*std::min_element(xs, xs + 4)));
    const int32_t x1 = int32_t(std::floor(*std::max_element(xs, xs + 4)));
    const int32_t y0 = int32_t(std::floor(*std::min_element(ys, ys + 4)));
    const int32_t y1 = int32_t(std::floor(*std::max_element(ys, ys + 4)));
    return ilTile{x0, y0, 0, x1 - x0, y1 - y0, 1};
}

void TpCropEngine::cancelWarp() {
    if (m_steps != nullptr) {
        m_steps->discardSteps();
    }
}

void TpCropEngine::commitWarp() {
    if (m_steps != nullptr) {
        m_steps->discardSteps();
    }
    const ilTile rect = cropRect();
    if (rect.isEmpty()) {
        return;
    }
    ilTile canvas{0, 0, 0, 0, 0, 1};
    PaintManager::Instance().GetCanvasRect(canvas.x, canvas.y, canvas.nx, canvas.ny, PaintManager::kCurrent);
    TpCropCommand::performCommand(canvas, rect, false);
}

WarpEngineBase* TpCropEngineCreator::createEngine(ilImage*, ilImage*, const std::vector<int32_t>&) {
    return new TpCropEngine(m_steps);
}

TpCropCommandCreator::~TpCropCommandCreator() { trackingCallbacks.clear(); }

WarpCommandState* TpCropCommandCreator::createState() { return new TpCropCommandState; }

bool TpCropCommandCreator::recordStep(WarpEngineBase& engine, WarpCommandState& before, WarpCommandState& after) {
    omUndo::Manager* manager = omUndo::currentManager();
    if (manager == nullptr) {
        return false;
    }
    // m_group is null before the first step and again after groupDeleted or discardSteps, so the
    // next step opens a fresh group.
    if (m_group == nullptr) {
        m_group = manager->newGroup("Crop", false, true);
        if (m_group == nullptr) {
            return false;
        }
        m_group->setStep(1);
        // The manager may delete the group on its own; without this connection m_group would be
        // left dangling.
        omRTB::connect(manager->groupDeletedCallbacks, this, &TpCropCommandCreator::groupDeleted, trackingCallbacks);
    }
    auto* command = new TpCropCommandNew(m_group, nullptr, engine, &before, &after);
    command->setDone();
    return true;
}

void TpCropCommandCreator::groupDeleted(omUndo::Group* group) {
    if (group == m_group) {
        m_group = nullptr;
    }
}

void TpCropCommandCreator::discardSteps() {
    omUndo::Manager* manager = omUndo::currentManager();
    omUndo::Group* group = m_group;
    // Cleared before the group is touched, so a groupDeleted call during the deletion matches
    // nothing and a second discardSteps returns early.
    m_group = nullptr;
    if (group == nullptr || manager == nullptr) {
        return;
    }
    // Emptied first, so that deleting it leaves the rest of the history alone.
    group->removeCommands(0, group->numCommands());
    if (manager->currentGroup() == group) {
        manager->doIt(nullptr);
    }
    // The emptied group is deleted only as the last one in the history and with no group current;
    // otherwise it stays, without commands.
    if (manager->groupAt(-1) == group && manager->currentGroup() == nullptr) {
        manager->deleteLastGroup();
    }
}

void CropManipViewer::toView(float& x, float& y) { canvasToView(x, y); }

void CropManipViewer::toCanvas(float& x, float& y) { viewToCanvas(x, y); }
