#pragma once
// The command manager: the one entry point that runs a command id. Menus, hotkeys, marking menus, the
// lagoon and the panes hand it ids; it refuses a second command while one runs, tests the id's
// availability, commits pending tool edits unless the id must not, dispatches the id (mostly to a
// recordable action or a command handler) and refreshes the cursor. The application creates one at
// construction and keeps it for the life of the process. Main thread only.

#include <cstdint>

#include "Base/PaintColor.h"

struct TpActionRequest;

class TpCommandManager {
public:
    TpCommandManager() = default;
    virtual ~TpCommandManager() = default;
    TpCommandManager(const TpCommandManager&) = delete;
    TpCommandManager& operator=(const TpCommandManager&) = delete;

    // Runs a command. False only for an id that nothing handles (Clear included when it maps to no
    // command), for refused frame commands and for the enter key without a flipbook; a refused or ignored
    // command, and any call while a command runs, answers true.
    bool executeCommand(int32_t id);
    // The availability rule of the id; true for every id the rules do not name, -1 and brush commands
    // included.
    bool canExecute(int32_t id) const;
    // The cancel key (9003); false for any other id.
    bool cancel(int32_t id);

    // 556 to 573 except 559, and 584.
    static bool isColorCommand(int32_t id);
    // Runs a colour command, then the refresh after a command.
    void colorOfCommand(int32_t id);
    void applyColorCommand(const PaintColor& color);
    // False for the ids that must not commit pending tool edits before they run.
    static bool commandFinishesPendingEdits(int32_t id);

    // Commands that act while their key is held; the hotkey handler drives them through begin and end.
    static bool isHoldCommand(int32_t id);
    // False for -1 and for ids they do not handle.
    bool beginHoldCommand(int32_t id);
    bool endHoldCommand(int32_t id);

    // Submits the lagoon layout action (performed and recorded).
    void submitNubAction(bool isNub, bool isFullScreen, bool isLeftHanded);

    // A brush command by its own number: black replaces the transparent colour first when the tool
    // registered under that number ignores the paint colour; then the brush changes and the brush tool
    // becomes current. The dispatcher runs it for items the command item table binds to a brush.
    void runBrushCommand(int32_t brushCommand);

    // True while executeCommand runs.
    bool isExecuting() const { return executing; }

private:
    // applyColorCommand; submits `kept` when the palette leaves the colour as it is and kept holds it.
    void applyColor(const PaintColor& color, const TpActionRequest* kept);
    // The window controller's after-command hook and cursor refresh.
    void refresh();

    bool executing = false;
};
