#pragma once
// TpPaneController: the base of the controllers that decide about one own-drawn pane each: showing,
// hiding, modal runs, moves, bringing it back onto the main window, and what a click on its close
// button does. Controllers never own their panes; they fetch them from TpPaneMgr.
//
// TpPaneMgr: the process-wide owner of the five main panes, made on first request. The pane classes
// live in libraries above the toolkit, so each registers its maker for its index at start-up; a getter
// without a maker answers null. The manager releases every pane (window first) when the main-window
// proxy goes, and answers null from then on.

#include <cstdint>
#include <functional>
#include <vector>

#include "Toolkit/Geometry/Rectangle.h"
#include "XML/UserPreferences.h"

class TpPane;

class TpPaneController : public omPreferenceResetEventHandler {
public:
    ~TpPaneController() override = default;

    // Creates the window on first use at the canvas's UI scale (creation places the pane), otherwise
    // invalidates it; then shows it.
    virtual void showPane();
    virtual void hidePane();
    // Creates the window as a popup on first use, otherwise invalidates it; runs it modally with the
    // other windows disabled and answers the result.
    virtual int runPaneModal();
    virtual void endPaneModal(int result);
    virtual void cancelPaneModal();
    virtual bool isPaneVisible();
    virtual void refreshPane();
    // The pane's close button was pressed; nothing in the base.
    virtual void paneCloseRequested();
    virtual void extraHook();
    // Moves the pane's window by (dx, dy) desktop pixels keeping its size, then paneMoved; false
    // without a window.
    virtual bool movePaneBy(double dx, double dy);
    virtual void paneMoved();
    virtual TpPane* pane() = 0;

    // Re-places the pane: hidden, placed, and when visible shown and placed again, with its placing
    // flag set throughout.
    void setPaneVisible(TpPane* pane, bool visible);
    // Brings a visible pane back inside the main window's frame.
    void collectPane();
    bool paneFrame(omUI::Rectangle& frame);
    float paneScaleFactor();
    void refreshTooltips();

    // What disables and enables the program's other windows around a modal run (the dialogs' nesting
    // count); none until the shell installs it.
    using ModalWindowsHook = void (*)(bool disable);
    static void setModalWindowsHook(ModalWindowsHook hook);
};

class TpPaneMgr {
public:
    enum Index : int { kToolPane = 0, kLayerPane = 1, kToolOptionsPanel = 2, kTimelinePanel = 3, kColorPalettePane = 4 };
    static constexpr int kPaneCount = 5;
    using Maker = std::function<TpPane*()>;
    // Whether a stored pane is of the maker's class (the tool pane and layer pane getters check).
    using ClassCheck = std::function<bool(TpPane*)>;

    static TpPaneMgr& instance();

    // The maker of the pane at the index; a later call replaces it. The controller, when given, answers
    // for the pane in the program's panel and command seams.
    void registerMaker(int index, Maker maker, ClassCheck isOfClass = {});
    void registerController(int index, TpPaneController* controller);
    TpPaneController* controllerAt(int index) const;
    // Some pane has a maker.
    bool hasMakers() const;

    TpPane* toolPane();
    TpPane* layerPane();
    TpPane* toolOptionsPanel();
    TpPane* timelinePanel();
    TpPane* colorPalettePane();
    // The pane at the index, made on first request; null without a maker and after releaseAll.
    TpPane* paneAt(int index);
    // The pane at the index when it exists; never makes one.
    TpPane* existingPane(int index) const;

    // Each pane in index order: its window destroyed, then the pane deleted; the list is emptied.
    void releaseAll();
    bool isReleased() const { return m_released; }
    // The point (desktop pixels) lies in the frame of a visible pane.
    bool hitsVisiblePane(int x, int y) const;
    // For the modeless-dialog manager's hook.
    static bool hitsVisiblePaneAt(int x, int y);

    ~TpPaneMgr();

private:
    TpPaneMgr();
    TpPaneMgr(const TpPaneMgr&) = delete;
    TpPaneMgr& operator=(const TpPaneMgr&) = delete;

    struct Entry {
        Maker maker;
        ClassCheck isOfClass;
        TpPaneController* controller = nullptr;
    };

    std::vector<TpPane*> m_panes;
    Entry m_entries[kPaneCount];
    bool m_released = false;
};
