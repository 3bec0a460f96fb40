#pragma once
// omUI::Entity: the root of every toolkit object that other code holds on to (windows, layout items,
// images, controls, timers, cursors, the factory). An entity is reference counted, announces its own
// changes as Messages to any number of listeners, synchronously, can re-send the messages of other
// entities as "Forward" messages, and writes itself into a debug dump.
//
// References may be taken and dropped on any thread: the count is atomic. The foundation's toolkit
// base keeps a plain count, so the entity keeps its own and holds that base privately, where its
// plain count cannot be reached. Everything else (construction, destruction, callback lists,
// messages, the dump) runs on the one thread that drives the toolkit.

#include <atomic>
#include <cstdint>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Core/Message.h"

namespace omUI {

class DumpFile;

class Entity : private omThread::ReferenceCount {
public:
    // Count 0, empty lists; the live-entity counter goes up.
    Entity();
    // Emits the destroyed callbacks while every field is intact, lowers the live-entity counter,
    // then clears the tracked connections, the message callbacks and the destroyed callbacks, so
    // that no emitter can call into the dead entity.
    ~Entity() override;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // Locked atomic changes; the release that takes the count from 1 to 0 deletes the entity.
    void retain() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }
    std::int32_t refCount() const { return m_refCount.load(std::memory_order_relaxed); }
    std::int32_t referenceCount() const { return refCount(); }

    // Emits the message callbacks with the message, unchanged.
    virtual void deliverMessage(const Message& message);
    // Builds a message of this sender with the cause and kind on the stack and emits the message
    // callbacks with it; returns once every listener has run. Throws as the Message constructor.
    virtual void sendMessage(const Message* cause, std::int32_t kind);
    // Writes the entity's one line at the level (label may be null); true when the entity was
    // written for the first time in this dump file. Subclasses add their own lines only then.
    virtual bool dump(DumpFile& file, int level, const char* label);

    // The run-time class name, demangled ("omUI::Timer").
    omString::CString typeName() const;

    // Re-sends every message of the source as a "Forward" message caused by it; nothing for a null
    // source. The connection is tracked by this entity.
    void forwardMessagesOf(Entity* source);
    // Removes every connection of the source's message callbacks whose callback calls a member of
    // the receiver; nothing for a null source.
    static void stopForwarding(Entity* source, const void* receiver);

    // Connects the listener's member to a message callback list, tracked by the listener's own
    // tracked connections or by the given receiver list.
    template <class T>
    static CallbackConnection* connectMessageCallback(CallbackList& messages, T* listener,
                                                      void (T::*method)(const Message&)) {
        return omRTB::connect(messages, listener, method, listener->trackingCallbacks);
    }
    template <class T>
    static CallbackConnection* connectMessageCallback(CallbackList& messages, T* listener,
                                                      void (T::*method)(const Message&), CallbackList& receivers) {
        return omRTB::connect(messages, listener, method, receivers);
    }

    // Entities constructed and not yet destroyed, in the whole process.
    static int liveEntityCount();

    // Entity*: once, at the start of the destructor.
    CallbackList destroyedCallbacks;
    // const Message&: every message the entity sends.
    CallbackList messageCallbacks;
    // The partner nodes of the connections in which this entity is the receiver.
    CallbackList trackingCallbacks;

private:
    void forwardMessage(const Message& message);

    std::atomic<std::int32_t> m_refCount{0};
};

}  // namespace omUI
