/*
 * Builds a scaled picture of a panel with marking-menu buttons, on which a user picks a menu and
 * an item and then gives the item another command or the button another set of pictures. The
 * constructor loads the pictures and places buttons and hit circles from one layout text, and a
 * click goes through the circles to a menu index that later calls work on. Item commands are
 * written straight to the menus of markingMenuSet(), while button pictures stay in the panel until
 * commitImages copies their names to the menu definitions. Loading shares the resource manager's
 * scale factor, which a guard sets and restores. The command list is rebuilt and renumbered on
 * each request.
 */
#include "UI/Dialogs/Preferences/PreferencesLagoon.h"

#include <QDebug>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/MarkingMenus/CommandItems.h"
#include "Canvas/MarkingMenus/MM.h"
#include "Canvas/MarkingMenus/MMDefinitions.h"
#include "Canvas/MarkingMenus/MarkingMenusInstall.h"
#include "Canvas/View/PindleViewController.h"
#include "Canvas/View/WinPindleViewController.h"
#include "Canvas/View/CanvasWindow.h"
#include "Image/Base/Image.h"
#include "Platform/ResourceManager.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/MarkingMenus/Lagoon/LagoonOverlays.h"

using omString::IString;

// Each entry is Hotspot[name]=(x, y, radius) in unscaled units; placeHotspot multiplies by the
// panel scale. createMenuButtons looks up the MM entries by menu index, so MM3 belongs to button
// 3.
const char* const TpPreferencesLagoon::kDefaultLayout =
    "Hotspot[MM0]=(55,  135, 22);Hotspot[MM1]=(96,  118, 22);Hotspot[MM2]=(133, 90, 22);Hotspot[MM3]=(162, 58, "
    "22);Hotspot[MM4]=(178, 24, 22);Hotspot[MM5]=(15, 142, 22);Hotspot[CurColor]=(15, 60,15);Hotspot[CurTool]=(15, "
    "87,15);Hotspot[SaveIndicator]=(16, 16,15);Hotspot[UndoButton]=(94, 16, 15);Hotspot[RedoButton]=(128, 16, 15)";

