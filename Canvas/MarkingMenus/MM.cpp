/*
 * Keeps up to seven marking menus built from the registered definitions. rebuildMenus drops the
 * old menus, brings the registry up to date and builds anew, in that order. Later changes to a
 * command item or a brush are applied in place, by walking the positions of the existing menus and
 * touching those that show the command. Menus and definitions are separate copies: edits travel
 * back to the registry only through storeMenusInDefinitions. The command manager and the file are
 * reached through g_services, whose pointers are tested before each call.
 */
#include "Canvas/MarkingMenus/MM.h"

#include "XML/PreferenceOwners/LagoonMMIO.h"

namespace {

TpMMServices g_services;

std::string menuName(int32_t i) {
    return "MM" + std::to_string(i);
}

// Every direction of every menu that shows the command.
template <class Fn>
void forEachPositionOf(const std::array<std::unique_ptr<TpMarkingMenu>, TpMM::kMenuCount>& menus, Fn&& fn) {
    for (const auto& menu : menus) {
        if (!menu) {
            continue;
        }
        // The positions are collected before the first call of fn, so fn may replace items of the
        // menu without disturbing the loop.
        std::map<int32_t, int32_t> commands;
        menu->commandsByPosition(commands);
        for (const auto& [position, command] : commands) {
            fn(*menu, position, command);
        }
    }
}

}  // namespace

void TpMMServices::install(const TpMMServices& services) {
    g_services = services;
}
const TpMMServices& TpMMServices::current() {
    return g_services;
}

TpMM::TpMM() {
    omPreferenceResetEventHandler::addHandler(this);
    // The leading :: picks the item table's callback list; inside the class the plain name means
    // the member function.
    omRTB::connect(::commandItemChanged(), this, &TpMM::commandItemChanged);
}

TpMM::~TpMM() {
    omPreferenceResetEventHandler::removeHandler(this);
    trackingCallbacks.clear();
    clearMenus();
}

// The definitions must be current before createMenus, which copies their commands into the menus.
void TpMM::rebuildMenus(bool reload) {
    clearMenus();
    refreshDefinitions(reload);
    createMenus();
}

void TpMM::clearMenus() {
    for (auto& menu : m_menus) {
        menu.reset();
    }
}

TpMarkingMenu* TpMM::menu(int32_t i) const {
    return i >= 0 && i < kMenuCount ? m_menus[size_t(i)].get() : nullptr;
}

void TpMM::refreshDefinitions(bool reload) {
    // An empty registry gets the defaults, which are saved at once whatever reload says. The file
    // is loaded only when definitions are already registered and reload is set.
    if (lagoonMMRegistry().size() == 0) {
        createDefaultDefinitions();
        if (g_services.saveFile != nullptr) {
            g_services.saveFile();
        }
    } else if (reload) {
        // Needed before loading: registerDefinition leaves existing entries alone, so without this
        // the values from the file would be ignored.
        clearDefinitionRegistry();
        if (g_services.loadFile != nullptr) {
            g_services.loadFile();
        }
    }
}

void TpMM::createDefaultDefinitions() {
    for (int32_t i = 0; i < kMenuCount; ++i) {
        TpMMDefinition definition;
        fillDefaultDefinition(i, definition);
        registerDefinition(menuName(i), definition);
    }
}

