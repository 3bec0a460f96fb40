/*
 * Refuses a message that would loop back to its own sender, by walking the linked causes at
 * construction, and maps kind numbers to names.
 */
#include "Toolkit/Core/Message.h"

#include "Toolkit/Core/Errors.h"

namespace omUI {

namespace {

// Indexed by Message::Kind, so the order must follow the enumerators; the length sets kindName's
// upper bound.
constexpr const char* kKindNames[] = {"Forward", "Value",   "Name",       "Label", "State", "Content",
                                      "Structure", "Appearance", "Frame", "Icon", "Binding"};

}  // namespace

Message::Message(Entity* sender, const Message* cause, std::int32_t kind)
    : m_sender(sender), m_cause(cause), m_kind(kind) {
    if (sender == nullptr) {
        throw NullError();
    }
    // If A sends, B forwards and A then answers B's message, the walk passes B, reaches A and
    // throws.
    for (const Message* link = cause; link != nullptr; link = link->m_cause) {
        if (link->m_sender == sender) {
            throw CycleError();
        }
    }
}

Message::Message(Entity* sender, std::int32_t kind) : Message(sender, nullptr, kind) {}

const Message& Message::origin() const {
    const Message* message = this;
    while (message->m_cause != nullptr) {
        message = message->m_cause;
    }
    return *message;
}

const char* Message::kindName(std::int32_t kind) {
    if (kind < 0 || kind >= std::int32_t(sizeof kKindNames / sizeof kKindNames[0])) {
        throw ImplError();
    }
    return kKindNames[kind];
}

}  // namespace omUI
