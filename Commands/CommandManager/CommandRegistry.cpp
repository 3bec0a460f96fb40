/*
 * Turns a constant table of ids and English names into a map of reference-counted controls, once,
 * on the first call of commandRegistry(). A control looks up its localized name when it is built;
 * its shortcut text starts empty and comes later from the hotkey handler, for one command or for
 * the whole map. Labels and menu texts are put together when first asked for and dropped when the
 * shortcut changes. The lookups by id go through command(), so an unknown id ends in a null
 * control and a neutral answer.
 */
#include "Commands/CommandManager/CommandRegistry.h"

#include <iterator>

#include "Platform/ResourceManager.h"
#include "XML/PreferenceOwners/HotkeyHandler.h"

using omString::IString;

namespace {

// The registered commands. Four names repeat: the first of each pair picks a selection shape, the
// second a drawing shape ("Select" 506 and 742 both select).
constexpr TpRegisteredCommand kRegisteredCommands[] = {
    {541, u"New"},
    {542, u"Open..."},
    {543, u"Save"},
    {2000, u"Save As..."},
    {2002, u"Page Setup..."},
    {2003, u"Print..."},
    {587, u"Previous Image"},
    {585, u"Next Image"},
    {2004, u"Exit"},
    {2010, u"Preferences..."},
    {532, u"Undo"},
    {533, u"Redo"},
    {538, u"Cut"},
    {535, u"Copy"},
    {536, u"Copy Merged"},
    {537, u"Paste"},
    {534, u"Clear"},
    {507, u"Select All"},
    {503, u"Lasso Select"},
    {506, u"Select"},
    {742, u"Select"},
    {688, u"Rectangle"},
    {689, u"Lasso"},
    {2020, u"Oval"},
    {2021, u"Polyline"},
    {2022, u"Magic Wand"},
    {508, u"Deselect"},
    {2023, u"Invert Selection"},
    {888, u"Draw Outline"},
    {540, u"Crop"},
    {589, u"Move/Rotate/Scale Layer"},
    {749, u"Quick Transform"},
    {683, u"Transform"},
    {2050, u"Scale"},
    {2051, u"Distort"},
    {687, u"Flood Fill"},
    {684, u"Solid Fill"},
    {685, u"Linear Fill"},
    {686, u"Radial Fill"},
    {889, u"Lasso Fill"},
    {880, u"Guides"},
    {604, u"Ruler"},
    {881, u"Curve Ruler"},
    {605, u"Ellipse"},
    {637, u"French Curve"},
    {690, u"Perspective Guides"},
    {743, u"Symmetry"},
    {606, u"Symmetry X"},
    {607, u"Symmetry Y"},
    {2031, u"Free Symmetry"},
    {2030, u"Radial Symmetry"},
    {691, u"Draw style"},
    {608, u"Line"},
    {609, u"Rectangle"},
    {610, u"Oval"},
    {611, u"Polyline"},
    {612, u"Free"},
    {638, u"Steady Stroke"},
    {2060, u"Predictive Stroke"},
    {2100, u"Diagonal line"},
    {602, u"Add Text Layer"},
    {590, u"Add Layer"},
    {736, u"Add Group"},
    {593, u"Merge With Below"},
    {2082, u"Change brush properties"},
    {2083, u"Change brush opacity"},
    {2084, u"Adjust brush slant"},
    {2080, u"Decrease brush size"},
    {2081, u"Increase brush size"},
    {505, u"Switch between 2 brushes"},
    {2101, u"Drawing without pressure"},
    {2040, u"Color Picker"},
    {2041, u"Toggle Transparent Color"},
    {502, u"Zoom/Rotate/Move Canvas"},
    {501, u"Fit to View"},
    {500, u"Actual Size"},
    {2156, u"Rotate canvas left"},
    {2155, u"Rotate canvas right"},
    {2110, u"Previous frame"},
    {2111, u"Next frame"},
    {2120, u"Previous keyframe"},
    {2121, u"Next keyframe"},
    {2115, u"Add keyframe (on next frame)"},
    {2125, u"Play/Stop"},
    {504, u"Layers"},
    {513, u"Brush Palette"},
    {2510, u"Toggle Brush Library"},
    {559, u"Color Editor"},
    {884, u"Color Harmony Editor"},
    {885, u"Color Swatch Editor"},
    {2501, u"Toggle Title Bar on/off"},
    {2500, u"Show/Hide Lagoon"},
    {2502, u"Show/Hide UI"},
};

// Asks for the resource manager's instance first when there is no current one, then tests the
// pointer again. If it is still null the English key itself is the result, so a name is not lost.
IString commandRegistryLocalized(const IString& key) {
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}

// Callers still test the result for null and then treat the shortcut text as empty.
TpHotkeyHandler* hotkeyHandler() {
    TpHotkeyHandler::createInstance();
    return TpHotkeyHandler::instance();
}

}  // namespace

