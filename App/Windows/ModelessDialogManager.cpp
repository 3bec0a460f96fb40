// The modeless-dialog manager's preferences: one table of keys, types, defaults and reset flags.
#include "App/Windows/ModelessDialogManager.h"

#include <iterator>

namespace {

using Manager = TpAppModelessDialogManager;

// Decides which register function a row uses, and so the real type behind its untyped pointer in
// m_values.
enum class Type { point, flag, integer, uinteger, text };

// Reset flags: 1 brushes, 2 colours, 8 layers and tools; 16 (the default layout) resets every value
// that carries one of them unless it is marked brushOnly.
struct Row {
    const char16_t* key;
    Type type;
    int x = 32767, y = 32767;  // the default: a point's two values, or x alone
    int resetFlag = 0;         // 0: never reset
    bool brushOnly = false;
};

// Row i describes Value i, so the rows must stand in the order of the Value enum. A new value
// needs its row at the same place, because keys, types and defaults are all found by this index.
constexpr Row kRows[] = {
    {u"QBrush Editor Position", Type::point, 32767, 32767, 1},
    {u"QBrush Editor Visible", Type::flag, 0, 0, 0},
    {u"QBrush Editor Size", Type::point, 32767, 32767, 1},
    {u"QBrush Palette Position", Type::point, 32767, 32767, 1},
    {u"QBrush Palette Visible", Type::flag, 1, 0, 0},
    {u"QBrush Palette Dock Position", Type::integer, 4, 0, 1},
    {u"QBrush Palette Size", Type::point, 32767, 32767, 1},
    {u"QBrush Library Position", Type::point, 32767, 32767, 1},
    {u"QBrush Library Visible", Type::flag, 0, 0, 0},
    {u"QBrush Library Size", Type::point, 32767, 32767, 1},
    {u"New Color Editor Position", Type::point, 32767, 32767, 2},
    {u"New Color Editor Visible", Type::flag, 0, 0, 0},
    {u"New Color Editor Expanded", Type::flag, 1, 0, 2},
    {u"Custom Colors Editor Position", Type::point, 32767, 32767, 2},
    {u"Custom Colors Editor Size", Type::point, 32767, 32767, 2},
    {u"Custom Colors Editor Palette Size", Type::point, 0, 180, 2},
    {u"Custom Colors Editor Visible", Type::flag, 0, 0, 0},
    {u"Layers Editor Position", Type::point, 32767, 32767, 8},
    {u"Layers Editor Size", Type::point, 204, 575, 8},
    {u"Layers Editor Visible", Type::flag, 0, 0, 0},
    {u"Layers Editor Dock Position", Type::integer, 8, 0, 8},
    {u"Image Color Editor Position", Type::point, 32767, 32767, 8},
    {u"Image Color Editor Size", Type::point, 32767, 32767, 8},
    {u"Tool Palette Position", Type::point, 32767, 32767, 8},
    {u"Tool Palette Visible", Type::flag, 1, 0, 0},
    {u"Tool Palette Dock Position", Type::integer, 1, 0, 8},
    {u"Tool Options Panel Position", Type::point, 32767, 32767, 8},
    {u"Tool Options Panel Visible", Type::flag, 0, 0, 0},
    {u"Tool Options Panel Dock Position", Type::integer, 2, 0, 8},
    {u"Tool Options Panel Dock Target", Type::integer, 0, 0, 8},
    {u"QBrush Property Group Collapse Status", Type::uinteger, 8, 0, 1},
    {u"QColor Editor Space Open", Type::flag, 0, 0, 2},
    {u"QColor Editor Space Mode", Type::integer, 0, 0, 2},
    {u"QBrush Editor Active Tab Name", Type::text, 0, 0, 1, true},
    {u"QBrush Editor Scroll Position", Type::integer, 0, 0, 1, true},
};
// Catches a missing or surplus row, but not two rows in the wrong order.
static_assert(std::size(kRows) == Manager::kValueCount, "one row per value");

// Window number to its position value; -1 for the two numbers without a window.
constexpr int kPositions[] = {Manager::kBrushEditorPosition,  Manager::kBrushPalettePosition,
                              Manager::kBrushLibraryPosition, -1,
                              Manager::kColorEditorPosition,  Manager::kLayersEditorPosition,
                              Manager::kImageColorEditorPosition, -1,
                              Manager::kToolPalettePosition,  Manager::kToolOptionsPosition,
                              Manager::kCustomColorsPosition};

// Shared by the whole process and replaced as a whole by setHooks. Each pointer is null until set,
// so it is tested before every call.
Manager::Hooks g_hooks;

}  // namespace

