#pragma once
// Short names for the current services, for the command files that call them on most lines. A file takes
// the ones it uses into its anonymous namespace with using-declarations, which may repeat where files are
// compiled together, where a definition of its own per file would clash.

#include "Commands/CommandManager/Services/ActionRecorderServices.h"
#include "Commands/CommandManager/Services/ApplicationServices.h"
#include "Commands/CommandManager/Services/LagoonServices.h"
#include "Commands/CommandManager/Services/PaneControllerServices.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/CommandManager/Services/WindowControllerServices.h"

namespace command_services {

inline TpPindleToolManagerServices& tools() {
    return TpPindleToolManagerServices::current();
}
inline TpPindleViewControllerServices& view() {
    return TpPindleViewControllerServices::current();
}
inline TpPindleWindowControllerServices& window() {
    return TpPindleWindowControllerServices::current();
}
inline TpApplicationServices& application() {
    return TpApplicationServices::current();
}
inline TpPaneControllerServices& panes() {
    return TpPaneControllerServices::current();
}
inline TpPindleLagoonServices& lagoon() {
    return TpPindleLagoonServices::current();
}
inline omActionRecorderServices& recorder() {
    return omActionRecorderServices::current();
}

}  // namespace command_services
