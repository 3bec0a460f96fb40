/*
 * Cuts a tool's five pen-list connections together and resets the state that lets it connect
 * again.
 */
#include "Tools/Framework/PenLists.h"

void TpPenLists::disconnect(TpTool& tool) {
    TpPindleToolManager* m = tool.pindleToolManager();
    if (m != nullptr && tool.listenersConnected()) {
        // Same order as the indexes connect() fills, so a connection is cut from the list that
        // made it.
        CallbackList* lists[5] = {&m->penDownCallbacks, &m->penMoveCallbacks, &m->penHoverCallbacks,
                                  &m->lagoonHoverCallbacks, &m->penUpCallbacks};
        for (int i = 0; i < 5; ++i) {
            lists[i]->disconnect(m_connections[i]);
        }
    }
    for (CallbackConnection*& c : m_connections) {
        c = nullptr;
    }
    tool.setListenersConnected(false);
}
