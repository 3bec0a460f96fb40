#pragma once
// Tool groups: a tool that stands for a small set of member tools (the shape tools) or commands (the
// image adjustments), shown as a row of buttons in the tool options bar. The group's options controller
// fills the bar when the group becomes active and empties it when it stops; a button of a tool member
// makes that member the group's current one, a button of a command runs the command.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Tools/Framework/CanvasTool.h"
#include "Tools/Framework/ToolOptionsPanel.h"

// One button of a group. Members of one section form one run of buttons with a separator between
// sections; for tool members the section is the buttons' exclusive-choice group.
struct TpGroupedToolMember {
    int32_t section;
    const char* icon;
    // English, localised before it is shown.
    const char* label;
    // A tool id or a command id.
    int32_t id;
};

class TpGroupedToolOptionsInterface : public IToolOptionsPanelDelegate {
public:
    virtual void populate() = 0;
    virtual void depopulate() = 0;
    virtual const std::unordered_map<int32_t, TpToolOptionButton*>& buttons() const = 0;
    virtual TpToolOptionButton* makeButton(const TpGroupedToolMember& member) = 0;
    virtual bool runsCommands() const = 0;
};

// The controller of a group of tools: toggle buttons, the current member's switched on.
class TpGroupedToolOptionsController : public TpGroupedToolOptionsInterface {
public:
    TpGroupedToolOptionsController(TpTool* owner, std::vector<TpGroupedToolMember> members);

    // Makes the member the owner's current one.
    void buttonClicked(int32_t itemId) override;
    void panelCleared() override { m_buttons.clear(); }
    void populate() override;
    void depopulate() override;
    const std::unordered_map<int32_t, TpToolOptionButton*>& buttons() const override { return m_buttons; }
    TpToolOptionButton* makeButton(const TpGroupedToolMember& member) override;
    bool runsCommands() const override { return false; }

    const std::vector<TpGroupedToolMember>& members() const { return m_members; }

protected:
    TpTool* owner() const { return m_owner; }
    TpToolOptionsPanelController* panel() const { return m_panel; }
    static omString::IString localized(const char* label);

private:
    TpTool* m_owner;
    std::vector<TpGroupedToolMember> m_members;
    std::unordered_map<int32_t, TpToolOptionButton*> m_buttons;
    TpToolOptionsPanelController* m_panel = nullptr;
};

// The controller of a group of commands: push buttons, each enabled while its command can run now.
class TpGroupedCommandsController : public TpGroupedToolOptionsController {
public:
    using TpGroupedToolOptionsController::TpGroupedToolOptionsController;

    // Runs the command through the application's command manager.
    void buttonClicked(int32_t itemId) override;
    void populate() override;
    TpToolOptionButton* makeButton(const TpGroupedToolMember& member) override;
    bool runsCommands() const override { return true; }

    // How commands are run and tested; the application's command manager unless a test installs its own.
    struct CommandRunner {
        bool (*execute)(int32_t id) = nullptr;
        bool (*canExecute)(int32_t id) = nullptr;
    };
    static void setCommandRunner(const CommandRunner& runner);
};

template <class Controller>
class TpGroupedTools : public TpTool {
public:
    TpGroupedTools(omToolManager* manager, int32_t groupId, const char* groupName, int32_t currentMemberId,
                   std::vector<TpGroupedToolMember> members)
        : TpTool(manager, false), m_groupId(groupId), m_currentMemberId(currentMemberId), m_groupName(groupName),
          m_controller(new Controller(this, std::move(members))) {}
    ~TpGroupedTools() override { delete m_controller; }

    // Switches the stroke modifiers off, fills the options bar and activates the current member.
    bool activate() override;
    bool deactivate() override;
    int32_t id() const override { return m_groupId; }
    const char* name() const override { return m_groupName.c_str(); }
    bool isStrokeModifier() const override { return true; }
    int32_t currentSubToolId() const override { return m_currentMemberId; }
    // Deactivates the current member and activates the new one (the group's own buttons call it, which
    // exist only while the group is active).
    void setCurrentSubTool(int32_t id) override;
    // A command's choice of member: switched to at once while the group is active, else the member its
    // next activation shows. An id that names no member is ignored.
    void chooseMember(int32_t id);
    // The options bar filled again while the group is active.
    void refreshOptions();

    Controller& controller() const { return *m_controller; }

private:
    void callMember(bool activate) const {
        if (omTool* member = toolManager()->getTool(m_currentMemberId)) {
            activate ? member->activate() : member->deactivate();
        }
    }

    int32_t m_groupId;
    int32_t m_currentMemberId;
    std::string m_groupName;
    Controller* m_controller;
};

extern template class TpGroupedTools<TpGroupedToolOptionsController>;
extern template class TpGroupedTools<TpGroupedCommandsController>;
