#pragma once
// omUI::Message: one change announced by a toolkit entity. A message lives on the sender's stack for
// the duration of one synchronous emission; listeners must not keep a pointer to it.
//
// A message caused by the delivery of another keeps that one as its cause. Construction refuses a
// cause chain that already holds a message of the same sender (CycleError): an entity that receives,
// directly or through forwarders, a message it originated cannot send a message caused by it.

#include <cstdint>

namespace omUI {

class Entity;

class Message {
public:
    enum Kind : std::int32_t {
        kForward = 0,
        kValue = 1,
        kName = 2,
        kLabel = 3,
        kState = 4,
        kContent = 5,
        kStructure = 6,
        kAppearance = 7,
        kFrame = 8,
        kIcon = 9,
        kBinding = 10,
    };

    // A null sender throws NullError; a cause chain holding the sender throws CycleError.
    Message(Entity* sender, const Message* cause, std::int32_t kind);
    // A message reporting a change of the sender itself (no cause).
    Message(Entity* sender, std::int32_t kind);
    virtual ~Message() = default;

    Entity* sender() const { return m_sender; }
    const Message* cause() const { return m_cause; }
    std::int32_t kind() const { return m_kind; }
    bool isOriginal() const { return m_cause == nullptr; }
    // The message at the end of the cause chain, the one without a cause.
    const Message& origin() const;

    // "Forward", "Value", ... "Binding"; a kind outside 0 to 10 throws ImplError.
    static const char* kindName(std::int32_t kind);

private:
    Entity* m_sender;
    const Message* m_cause;
    std::int32_t m_kind;
};

}  // namespace omUI
