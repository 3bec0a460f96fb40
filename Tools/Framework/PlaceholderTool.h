#pragma once
// A registered tool whose own class has not been written yet: it answers its id and registry name, and
// whether it is a stroke modifier, and otherwise keeps TpTool's defaults apart from the active flag that
// activate and deactivate set, so that the registry's rules can be followed over it. The tool manager's
// table names the class that replaces it for each id.

#include <cstdint>

#include "Tools/Framework/CanvasTool.h"

class TpPlaceholderTool : public TpTool {
public:
    TpPlaceholderTool(omToolManager* manager, int32_t id, const char* name, bool strokeModifier)
        : TpTool(manager, false), m_id(id), m_name(name), m_strokeModifier(strokeModifier) {}

    bool activate() override {
        setActive(true);
        return true;
    }
    bool deactivate() override {
        setActive(false);
        return true;
    }
    bool isStrokeModifier() const override { return m_strokeModifier; }
    int32_t id() const override { return m_id; }
    const char* name() const override { return m_name; }

private:
    int32_t m_id;
    const char* m_name;
    bool m_strokeModifier;
};
