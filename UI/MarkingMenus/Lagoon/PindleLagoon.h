#pragma once
// TpPindleLagoon: the quarter-ring toolbar in the lower corner of the canvas view. Seven round spots open
// the marking menus "MM0" to "MM6" (MM5 right-handed, MM6 left-handed is the small corner button, the
// nub); beside them sit undo and redo buttons that dim with the document's undo state, a swatch of the
// current colour (the colour editor), the current tool's indicator (the brush palette) and a save spot.
// Left-handed, the whole lagoon is mirrored to the view's right edge; collapsed, only the nub and the
// undo and redo spots remain.
//
// The canvas view controller offers it every pen event before the tools. A press on the opaque part of
// the lagoon is always taken, together with its release: one off the spots runs nothing, so no tool is
// left with a press whose release it never sees.
//
// Every picture exists twice: the normal set at the resource manager's scale and the scaled set at the
// view's interface scale; the scaled one is used above scale 1. Lagoon coordinates are image pixels with
// y from the bottom row.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Canvas/MarkingMenus/HotRegion.h"

class ilImage;
class TpColorIndicatorLagoonOverlay;
class TpLagoonComposite;
class TpLagoonOverlay;
class TpMarkingMenu;
class TpMMLagoonOverlay;
class TpPenEvent;
class TpPindleViewController;
class TpToolIndicatorLagoonOverlay;

// What the lagoon reaches beyond the view controller; the program's come from installLagoon, tests
// replace them. An empty entry does nothing (no menu, nothing run).
struct TpPindleLagoonHooks {
    std::function<TpMarkingMenu*(int32_t index)> menu;
    // The marking-menu set made afresh from its definitions (TpMM::rebuildMenus(false)).
    std::function<void()> rebuildMenus;
    std::function<void(TpMarkingMenu* menu)> updateItemStates;
    // Shows the menu's radial menu at the screen point and answers the chosen id, -1 for none.
    std::function<int32_t(TpMarkingMenu* menu, int32_t x, int32_t y)> showMenu;
    // TpMM::executeCommand.
    std::function<void(int32_t id)> executeCommand;
    std::function<void()> endTemporaryTool;
    // The tool manager's lagoon-hover list.
    std::function<void(const TpPenEvent& event)> lagoonHover;

    static void install(const TpPindleLagoonHooks& hooks);
    static const TpPindleLagoonHooks& current();
};

class TpPindleLagoon : public om::ReferenceCount {
public:
    struct ToolIndicatorImages {
        om::RefPtr<ilImage> normal;
        om::RefPtr<ilImage> scaled;
    };
    using ToolIconProvider = std::function<ToolIndicatorImages()>;

    // Spot indexes; the hot region of a spot has the id index + 1.
    enum Spot : int32_t {
        kSaveIndicatorSpot = 7,
        kColorSpot = 8,
        kToolSpot = 9,
        kUndoSpot = 10,
        kRedoSpot = 11,
        kNoSpot = 9999,
    };

    explicit TpPindleLagoon(TpPindleViewController& controller);
    ~TpPindleLagoon() override;
    TpPindleLagoon(const TpPindleLagoon&) = delete;
    TpPindleLagoon& operator=(const TpPindleLagoon&) = delete;

    // ---- pen events (true: the lagoon took the event) ------------------------------------------------
    bool onPenDown(const TpPenEvent& event);
    bool onPenHover(const TpPenEvent& event);
    bool onPenUp(const TpPenEvent& event);
    // While true the view ignores pen moves.
    bool isHoldingPress() const { return m_pressHeld; }

    // The lagoon pixel at the point (lagoon coordinates) is opaque (alpha above 25).
    bool containsPoint(int32_t x, int32_t y);
    // The same for a view point: the origin is subtracted first.
    bool containsViewPoint(int32_t x, int32_t y);
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t originX() const { return m_originX; }
    int32_t originY() const { return m_originY; }

    // ---- settings ----------------------------------------------------------------------------------------
    // Stores "Left Handed".
    void setLeftHanded(bool leftHanded);
    // Stores the view's "IsNub".
    void setCollapsed(bool collapsed);
    void setShowHotSpots(bool show);
    // Hidden while the user draws with the panels hidden: no picture on the canvas and no pen events
    // taken.
    void setHidden(bool hidden);
    bool isHidden() const { return m_hidden; }
    bool isLeftHanded() const { return m_leftHanded; }
    bool isCollapsed() const { return m_collapsed; }
    bool showsHotSpots() const { return m_showHotSpots; }

