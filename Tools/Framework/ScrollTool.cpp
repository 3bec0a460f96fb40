/*
 * Turns scroll-bar messages into events of one recordable action and scrolls through the current
 * view services. Activation connects the two callbacks and makes the action, onScrollBar adds
 * events to it, and deactivation disconnects and passes it to the recorder. The installed gesture
 * leads back to the static scrollView, which needs no tool instance.
 */
#include "Tools/Framework/ScrollTool.h"

#include "Canvas/View/ScrollBarMessage.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/GestureTools.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolViewServices.h"

namespace {

// Scrolling goes to the view, not to a tool instance, so it stays installed once a scroll tool was made:
// a recording then replays its scrolls whether or not a scroll tool exists at playback time.
class ScrollGesture final : public TpScrollGestureTool {
public:
    void scroll(int32_t orientation, int32_t hitPart, float position) override {
        TpScrollTool::scrollView(orientation, hitPart, position);
    }
};

}  // namespace

TpScrollTool::TpScrollTool(omToolManager* manager) : TpTool(manager, false) {
    // The gesture is static because it must outlive the tool that installs it. Inside the
    // constructor id() resolves to this class's own override, 3.
    static ScrollGesture gesture;
    TpGestureTool::install(id(), &gesture);
}

TpScrollTool::~TpScrollTool() { delete m_scrollAction; }

bool TpScrollTool::activate() {
    // Connections and action are guarded separately, so a repeated activate neither connects twice
    // nor drops events already gathered.
    if (!listenersConnected()) {
        TpPindleToolManager& m = *pindleToolManager();
        m_scrollBarConnection = omRTB::connect(m.scrollBarCallbacks, this, &TpScrollTool::onScrollBar);
        m_viewResizedConnection = omRTB::connect(m.viewResizedCallbacks, this, &TpScrollTool::onViewResized);
        setListenersConnected(true);
    }
    if (m_scrollAction == nullptr) {
        m_scrollAction = new TpScrollAction(true);
    }
    return true;
}

bool TpScrollTool::deactivate() {
    TpPindleToolManager& m = *pindleToolManager();
    m.scrollBarCallbacks.disconnect(m_scrollBarConnection);
    m.viewResizedCallbacks.disconnect(m_viewResizedConnection);
    m_scrollBarConnection = m_viewResizedConnection = nullptr;
    setListenersConnected(false);
    if (m_scrollAction != nullptr) {
        omActionRecorder::instance().submit(m_scrollAction, false);
        // Cleared because the recorder has the action now; otherwise the destructor would delete
        // it too.
        m_scrollAction = nullptr;
    }
    return true;
}

void TpScrollTool::onScrollBar(const TpScrollBarMessage& message) {
    // Without an action, before activation or after deactivation, there is nothing to add to and
    // the message is dropped.
    if (message.kind < 1 || message.kind > 6 || m_scrollAction == nullptr) {
        return;
    }
    m_scrollAction->addEvent(new TpScrollEvent(message.orientation, message.kind, message.position));
}

void TpScrollTool::onViewResized() { updateScrollBars(); }

void TpScrollTool::scrollView(int32_t bar, int32_t kind, float position) {
    TpScrollBarMessage message;
    message.orientation = bar;
    message.kind = kind;
    message.position = position;
    TpToolViewServices::current().scroll(message);
}

void TpScrollTool::updateScrollBars() { TpToolViewServices::current().updateScrollBars(); }
