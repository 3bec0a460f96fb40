#pragma once
// Intrusive reference counting: the object carries its count, holders change it directly.
//
// Counts are plain integers, never atomic: a counted object is retained and released on the thread
// that owns it. Another thread may use the raw pointer only while the owner keeps its reference.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace om {

// Base of most long-lived engine and library objects. A new object has count 0 and no owner; the
// first holder takes it to 1, and the release that brings it back to 0 deletes it through the
// virtual destructor. An object that is never retained must be deleted by its creator.
class ReferenceCount {
public:
    ReferenceCount() = default;
    // A copy is a new object: it starts without holders.
    ReferenceCount(const ReferenceCount&) {}
    ReferenceCount& operator=(const ReferenceCount&) { return *this; }
    virtual ~ReferenceCount() = default;

    void retain() { ++m_count; }
    void release() {
        if (--m_count == 0) {
            delete this;
        }
    }
    std::int32_t referenceCount() const { return m_count; }

private:
    std::int32_t m_count = 0;
};

// Empty base of implementation objects that a public class keeps behind a pointer and deletes.
class ImplBase {
public:
    virtual ~ImplBase() = default;
};

// Holder of one reference of a counted object (any class with retain() and release()), or null.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : m_object(object) {
        if (m_object != nullptr) {
            m_object->retain();
        }
    }
    RefPtr(const RefPtr& other) : RefPtr(other.m_object) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    RefPtr(RefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~RefPtr() { reset(); }

    // The new object is retained before the old one is released, so assigning a holder to itself or
    // to another holder of the same object never deletes it. The new pointer is stored before the
    // old object is released: that release may run destructors that reach this holder again.
    RefPtr& operator=(const RefPtr& other) {
        assign(other.m_object);
        return *this;
    }
    RefPtr& operator=(T* object) {
        assign(object);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(m_object, std::exchange(other.m_object, nullptr));
            if (old != nullptr) {
                old->release();
            }
        }
        return *this;
    }

    void reset() {
        if (T* old = std::exchange(m_object, nullptr)) {
            old->release();
        }
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.m_object == b.m_object; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.m_object == b; }

private:
    void assign(T* object) {
        if (object != nullptr) {
            object->retain();
        }
        if (T* old = std::exchange(m_object, object)) {
            old->release();
        }
    }

    T* m_object = nullptr;
};

}  // namespace om

namespace omThread {

// The same base under another name: the root of the window toolkit's object hierarchy.
class ReferenceCount : public om::ReferenceCount {};

}  // namespace omThread
