#pragma once
// The preferences dialog's working copy of the lagoon: a preview of the lagoon picture with the six
// marking-menu buttons MM0 to MM5 at the default hot-spot layout and one hit circle each, the ten
// button-image sets a button may take, the menu being edited (the current menu) with its highlighted
// item in the live marking menu, and the ordered list of commands a marking-menu item may get.
//
// Commands given to an item are in the live marking menus at once; new button pictures stay in the
// preview until commitImages copies them into the definitions. The preferences controller decides
// whether the changes stay (OK stores and saves them) or go (Cancel rebuilds the menus from the file).
//
// Pictures load at the preview scale: around each load the resource manager's image scale is set to it
// and restored after. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Base/String.h"
#include "Canvas/MarkingMenus/HotRegion.h"

class ilImage;
class omMarkMenu;
class TpLagoonComposite;
class TpMMLagoonOverlay;
class TpPenEvent;

struct TpLagoonCommandEntry {
    omString::IString label;
    int32_t position = 0;
};

class TpPreferencesLagoon {
public:
    static constexpr int32_t kMenuButtonCount = 6;
    static constexpr int32_t kButtonSetCount = 10;
    // The lagoon's layout of its elements: centre and hit radius, in unscaled lagoon pixels, y up.
    static const char* const kDefaultLayout;

    // Builds the preview at the canvas window's DPI scale (1 without a canvas).
    TpPreferencesLagoon();
    // The same at a given scale (tests).
    explicit TpPreferencesLagoon(float scale);
    virtual ~TpPreferencesLagoon();
    TpPreferencesLagoon(const TpPreferencesLagoon&) = delete;
    TpPreferencesLagoon& operator=(const TpPreferencesLagoon&) = delete;

    // Rebuilt from the command item table on every call: command id to its label and its display
    // position; positions run 0..n-1 without gaps.
    const std::map<int32_t, TpLagoonCommandEntry>& commandList();
    int32_t buttonSetCount() const { return int32_t(m_buttonSets.size()); }
    // Button set i's picture (its normal picture); null out of range. Not owned by the caller.
    ilImage* buttonSetImage(int32_t i) const;
    // The preview, rendered again first when anything changed.
    ilImage* lagoonImage();
    omMarkMenu* currentMarkMenu() const;
    uint32_t currentMenu() const { return m_currentMenu; }
    // The menu whose button holds the event's point becomes current; false when none does.
    bool selectMenuAt(const TpPenEvent& event);
    bool selectItem(int32_t k);
    // The current menu's button takes button set i's pictures; false for menu 5, whose pictures stay.
    bool applyButtonSet(int32_t i);
    // The highlighted item of the current menu runs the command from now on.
    void setSelectedItemCommand(int32_t id);
    // Rebuilds the preview at another scale; an unchanged scale rebuilds nothing.
    void setScale(float scale);
    float scale() const { return m_scale; }
    // Factory pictures into all seven definitions, the preview's buttons made again from them, and
    // every live marking menu takes its factory commands.
    void resetToDefaults();
    // The definitions "MM0" to "MM5" take the preview buttons' pictures; "MM6" stays.
    void commitImages();

    // ---- what tests read --------------------------------------------------------------------------
    const omHotRegion& hotRegions() const { return m_hotRegions; }
    TpMMLagoonOverlay* menuButton(int32_t i) const;
    TpLagoonComposite* compositor() const { return m_compositor.get(); }

    // (x, y, r) of the entry for name in layout (both compared without regard to case); r is 25 when
    // the entry gives two numbers. False when the entry is missing or has fewer than two.
    static bool parseHotspot(const std::string& layout, const std::string& name, uint32_t& x, uint32_t& y,
                             uint32_t& r);

private:
    void build();
    void teardown();
    void createButtonSets();
    void createMenuButtons(const std::string& layout);
    void clearMenuButtons();
    void placeHotspot(const std::string& layout, const std::string& name, int32_t id);
    void selectMenu(int32_t m);
    void highlightItem(int32_t k);
    bool setMenuButtonSet(uint32_t m, int32_t i);
    void removeCommand(int32_t id);
    void setCommandPosition(int32_t id, int32_t position);

    std::unique_ptr<TpLagoonComposite> m_compositor;
    omHotRegion m_hotRegions;
    std::vector<std::unique_ptr<TpMMLagoonOverlay>> m_buttonSets;
    std::vector<std::unique_ptr<TpMMLagoonOverlay>> m_menuButtons;
    std::map<int32_t, TpLagoonCommandEntry> m_commandList;
    uint32_t m_currentMenu = 0;
    float m_scale = 1.0f;
};

// Owns the working copy for one opening of the preferences dialog and forwards to it.
class TpLagoonEditorController {
public:
    TpLagoonEditorController();
    // The working copy at a given preview scale (tests).
    explicit TpLagoonEditorController(float scale);
    virtual ~TpLagoonEditorController();
    TpLagoonEditorController(const TpLagoonEditorController&) = delete;
    TpLagoonEditorController& operator=(const TpLagoonEditorController&) = delete;

    TpPreferencesLagoon& lagoon() { return *m_lagoon; }

    void resetToDefaults() { m_lagoon->resetToDefaults(); }
    void commitImages() { m_lagoon->commitImages(); }
    const std::map<int32_t, TpLagoonCommandEntry>& commandList() { return m_lagoon->commandList(); }
    ilImage* buttonSetImage(int32_t i) const { return m_lagoon->buttonSetImage(i); }
    int32_t buttonSetCount() const { return m_lagoon->buttonSetCount(); }
    omMarkMenu* currentMarkMenu() const { return m_lagoon->currentMarkMenu(); }
    bool applyButtonSet(int32_t i) { return m_lagoon->applyButtonSet(i); }
    bool selectMenuAt(const TpPenEvent& event) { return m_lagoon->selectMenuAt(event); }
    void setSelectedItemCommand(int32_t id) { m_lagoon->setSelectedItemCommand(id); }

private:
    std::unique_ptr<TpPreferencesLagoon> m_lagoon;
};