namespace {

// Three file names serve the four pictures of an overlay: createButtonSets uses the normal one for
// the first two.
struct ButtonSet {
    const char* normal;
    const char* rolledOver;
    const char* pressed;
};

// The index in this table is the set number that applyButtonSet and setMenuButtonSet take, so
// reordering the rows changes which pictures a number selects.
constexpr ButtonSet kButtonSets[TpPreferencesLagoon::kButtonSetCount] = {
    {"ToolsMM.png", "ToolsMM_over.png", "ToolsMM_pressed.png"},
    {"BrushesMM.png", "BrushesMM_over.png", "BrushesMM_pressed.png"},
    {"ColoursMM.png", "ColoursMM_over.png", "ColoursMM_pressed.png"},
    {"EditMM.png", "EditMM_over.png", "EditMM_pressed.png"},
    {"FileMM.png", "FileMM_over.png", "FileMM_pressed.png"},
    {"Generic1MM.png", "Generic1MM_over.png", "Generic1MM_pressed.png"},
    {"Generic2MM.png", "Generic2MM_over.png", "Generic2MM_pressed.png"},
    {"Generic3MM.png", "Generic3MM_over.png", "Generic3MM_pressed.png"},
    {"Generic4MM.png", "Generic4MM_over.png", "Generic4MM_pressed.png"},
    {"Generic5MM.png", "Generic5MM_over.png", "Generic5MM_pressed.png"},
};

// Commands a marking-menu item is not offered: brush and set management, second variants of toggles,
// the layer colour labels, the flipbook's frame commands and tints, and the group commands.
constexpr int32_t kRemoved[] = {
    524,  525,  526,  527,  528,  529,  530,  531,  575,  577,  579,  581,  586,  588,  580,  621,  639,  640,
    641,  642,  643,  644,  645,  646,  647,  648,  649,  650,  651,  652,  653,  654,  2115, 2126, 2127, 2130,
    2131, 2132, 2110, 2111, 2133, 2134, 2135, 2136, 2137, 2138, 2139, 2140, 693,  744,  745,  746,  692,
};

// The fixed order before the brush commands: positions 0 to 61.
constexpr int32_t kLeadingOrder[] = {
    9011, 541,  542,  543,  544, 587, 585,                                                        // File
    9012, 532,  533,  538,  535, 536, 537, 534, 506, 503, 507, 508,                               // Edit
    9013, 539,  540,  545,  546, 547, 548, 549, 550, 551, 552, 553, 554, 555,                     // Image
    9014, 502,  501,  500,                                                                        // View
    9015, 590,  736,  592,  591, 594, 593, 595, 596, 598, 597, 600, 601, 599, 694, 695, 602, 603,  // Layers
    589,  749,  622,  623,                                                                        //
    9016, 687,  505,                                                                              // Brushes & Fills
};

// The fixed order after the brush commands, from the first position after them.
constexpr int32_t kTrailingOrder[] = {
    9020, 880, 604, 881, 605, 637, 606, 607, 2031, 2030, 638, 2060, 608, 609, 610, 611, 612,  // Tools
    9021, 513, 559, 504, 2510, 885,                                                           // Windows
    9017, 556, 558, 557, 564, 562, 561, 560, 563, 565, 566, 567, 568, 569, 570, 571, 572, 573, 584,  // Colors
    9018, 574, 576, 578, 2503, 582, 583,                                                      // Lagoon
    9019,                                                                                     // DIY Brushes
};

// Guards the documented range: with 62 leading entries the first brush command gets the temporary
// rank 62. Adding or removing a leading entry moves everything behind it.
static_assert(sizeof(kLeadingOrder) / sizeof(kLeadingOrder[0]) == 62);

// The unsigned char parameter matters: std::toupper is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Rounded to the nearest integer, halves away from zero.
int32_t roundAway(double value) {
    return int32_t(std::lround(value));
}

// Asks for the instance when there is no current manager and then reads current again. The result
// can still be null, so the users here test it.
omResourceManager* resourceManager() {
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    return omResourceManager::current;
}

// Sets the resource manager's image scale for the life of the guard and gives the old one back.
class ResourceScale {
public:
    // The scale factor belongs to the shared manager, so without the guard a load elsewhere would
    // inherit the panel's scale. With no manager the guard does nothing.
    explicit ResourceScale(float scale) : m_manager(resourceManager()) {
        if (m_manager != nullptr) {
            m_saved = m_manager->scaleFactor;
            m_manager->scaleFactor = scale;
        }
    }
    ~ResourceScale() {
        if (m_manager != nullptr) {
            m_manager->scaleFactor = m_saved;
        }
    }
    // A copy would restore the old scale a second time when it is destroyed, possibly in the
    // middle of another guard's life.
    ResourceScale(const ResourceScale&) = delete;
    ResourceScale& operator=(const ResourceScale&) = delete;

private:
    omResourceManager* m_manager;
    float m_saved = 1.0f;
};

// Gives a null reference when there is no manager; build then hands a null picture to the
// compositor.
om::RefPtr<ilImage> loadPicture(const char* name) {
    omResourceManager* manager = resourceManager();
    return manager != nullptr ? manager->loadImage(IString(name, omString::kUTF8Encoding), false) : nullptr;
}

// The names are in state order: the first two normal pictures, then rolled over, then pressed. The
// overlay sits at the origin until a hotspot or a replaced button gives it a place.
std::unique_ptr<TpMMLagoonOverlay> makeOverlay(const std::vector<std::string>& names) {
    auto overlay = std::make_unique<TpMMLagoonOverlay>(names);
    overlay->setPosition(0, 0);
    return overlay;
}

std::string menuName(int32_t i) {
    return "MM" + std::to_string(i);
}

// Null when there is no menu set or the set has no menu for this index; callers check before use.
TpMarkingMenu* liveMenu(uint32_t i) {
    TpMM* set = markingMenuSet();
    return set != nullptr ? set->menu(int32_t(i)) : nullptr;
}

// The canvas window's DPI scale; 1 without a canvas window.
float canvasWindowScale() {
    // The cast yields null both when there is no current controller and when it is of another
    // type, so one test covers both.
    auto* controller = dynamic_cast<TpWinPindleViewController*>(TpPindleViewController::current());
    if (controller == nullptr || controller->canvasWindow() == nullptr ||
        controller->canvasWindow()->handle() == nullptr) {
        return 1.0f;
    }
    return dpiScaleForWindow(controller->canvasWindow()->handle());
}

}  // namespace

