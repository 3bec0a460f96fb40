#pragma once
// The portable tool base and the tool registry. Every interactive tool of the canvas is an omTool; the
// registry owns the tools, finds them by id and decides which one is current. Exactly one tool is
// current (once start-up made the brush current); a second tool can lie over it while a key or a pen
// button is held (the temporary tool), after which the current tool resumes. The previously current tool
// is remembered so that a one-shot tool can hand control back.
//
// Main thread only; callbacks run synchronously inside the operations that emit them.

#include <cstdint>
#include <map>

#include "Base/CallbackList.h"
#include "Base/String.h"

class omToolManager;

class omTool {
public:
    explicit omTool(omToolManager* manager) : m_manager(manager) {}
    virtual ~omTool() = default;
    omTool(const omTool&) = delete;
    omTool& operator=(const omTool&) = delete;

    // The tool becomes current. A tool that answers false refuses to become the temporary tool.
    virtual bool activate() { return true; }
    virtual void toolHook() {}
    virtual bool deactivate() { return true; }
    // Another tool lies over this one for a while.
    virtual bool suspend() { return deactivate(); }
    // The tool lying over this one has gone.
    virtual bool resume() { return activate(); }
    // Chooses the canvas cursor for the tool.
    virtual void updateCursor() {}
    // Emits toolListeners with the tool.
    virtual void notifyListeners() { toolListeners.emitPointer<omTool>(this); }
    // The fixed id and registry name.
    virtual std::int32_t id() const = 0;
    virtual const char* name() const = 0;
    // The image the lagoon shows while the tool is current; empty for none.
    virtual omString::IString modeIndicatorImage() const { return {}; }

    omToolManager* toolManager() const { return m_manager; }
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    bool listenersConnected() const { return m_listenersConnected; }
    void setListenersConnected(bool connected) { m_listenersConnected = connected; }
    bool isTemporary() const { return m_temporary; }
    void setTemporary(bool temporary) { m_temporary = temporary; }

    // Receives the partner of every connection the tool makes as a listener: deleting the tool cuts them.
    CallbackList trackingCallbacks;
    // Callbacks taking omTool*.
    CallbackList toolListeners;

private:
    omToolManager* m_manager;
    bool m_active = false;
    bool m_listenersConnected = false;
    bool m_temporary = false;
};

class omToolManager {
public:
    omToolManager() = default;
    // Deletes every tool.
    virtual ~omToolManager();
    omToolManager(const omToolManager&) = delete;
    omToolManager& operator=(const omToolManager&) = delete;

    // Takes ownership. A tool whose id is already registered is refused and deleted (debug builds
    // assert): the map owns its tools, and replacing one would leak it or leave a dangling current tool.
    // False when refused.
    bool registerTool(omTool* tool);
    omTool* getTool(std::int32_t id) const;

    // Ignored during playback and for unknown ids; emits toolChangedCallbacks with the id (also when the
    // tool is already current), then deactivates the old and activates the new tool.
    virtual void setCurrentTool(std::int32_t id);
    // Exchanges the current and the previous tool, without emitting.
    void swapToPreviousTool();
    void beginTemporaryTool(std::int32_t id);
    // Only while a temporary tool is set: the tool to make current when it ends.
    void setPendingTool(std::int32_t id);
    void endTemporaryTool();

    // The temporary tool's id when one is set, else the current tool's.
    bool isToolActive(std::int32_t id) const;
    bool isTemporaryTool(std::int32_t id) const;

    omTool* currentTool() const { return m_currentTool; }
    omTool* previousTool() const { return m_previousTool; }
    omTool* temporaryTool() const { return m_temporaryTool; }
    omTool* pendingTool() const { return m_pendingTool; }
    const std::map<std::int32_t, omTool*>& tools() const { return m_tools; }

    // Deletes every tool in ascending id order and forgets the four tool pointers.
    void deleteAllTools();

    // Callbacks taking std::int32_t: the id given to setCurrentTool.
    CallbackList toolChangedCallbacks;
    CallbackList trackingCallbacks;

private:
    std::map<std::int32_t, omTool*> m_tools;
    omTool* m_currentTool = nullptr;
    omTool* m_previousTool = nullptr;
    omTool* m_temporaryTool = nullptr;
    omTool* m_pendingTool = nullptr;
};
