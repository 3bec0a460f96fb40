/*
 * Turns a constant table of rows into shared definition objects, reachable by id through a map and
 * by position through an ordered list. Both hold the same objects, so a name relabelled through
 * the list is also what a lookup by id returns. Construction runs in a fixed sequence:
 * definitions, then the order that refers to them, then the hotkey labels, which are applied by
 * walking that order. Later key changes come in through updateHotkeyLabel, which notifies
 * listeners unless a rebuild is under way.
 */
#include "UI/Panes/ToolPane/ToolItemDefinitions.h"

#include "Platform/ResourceManager.h"
#include "Toolkit/Graphics/UIImages.h"
#include "XML/PreferenceOwners/HotkeyHandler.h"

namespace {

using omString::IString;

// One constant row; the text stays as plain character pointers so that the whole table can be
// constexpr, and becomes strings only in defineItems. The flags are a sum of TpToolItemFlag bits:
// 11 is 1 + 2 + 8, 20 is 4 + 16, 72 is 8 + 64.
struct Row {
    int32_t id;
    const char* nameKey;
    int32_t commandId;
    const char* iconName;
    int32_t flags;
};

// The built-in definitions (scripts/make-tool-pane-images.py reads this table for the icons it draws).
constexpr Row kRows[] = {
    {0, "Undo (Ctrl+Z)", 532, "tool_undo", 11},
    {1, "Redo (Ctrl+Y)", 533, "tool_redo", 11},
    {2, "Select", 742, "tool_select", 32},
    {3, "Crop (C)", 540, "tool_transformcrop", 33},
    {4, "Zoom/Rotate/Move Canvas (Spacebar)", 502, "tool_panzoom", 32},
    {5, "Add Text Layer", 602, "tool_layer_text_new", 11},
    {6, "Move/Rotate/Scale Layer (V)", 589, "tool_transformlayer", 32},
    {7, "Ruler (R)", 604, "tool_ruler", 72},
    {8, "Ellipse (E)", 605, "tool_ellipse", 72},
    {9, "Symmetry", 743, "tool_symmetry", 72},
    {11, "Free", 612, "tool_no_shapes", 20},
    {12, "Line", 608, "tool_line", 20},
    {13, "Rectangle", 609, "tool_rectangle", 20},
    {14, "Polyline", 611, "tool_polyline", 20},
    {15, "Oval", 610, "tool_oval", 20},
    {16, "Layers", 504, "tool_layerEditor", 10},
    {17, "Brush Palette", 513, "tool_brushEditor", 10},
    {18, "Color Editor", 559, "tool_colorEditor", 10},
    {20, "French Curve (F)", 637, "tool_french_curve", 72},
    {21, "Transform", 683, "tool_warp", 32},
    {22, "Steady Stroke", 638, "tool_smooth", 20},
    {23, "Flood Fill", 687, "tool_floodFill", 32},
    {24, "Perspective Guides (P)", 690, "tool_perspective_guides", 72},
    {25, "Draw style", 691, "tool_styles", 20},
    {26, "Deselect (Ctrl+D)", 508, "select_deselect", 11},
    {27, "Quick Transform", 749, "tool_quick_transformlayer", 32},
    {28, "Lasso Select (L)", 503, "tool_lasso", 32},
    {29, "Predictive Stroke", 2060, "tool_predictive", 20},
    {30, "Guides", 880, "tool_guides", 72},
    {31, "Curve Ruler (U)", 881, "tool_curveruler", 72},
    {32, "When enabled, only draw with pen", 882, "tool_pen", 10},
    {33, "Image Adjustments", 883, "tool_Image_adjust", 20},
    {35, "Custom Colors", 885, "tool_colorSwatchEditor", 10},
    {37, "Automatically hide the user interface when drawing", 2511, "UI_timer_off", 20},
};

// Tool item ids from left to right, with -2 for a separator. Items defined above but not listed
// here, such as 7 or 12, can still be looked up by id, but hotkey updates do not reach their names
// because those walk this order.
constexpr int32_t kOrder[] = {0,  1,  -2, 4,  -2, 2,  26, -2, 3,  27, 21, 23, 5,  -2, 30,
                              24, 9,  -2, 32, -2, 22, 29, 25, -2, 37, 16, 17, 18, 35};

IString utf8(const char* text) { return IString(text, omString::kUTF8Encoding); }

}  // namespace

ToolItemDefinitionTable& toolItemDefinitions() {
    static ToolItemDefinitionTable table;
    return table;
}

ToolItemDefinitionTable::ToolItemDefinitionTable() {
    defineItems();
    buildOrder();
    // Set around the refresh so that names changing in bulk emit no signal for each entry.
    m_refreshing = true;
    refreshHotkeyLabels();
    m_refreshing = false;
}

void ToolItemDefinitionTable::defineItems() {
    omResourceManager* resources = uiResourceManager();
    for (const Row& row : kRows) {
        // The key text is looked up in the resources once, here; rebuild does not run this again,
        // so names keep the language they were first read in.
        defineItem(row.id, row.flags, row.commandId, row.iconName, resources->localizedString(utf8(row.nameKey)));
    }
}

void ToolItemDefinitionTable::defineItem(int32_t id, int32_t flags, int32_t commandId, const char* iconName,
                                         const IString& name) {
    // The separator id must stay out of the map: buildOrder relies on the failed lookup to give
    // every separator its own placeholder.
    if (id == kSeparatorId) {
        return;
    }
    m_definitions[id] = new ToolItemDefinition(id, commandId, name, utf8(iconName), flags);
}

