/*
 * Runs a group of tools, or of commands, behind one button, with a controller that shows the
 * members in the options panel. For tools, a click reaches the owner's setCurrentSubTool, which
 * turns the old member off and the new one on. For commands, a click goes to a replaceable runner,
 * by default the application's command manager. Activation fills the panel before it starts the
 * member, and deactivation stops the member before it empties the panel.
 */
#include "Tools/Framework/GroupedTools.h"

#include <algorithm>

#include "Commands/CommandManager/CommandManager.h"
#include "Platform/ResourceManager.h"
#include "Session/Application/Application.h"
#include "Tools/Framework/PindleToolManager.h"

namespace {

bool executeThroughApplication(int32_t id) {
    TpApplication* app = TpApplication::exists() ? TpApplication::instance() : nullptr;
    // Without an application the command is not run and the answer is false.
    return app != nullptr && app->commandManager().executeCommand(id);
}

bool canExecuteThroughApplication(int32_t id) {
    TpApplication* app = TpApplication::exists() ? TpApplication::instance() : nullptr;
    return app != nullptr && app->commandManager().canExecute(id);
}

TpGroupedCommandsController::CommandRunner& runner() {
    static TpGroupedCommandsController::CommandRunner r{&executeThroughApplication, &canExecuteThroughApplication};
    return r;
}

}  // namespace

TpGroupedToolOptionsController::TpGroupedToolOptionsController(TpTool* owner, std::vector<TpGroupedToolMember> members)
    : m_owner(owner), m_members(std::move(members)) {
    m_buttons.reserve(8);
    m_buttons.max_load_factor(1.0f);
}

omString::IString TpGroupedToolOptionsController::localized(const char* label) {
    // The label doubles as the lookup key and is shown as it stands when there is no resource
    // manager.
    const omString::IString key(label, omString::kUTF8Encoding);
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}

void TpGroupedToolOptionsController::buttonClicked(int32_t itemId) { m_owner->setCurrentSubTool(itemId); }

TpToolOptionButton* TpGroupedToolOptionsController::makeButton(const TpGroupedToolMember& member) {
    return m_panel->addToggleButton(member.id, localized(member.label), member.icon,
                                    m_owner->currentSubToolId() == member.id, member.section, "");
}

void TpGroupedToolOptionsController::populate() {
    // The panel is looked up until one is found and then kept, so a controller built before the
    // panel still works.
    if (m_panel == nullptr) {
        m_panel = TpToolOptionsPanelController::instance();
        if (m_panel == nullptr) {
            return;
        }
    }
    m_panel->clear();
    m_panel->setDelegate(this);
    if (m_members.empty()) {
        return;
    }
    for (size_t i = 0; i < m_members.size(); ++i) {
        const TpGroupedToolMember& member = m_members[i];
        // Only neighbours are compared, so members of one section must stand together: sections A,
        // A, B give one separator, while A, B, A give two.
        if (i > 0 && member.section != m_members[i - 1].section) {
            m_panel->addSeparator();
        }
        m_buttons[member.id] = makeButton(member);
    }
    m_panel->showPane();
}

void TpGroupedToolOptionsController::depopulate() {
    if (m_panel == nullptr) {
        return;
    }
    m_panel->hidePane();
    m_panel->clear();
    m_panel->setDelegate(nullptr);
}

void TpGroupedCommandsController::setCommandRunner(const CommandRunner& r) {
    // A runner with a null execute restores the application's pair.
    runner() = r.execute != nullptr ? r : CommandRunner{&executeThroughApplication, &canExecuteThroughApplication};
}

void TpGroupedCommandsController::buttonClicked(int32_t itemId) { runner().execute(itemId); }

TpToolOptionButton* TpGroupedCommandsController::makeButton(const TpGroupedToolMember& member) {
    return panel()->addButton(member.id, localized(member.label), member.icon);
}

void TpGroupedCommandsController::populate() {
    // The base call creates the buttons whose state is set next. That state is taken only here, so
    // a later change shows after another populate, for instance through refreshOptions.
    TpGroupedToolOptionsController::populate();
    for (const auto& [id, button] : buttons()) {
        if (button != nullptr) {
            button->setEnabled(runner().canExecute(id));
        }
    }
}

template <class Controller>
bool TpGroupedTools<Controller>::activate() {
    // Stroke modifiers are suspended before the group or its member becomes active.
    pindleToolManager()->suspendStrokeModifiers();
    setActive(true);
    m_controller->populate();
    setToolPaneState(true);
    if (!m_controller->runsCommands()) {
        callMember(true);
    }
    return true;
}

template <class Controller>
bool TpGroupedTools<Controller>::deactivate() {
    if (!m_controller->runsCommands()) {
        callMember(false);
    }
    setToolPaneState(false);
    m_controller->depopulate();
    setActive(false);
    return true;
}

template <class Controller>
void TpGroupedTools<Controller>::setCurrentSubTool(int32_t id) {
    // The id changes between the two calls, so the old member is turned off before the new one is
    // turned on.
    callMember(false);
    m_currentMemberId = id;
    callMember(true);
}

template <class Controller>
void TpGroupedTools<Controller>::chooseMember(int32_t id) {
    const auto& members = m_controller->members();
    // An id that is not in the group is ignored, so it can never become the current member this
    // way.
    if (std::none_of(members.begin(), members.end(), [id](const TpGroupedToolMember& m) { return m.id == id; })) {
        return;
    }
    if (!isActive()) {
        // An inactive group only remembers the choice; the member starts with the next activate.
        m_currentMemberId = id;
    } else if (id != m_currentMemberId) {
        setCurrentSubTool(id);
        // The choice did not come from a panel button, so the buttons are rebuilt to show the new
        // member as on.
        m_controller->populate();
    }
}

template <class Controller>
void TpGroupedTools<Controller>::refreshOptions() {
    if (isActive()) {
        m_controller->populate();
    }
}

// The template bodies are in this source file, so each controller type needs an instantiation here
// to link elsewhere.
template class TpGroupedTools<TpGroupedToolOptionsController>;
template class TpGroupedTools<TpGroupedCommandsController>;