// Registers every row as a preference and keeps the address of the value that registration
// returns. The accessors then read and write that storage directly, with no lookup by key. The
// object finally enrols itself for preference resets.
TpAppModelessDialogManager::TpAppModelessDialogManager() {
    for (int i = 0; i < kValueCount; ++i) {
        const Row& r = kRows[i];
        switch (r.type) {
        case Type::point:
            m_values[i] = &omUserPreference::registerPoint(r.key, omPreferencePoint{r.x, r.y});
            break;
        case Type::flag:
            m_values[i] = &omUserPreference::registerBool(r.key, r.x != 0, 0);
            break;
        case Type::integer:
            m_values[i] = &omUserPreference::registerInt(r.key, r.x, 0);
            break;
        case Type::uinteger:
            m_values[i] = &omUserPreference::registerUInt(r.key, static_cast<std::uint32_t>(r.x), 0);
            break;
        case Type::text:
            m_values[i] = &omUserPreference::registerString(r.key, omString::IString(), 0);
            break;
        }
    }
    omPreferenceResetEventHandler::addHandler(this);
}

// Pairs with the addHandler call in the constructor, so the handler list keeps no pointer to a
// dead object.
TpAppModelessDialogManager::~TpAppModelessDialogManager() { omPreferenceResetEventHandler::removeHandler(this); }

TpAppModelessDialogManager& TpAppModelessDialogManager::instance() {
    // Held through a pointer and never deleted, so the manager outlives other static objects that
    // may still use it while the program exits.
    static TpAppModelessDialogManager* const manager = new TpAppModelessDialogManager;
    return *manager;
}

void TpAppModelessDialogManager::installMaker() {
    // The base class gets a function rather than an object, so installing the maker does not
    // itself create the manager or register any preference.
    TpModelessDialogManager::installMaker([]() -> TpModelessDialogManager* { return &instance(); });
}

void TpAppModelessDialogManager::setHooks(const Hooks& hooks) { g_hooks = hooks; }

const char16_t* TpAppModelessDialogManager::keyOf(Value value) { return kRows[value].key; }

// The cast relies on the row's type: asking for a value that is not a flag would read the storage
// as the wrong type. The other accessors depend on the same match.
bool TpAppModelessDialogManager::flag(Value v) const { return *static_cast<bool*>(m_values[v]); }
void TpAppModelessDialogManager::setFlag(Value v, bool on) { *static_cast<bool*>(m_values[v]) = on; }

std::int32_t TpAppModelessDialogManager::number(Value v) const {
    // Unsigned values pass through the signed interface with their bits kept. With bit 31 set the
    // result is negative, and setNumber's cast turns it back into the same bits.
    if (kRows[v].type == Type::uinteger) {
        return static_cast<std::int32_t>(*static_cast<std::uint32_t*>(m_values[v]));
    }
    return *static_cast<std::int32_t*>(m_values[v]);
}

void TpAppModelessDialogManager::setNumber(Value v, std::int32_t n) {
    if (kRows[v].type == Type::uinteger) {
        *static_cast<std::uint32_t*>(m_values[v]) = static_cast<std::uint32_t>(n);
    } else {
        *static_cast<std::int32_t*>(m_values[v]) = n;
    }
}

void TpAppModelessDialogManager::point(Value v, int& x, int& y) const {
    const auto& p = *static_cast<omPreferencePoint*>(m_values[v]);
    x = p.x;
    y = p.y;
}

void TpAppModelessDialogManager::setPoint(Value v, int x, int y) {
    *static_cast<omPreferencePoint*>(m_values[v]) = omPreferencePoint{x, y};
}

