#pragma once
// Stand-ins for the fill and eyedropper tests: the layer pane's selection and an open document.

#include <cstdint>
#include <vector>

#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/Undo/LayerPaneController.h"

struct FakeLayerPane : TpLayerPaneController {
    FakeLayerPane() { install(this); }
    ~FakeLayerPane() override { install(nullptr); }
    void blockUpdates(bool, bool) override {}
    std::vector<int64_t> getSelectedLayers() override { return selected; }
    std::vector<int64_t> selected;
};

struct FakeDocument : TpPindleDocument {
    void setModified(bool) override {}
};
