#pragma once
// The lagoon marking-menu definitions and their file ("LagoonMMDefinition.xml") as the preference
// files reach them.
//
// The definitions live in one process-wide registry by name. The marking-menu subsystem installs
// the maker of its file object at start-up; until then the marking-menu steps of the preference
// files do nothing. Header-only, so that the settings layer reaches them without linking the
// marking menus.

#include <memory>

#include "XML/PersistentData.h"

// The process-wide registry of marking-menu definitions by name, made on first use.
inline omPersistentDataRegistry& lagoonMMRegistry() {
    static omPersistentDataRegistry registry;
    return registry;
}

// Reader and writer of the marking-menu file: read fills the registry, write writes it.
class TpLagoonMMIO : public omPersistentDataIO {
public:
    // A new file object from the installed maker; null while none is installed.
    static std::unique_ptr<TpLagoonMMIO> create() {
        return std::unique_ptr<TpLagoonMMIO>(s_maker != nullptr ? s_maker() : nullptr);
    }
    static void installMaker(TpLagoonMMIO* (*maker)()) { s_maker = maker; }

private:
    static inline TpLagoonMMIO* (*s_maker)() = nullptr;
};
