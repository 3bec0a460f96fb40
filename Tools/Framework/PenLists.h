#pragma once
// The five lists of the tool manager that a tool with its own on-canvas handles listens to while it is
// current (pen down, pen move, hover, hover over the lagoon, pen up): connected once while the tool's
// listenersConnected is false, with the tool's trackingCallbacks, and cut again together.
//
// Main thread only.

#include "Base/CallbackList.h"
#include "Tools/Framework/CanvasTool.h"
#include "Tools/Framework/PindleToolManager.h"

class TpPenLists {
public:
    template <class T>
    using Handler = void (T::*)(const TpPenEvent&);

    template <class T>
    void connect(T& tool, Handler<T> down, Handler<T> move, Handler<T> hover, Handler<T> lagoonHover, Handler<T> up) {
        TpPindleToolManager* m = tool.pindleToolManager();
        if (tool.listenersConnected() || m == nullptr) {
            return;
        }
        m_connections[0] = omRTB::connect(m->penDownCallbacks, &tool, down, tool.trackingCallbacks);
        m_connections[1] = omRTB::connect(m->penMoveCallbacks, &tool, move, tool.trackingCallbacks);
        m_connections[2] = omRTB::connect(m->penHoverCallbacks, &tool, hover, tool.trackingCallbacks);
        m_connections[3] = omRTB::connect(m->lagoonHoverCallbacks, &tool, lagoonHover, tool.trackingCallbacks);
        m_connections[4] = omRTB::connect(m->penUpCallbacks, &tool, up, tool.trackingCallbacks);
        tool.setListenersConnected(true);
    }
    void disconnect(TpTool& tool);

private:
    CallbackConnection* m_connections[5] = {};
};
