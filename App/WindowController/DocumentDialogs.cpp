/*
 * Fills the canvas size, image size and colour hooks with functions that load a dialog controller
 * from their arguments, run it and copy its fields into the answer. The copy happens only after
 * the dialog was accepted, so a cancelled one leaves the caller's answer as it was.
 */
#include "App/WindowController/DocumentDialogs.h"

#include "App/WindowController/ControllerDialogs.h"
#include "App/Windows/ImageColorPreview.h"
#include "Commands/Actions/WindowController.h"
#include "Session/Application/ApplicationSeams.h"
#include "Session/Documents/StillDocument.h"
#include "UI/Dialogs/Document/CanvasSizeController.h"
#include "UI/Dialogs/Document/ImageColorController.h"
#include "UI/Dialogs/Document/ImageSizeController.h"

namespace {

// The document's resolution as the dialogs take it: 100 pixels per inch for none they can use.
void usableResolution(float& resolution, int32_t& unit) {
    // The range test is negated so that NaN, which fails every comparison, is caught as well.
    // Number and unit are replaced together: 0 in unit 1 becomes 100 in unit 0.
    if (unit < 0 || unit > 2 || !(resolution >= 0.001f && resolution <= 100000.0f)) {
        resolution = 100;
        unit = 0;
    }
}

}  // namespace

void installDocumentDialogs() {
    TpControllerDialogs& dialogs = TpControllerDialogs::instance();
    dialogs.canvasSize = [](int32_t width, int32_t height, float resolution, int32_t unit,
                            TpCanvasSizeAnswer& answer) {
        usableResolution(resolution, unit);
        TpCanvasSizeController controller;
        controller.currentWidth = width;
        controller.currentHeight = height;
        controller.setResolution(resolution, unit);
        if (!controller.run())
            return false;
        answer = {controller.newWidth, controller.newHeight, controller.anchorX, controller.anchorY};
        return true;
    };
    dialogs.imageSize = [](int32_t width, int32_t height, float resolution, int32_t unit, TpImageSizeAnswer& answer) {
        usableResolution(resolution, unit);
        TpImageSizeController controller;
        controller.canvasWidth = width;
        controller.canvasHeight = height;
        controller.resolution = resolution;
        // The controller counts the units from 5, so 0 to 2 become 5 to 7 here and 5 is taken off
        // again in the answer. usableResolution has already limited the unit to that range.
        controller.resolutionUnit = unit + 5;
        controller.canvasResolution = static_cast<float>(convertResolution(resolution, unit, 0));
        if (!controller.runDialog())
            return false;
        answer = {controller.width, controller.height, controller.resolution, controller.resolutionUnit - 5};
        return true;
    };
    TpWin32ImageColorPreview::install();
    dialogs.imageColor = [](int32_t kind, TpImageColorAnswer& answer) {
        std::unique_ptr<TpImageColorController> controller = createImageColorController(kind);
        if (!controller->run(dynamic_cast<TpMainWindowController*>(TpPindleWindowController::instance())))
            return false;
        const TpImageColorController& c = *controller;
        // All the parameters go in, whatever the kind; actionValues fills the three answer values
        // for that kind from them, so this order must match the one it reads.
        const float values[TpImageColorController::kParameterCount] = {
            c.brightness, c.contrast, c.hue, c.saturation, c.lightness, c.cyanRed, c.magentaGreen, c.yellowBlue};
        TpImageColorController::actionValues(kind, values, answer.values);
        answer.flag = c.grayFlag;
        return true;
    };
}
