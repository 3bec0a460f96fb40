#pragma once
// The scroll tool (tool 3): each scroll-bar message of the canvas window becomes an event of a recordable
// scroll action, and performing the event scrolls the view, so a recording replays the same view
// changes. It also asks the view to update its scroll bars when the canvas window changes size. The tool
// manager activates it once; it stays active beside whatever tool is current and shows nothing.
//
// Main thread only.

#include <cstdint>

#include "Commands/Actions/Action.h"
#include "Tools/Framework/CanvasTool.h"

struct TpScrollBarMessage;

// The recordable scroll action ("Scroll"): its events are TpScrollEvents, each performed by scrolling the
// view.
class TpScrollAction : public omPersistentAction {
public:
    // pending: registered with the recorder until submitted.
    explicit TpScrollAction(bool pending = false) : omPersistentAction(pending) {}
    void applyEvent(omActionEvent& event) override;
    omPersistentAction* newEmpty() const override { return new TpScrollAction(false); }
    omString::CString typeName() const override { return "Scroll"; }
};

class TpScrollTool : public TpTool {
public:
    // Registers the scroll action's class with the action registry, so recordings can name it.
    explicit TpScrollTool(omToolManager* manager);
    ~TpScrollTool() override;

    // Connects to the scroll-bar and view-resized lists and makes the scroll action when there is none.
    // isActive, the options bar and the tool pane stay as they are.
    bool activate() override;
    // Disconnects and hands the action to the recorder without performing it.
    bool deactivate() override;
    int32_t id() const override { return 3; }
    const char* name() const override { return "ScrollTool"; }

    // Kinds 1 to 6 become an event of the action, performed at once; other kinds are ignored.
    void onScrollBar(const TpScrollBarMessage& message);
    void onViewResized();
    // The perform step of a scroll event.
    static void scrollView(int32_t bar, int32_t kind, float position);
    static void updateScrollBars();

    TpScrollAction* scrollAction() const { return m_scrollAction; }

private:
    TpScrollAction* m_scrollAction = nullptr;
    CallbackConnection* m_scrollBarConnection = nullptr;
    CallbackConnection* m_viewResizedConnection = nullptr;
};