// ---- construction -----------------------------------------------------------------------------------------

TpPreferencesLagoon::TpPreferencesLagoon() : TpPreferencesLagoon(canvasWindowScale()) {}

// The scale must be stored before build, which reads it for loading and for placing. The first
// highlight needs no pictures, since it touches the marking menu and not the panel.
TpPreferencesLagoon::TpPreferencesLagoon(float scale) {
    highlightItem(0);
    m_scale = scale;
    build();
}

TpPreferencesLagoon::~TpPreferencesLagoon() {
    teardown();
}

// A compositor that exists means the panel is built, and a second call does nothing. The order
// counts: buttons are added to the compositor, so it comes first, and selectMenu comes last
// because it presses one of the buttons.
void TpPreferencesLagoon::build() {
    if (m_compositor != nullptr) {
        return;
    }
    ResourceScale scaled(m_scale);
    om::RefPtr<ilImage> leftNub = loadPicture("Nub_L.png");
    om::RefPtr<ilImage> nub = loadPicture("Nub.png");
    om::RefPtr<ilImage> leftLagoon = loadPicture("PindleLagoon_L.png");
    om::RefPtr<ilImage> lagoon = loadPicture("PindleLagoon.png");
    m_compositor = std::make_unique<TpLagoonComposite>(lagoon.get(), leftLagoon.get(), nub.get(), leftNub.get(), 0);
    createButtonSets();
    createMenuButtons(kDefaultLayout);
    selectMenu(int32_t(m_currentMenu));
}

// The buttons go before the compositor, because clearMenuButtons has to unregister each one from
// it. m_currentMenu is kept, so a following build selects the same menu again.
void TpPreferencesLagoon::teardown() {
    if (m_compositor == nullptr) {
        return;
    }
    m_buttonSets.clear();
    clearMenuButtons();
    m_compositor.reset();
}

void TpPreferencesLagoon::createButtonSets() {
    for (const ButtonSet& set : kButtonSets) {
        m_buttonSets.push_back(makeOverlay({set.normal, set.normal, set.rolledOver, set.pressed}));
    }
}

// Callers hold a ResourceScale and have made the compositor. The pictures come from the current
// menu definitions, the places from the layout.
void TpPreferencesLagoon::createMenuButtons(const std::string& layout) {
    for (int32_t i = 0; i < kMenuButtonCount; ++i) {
        std::vector<std::string> names = definitionFor(menuName(i))->overlayImages;
        // Pads a shorter list with empty names, so that each overlay gets exactly four.
        names.resize(4);
        m_menuButtons.push_back(makeOverlay(names));
    }
    // The compositor receives plain pointers while m_menuButtons keeps ownership, hence the
    // removal in clearMenuButtons before the buttons are destroyed.
    for (const auto& button : m_menuButtons) {
        m_compositor->addOverlay(button.get());
    }
    const std::string upper = upperCase(layout);
    for (int32_t i = 0; i < kMenuButtonCount; ++i) {
        placeHotspot(upper, menuName(i), i);
    }
}

// The hit circles go together with the buttons; otherwise createMenuButtons would add a second
// circle for each menu.
void TpPreferencesLagoon::clearMenuButtons() {
    for (const auto& button : m_menuButtons) {
        if (m_compositor != nullptr) {
            m_compositor->removeOverlay(button.get());
        }
    }
    m_menuButtons.clear();
    m_hotRegions.clear();
}

