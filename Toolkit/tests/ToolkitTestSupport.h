#pragma once
// A fake toolkit back-end: a factory whose timers the test fires by hand, whose cursors answer as the
// test says and whose main window and panel implementations the test gives, and a listener that
// records the messages it hears.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Toolkit/Core/Entity.h"
#include "Toolkit/Core/Message.h"
#include "Toolkit/Platform/Cursor.h"
#include "Toolkit/Platform/Factory.h"
#include "Toolkit/Platform/Timer.h"
#include "Toolkit/Platform/ToolkitImpl.h"

namespace toolkit_test {

class FakeFactory;

class FakeTimerImpl final : public omUI::ToolkitTimerImpl {
public:
    FakeTimerImpl(std::vector<FakeTimerImpl*>& live, omUI::Timer* owner) : owner(owner), m_live(live) {
        m_live.push_back(this);
    }
    ~FakeTimerImpl() override { m_live.erase(std::find(m_live.begin(), m_live.end(), this)); }

    void start() override {
        if (!running) {
            running = true;
            ++starts;
            startedInterval = owner->interval();
        }
    }
    void stop() override { running = false; }

    // One tick as a platform timer gives it: a one-shot timer stops first; nothing of this object is
    // touched after the owner fired, since the owner may be gone with it.
    void tick() {
        if (!owner->isRepeating()) {
            stop();
        }
        owner->fire();
    }

    omUI::Timer* owner;
    bool running = false;
    int starts = 0;
    double startedInterval = -1;

private:
    std::vector<FakeTimerImpl*>& m_live;
};

class FakeCursorImpl final : public omUI::ToolkitCursorImpl {
public:
    explicit FakeCursorImpl(bool loads) : m_loads(loads) {}
    bool load() override {
        ++loads;
        return m_loads;
    }
    void set() override { ++sets; }
    void restore() override { ++restores; }

    int loads = 0;
    int sets = 0;
    int restores = 0;

private:
    bool m_loads;
};

// An edit-box implementation that logs the calls of its model; its owner (the control) deletes it.
class FakeEditBoxImpl final : public omUI::ToolkitEditBoxImpl {
public:
    explicit FakeEditBoxImpl(std::vector<std::string>& log) : m_log(log) {}
    void create() override { m_log.push_back("create"); }
    void show() override { m_log.push_back("show"); }
    void hide() override { m_log.push_back("hide"); }
    void setFrame(const omUI::Rectangle&) override { m_log.push_back("frame"); }
    void update() override { m_log.push_back("update"); }
    void redraw() override { m_log.push_back("redraw"); }
    void focus() override { m_log.push_back("focus"); }
    void unfocus() override { m_log.push_back("unfocus"); }

private:
    std::vector<std::string>& m_log;
};

class FakeFactory final : public omUI::Factory {
public:
    void setMainWindow(omUI::Window* window) override { main = window; }
    omUI::Window* mainWindow() override { return main; }
    // What makePanelImplementation gives, null without it.
    omUI::ToolkitPanelWindowImpl* createPanelWindowImpl(omUI::PanelWindow* window) override {
        return makePanelImplementation ? makePanelImplementation(window) : nullptr;
    }
    omUI::ToolkitTimerImpl* createTimerImpl(omUI::Timer* timer) override {
        ++timersMade;
        return new FakeTimerImpl(liveTimers, timer);
    }
    omUI::ToolkitCursorImpl* createCursorImpl(omUI::Cursor*) override {
        return cursorImplementations ? new FakeCursorImpl(cursorsLoad) : nullptr;
    }
    // What makeEditBoxImplementation gives, null without it.
    omUI::ToolkitEditBoxImpl* createEditBoxImpl(omUI::EditBox* editBox) override {
        ++editBoxesMade;
        return makeEditBoxImplementation ? makeEditBoxImplementation(editBox) : nullptr;
    }

    // Fires every timer running now, as the event loop does once the current event is done; timers
    // started or released by the receivers are seen at the next call. Answers how many fired.
    int fireRunningTimers() {
        std::vector<FakeTimerImpl*> due;
        for (FakeTimerImpl* timer : liveTimers) {
            if (timer->running) {
                due.push_back(timer);
            }
        }
        int fired = 0;
        for (FakeTimerImpl* timer : due) {
            if (std::find(liveTimers.begin(), liveTimers.end(), timer) != liveTimers.end() && timer->running) {
                timer->tick();
                ++fired;
            }
        }
        return fired;
    }
    int runningTimers() const {
        return int(std::count_if(liveTimers.begin(), liveTimers.end(), [](auto* t) { return t->running; }));
    }

    std::vector<FakeTimerImpl*> liveTimers;
    omUI::Window* main = nullptr;
    std::function<omUI::ToolkitPanelWindowImpl*(omUI::PanelWindow*)> makePanelImplementation;
    std::function<omUI::ToolkitEditBoxImpl*(omUI::EditBox*)> makeEditBoxImplementation;
    int timersMade = 0;
    int editBoxesMade = 0;
    bool cursorImplementations = true;
    bool cursorsLoad = true;
};

// An entity that records the kind, sender and originality of every message it hears.
class Listener : public omUI::Entity {
public:
    void onMessage(const omUI::Message& message) {
        kinds.push_back(message.kind());
        senders.push_back(message.sender());
        originals.push_back(message.isOriginal());
    }
    void listenTo(omUI::Entity& emitter) {
        connectMessageCallback(emitter.messageCallbacks, this, &Listener::onMessage);
    }

    std::vector<int> kinds;
    std::vector<omUI::Entity*> senders;
    std::vector<bool> originals;
};

}  // namespace toolkit_test
