/*
 * Keeps doubly linked lists of connection nodes and ends connections from either side. Removal
 * goes through CallbackConnection::free, which takes the partner down too and postpones deletion
 * while a node is retained. Handles from callers are looked up by address with contains before
 * they are dereferenced, so disconnect, block and unblock ignore one that is not in the list.
 */
#include "Base/CallbackList.h"

void CallbackConnection::free() {
    // Both links are cut before the partner is freed; otherwise the two nodes would free each
    // other without end.
    if (partner != nullptr) {
        CallbackConnection* other = partner;
        other->partner = nullptr;
        partner = nullptr;
        other->free();
    }
    // A retained node stays in its list so that the walk standing on it can go on; the last
    // release calls free again, now without a partner.
    if (refCount != 0) {
        removed = true;
        return;
    }
    if (list != nullptr) {
        if (prevLink != nullptr) {
            prevLink->next = next;
        } else {
            list->m_head = next;
        }
        if (next != nullptr) {
            next->prevLink = prevLink;
        }
    }
    delete callback;
    delete this;
}

// New nodes go in at the head, so an emission already under way does not reach a connection made
// by one of its callbacks.
CallbackConnection* CallbackList::insert(omRTB::FunctionBase* callback) {
    auto* node = new CallbackConnection;
    node->callback = callback;
    node->list = this;
    node->next = m_head;
    if (m_head != nullptr) {
        m_head->prevLink = node;
    }
    m_head = node;
    return node;
}

bool CallbackList::contains(const CallbackConnection* connection) const {
    // Compared by address only: a handle may name a connection that is already gone.
    for (const CallbackConnection* node = m_head; node != nullptr; node = node->next) {
        if (node == connection) {
            return true;
        }
    }
    return false;
}

CallbackConnection* CallbackList::connect(omRTB::FunctionBase* callback, CallbackList& tracking) {
    if (callback == nullptr) {
        return nullptr;
    }
    // The partner carries no functor, so an emission or search in the tracking list passes over
    // it.
    CallbackConnection* partner = tracking.insert(nullptr);
    CallbackConnection* node = insert(callback);
    node->partner = partner;
    partner->partner = node;
    return node;
}

CallbackConnection* CallbackList::connectGlobal(omRTB::FunctionVoidGlobal* callback) {
    return callback != nullptr ? insert(callback) : nullptr;
}

void CallbackList::disconnect(CallbackConnection* connection) {
    if (connection != nullptr && contains(connection)) {
        connection->free();
    }
}

void CallbackList::disconnectObject(const void* object) {
    // The retain keeps the walk on a valid node while a free releases others.
    CallbackConnection* node = m_head;
    while (node != nullptr) {
        node->retain();
        if (node->callback != nullptr && node->callback->refersToObject(object)) {
            node->free();
        }
        // Read after the free, which may have unlinked and deleted the following node, and before
        // the release, which may delete this one.
        CallbackConnection* next = node->next;
        node->release();
        node = next;
    }
}

void CallbackList::clear() {
    // Detach from the head one node at a time, so that the list stays consistent while each free
    // runs functor destructors and frees partners.
    while (CallbackConnection* node = m_head) {
        m_head = node->next;
        if (m_head != nullptr) {
            m_head->prevLink = nullptr;
        }
        // With no next, an emission retaining this node stops here; with no list, a later free
        // does not touch m_head, whose list may be gone by then.
        node->next = nullptr;
        node->prevLink = nullptr;
        node->list = nullptr;
        node->free();
    }
}

void CallbackList::block(CallbackConnection* connection) {
    if (connection != nullptr && contains(connection)) {
        ++connection->blockCount;
    }
}

void CallbackList::unblock(CallbackConnection* connection) {
    if (connection != nullptr && contains(connection)) {
        --connection->blockCount;
    }
}

bool CallbackList::isBlocked(const CallbackConnection* connection) const {
    return connection == nullptr || !contains(connection) || connection->blockCount > 0;
}

CallbackConnection* CallbackList::findFunction(omRTB::FreeFunction function) const {
    for (CallbackConnection* node = m_head; node != nullptr; node = node->next) {
        if (node->callback != nullptr && node->callback->refersToFunction(function)) {
            return node;
        }
    }
    return nullptr;
}

CallbackConnection* CallbackList::findObject(const void* object) const {
    for (CallbackConnection* node = m_head; node != nullptr; node = node->next) {
        // A removed node is only waiting for its last release, so it is no longer offered as a
        // handle.
        if (!node->removed && node->callback != nullptr && node->callback->refersToObject(object)) {
            return node;
        }
    }
    return nullptr;
}

int CallbackList::count() const {
    int n = 0;
    for (const CallbackConnection* node = m_head; node != nullptr; node = node->next) {
        ++n;
    }
    return n;
}
