#include "Toolkit/Core/Entity.h"

#include <cinttypes>
#include <typeinfo>

#include "Toolkit/Core/DumpFile.h"
#include "Toolkit/Core/TypeName.h"

namespace omUI {

namespace {

// Atomic, unlike the plain counter its callers once had: references, and with them destructions,
// may come from any thread.
std::atomic<int> g_liveEntities{0};

}  // namespace

Entity::Entity() {
    g_liveEntities.fetch_add(1, std::memory_order_relaxed);
}

Entity::~Entity() {
    destroyedCallbacks.emitArgs<Entity*>(this);
    g_liveEntities.fetch_sub(1, std::memory_order_relaxed);
    trackingCallbacks.clear();
    messageCallbacks.clear();
    destroyedCallbacks.clear();
}

int Entity::liveEntityCount() {
    return g_liveEntities.load(std::memory_order_relaxed);
}

void Entity::deliverMessage(const Message& message) {
    messageCallbacks.emitArgs<const Message&>(message);
}

void Entity::sendMessage(const Message* cause, std::int32_t kind) {
    const Message message(this, cause, kind);
    messageCallbacks.emitArgs<const Message&>(message);
}

void Entity::forwardMessage(const Message& message) {
    sendMessage(&message, Message::kForward);
}

void Entity::forwardMessagesOf(Entity* source) {
    if (source == nullptr) {
        return;
    }
    connectMessageCallback(source->messageCallbacks, this, &Entity::forwardMessage);
}

void Entity::stopForwarding(Entity* source, const void* receiver) {
    if (source != nullptr) {
        source->messageCallbacks.disconnectObject(receiver);
    }
}

omString::CString Entity::typeName() const {
    return runtimeTypeName(typeid(*this));
}

bool Entity::dump(DumpFile& file, int level, const char* label) {
    const int firstLine = file.lineOf(this);
    const omString::CString type = typeName();
    // The address as full-width hex digits after "0x" (a 0 flag with %p is undefined).
    const int width = int(sizeof(void*) * 2);
    const auto address = reinterpret_cast<std::uintptr_t>(this);
    if (label == nullptr) {
        if (firstLine < 0) {
            file.print(level, "entity %s (refs = %d, ptr = 0x%0*" PRIxPTR ")\n", type.c_str(), refCount(), width,
                       address);
        } else {
            file.print(level, "entity %s (refs = %d, ptr = 0x%0*" PRIxPTR ") written on line %d\n", type.c_str(),
                       refCount(), width, address, firstLine);
        }
    } else if (firstLine < 0) {
        file.print(level, "entity %s \"%s\" (refs = %d, ptr = 0x%0*" PRIxPTR ")\n", type.c_str(), label, refCount(),
                   width, address);
    } else {
        file.print(level, "entity %s \"%s\" (refs = %d, ptr = 0x%0*" PRIxPTR ") written on line %d\n",
                   type.c_str(), label, refCount(), width, address, firstLine);
    }
    return firstLine < 0;
}

}  // namespace omUI
