#pragma once
// The seven marking menus' definitions: the defaults of each menu number (its registered name, title,
// lagoon images and eight commands), the definition record, and the process-wide registry by name that
// the marking-menu file reads and writes.

#include <cstdint>
#include <string>
#include <vector>

#include "Base/ReferenceCount.h"
#include "XML/PersistentData.h"

// The defaults of menu number i (0..6); numbers outside leave the outputs as they were.
class TpMMDefinitionMgr : public om::ReferenceCount {
public:
    virtual std::string menuName(int32_t i);
    virtual std::string menuTitle(int32_t i);
    virtual void menuImages(int32_t i, std::string& normal, std::string& disabled, std::string& rolledOver,
                            std::string& pressed);
    // Grid order: north-west, north, north-east, west, east, south-west, south, south-east.
    virtual void defaultCommands(int32_t i, int32_t ids[8]) = 0;
};

class TpStandardMMDefMgr : public TpMMDefinitionMgr {
public:
    void defaultCommands(int32_t i, int32_t ids[8]) override;
};

class TpMMDefinition {
public:
    virtual ~TpMMDefinition() = default;
    std::string name = "MM: no name";
    std::string tooltip = "MM: no tooltip";
    std::vector<std::string> overlayImages;  // none, or normal, disabled, rolledOver, pressed
    std::vector<int32_t> commands;           // none, or eight in grid order

    void setName(const std::string& text) { name = text; }
    void setTooltip(const std::string& text) { tooltip = text; }
    void setOverlayImages(const std::string& normal, const std::string& disabled, const std::string& rolledOver,
                          const std::string& pressed) {
        overlayImages = {normal, disabled, rolledOver, pressed};
    }
    void setCommands(const int32_t ids[8]) { commands.assign(ids, ids + 8); }
};

// A registry entry holding one definition.
class TpLagoonMMData : public omPersistentData {
public:
    explicit TpLagoonMMData(const omString::IString& name) : omPersistentData(name) {}
    TpMMDefinition definition;
};

// The registered definition of the name; a name without one gets a default entry, registered.
TpMMDefinition* definitionFor(const std::string& name);
// The definition registered under the name, or a new entry holding a copy of definition.
TpMMDefinition* registerDefinition(const std::string& name, const TpMMDefinition& definition);
void clearDefinitionRegistry();
omString::IString registryName(const std::string& name);