// Finds the entry regardless of case and reads its numbers. Returns false, with x, y and r
// untouched, when the entry is absent or has fewer than two numbers. The radius is optional:
// "(40,50)" gives radius 25.
bool TpPreferencesLagoon::parseHotspot(const std::string& layout, const std::string& name, uint32_t& x,
                                       uint32_t& y, uint32_t& r) {
    const std::string key = upperCase("HOTSPOT[" + name + "]=");
    const std::string upper = upperCase(layout);
    const size_t at = upper.find(key);
    if (at == std::string::npos) {
        return false;
    }
    // Upper-casing keeps the length, so an offset found in the upper-case copy is valid in the
    // original text. The %u conversions skip leading blanks, which the default layout contains.
    const size_t equals = upper.find('=', at);
    unsigned a = 0, b = 0, c = 25;
    const int read = std::sscanf(layout.c_str() + equals + 1, "(%u,%u,%u)", &a, &b, &c);
    if (read < 2) {
        return false;
    }
    x = a;
    y = b;
    r = read == 3 ? c : 25;
    return true;
}

// Adds a hit circle under the given id and, for MM0 to MM5, moves that button to the same point. A
// name missing from the layout leaves the button where it was and adds no circle, so a click
// cannot reach it.
void TpPreferencesLagoon::placeHotspot(const std::string& layout, const std::string& name, int32_t id) {
    uint32_t x = 0, y = 0, r = 0;
    if (!parseHotspot(layout, name, x, y, r)) {
        return;
    }
    // At scale 1.5 the default MM2 entry (133, 90, 22) becomes x 199.5, rounded to 200, y 135 and
    // radius 33.
    const int32_t sx = roundAway(double(x) * m_scale);
    const int32_t sy = roundAway(double(y) * m_scale);
    const int32_t sr = roundAway(double(r) * m_scale);
    const std::string upper = upperCase(name);
    if (upper.size() == 3 && upper.compare(0, 2, "MM") == 0 && upper[2] >= '0' && upper[2] <= '5') {
        const size_t k = size_t(upper[2] - '0');
        if (k < m_menuButtons.size()) {
            m_menuButtons[k]->setPosition(sx, sy);
        }
    }
    m_hotRegions.addCircle(id, sx, sy, sr);
}

// ---- pictures ---------------------------------------------------------------------------------------------

ilImage* TpPreferencesLagoon::buttonSetImage(int32_t i) const {
    // The picture is the one for the set's present state; a number outside the table gives null.
    if (i < 0 || i >= buttonSetCount()) {
        return nullptr;
    }
    TpMMLagoonOverlay* set = m_buttonSets[size_t(i)].get();
    return set->stateImage(set->getState());
}

ilImage* TpPreferencesLagoon::lagoonImage() {
    return m_compositor != nullptr ? m_compositor->image() : nullptr;
}

TpMMLagoonOverlay* TpPreferencesLagoon::menuButton(int32_t i) const {
    return i >= 0 && size_t(i) < m_menuButtons.size() ? m_menuButtons[size_t(i)].get() : nullptr;
}

// Pictures are loaded for one scale, so a change throws the whole panel away and builds it again.
// An equal scale returns early and spares the reload.
void TpPreferencesLagoon::setScale(float scale) {
    if (scale == m_scale) {
        return;
    }
    teardown();
    m_scale = scale;
    build();
}

bool TpPreferencesLagoon::applyButtonSet(int32_t i) {
    return setMenuButtonSet(m_currentMenu, i);
}

// Returns false for menu 5 alone, which takes no button set. An index out of range changes nothing
// and still returns true, so true does not prove that a picture changed.
bool TpPreferencesLagoon::setMenuButtonSet(uint32_t m, int32_t i) {
    if (m == 5) {
        return false;
    }
    if (m >= m_menuButtons.size() || i < 0 || i >= buttonSetCount()) {
        return true;
    }
    ResourceScale scaled(m_scale);
    const TpMMLagoonOverlay& set = *m_buttonSets[size_t(i)];
    std::unique_ptr<TpMMLagoonOverlay> button =
        makeOverlay({set.imageName(0), set.imageName(1), set.imageName(2), set.imageName(3)});
    TpMMLagoonOverlay* old = m_menuButtons[m].get();
    // The new overlay starts at the origin and takes over the place of the old one, so the hit
    // circle needs no change.
    button->setPosition(old->x(), old->y());
    // The old button must still be alive here, because the compositor looks it up by pointer; the
    // assignment to m_menuButtons below destroys it.
    if (m_compositor->replaceOverlay(old, button.get())) {
        button->setOwner(m_compositor.get());
    }
    m_menuButtons[m] = std::move(button);
    m_menuButtons[m]->setState(kLagoonOverlayPressed);
    return true;
}

