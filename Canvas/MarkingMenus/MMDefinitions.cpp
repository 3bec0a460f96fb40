/*
 * Supplies the built-in values for each menu number and the access to the registry of definitions
 * by name. The two lookups differ in what they do for a missing name: definitionFor creates an
 * entry with the constructor's values, registerDefinition one with the given values. For a name
 * that exists both return the stored definition unchanged. The pointers lead into the registry
 * entry, so writing through them changes what is registered.
 */
#include "Canvas/MarkingMenus/MMDefinitions.h"

#include "XML/PreferenceOwners/LagoonMMIO.h"

std::string TpMMDefinitionMgr::menuName(int32_t i) {
    return "MM" + std::to_string(i);
}

std::string TpMMDefinitionMgr::menuTitle(int32_t i) {
    static const char* const kTitles[7] = {"Tools | Views", "Brushes", "Colors", "Edit", "Files",
                                           "Interface Controls", "Interface Controls"};
    return i >= 0 && i < 7 ? kTitles[i] : "";
}

void TpMMDefinitionMgr::menuImages(int32_t i, std::string& normal, std::string& disabled, std::string& rolledOver,
                                   std::string& pressed) {
    static const char* const kBases[7] = {"ToolsMM", "BrushesMM", "ColoursMM", "EditMM",
                                          "FileMM",  "NubMM",     "NubMMRight"};
    if (i < 0 || i > 6) {
        return;
    }
    const std::string base = kBases[i];
    normal = base + ".png";
    // The disabled state shares the normal picture: number 0 gives ToolsMM.png for both,
    // ToolsMM_over.png and ToolsMM_pressed.png.
    disabled = normal;
    rolledOver = base + "_over.png";
    pressed = base + "_pressed.png";
}

void TpStandardMMDefMgr::defaultCommands(int32_t i, int32_t ids[8]) {
    // The row is the menu number and the column the grid slot, so the west slot of menu 1 is
    // kDefaults[1][3], command 505. A 0 means that the slot has no command.
    static const int32_t kDefaults[7][8] = {
        {500, 502, 501, 607, 604, 606, 504, 605},  // Tools | Views
        {517, 514, 516, 505, 509, 510, 513, 511},  // Brushes
        {558, 556, 570, 557, 566, 560, 584, 562},  // Colors
        {589, 506, 503, 540, 534, 538, 537, 535},  // Edit
        {542, 543, 541, 587, 585, 550, 544, 551},  // Files
        {552, 574, 578, 554, 582, 555, 2503, 576},  // Interface Controls (nub, lagoon on the left)
        {579, 575, 0, 583, 0, 581, 2503, 0},        // Interface Controls (nub, lagoon on the right)
    };
    // The array is left untouched here, which is why callers fill it with zeros first.
    if (i < 0 || i > 6) {
        return;
    }
    for (int32_t k = 0; k < 8; ++k) {
        ids[k] = kDefaults[i][k];
    }
}

omString::IString registryName(const std::string& name) {
    return omString::IString(name.c_str(), omString::kUTF8Encoding);
}

TpMMDefinition* definitionFor(const std::string& name) {
    omPersistentDataRegistry& registry = lagoonMMRegistry();
    const omString::IString key = registryName(name);
    if (auto* data = dynamic_cast<TpLagoonMMData*>(registry.find(key))) {
        return &data->definition;
    }
    // Also reached when the key holds an entry of another type, which is then replaced.
    auto* data = new TpLagoonMMData(key);
    registry.replace(key, data);
    return &data->definition;
}

TpMMDefinition* registerDefinition(const std::string& name, const TpMMDefinition& definition) {
    omPersistentDataRegistry& registry = lagoonMMRegistry();
    const omString::IString key = registryName(name);
    if (auto* data = dynamic_cast<TpLagoonMMData*>(registry.find(key))) {
        // The first registration wins and the new definition is ignored. To take in changed
        // values, clear the registry first or write through the returned pointer.
        return &data->definition;
    }
    auto* data = new TpLagoonMMData(key);
    data->definition.name = definition.name;
    data->definition.tooltip = definition.tooltip;
    data->definition.overlayImages = definition.overlayImages;
    data->definition.commands = definition.commands;
    registry.replace(key, data);
    return &data->definition;
}

void clearDefinitionRegistry() {
    lagoonMMRegistry().clear();
}
