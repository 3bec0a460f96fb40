#include "Tools/Framework/ScrollTool.h"

#include "Canvas/View/ScrollBarMessage.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolViewServices.h"

void TpScrollAction::applyEvent(omActionEvent& event) {
    if (auto* scroll = dynamic_cast<TpScrollEvent*>(&event)) {
        TpScrollTool::scrollView(scroll->orientation, scroll->hitPart, scroll->position);
    }
}

TpScrollTool::TpScrollTool(omToolManager* manager) : TpTool(manager, false) {
    omActionRegistry::instance().registerAction("Scroll", &omActionRegistry::creator<TpScrollAction>);
}

TpScrollTool::~TpScrollTool() { delete m_scrollAction; }

bool TpScrollTool::activate() {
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
        m_scrollAction = nullptr;
    }
    return true;
}

void TpScrollTool::onScrollBar(const TpScrollBarMessage& message) {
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