void TpMM::fillDefaultDefinition(int32_t i, TpMMDefinition& definition) {
    om::RefPtr<TpMMDefinitionMgr> provider = new TpStandardMMDefMgr;
    definition.setName(provider->menuName(i));
    definition.setTooltip(provider->menuTitle(i));
    std::string normal, disabled, rolledOver, pressed;
    provider->menuImages(i, normal, disabled, rolledOver, pressed);
    definition.setOverlayImages(normal, disabled, rolledOver, pressed);
    int32_t ids[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    provider->defaultCommands(i, ids);
    definition.setCommands(ids);
}

void TpMM::createMenus() {
    TpPindleViewController* controller =
        g_services.currentController != nullptr ? g_services.currentController() : nullptr;
    for (int32_t i = 0; i < kMenuCount; ++i) {
        createMenu(controller, i);
    }
}

void TpMM::createMenu(TpPindleViewController* controller, int32_t i) {
    if (i < 0 || i >= kMenuCount) {
        return;
    }
    // Never null: a menu the file did not contain gets a fresh entry here. That entry has no
    // commands, which leads to the defaults below.
    const TpMMDefinition* definition = definitionFor(menuName(i));
    int32_t ids[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (definition->commands.size() == 8) {
        std::copy(definition->commands.begin(), definition->commands.end(), ids);
    } else {
        // Kept at its number with the number's defaults; the file changes only when the user confirms.
        om::RefPtr<TpMMDefinitionMgr> provider = new TpStandardMMDefMgr;
        provider->defaultCommands(i, ids);
    }
    m_menus[size_t(i)] = std::make_unique<TpMarkingMenu>(controller, ids);
}

bool TpMM::executeCommand(int32_t id) {
    return g_services.executeCommand != nullptr && g_services.executeCommand(id);
}

void TpMM::updateItemStates(TpMarkingMenu* menu) {
    // Without a command manager the items keep the state they have, rather than all being
    // disabled.
    const bool hasManager = g_services.hasCommandManager != nullptr && g_services.hasCommandManager();
    if (!hasManager || menu == nullptr) {
        return;
    }
    for (const int32_t position : m_positions) {
        const int32_t command = menu->markMenu().idAtIndex(position);
        // idAtIndex gives 0 for an empty position, and also for an item that carries no command.
        if (command != 0) {
            menu->setPositionEnabled(position, g_services.canExecute != nullptr && g_services.canExecute(command));
        }
    }
}

bool TpMM::usesCommand(int32_t id) const {
    bool used = false;
    forEachPositionOf(m_menus, [&](TpMarkingMenu&, int32_t, int32_t command) { used = used || command == id; });
    return used;
}

void TpMM::replaceLibraryBrushItems() {
    // Positions with a command above 9999 take over the record of item 514. If the table has no
    // such item, the menus stay as they are.
    const TpMMItemInfo* record = commandItemExact(514);
    if (record == nullptr) {
        return;
    }
    forEachPositionOf(m_menus, [&](TpMarkingMenu& menu, int32_t position, int32_t command) {
        if (command > 9999) {
            menu.setItem(position, *record);
        }
    });
}

void TpMM::brushChanged(const TpBrushCommandInfo& info) {
    // Registered first, so the table already holds the brush's item when the menu positions are
    // set again.
    registerCommandItem(info);
    forEachPositionOf(m_menus, [&](TpMarkingMenu& menu, int32_t position, int32_t command) {
        if (command == info.id) {
            menu.setItemCommand(position, command);
        }
    });
}

void TpMM::commandItemChanged(uint32_t id) {
    forEachPositionOf(m_menus, [&](TpMarkingMenu& menu, int32_t position, int32_t command) {
        if (command == int32_t(id)) {
            menu.refreshItemCommand(position, command);
        }
    });
}

void TpMM::preferencesReset(int flags) {
    // Only the bit with value 4 counts: flags 6 resets the definitions, flags 3 does not.
    if ((flags & 4) == 0) {
        return;
    }
    for (int32_t i = 0; i < kMenuCount; ++i) {
        // Overwrites the registered definition in place. Menus already built keep their commands
        // until they are rebuilt.
        fillDefaultDefinition(i, *definitionFor(menuName(i)));
    }
}

// The counterpart of preferencesReset: it changes the open menus and leaves the definitions alone
// until storeMenusInDefinitions is called.
void TpMM::resetMenusToDefaults() {
    for (int32_t i = 0; i < kMenuCount; ++i) {
        if (!m_menus[size_t(i)]) {
            continue;
        }
        TpMMDefinition definition;
        fillDefaultDefinition(i, definition);
        m_menus[size_t(i)]->setCommands(definition.commands.data());
    }
}

void TpMM::storeMenusInDefinitions() {
    for (int32_t i = 0; i < kMenuCount; ++i) {
        if (!m_menus[size_t(i)]) {
            continue;
        }
        int32_t ids[8];
        for (int32_t k = 0; k < 8; ++k) {
            // kGridIndexes turns grid slot k into a compass index, so the ids are stored in the
            // order createMenu reads them. An empty position is stored as 0.
            ids[k] = m_menus[size_t(i)]->markMenu().idAtIndex(kGridIndexes[k]);
        }
        // Changes the registry in memory only; saving the file is a separate step.
        definitionFor(menuName(i))->setCommands(ids);
    }
}