// The pointer leads into a constant table that lives as long as the program, so the caller must
// not free it. The rows keep the table's order, unlike forEachCommand, which goes by id.
const TpRegisteredCommand* registeredCommands(int32_t& count) {
    count = static_cast<int32_t>(std::size(kRegisteredCommands));
    return kRegisteredCommands;
}

// ---- TpCommandControl -------------------------------------------------------------------------------

TpCommandControl::TpCommandControl(int32_t id, int32_t group, const IString& name, const IString& iconName)
    : m_id(id), m_group(group), m_name(name), m_localizedName(commandRegistryLocalized(name)), m_iconName(iconName) {}

// Shared body of label() and menuText(). An empty cache means "not built yet", so a filled one is
// returned untouched. With the name "Undo" and the shortcut "Ctrl+Z", the label format gives "Undo
// (Ctrl+Z)"; without a shortcut both texts are just "Undo".
const IString& TpCommandControl::cachedText(IString& cache, const char16_t* format) {
    if (!cache.isEmpty() || m_localizedName.isEmpty()) {
        return cache;
    }
    if (m_shortcutText.isEmpty()) {
        cache = m_localizedName;
    } else {
        // The format must take exactly two strings, the name first and the shortcut second.
        cache.sprintf(format, m_localizedName.c_str(), m_shortcutText.c_str());
    }
    return cache;
}

const IString& TpCommandControl::label() { return cachedText(m_labelCache, u"%S (%S)"); }

const IString& TpCommandControl::menuText() { return cachedText(m_menuTextCache, u"%S\t%S"); }

// The three strings are left untouched when the result is false. The hover image is the same for
// every command; the group only decides the pressed image.
bool TpCommandControl::buttonImages(IString& normal, IString& over, IString& pressed) const {
    if (m_iconName.isEmpty()) {
        return false;
    }
    normal = m_iconName;
    normal += u".png";
    over = u"bk_tool_over.png";
    pressed = u"bk_tool_press.png";
    // The flags are tested in order of precedence. Group 0x3 stops here and keeps
    // bk_tool_press.png, 0x12 takes the 0x2 branch and shows the normal image, and 0x8 or 0x10
    // without the lower two flags gives bk_tool_active.png. Group 0 also keeps bk_tool_press.png.
    if ((m_group & 0x1) != 0) {
        return true;
    }
    if ((m_group & 0x2) != 0) {
        pressed = normal;
    } else if ((m_group & 0x18) != 0) {
        pressed = u"bk_tool_active.png";
    }
    return true;
}

bool TpCommandControl::setShortcutText(const IString& text) {
    if (text == m_shortcutText) {
        return false;
    }
    m_shortcutText = text;
    // Both caches contain the shortcut, and emptying them is what makes cachedText build them
    // again. References returned earlier by label() and menuText() point at these strings, so
    // their text changes too.
    m_labelCache.erase();
    m_menuTextCache.erase();
    return true;
}

// ---- TpCommandRegistry ------------------------------------------------------------------------------