void ToolItemDefinitionTable::buildOrder() {
    m_order.reserve(std::size(kOrder));
    for (int32_t id : kOrder) {
        auto it = m_definitions.find(id);
        if (it != m_definitions.end()) {
            // Shares the object in the map and does not copy it, which keeps lookups by id and by
            // position in agreement.
            m_order.push_back(it->second);
        } else {
            // Each separator (and any id without a definition) is a placeholder of its own.
            m_order.push_back(new ToolItemDefinition(id, -1, IString(), IString(), 0));
        }
    }
}

// The returned pointer is borrowed from the map. Separators have no definition, so -2 gives null
// and commandFor(-2) gives -1.
const ToolItemDefinition* ToolItemDefinitionTable::find(int32_t id) const {
    auto it = m_definitions.find(id);
    return it != m_definitions.end() ? it->second.get() : nullptr;
}

// This and the other lookups by position use at(), so an index outside the order throws
// std::out_of_range; a negative one becomes a huge size_t and throws as well.
int32_t ToolItemDefinitionTable::idAt(int32_t index) const { return m_order.at(size_t(index))->id; }

IString ToolItemDefinitionTable::nameAt(int32_t index) const { return m_order.at(size_t(index))->name; }

int32_t ToolItemDefinitionTable::flagsAt(int32_t index) const { return m_order.at(size_t(index))->flags; }

void ToolItemDefinitionTable::imagesAt(int32_t index, IString& normal, IString& hover, IString& pressed) const {
    const ToolItemDefinition& entry = *m_order.at(size_t(index));
    buttonImageNames(entry.flags, entry.iconName, normal, hover, pressed);
}

int32_t ToolItemDefinitionTable::commandFor(int32_t id) const {
    const ToolItemDefinition* entry = find(id);
    return entry != nullptr ? entry->commandId : -1;
}

int32_t ToolItemDefinitionTable::flagsFor(int32_t id) const {
    const ToolItemDefinition* entry = find(id);
    return entry != nullptr ? entry->flags : 0;
}

IString ToolItemDefinitionTable::nameFor(int32_t id) const {
    const ToolItemDefinition* entry = find(id);
    return entry != nullptr ? entry->name : IString();
}

void ToolItemDefinitionTable::imagesFor(int32_t id, IString& normal, IString& hover, IString& pressed) const {
    const ToolItemDefinition* entry = find(id);
    if (entry == nullptr) {
        normal = hover = pressed = IString();
        return;
    }
    buttonImageNames(entry->flags, entry->iconName, normal, hover, pressed);
}

void ToolItemDefinitionTable::buttonImageNames(int32_t flags, const IString& iconName, IString& normal, IString& hover,
                                               IString& pressed) {
    // The outputs are cleared before iconName is read, so none of them may be the same string as
    // iconName. An empty icon name, as separators have, leaves all three empty.
    normal = hover = pressed = IString();
    if (iconName.isEmpty()) {
        return;
    }
    normal = utf8((std::string(iconName.asUTF8()) + ".png").c_str());
    hover = u"bk_tool_over.png";
    pressed = u"bk_tool_press.png";
    // This test comes first and outranks the others: Undo (flags 11) also has the momentary bit
    // but keeps bk_tool_press.png. Layers (10) goes on to use its own normal picture when pressed,
    // Line (20) and Ruler (72) get bk_tool_active.png, and Select (32) matches no test and keeps
    // bk_tool_press.png.
    if ((flags & toolItemCanDisable) != 0) {
        return;
    }
    if ((flags & toolItemMomentary) != 0) {
        pressed = normal;
    } else if ((flags & (toolItemCommandOnly | toolItemStrokeStyle)) != 0) {
        pressed = u"bk_tool_active.png";
    }
}

// Stops at the first entry in pane order that runs the command, so a second entry with the same
// command would keep its old label. Command 532, for example, relabels item 0.
void ToolItemDefinitionTable::updateHotkeyLabel(int32_t commandId, int32_t key) {
    for (const om::RefPtr<ToolItemDefinition>& entry : m_order) {
        if (entry->commandId != commandId) {
            continue;
        }
        TpHotkeyHandler::createInstance();
        TpHotkeyHandler* handler = TpHotkeyHandler::instance();
        if (handler == nullptr) {
            return;
        }
        // The new label is made from the current name, which may already carry a shortcut, and not
        // from the original localized text.
        const IString label = handler->labelWithKey(entry->name, 1, key);
        // Comparing first means that applying the same key again changes nothing and emits
        // nothing. The signal carries the tool item id, not the command or the position.
        if (!(label == entry->name)) {
            entry->name = label;
            if (!m_refreshing) {
                nameChanged.emitUInt(uint32_t(entry->id));
            }
        }
        return;
    }
}

void ToolItemDefinitionTable::refreshHotkeyLabels() {
    TpHotkeyHandler::createInstance();
    TpHotkeyHandler* handler = TpHotkeyHandler::instance();
    if (handler == nullptr) {
        return;
    }
    // A copy: the labels' updates must not walk a map the handler might rebuild meanwhile.
    const std::map<int32_t, std::vector<int32_t>> bindings = handler->bindings();
    for (const auto& [command, keys] : bindings) {
        // A binding whose list the user emptied means no key: the name loses its shortcut part.
        updateHotkeyLabel(command, keys.empty() ? 0 : keys.front());
    }
}

// Reuses the definitions in the map and makes only the placeholders anew. No nameChanged is
// emitted for labels that change here, so whoever calls this must read the names again.
void ToolItemDefinitionTable::rebuild() {
    m_order.clear();
    buildOrder();
    m_refreshing = true;
    refreshHotkeyLabels();
    m_refreshing = false;
}
