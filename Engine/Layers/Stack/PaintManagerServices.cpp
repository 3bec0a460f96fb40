/*
 * Supplies the answers used while no paint manager is installed and hands out whichever object is
 * current. The installed pointer is looked up on each paintManagerServices() call, so a new
 * install reaches callers that ask again, while a reference kept from earlier still names the
 * previous object.
 */
#include "Layers/Stack/PaintManagerServices.h"

#include "Base/CallbackList.h"
#include "Image/Base/CanvasBounds.h"
#include "Image/Base/ImageTypes.h"

namespace {

PaintManagerServices builtIn;
PaintManagerServices* paintManagerServicesInstalled = nullptr;

}  // namespace

ilTile PaintManagerServices::GetCanvasRect(int32_t stackIndex) {
    const CanvasRect r = canvasRectOf(stackIndex);
    return ilTile{r.x, r.y, 0, r.width, r.height, 1};
}

Layer* PaintManagerServices::ViewToLayer(float&, float&, int32_t, int32_t) {
    return nullptr;
}

ilTile PaintManagerServices::GetLayerCanvasBox(int64_t) {
    return ilTile{0, 0, 0, 0, 0, 1};
}

CallbackList& PaintManagerServices::LayerStackChangedCallbacks() {
    static CallbackList* list = new CallbackList;  // outlives every stack; never torn down at exit
    return *list;
}

PaintManagerServices& paintManagerServices() {
    return paintManagerServicesInstalled != nullptr ? *paintManagerServicesInstalled : builtIn;
}

void installPaintManagerServices(PaintManagerServices* services) {
    paintManagerServicesInstalled = services;
}