    void updateViewSize();
    // After the interface scale changed: every overlay and composite made again.
    void rebuild();
    // After the marking-menu definitions changed.
    void rebuildMenuOverlays();
    void setColor(const PaintColor& colour);
    void SetCurrentToolIcon(const omString::IString& name);
    void SetCurrentToolIconWithOutBK(const omString::IString& name);
    void setToolIconProvider(ToolIconProvider provider);
    // Follows the current document's undo manager (once; again after it went away).
    void connectUndoState();

    // ---- what tests read ------------------------------------------------------------------------------------
    int32_t rolledOverSpot() const { return m_rolledOver; }
    int32_t pendingCommand() const { return m_pendingCommand; }
    bool isUndoConnected() const { return m_undoConnection != nullptr; }
    // The set in use: 1 (scaled) above interface scale 1, else 0.
    int32_t setInUse() const;
    const omHotRegion& hotRegions(int32_t set) const { return m_hotRegions[set]; }
    TpLagoonComposite* composite(int32_t set) const { return m_composites[set].get(); }
    TpMMLagoonOverlay* menuSpot(int32_t set, int32_t index) const;
    TpMMLagoonOverlay* undoButton(int32_t set) const { return m_undo[set].get(); }
    TpMMLagoonOverlay* redoButton(int32_t set) const { return m_redo[set].get(); }
    TpColorIndicatorLagoonOverlay* colorSwatch(int32_t set) const { return m_swatch[set].get(); }
    TpToolIndicatorLagoonOverlay* toolIndicator(int32_t set) const { return m_tool[set].get(); }
    TpToolIndicatorLagoonOverlay* saveIndicator(int32_t set) const { return m_save[set].get(); }
    size_t hotSpotOutlineCount(int32_t set) const { return m_outlines[set].size(); }

    // The spot's tooltip text (empty outside 0..11).
    omString::IString spotTooltip(int32_t index) const;

private:
    void build();
    void buildMenuOverlays();
    void deleteMenuOverlays();
    void deleteOverlays();
    void applyVisibility();
    void layout();
    void layoutFull();
    void layoutNub();
    void clearHotSpots();
    void placeSpot(const std::string& layout, const char* name, int32_t index);
    void redraw();
    void rollover(int32_t index);
    void showPressed(int32_t index);
    void restSpot(int32_t index);
    void overlaysOfSpot(int32_t index, TpLagoonOverlay* out[2]) const;
    void refreshToolIcon();
    void adjustMenuItems(int32_t index, TpMarkingMenu* menu, bool restore);
    void onUndoStateChanged(bool flag);
    bool readUndoState(bool& canUndo, bool& canRedo) const;
    float scale() const;

    CallbackList m_tracking;
    CallbackList m_undoTracking;
    ToolIconProvider m_toolIconProvider;
    std::unique_ptr<TpLagoonComposite> m_composites[2];
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    int32_t m_viewWidth = 0;
    int32_t m_viewHeight = 0;
    int32_t m_rolledOver = kNoSpot;
    int32_t m_pendingCommand = 0;
    TpPindleViewController& m_controller;
    bool m_leftHanded = false;
    bool m_collapsed = false;
    bool m_showHotSpots = false;
    bool m_pressHeld = false;
    bool m_hidden = false;
    omHotRegion m_hotRegions[2];
    bool m_canUndo = false;
    bool m_canRedo = false;
    CallbackConnection* m_undoConnection = nullptr;
    std::vector<int32_t> m_positions;
    std::vector<std::unique_ptr<TpMMLagoonOverlay>> m_menuSpots[2];
    std::unique_ptr<TpColorIndicatorLagoonOverlay> m_swatch[2];
    std::unique_ptr<TpToolIndicatorLagoonOverlay> m_tool[2];
    std::unique_ptr<TpToolIndicatorLagoonOverlay> m_save[2];
    std::unique_ptr<TpMMLagoonOverlay> m_undo[2];
    std::unique_ptr<TpMMLagoonOverlay> m_redo[2];
    std::vector<std::unique_ptr<TpLagoonOverlay>> m_outlines[2];
};
