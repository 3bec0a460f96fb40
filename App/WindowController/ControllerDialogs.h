#pragma once
// The dialogs the window controller's image, flipbook and recording commands run, reached through hooks that
// the dialogs' owners fill at start-up (and tests fill with fake answers). Each hook answers true when
// the user accepted and writes the answers into its out-parameters; an unset hook counts as Cancel, so
// a command whose dialog is not installed changes nothing. The flipbook properties hook, when unset,
// runs the built-in Flipbook Properties dialog.
//
// Main thread only.

#include <cstdint>
#include <functional>

#include "Base/String.h"
#include "Commands/CommandManager/Services/ActionRecorderServices.h"

class TpFileNewAction;
class TpImportImagesAction;

struct TpCanvasSizeAnswer {
    double width = 0;
    double height = 0;
    int32_t anchorX = 0;
    int32_t anchorY = 0;
};

struct TpImageSizeAnswer {
    double width = 0;
    double height = 0;
    float resolution = 0;
    int32_t resolutionUnit = 0;
};

// kind 0 brightness and contrast (values 0 and 1), 1 hue, saturation and lightness, 2 colour balance
// (three values and the flag).
struct TpImageColorAnswer {
    float values[3] = {0, 0, 0};
    bool flag = false;
};

struct TpExportFileAnswer {
    omString::IString path;
};

struct TpControllerDialogs {
    // Flipbook Properties for New: size, rate and length written into the action.
    std::function<bool(TpFileNewAction& action)> flipbookProperties;
    // The image import dialog: the files (and the folder) written into the action.
    std::function<bool(TpImportImagesAction& action)> importImages;
    std::function<bool(int32_t width, int32_t height, float resolution, int32_t unit, TpCanvasSizeAnswer& answer)>
        canvasSize;
    std::function<bool(int32_t width, int32_t height, float resolution, int32_t unit, TpImageSizeAnswer& answer)>
        imageSize;
    std::function<bool(int32_t kind, TpImageColorAnswer& answer)> imageColor;
    // The export file dialog: folder, proposed name, whether the document is a flipbook, the settings.
    std::function<bool(const omString::IString& folder, const omString::IString& name, bool animated,
                       FlipBookExportSettings& request, TpExportFileAnswer& answer)>
        exportFile;
    // The recording file dialogs (open mode, save mode); unset: the platform's file dialog.
    std::function<bool(bool open, omString::IString& path)> recordingFile;
    // The preferences dialog, run to its end (it applies or drops its changes itself).
    std::function<void()> preferences;

    static TpControllerDialogs& instance() {
        static TpControllerDialogs dialogs;
        return dialogs;
    }
};