// ---- menus and items --------------------------------------------------------------------------------------

omMarkMenu* TpPreferencesLagoon::currentMarkMenu() const {
    TpMarkingMenu* menu = liveMenu(m_currentMenu);
    return menu != nullptr ? &menu->markMenu() : nullptr;
}

bool TpPreferencesLagoon::selectMenuAt(const TpPenEvent& event) {
    const int32_t id = m_hotRegions.hitTest(int32_t(event.x + 0.5f), int32_t(event.y + 0.5f));
    if (id < 0 || liveMenu(uint32_t(id)) == nullptr) {
        return false;
    }
    selectMenu(id);
    return true;
}

// Resets all buttons first so that one at most ends up pressed. An index without a button is still
// stored as the current menu.
void TpPreferencesLagoon::selectMenu(int32_t m) {
    for (const auto& button : m_menuButtons) {
        button->setState(kLagoonOverlayNormal);
    }
    if (m >= 0 && m < int32_t(m_menuButtons.size())) {
        m_menuButtons[size_t(m)]->setState(kLagoonOverlayPressed);
    }
    // Must be set before highlightItem, which finds its menu through m_currentMenu.
    m_currentMenu = uint32_t(m);
    highlightItem(0);
}

void TpPreferencesLagoon::highlightItem(int32_t k) {
    omMarkMenu* menu = currentMarkMenu();
    if (menu == nullptr) {
        return;
    }
    // Clears the state left by an earlier selection before the new item is highlighted.
    for (int32_t i = 0; i < menu->itemCount(); ++i) {
        menu->itemAt(i)->setState(omMarkItem::kNormal);
    }
    menu->highlightIndex(k);
}

// True means that the current menu exists; k itself is not checked here.
bool TpPreferencesLagoon::selectItem(int32_t k) {
    if (liveMenu(m_currentMenu) == nullptr) {
        return false;
    }
    highlightItem(k);
    return true;
}

// Works on the highlighted item, so selectItem comes first. The id is written twice, to the item
// of the mark menu and to the marking menu's command for that position, and the two must agree.
void TpPreferencesLagoon::setSelectedItemCommand(int32_t id) {
    omMarkMenu* menu = currentMarkMenu();
    if (menu == nullptr) {
        return;
    }
    if (omMarkItem* item = menu->highlightedItem()) {
        item->setId(id);
    }
    if (TpMarkingMenu* marking = liveMenu(m_currentMenu)) {
        marking->setItemCommand(marking->highlightedPosition(), id);
    }
}

// ---- resets and commits -----------------------------------------------------------------------------------

void TpPreferencesLagoon::resetToDefaults() {
    ResourceScale scaled(m_scale);
    // The definitions are reset before the buttons are made again, because createMenuButtons reads
    // its picture names from them.
    for (int32_t i = 0; i < TpMM::kMenuCount; ++i) {
        TpMMDefinition factory;
        TpMM::fillDefaultDefinition(i, factory);
        factory.overlayImages.resize(4);
        definitionFor(menuName(i))
            ->setOverlayImages(factory.overlayImages[0], factory.overlayImages[1], factory.overlayImages[2],
                               factory.overlayImages[3]);
    }
    if (m_compositor != nullptr) {
        clearMenuButtons();
        createMenuButtons(kDefaultLayout);
    }
    if (TpMM* set = markingMenuSet()) {
        set->resetMenusToDefaults();
    }
    if (m_compositor != nullptr) {
        m_compositor->markDirty();
    }
}

