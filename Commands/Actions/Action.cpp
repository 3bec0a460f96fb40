#include "Commands/Actions/Action.h"

#include "Base/DebugOutput.h"
#include "Commands/Actions/ActionRecorder.h"

void deleteEvents(omActionEventList& events) {
    for (omActionEvent* event : events)
        delete event;
    events.clear();
}

omAction::omAction() : m_startTime(omActionRecorder::instance().clock()) {}

omAction::~omAction() {
    deleteEvents();
}

void omAction::deleteEvents() {
    ::deleteEvents(m_events);
}

void omAction::trace() const {
    omDebugTools::omDebugOutput* channel = omDebugTools::debugChannel("actions");
    if (channel == nullptr || !channel->isEnabled())
        return;
    for (const omActionEvent* event : m_events)
        event->trace();
}

void omAction::setEvents(omActionEventList& events) {
    deleteEvents();
    m_events.swap(events);
}

omPersistentAction::omPersistentAction(bool pending) {
    if (pending)
        omActionRecorder::instance().addPending(this);
}

omPersistentAction::~omPersistentAction() {
    // A deleted action must not stay behind in the recorder: submit compares by address, and a new
    // action at the same address would be taken for this one.
    omActionRecorder::instance().forget(this);
}

omAction* omPersistentAction::split() {
    omPersistentAction* result = newEmpty();
    result->setStartTime(startTime());
    result->m_events.swap(m_events);
    setStartTime(omActionRecorder::instance().clock());
    return result;
}

void omPersistentAction::addEvent(omActionEvent* event) {
    if (event == nullptr)
        return;
    if (m_events.empty()) {
        m_stopwatch.reset();
        m_stopwatch.start();
    }
    addEvent(event, m_stopwatch.elapsed());
}

void omPersistentAction::addEvent(omActionEvent* event, double seconds) {
    if (event == nullptr)
        return;
    if (m_events.empty()) {
        m_stopwatch.reset();
        m_stopwatch.start();
        seconds = m_stopwatch.elapsed();
    }
    event->setTime(seconds);
    m_events.append(event);
    applyEvent(*event);
    omActionRecorder::instance().setCurrentAction(this);
}

bool omPersistentAction::perform() {
    if (m_events.empty())
        return true;
    omActionRecorder& recorder = omActionRecorder::instance();
    omEventPlayback playback(recorder);
    // Index, not iterator: an event applied here may pump messages that add events elsewhere, never
    // to this action, but the array must be read afresh each time all the same.
    for (int32_t i = 0; i < m_events.size(); ++i) {
        if (!recorder.isPlaying() && !recorder.operationInProgress())
            break;
        omActionEvent* event = m_events[i];
        playback.waitUntil(event->time());
        applyEvent(*event);
        playback.pump();
    }
    return true;
}

omActionRegistry& omActionRegistry::instance() {
    static omActionRegistry registry;
    return registry;
}

void omActionRegistry::registerAction(const omString::CString& typeName, omActionCreator creator) {
    m_creators[std::string(typeName.c_str(), size_t(typeName.length()))] = creator;
}

bool omActionRegistry::isRegistered(const omString::CString& typeName) const {
    return m_creators.count(std::string(typeName.c_str(), size_t(typeName.length()))) != 0;
}

omAction* omActionRegistry::create(const omString::CString& typeName, const omDictionary* properties,
                                   omActionEventList& events) const {
    const auto found = m_creators.find(std::string(typeName.c_str(), size_t(typeName.length())));
    omAction* action = found != m_creators.end() ? found->second(properties, events) : nullptr;
    // Whatever the creator did not take is not the caller's any more.
    ::deleteEvents(events);
    return action;
}
