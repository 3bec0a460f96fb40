#pragma once
// The scroll tool (tool 3): each scroll-bar message of the canvas window becomes an event of a recordable
// scroll action, and performing the event scrolls the view, so a recording replays the same view
// changes. It also asks the view to update its scroll bars when the canvas window changes size. The tool
// manager activates it once; it stays active beside whatever tool is current and shows nothing.
//
// Main thread only.

#include <cstdint>

#include "Commands/Actions/GestureActions.h"
#include "Tools/Framework/CanvasTool.h"

struct TpScrollBarMessage;

class TpScrollTool : public TpTool {
public:
    // Installs itself as the tool that scroll actions drive.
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
