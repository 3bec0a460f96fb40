#include "Commands/Actions/RecorderServices.h"

#include <cstring>

#include "Commands/Actions/Action.h"

namespace {

// The requests of the command handlers that carry nothing but their type name.
constexpr const char* kArgumentFreeActions[] = {"ActualSize", "ZoomToFit", "Undo", "Redo", "Cut", "Clear",
                                                "SaveFile"};

bool isArgumentFree(const char* typeName) {
    for (const char* name : kArgumentFreeActions) {
        if (std::strcmp(name, typeName) == 0)
            return true;
    }
    return false;
}

}  // namespace

void TpActionRecorderServices::submit(const TpActionRequest& request) {
    if (request.typeName == nullptr || !isArgumentFree(request.typeName))
        return;
    omActionEventList none;
    omAction* action = omActionRegistry::instance().create(request.typeName, nullptr, none);
    if (action != nullptr)
        omActionRecorder::instance().submit(action, true);
}
