/*
 * Turns an action request into a concrete action and hands it to the recorder to be performed. The
 * request's type name is first looked up in a table whose functions pass the request's fields to a
 * constructor; a name with no row goes to the registry, which makes the action without arguments.
 * Both paths meet in one local pointer, and a null there means that nothing is submitted.
 */
#include "Commands/Actions/RecorderServices.h"

#include <cstring>

#include "Commands/Actions/Action.h"
#include "Commands/Actions/CanvasActions.h"
#include "Commands/Actions/FileActions.h"
#include "Commands/Actions/PaintingActions.h"

namespace {

using Maker = omAction* (*)(const TpActionRequest& request);

// The actions that commands ask for, built with the arguments of their constructors. Requests for any
// other type are built by name from the registry with its defaults.
struct RequestRow {
    // Matched by content with strcmp, so it must be a null-terminated string that equals the
    // request's type name exactly, case included.
    const char* typeName;
    // Lambdas without captures convert to this plain function pointer, which lets the whole table
    // be constexpr.
    Maker make;
};
constexpr RequestRow kRequests[] = {
    {"FileNew",
     [](const TpActionRequest& r) -> omAction* {
         return new TpFileNewAction(r.isFlipbook, r.skipSavePrompt);
     }},
    {"ImportImages",
     [](const TpActionRequest& r) -> omAction* { return new TpImportImagesAction(r.asNewFlipbook); }},
    {"OpenFile",
     [](const TpActionRequest& r) -> omAction* {
         auto* action = new TpOpenFileAction(omOS::Filename(r.file), r.skipSavePrompt);
         action->openAsTemplate = r.openAsTemplate;
         return action;
     }},
    {"SaveFileAs",
     [](const TpActionRequest& r) -> omAction* {
         // The copy flag is a field, not a constructor argument, so it has to be set before submit
         // performs the action.
         auto* action = new TpSaveFileAsAction();
         action->saveAsCopy = r.saveAsCopy;
         return action;
     }},
    {"ExportFile",
     [](const TpActionRequest& r) -> omAction* { return new TpFileExportAction(r.exportSettings); }},
    {"FileNext", [](const TpActionRequest& r) -> omAction* { return new TpFileNextAction(r.distance); }},
    {"FilePrev", [](const TpActionRequest& r) -> omAction* { return new TpFilePrevAction(r.distance); }},
    {"ImageColor",
     [](const TpActionRequest& r) -> omAction* {
         return new TpImageColorAction(r.type, r.parm1, r.parm2, r.parm3, r.parm4);
     }},
    {"FlipCanvas",
     [](const TpActionRequest& r) -> omAction* { return new TpFlipAction(r.flipVertical, r.flipLayerOnly); }},
    {"RotateCanvas", [](const TpActionRequest& r) -> omAction* { return new TpRotateAction(r.rotateRight); }},
    {"Copy", [](const TpActionRequest& r) -> omAction* { return new TpCopyAction(r.copyShallow); }},
    {"Nub",
     [](const TpActionRequest& r) -> omAction* {
         return new TpNubAction(r.isNub, r.isFullScreen, r.isLeftHanded);
     }},
    {"DisplayEditors",
     [](const TpActionRequest& r) -> omAction* { return new TpDisplayEditorsAction(r.whichEditor); }},
    {"ChangeBrush",
     [](const TpActionRequest& r) -> omAction* {
         return new TpChangeBrushAction(uint32_t(r.brushType), r.flags ? 1 : 0, nullptr);
     }},
    {"LastBrush", [](const TpActionRequest& r) -> omAction* { return new TpLastBrushAction(r.toggleBrush); }},
    {"ChangeColor",
     [](const TpActionRequest& r) -> omAction* {
         return new TpChangeColorAction(r.color, nullptr, nullptr);
     }},
};

}  // namespace

void TpActionRecorderServices::submit(const TpActionRequest& request) {
    // strcmp must not be given a null pointer, so a request without a name ends here.
    if (request.typeName == nullptr)
        return;
    omAction* action = nullptr;
    for (const RequestRow& row : kRequests) {
        if (std::strcmp(row.typeName, request.typeName) == 0) {
            action = row.make(request);
            break;
        }
    }
    if (action == nullptr) {
        omActionEventList none;
        // Reached by plain actions such as "SaveFile" that have no row above; the event list stays
        // empty.
        action = omActionRegistry::instance().create(request.typeName, nullptr, none);
        // A gesture action is its tool's to make.
        if (dynamic_cast<omPersistentAction*>(action) != nullptr) {
            // The action has not been submitted yet, so it is still this function's to free. A
            // null from the registry fails the cast and skips this branch.
            delete action;
            action = nullptr;
        }
    }
    if (action != nullptr)
        omActionRecorder::instance().submit(action, true);
}
