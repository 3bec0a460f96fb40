#pragma once
// The command context: the token that every command handler and test takes, present once the
// application's start-up has run. It carries the application's command manager, through which handlers
// run further commands. Handlers that need the context do nothing while it is absent.

class TpCommandManager;

struct TpCommandContext {
    TpCommandManager* commandManager = nullptr;

    // The application's context; null before start-up.
    static TpCommandContext* current() { return s_current; }
    // Borrowed; null removes it.
    static void install(TpCommandContext* context) { s_current = context; }

private:
    static inline TpCommandContext* s_current = nullptr;
};
