#pragma once
// The dispatch table of the command manager: what executeCommand does for an id once it passed its
// availability test and pending tool edits were committed where the id asks for it.

#include <cstdint>

class TpCommandManager;
class TpLayerPaneController;
struct TpCommandContext;

// What the manager reads before it dispatches. The lagoon's layout and the window's full-screen state
// are read by the rows that use them, so that the other commands do not pay for the queries.
struct TpCommandDispatch {
    TpCommandManager& manager;
    TpCommandContext* context;
    TpLayerPaneController* layerPane;
};

struct TpDispatchOutcome {
    bool result;
    // Whether the manager runs its refresh after the row.
    bool refresh;
};

// Runs the row of the id: a refused row answers false without the refresh; the default row hands the id
// to the layer pane's command handler and answers its result without the refresh; every other row asks
// for the refresh and answers true.
TpDispatchOutcome dispatchCommand(TpCommandDispatch& dispatch, int32_t id);

// Whether the table has a row of its own for the id (the default row excluded).
bool hasDispatchRow(int32_t id);
