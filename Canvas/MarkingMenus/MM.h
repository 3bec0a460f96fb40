#pragma once
// The application's marking-menu set: the seven menus "MM0" to "MM6" made afresh from their registered
// definitions before every opening, handed out by number, their items kept in step with the command
// item table and brush changes, and the chosen command run through the command manager.
//
// A menu keeps its number: a definition that lost its commands (a hand-edited file) shows the default
// commands of its number, so the lagoon's spots and the stored file never shift by one.

#include <array>
#include <cstdint>
#include <memory>

#include "Base/CallbackList.h"
#include "Canvas/MarkingMenus/MarkingMenu.h"
#include "Canvas/MarkingMenus/MMDefinitions.h"
#include "XML/UserPreferences.h"

class TpPindleViewController;

// The command manager and the marking-menu file as the set reaches them; the program installs the
// application's (tests install fakes). Missing entries answer "cannot" and do nothing.
struct TpMMServices {
    bool (*canExecute)(int32_t id) = nullptr;
    bool (*executeCommand)(int32_t id) = nullptr;
    bool (*hasCommandManager)() = nullptr;
    void (*loadFile)() = nullptr;
    void (*saveFile)() = nullptr;
    TpPindleViewController* (*currentController)() = nullptr;

    static void install(const TpMMServices& services);
    static const TpMMServices& current();
};

class TpMM : public omPreferenceResetEventHandler {
public:
    static constexpr int32_t kMenuCount = 7;

    TpMM();
    ~TpMM() override;
    TpMM(const TpMM&) = delete;
    TpMM& operator=(const TpMM&) = delete;

    void resetPreferences(int flags) override { preferencesReset(flags); }

    void rebuildMenus(bool reload);
    void clearMenus();
    void createMenus();
    void createMenu(TpPindleViewController* controller, int32_t i);
    TpMarkingMenu* menu(int32_t i) const;

    void refreshDefinitions(bool reload);
    void createDefaultDefinitions();
    static void fillDefaultDefinition(int32_t i, TpMMDefinition& definition);

    bool executeCommand(int32_t id);
    void updateItemStates(TpMarkingMenu* menu);
    bool usesCommand(int32_t id) const;
    void replaceLibraryBrushItems();
    void brushChanged(const TpBrushCommandInfo& info);
    void commandItemChanged(uint32_t id);
    void preferencesReset(int flags);
    void resetMenusToDefaults();
    void storeMenusInDefinitions();

    CallbackList trackingCallbacks;

private:
    std::array<std::unique_ptr<TpMarkingMenu>, kMenuCount> m_menus;
    const int32_t m_positions[8] = {4, 2, 0, 14, 12, 10, 8, 6};
};
