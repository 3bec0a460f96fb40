#pragma once
// Recordable actions and their input events. Every user operation that can be recorded and played
// back is an action: a type name, a start time on the recorder's clock and, for actions that follow
// the pen, the input events recorded so far. The recorder (ActionRecorder.h) performs and keeps
// actions; a recording file names them by type, and the registry and the event factory rebuild them.
//
// Main thread only.

#include <cstdint>
#include <map>
#include <string>

#include "Base/String.h"
#include "Base/TypedArray.h"
#include "Commands/Actions/ActionClock.h"

class omDictionary;
class omActionEvent;

// The events of one action, owned by it, in the order they were added.
using omActionEventList = omArrayOf<omActionEvent*>;

// One recorded input sample of a persistent action.
class omActionEvent {
public:
    omActionEvent() = default;
    omActionEvent(const omActionEvent&) = delete;
    omActionEvent& operator=(const omActionEvent&) = delete;
    virtual ~omActionEvent() = default;

    // One line to the "actions" trace channel while it is enabled.
    virtual void trace() const {}
    virtual std::uint16_t typeId() const = 0;
    virtual omString::CString typeName() const = 0;
    // A new dictionary of the event's fields (owned by the caller), or null.
    virtual omDictionary* writeProperties() const { return nullptr; }
    // A missing key leaves its field unchanged unless the class says otherwise.
    virtual void readProperties(const omDictionary& properties) { (void)properties; }
    // Seconds since the action's first event, kept in the unit and width of the class.
    virtual void setTime(double seconds) { (void)seconds; }
    virtual double time() const { return 0.0; }
    virtual bool isPreview() const { return false; }
};

// The base of the program's event classes.
class TpActionEvent : public omActionEvent {};

class omEventFactory {
public:
    virtual ~omEventFactory() = default;
    // A new event of the class registered for the type id, with its default fields; null otherwise.
    virtual omActionEvent* create(std::uint16_t typeId) const = 0;
};

class TpEventFactory : public omEventFactory {
public:
    omActionEvent* create(std::uint16_t typeId) const override;
    static const TpEventFactory& instance();
};

class omAction {
public:
    omAction();
    omAction(const omAction&) = delete;
    omAction& operator=(const omAction&) = delete;
    // Deletes the events.
    virtual ~omAction();

    // Sets the action's own fields from a dictionary.
    virtual void readProperties(const omDictionary& properties) { (void)properties; }
    // A new action holding the events collected so far, or null.
    virtual omAction* split() { return nullptr; }
    virtual bool perform() = 0;
    // A new dictionary of the action's own fields (owned by the caller), or null when it has none.
    virtual omDictionary* writeProperties() const { return nullptr; }
    virtual omString::CString typeName() const = 0;
    // One line per event to the "actions" trace channel while it is enabled.
    virtual void trace() const;

    // Replaces the events by the given ones, which the action then owns (the list is emptied).
    void setEvents(omActionEventList& events);
    const omActionEventList& events() const { return m_events; }

    // Seconds on the recorder's clock when the action was created or last became current; -1 when
    // recording was off then.
    float startTime() const { return m_startTime; }
    void setStartTime(float seconds) { m_startTime = seconds; }

protected:
    omActionEventList m_events;

private:
    void deleteEvents();

    float m_startTime;
};

// An action that lives across many input events and records them as it goes.
class omPersistentAction : public omAction {
public:
    // pending: the action registers itself with the recorder until it is submitted or forgotten.
    explicit omPersistentAction(bool pending);
    // Leaves the recorder's pending list and current slot.
    ~omPersistentAction() override;

    // Carries out one input event.
    virtual void applyEvent(omActionEvent& event) = 0;
    // A new, empty action of the same class, not pending.
    virtual omPersistentAction* newEmpty() const = 0;

    // A new action taking over every event so far, with this action's start time; this action's
    // start time becomes the recorder's clock.
    omAction* split() override;
    // Replays the events with their recorded times, scaled by the recorder's speed, while playback
    // goes on or an operation is in progress.
    bool perform() override;

    // The one way in which input events are added: times the event, keeps it, applies it and makes
    // this action the recorder's current one.
    void addEvent(omActionEvent* event);
    // The same with eventClock() read already by the caller (ignored for an action's first event, which
    // starts the clock), so that a pen sample reads the clock once.
    void addEvent(omActionEvent* event, double seconds);

    // Seconds since the first event (or the first after a split).
    double eventClock() const { return m_stopwatch.elapsed(); }

private:
    omActionStopwatch m_stopwatch;
};

// Builds an action of one class: default fields, then the dictionary when given, then the events
// when any (taken over).
using omActionCreator = omAction* (*)(const omDictionary* properties, omActionEventList& events);

// Process-wide map from type name (case-sensitive, ordered by bytes) to creator.
class omActionRegistry {
public:
    // Created on first use with every built-in action class registered.
    static omActionRegistry& instance();

    // A later registration of the same name replaces the earlier one.
    void registerAction(const omString::CString& typeName, omActionCreator creator);
    // Null for a name that is not registered. The events are taken over by the new action (also
    // when none is made: they are then deleted); the dictionary stays the caller's.
    omAction* create(const omString::CString& typeName, const omDictionary* properties,
                     omActionEventList& events) const;
    bool isRegistered(const omString::CString& typeName) const;

    // The creator that every class uses: construct, read properties, take events.
    template <class Action>
    static omAction* creator(const omDictionary* properties, omActionEventList& events);

private:
    omActionRegistry();

    // std::string orders by unsigned bytes, as the names must be.
    std::map<std::string, omActionCreator> m_creators;
};

// Deletes every event of the list and empties it.
void deleteEvents(omActionEventList& events);

template <class Action>
omAction* omActionRegistry::creator(const omDictionary* properties, omActionEventList& events) {
    Action* action = new Action();
    if (properties != nullptr)
        action->readProperties(*properties);
    if (!events.empty())
        action->setEvents(events);
    return action;
}
