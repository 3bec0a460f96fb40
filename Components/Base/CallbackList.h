#pragma once
// Callback lists: the observer mechanism of all non-Qt code.
//
// An emitter owns one CallbackList per kind of event; a receiver connects a functor to it. Every
// connection is two linked nodes: the one carrying the functor in the emitter's list, and a partner
// in the receiver's tracking list. Whichever side is cleared first frees both nodes, so a
// connection never outlives either end and no receiver disconnects by hand.
//
// Emission is synchronous, newest connection first. Callbacks may connect, disconnect, block,
// clear, and destroy the receiver or the emitter while an emission runs: an emission retains the
// node it stands on, and a node freed while retained is only marked removed until the last release.
// A callback that throws ends the emission; the exception leaves the list consistent.
//
// Lists and nodes have no locks; a list is used on one thread.

#include <cstdint>
#include <type_traits>

#include "Base/RTBFunction.h"

class CallbackList;

// One node of a connection. Callers keep the emitter-side node as the handle of the connection and
// pass it back to the list; they never change its fields.
struct CallbackConnection {
    CallbackConnection* next = nullptr;
    // The previous node, or null for the first node of a list.
    CallbackConnection* prevLink = nullptr;
    // Owned; null in the partner nodes of tracking lists.
    omRTB::FunctionBase* callback = nullptr;
    // Null once a clear has detached the node.
    CallbackList* list = nullptr;
    CallbackConnection* partner = nullptr;
    // Emissions and walks currently standing on this node.
    std::int16_t refCount = 0;
    // Skipped by emissions while above 0.
    std::int16_t blockCount = 0;
    // Freed while in use; deleted by the release that brings refCount to 0.
    bool removed = false;

    void retain() { ++refCount; }
    void release() {
        if (--refCount == 0 && removed) {
            free();
        }
    }
    // Frees the partner, then unlinks and deletes this node with its functor, or marks it removed
    // while an emission stands on it.
    void free();
};

class CallbackList {
public:
    CallbackList() = default;
    // A destroyed list is cleared, which disconnects every connection on both sides.
    ~CallbackList() { clear(); }
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    // Takes ownership of the functor. Inserts a partner node at the head of the tracking list and
    // the functor's node at the head of this list, and returns this list's node. A null functor
    // connects nothing and gives null.
    CallbackConnection* connect(omRTB::FunctionBase* callback, CallbackList& tracking);
    // A free function has no lifetime to track: one node, no partner.
    CallbackConnection* connectGlobal(omRTB::FunctionVoidGlobal* callback);

    // Frees the connection (and its partner) when it is in this list; otherwise nothing.
    void disconnect(CallbackConnection* connection);
    // Frees every connection whose functor calls a member of the object.
    void disconnectObject(const void* object);
    // Detaches and frees every node with its partner. An emission standing on one of them ends after
    // its current callback.
    void clear();

    // One emit per argument list; the arguments go unchanged to every invoke. Args name the list
    // exactly as the functors were declared: list.emitArgs<const PaintColor&>(color). (Not named
    // emit: Qt defines that word as a macro.)
    template <class... Args>
    void emitArgs(std::type_identity_t<Args>... args);

    void emitVoid() { emitArgs<>(); }
    void emitBool(bool value) { emitArgs<bool>(value); }
    void emitInt(std::int32_t value) { emitArgs<std::int32_t>(value); }
    void emitUInt(std::uint32_t value) { emitArgs<std::uint32_t>(value); }
    template <class T>
    void emitPointer(T* pointer) {
        emitArgs<T*>(pointer);
    }

    // Per connection, only when the connection is in this list.
    void block(CallbackConnection* connection);
    void unblock(CallbackConnection* connection);
    // True while the connection's block count is above 0, and for a connection not in this list.
    bool isBlocked(const CallbackConnection* connection) const;

    // While the list's own count is above 0 emissions stop; a callback that blocks the whole list
    // ends the running emission after it returns.
    void blockAll() { ++m_blockCount; }
    void unblockAll() { --m_blockCount; }
    bool isAllBlocked() const { return m_blockCount > 0; }

    // First node from the head whose functor calls the free function, or null.
    CallbackConnection* findFunction(omRTB::FreeFunction function) const;
    // First node from the head, not marked removed, whose functor calls a member of the object.
    CallbackConnection* findObject(const void* object) const;

    // Nodes in the list, removed-but-retained ones included.
    int count() const;
    bool hasConnections() const { return m_head != nullptr; }

private:
    friend struct CallbackConnection;

    CallbackConnection* insert(omRTB::FunctionBase* callback);
    bool contains(const CallbackConnection* connection) const;

    CallbackConnection* m_head = nullptr;
    std::int16_t m_blockCount = 0;
};

template <class... Args>
void CallbackList::emitArgs(std::type_identity_t<Args>... args) {
    // After a callback the list is reached only while the node says it is still linked: a callback
    // may clear the list or destroy its owner, and the clear leaves the node with no next.
    // The node is released on every way out of its callback, a throw included: a node left retained
    // could never be freed.
    struct Hold {
        CallbackConnection* node;
        ~Hold() { node->release(); }
    };
    CallbackConnection* node = m_head;
    while (node != nullptr && m_blockCount == 0) {
        node->retain();
        CallbackConnection* next = nullptr;
        {
            const Hold hold{node};
            if (!node->removed && node->blockCount == 0 && node->callback != nullptr) {
                static_cast<omRTB::Function<Args...>*>(node->callback)->invoke(args...);
            }
            next = node->next;
        }
        node = next;
    }
}

namespace omRTB {

// Connects a member function of the receiver, tracked by the given list of the receiver.
template <class R, class T, class... Args>
CallbackConnection* connect(CallbackList& emitter, R* receiver, void (T::*method)(Args...),
                            CallbackList& tracking) {
    return emitter.connect(new MemberFunction<T, Args...>(receiver, method), tracking);
}

// Connects a member function of the receiver, tracked by the receiver's own `trackingCallbacks`.
template <class R, class T, class... Args>
CallbackConnection* connect(CallbackList& emitter, R* receiver, void (T::*method)(Args...)) {
    return connect(emitter, receiver, method, receiver->trackingCallbacks);
}

}  // namespace omRTB