// Until this runs, a set chosen with setMenuButtonSet exists only in the button overlays. Without
// built buttons the loop writes nothing.
void TpPreferencesLagoon::commitImages() {
    for (int32_t i = 0; i < kMenuButtonCount && size_t(i) < m_menuButtons.size(); ++i) {
        const TpMMLagoonOverlay& button = *m_menuButtons[size_t(i)];
        definitionFor(menuName(i))
            ->setOverlayImages(button.imageName(0), button.imageName(1), button.imageName(2), button.imageName(3));
    }
}

// ---- the command list -------------------------------------------------------------------------------------

void TpPreferencesLagoon::removeCommand(int32_t id) {
    m_commandList.erase(id);
}

// Uses find rather than the subscript operator, which would add an empty entry for an unknown id.
void TpPreferencesLagoon::setCommandPosition(int32_t id, int32_t position) {
    const auto it = m_commandList.find(id);
    if (it != m_commandList.end()) {
        it->second.position = position;
    }
}

// Returns a reference to the member, which the next call clears and fills again; do not keep
// iterators or entry references across calls.
const std::map<int32_t, TpLagoonCommandEntry>& TpPreferencesLagoon::commandList() {
    m_commandList.clear();
    std::map<int32_t, std::pair<std::string, int32_t>> items;
    commandItemTooltips(items);
    for (const auto& [id, item] : items) {
        m_commandList[id] = {IString(item.first.c_str(), omString::kUTF8Encoding), item.second};
    }
    for (const int32_t id : kRemoved) {
        removeCommand(id);
    }
    // Which entries got a place of the fixed order; the rest keep a temporary rank.
    std::set<int32_t> placed;
    // The counter advances even for an id that is not in the list. If 541 were missing, 9011 would
    // get 0 and 542 would get 2; the renumbering at the end turns that 2 into 1.
    int32_t position = 0;
    const auto place = [&](int32_t id) {
        if (m_commandList.count(id) != 0) {
            setCommandPosition(id, position);
            placed.insert(id);
        }
        ++position;
    };
    for (const int32_t id : kLeadingOrder) {
        place(id);
    }
    std::vector<int32_t> brushes;
    brushCommandItemIds(brushes);
    for (const int32_t id : brushes) {
        // Ids from 10000 up are left for the loop after the trailing order, which places them in
        // id order.
        if (id < 10000) {
            place(id);
        }
    }
    // Starts where the brush commands ended: with 20 of them below 10000, entry 9020 gets 82.
    for (const int32_t id : kTrailingOrder) {
        place(id);
    }
    // Placing inside this loop is allowed because it changes positions and adds or removes no
    // entries.
    for (const auto& [id, entry] : m_commandList) {
        (void)entry;
        if (id >= 10000) {
            place(id);
        }
    }
    // An id the order does not know would keep its rank and clash with a placed entry: it goes after the
    // last place, in id order, and the gaps of ids the table lacks close up, so that the positions stay
    // 0..n-1.
    for (auto& [id, entry] : m_commandList) {
        if (placed.count(id) == 0) {
            qWarning().noquote() << "lagoon preferences: command" << id << "has no place in the command list";
            entry.position = position++;
        }
    }
    // The map is ordered by id, so positions are sorted in a separate list and then replaced by
    // their index there, which closes the gaps and keeps the order.
    std::vector<std::pair<int32_t, int32_t>> byPosition;
    for (const auto& [id, entry] : m_commandList) {
        byPosition.emplace_back(entry.position, id);
    }
    std::sort(byPosition.begin(), byPosition.end());
    for (size_t i = 0; i < byPosition.size(); ++i) {
        m_commandList[byPosition[i].second].position = int32_t(i);
    }
    return m_commandList;
}

// ---- the editor controller --------------------------------------------------------------------------------

TpLagoonEditorController::TpLagoonEditorController() : m_lagoon(std::make_unique<TpPreferencesLagoon>()) {}

// Builds the panel at once with the given scale, without asking the canvas window for its DPI.
TpLagoonEditorController::TpLagoonEditorController(float scale)
    : m_lagoon(std::make_unique<TpPreferencesLagoon>(scale)) {}

TpLagoonEditorController::~TpLagoonEditorController() = default;