TpCommandRegistry::TpCommandRegistry() = default;

// Drops the registry's own references to the controls, then the listeners. A control that a caller
// still holds through a RefPtr outlives the registry.
TpCommandRegistry::~TpCommandRegistry() {
    m_commands.clear();
    shortcutChanged.clear();
}

// Running it again adds nothing, because registerCommand skips ids it already knows.
void TpCommandRegistry::fillCommandRegistry() {
    for (const TpRegisteredCommand& entry : kRegisteredCommands) {
        registerCommand(entry.id, 0, IString(entry.name), IString());
    }
}

void TpCommandRegistry::registerCommand(int32_t id, int32_t group, const IString& name, const IString& iconName) {
    // Tested before the control is built, so a repeated id costs no localization lookup.
    if (m_commands.count(id) != 0) {
        return;
    }
    m_commands.emplace(id, om::RefPtr<TpCommandControl>(new TpCommandControl(id, group, name, iconName)));
}

// The returned reference keeps the control alive for as long as the caller holds it.
om::RefPtr<TpCommandControl> TpCommandRegistry::command(int32_t id) const {
    const auto found = m_commands.find(id);
    return found != m_commands.end() ? found->second : om::RefPtr<TpCommandControl>();
}

IString TpCommandRegistry::commandName(int32_t id) const {
    const om::RefPtr<TpCommandControl> control = command(id);
    return control ? control->name() : IString();
}

IString TpCommandRegistry::localizedCommandName(int32_t id) const {
    const om::RefPtr<TpCommandControl> control = command(id);
    return control ? control->localizedName() : IString();
}

int32_t TpCommandRegistry::commandGroup(int32_t id) const {
    const om::RefPtr<TpCommandControl> control = command(id);
    return control ? control->group() : 0;
}

IString TpCommandRegistry::commandLabel(int32_t id) const {
    const om::RefPtr<TpCommandControl> control = command(id);
    return control ? control->label() : IString();
}

IString TpCommandRegistry::commandMenuText(int32_t id) const {
    const om::RefPtr<TpCommandControl> control = command(id);
    return control ? control->menuText() : IString();
}

// For an unknown id the three strings stay as the caller passed them.
bool TpCommandRegistry::commandButtonImages(int32_t id, IString& normal, IString& over, IString& pressed) const {
    const om::RefPtr<TpCommandControl> control = command(id);
    return control && control->buttonImages(normal, over, pressed);
}

// True says that the id is known, not that its shortcut changed.
bool TpCommandRegistry::setCommandShortcutFromKey(int32_t id, int32_t keyCode, bool silent) {
    const om::RefPtr<TpCommandControl> control = command(id);
    if (!control) {
        return false;
    }
    TpHotkeyHandler* handler = hotkeyHandler();
    const IString text = handler != nullptr ? handler->keyText(keyCode) : IString();
    // The text is stored before silent is looked at, so a silent call still updates the command.
    // Listeners run after the store and read the new label.
    if (control->setShortcutText(text) && !silent) {
        shortcutChanged.emitInt(id);
    }
    return true;
}

// Without a hotkey handler each command's shortcut text becomes empty. Listeners run inside the
// loop, so commands with higher ids may still carry their old text at that moment.
void TpCommandRegistry::refreshCommandShortcuts(bool silent) {
    TpHotkeyHandler* handler = hotkeyHandler();
    for (const auto& [id, control] : m_commands) {
        const IString text = handler != nullptr ? handler->commandHotkeyText(id, false) : IString();
        if (control->setShortcutText(text) && !silent) {
            shortcutChanged.emitInt(id);
        }
    }
}

TpCommandRegistry& commandRegistry() {
    static TpCommandRegistry registry;
    // A second static runs the fill exactly once, after the registry is constructed. Code reached
    // from the fill must not call commandRegistry(): re-entering the initialization of this static
    // is undefined in C++.
    static const bool filled = (registry.fillCommandRegistry(), true);
    (void)filled;
    return registry;
}
