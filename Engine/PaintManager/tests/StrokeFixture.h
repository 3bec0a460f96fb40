#pragma once
// A small painted stack for the stroke and edit tests: one 256 x 256 layer with a blue square, the
// recording host, and whole-layer pixel snapshots for bit-for-bit comparison.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "BrushRendering/DrawStampParams.h"
#include "BrushRendering/PaintParams.h"
#include "BrushRendering/StrokeSymmetry.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"
#include "PaintManagerTestHost.h"

namespace strokefixture {

constexpr int32_t kSide = 256;

inline std::vector<uint32_t> snapshot(ilImage* image) {
    std::vector<uint32_t> px(size_t(kSide) * kSide, 0);
    if (image != nullptr) {
        image->getTile(0, 0, 0, kSide, kSide, 1, px.data(), 0, 0, 0, kSide, kSide, 1, nullptr);
    }
    return px;
}

inline void fillBox(ilImage* image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t value) {
    std::vector<uint32_t> px(size_t(w) * h, value);
    image->setTile(x, y, 0, w, h, 1, px.data(), x, y, 0, w, h, 1, nullptr);
}

inline size_t countDifferent(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        n += a[i] != b[i];
    }
    return n;
}

inline npc::DrawStampParams point(float x, float y, float radius) {
    npc::DrawStampParams p;
    p.x = x;
    p.y = y;
    p.radius = radius;
    p.flow = 1.0f;
    p.opacity = 1.0f;
    p.scaleX = 1.0f;
    p.scaleY = 1.0f;
    p.textureDepth = 1.0f;
    return p;
}

// The paint undo list of these tests, installed without a host callback while a test runs and taken out
// again afterwards, so that tests without undo see none. The tests undo and redo its newest entries by
// handle, as the host's commands do.
inline PntUndoList*& ownUndoList() {
    static PntUndoList* own = nullptr;
    return own;
}

inline PntUndoList& undoList() {
    if (GetPntUndoDatabase() == nullptr) {
        if (ownUndoList() == nullptr) {
            InstallPntUndoList(nullptr);
            ownUndoList() = GetPntUndoDatabase();
        } else {
            installedPntUndoList = ownUndoList();
        }
    }
    return *GetPntUndoDatabase();
}

inline void removeUndoList() {
    if (installedPntUndoList != nullptr && installedPntUndoList == ownUndoList()) {
        installedPntUndoList->Clear();
        installedPntUndoList = nullptr;
    }
}

inline PntUndoOper* newestRecord() {
    const auto& entries = undoList().GetEntries();
    return entries.empty() ? nullptr : entries.back().get();
}

class StrokeStack : public testing::Test {
protected:
    void SetUp() override {
        undoList();
        pm.ClearUndo();
        pm.SetUndoSuspended(false);
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        stack = pm.GetLayerStack(slot);
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        fillBox(layerImage(), 40, 40, 100, 100, 0xFF804000u);
        PaintParams p;
        p.color = PaintColor{1.0f, 0.0f, 0.0f, 1.0f};
        p.hardness = 1.0f;
        p.minimumRadius = p.maximumRadius = 8.0f;
        p.minimumFlow = p.maximumFlow = 1.0f;
        pm.SetPaintParams(p, true);
        pm.SetStrokeSettings(StrokeSettings());
        pm.GetSymmetry().mode = 0;
    }
    void TearDown() override {
        pm.ClearUndo();
        removeUndoList();
        pm.GetSymmetry().mode = 0;
        pm.SetStrokeSettings(StrokeSettings());
    }

    Layer* layer() const { return stack->currentLayer.get(); }
    ilImage* layerImage() const { return layer()->GetImage(); }
    std::vector<uint32_t> pixels() const { return snapshot(layerImage()); }

    // A stroke across the blue square in view coordinates (the identity view), level on a whole row so
    // that mirrored copies meet the pixel grid alike.
    void stroke(float radius = 8.0f, float y = 100.0f) {
        pm.BeginBrushStroke();
        for (float x = 20.0f; x <= 200.0f; x += 15.0f) {
            pm.AddBrushStrokePoint(point(x, y, radius));
        }
        pm.EndBrushStroke();
    }

    // Undoes (redoes) the newest record by its handle.
    void undoNewest() {
        bool refresh = false;
        ASSERT_NE(newestRecord(), nullptr);
        ASSERT_TRUE(undoList().UndoByHandle(newestRecord()->GetUndoHandle(), &refresh));
    }
    void redoNewest() {
        bool refresh = false;
        ASSERT_NE(newestRecord(), nullptr);
        ASSERT_TRUE(undoList().RedoByHandle(newestRecord()->GetUndoHandle(), &refresh));
    }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    int32_t slot = -1;
    LayerStack* stack = nullptr;
};

// The variants every stroke test runs through.
struct Variant {
    const char* name;
    std::function<void(PaintManager&, LayerStack&)> setUp;
};

inline void selectSquare(LayerStack& stack) {
    stack.ClearSelection();
    stack.MaskAll();
    const float square[] = {60, 60, 180, 60, 180, 180, 60, 180};
    stack.AddPolygonToSelection(square, 4);
}

inline std::vector<Variant> variants() {
    return {
        {"direct", [](PaintManager&, LayerStack&) {}},
        {"stroke image at 0.5",
         [](PaintManager& pm, LayerStack&) {
             StrokeSettings s;
             s.minimumStrokeOpacity = s.maximumStrokeOpacity = 0.5f;
             s.strokeOpacity = 0.5f;
             pm.SetStrokeSettings(s);
         }},
        {"selection", [](PaintManager&, LayerStack& stack) { selectSquare(stack); }},
        {"four-fold symmetry",
         [](PaintManager& pm, LayerStack& stack) {
             fillBox(stack.currentLayer->GetImage(), 0, 0, kSide, kSide, 0u);
             Symmetry& sym = pm.GetSymmetry();
             sym.mode = Symmetry::kX | Symmetry::kY;
             const float centre[2] = {128.0f, 128.0f};
             sym.SetCenter(centre);
         }},
        {"eraser",
         [](PaintManager& pm, LayerStack&) {
             StrokeSettings s;
             s.stampBlendType = 8;
             pm.SetStrokeSettings(s);
         }},
    };
}

}  // namespace strokefixture
