#include "App/WindowController/DocumentDialogs.h"

#include "App/WindowController/ControllerDialogs.h"
#include "App/Windows/ImageColorPreview.h"
#include "Commands/Actions/WindowController.h"
#include "Session/Application/ApplicationSeams.h"
#include "UI/Dialogs/Document/ImageColorController.h"

void installDocumentDialogs() {
    TpControllerDialogs& dialogs = TpControllerDialogs::instance();
    TpWin32ImageColorPreview::install();
    dialogs.imageColor = [](int32_t kind, TpImageColorAnswer& answer) {
        std::unique_ptr<TpImageColorController> controller = createImageColorController(kind);
        if (!controller->run(dynamic_cast<TpMainWindowController*>(TpPindleWindowController::instance())))
            return false;
        const TpImageColorController& c = *controller;
        const float values[TpImageColorController::kParameterCount] = {
            c.brightness, c.contrast, c.hue, c.saturation, c.lightness, c.cyanRed, c.magentaGreen, c.yellowBlue};
        TpImageColorController::actionValues(kind, values, answer.values);
        answer.flag = c.grayFlag;
        return true;
    };
}