omString::IString TpAppModelessDialogManager::activeTabName() const {
    return *static_cast<omString::IString*>(m_values[kBrushEditorActiveTab]);
}

void TpAppModelessDialogManager::setActiveTabName(const omString::IString& name) {
    *static_cast<omString::IString*>(m_values[kBrushEditorActiveTab]) = name;
}

void TpAppModelessDialogManager::position(int window, int& x, int& y) const {
    // Set first, so a window without a position still gives defined results.
    x = y = 0;
    // The range is tested before the table is read. Window 4 leads to kColorEditorPosition,
    // whereas windows 3 and 7 hold -1 and are passed over.
    if (window >= 0 && window < static_cast<int>(std::size(kPositions)) && kPositions[window] >= 0) {
        point(static_cast<Value>(kPositions[window]), x, y);
    }
}

void TpAppModelessDialogManager::setPosition(int window, int x, int y) {
    if (window >= 0 && window < static_cast<int>(std::size(kPositions)) && kPositions[window] >= 0) {
        setPoint(static_cast<Value>(kPositions[window]), x, y);
    }
}

bool TpAppModelessDialogManager::isGroupCollapsed(int n) const {
    // The default status 8 has only bit 3 set, so group 4 starts collapsed and the others open.
    // The upper limit of 32 matters too, since shifting a 32-bit value by 32 or more is undefined.
    return n > 0 && n <= 32 && (static_cast<std::uint32_t>(number(kBrushGroupCollapseStatus)) >> (n - 1)) & 1u;
}

void TpAppModelessDialogManager::setGroupCollapsed(int n, bool collapsed) {
    // A group number out of range gives an empty mask, which leaves the status as it was. Starting
    // from 8, collapsing group 1 gives 9, and then opening group 4 gives 1.
    const std::uint32_t mask = n > 0 && n <= 32 ? 1u << (n - 1) : 0u;
    auto bits = static_cast<std::uint32_t>(number(kBrushGroupCollapseStatus));
    bits = collapsed ? bits | mask : bits & ~mask;
    setNumber(kBrushGroupCollapseStatus, static_cast<std::int32_t>(bits));
}

void TpAppModelessDialogManager::reopenWindows() {
    static constexpr Value order[] = {kBrushEditorVisible, kBrushLibraryVisible, kColorEditorVisible,
                                      kCustomColorsVisible, kLayersEditorVisible, kBrushPaletteVisible,
                                      kToolPaletteVisible};
    // Each flag is read just before its window is opened, so a change made while an earlier window
    // opens is taken into account. Without the hook nothing opens and the flags stay as they are.
    for (Value v : order) {
        if (flag(v) && g_hooks.openWindow != nullptr) {
            g_hooks.openWindow(v);
        }
    }
}

void TpAppModelessDialogManager::resetLayerEditorPlacement() {
    // Visibility is left out, so resetting the placement does not change whether the editor counts
    // as open.
    for (Value v : {kLayersEditorPosition, kLayersEditorSize, kLayersEditorDockPosition}) {
        omUserPreference::resetByName(kRows[v].key);
    }
}

bool TpAppModelessDialogManager::isPointOverPanel(int x, int y) const {
    // Panes are asked first; the tool windows are asked only when no pane claims the point. With
    // neither hook installed the answer is false.
    if (g_hooks.isPointOverPane != nullptr && g_hooks.isPointOverPane(x, y)) {
        return true;
    }
    return g_hooks.isPointOverToolWindow != nullptr && g_hooks.isPointOverToolWindow(x, y);
}

// Flags can be combined, and a row is reset once even if both conditions hold. With 1, all the
// brush rows go back, including the active tab and scroll position; with 16 those two stay, being
// brushOnly, while the other rows with a nonzero flag are reset. Visibility rows carry 0, so no
// combination reaches them.
void TpAppModelessDialogManager::resetPreferences(int flags) {
    for (const Row& r : kRows) {
        const bool byOwnFlag = r.resetFlag != 0 && (flags & r.resetFlag) != 0;
        const bool byLayout = r.resetFlag != 0 && !r.brushOnly && (flags & 16) != 0;
        if (byOwnFlag || byLayout) {
            omUserPreference::resetByName(r.key);
        }
    }
}
