#pragma once
// Reference-counted holders of kernel objects for the rest of the program: an OGShared owns one kernel
// object and frees it with the kernel's generic free when its last reference goes; an OGSharedHandle is
// the intrusive pointer to one; an OgObjectRef is a counted value holding one handle, typed by the kernel
// object it refers to. Counts are plain integers: a handle is shared among code on one thread at a time.
// Wrapping and freeing change the live count between the kernel's enter and leave hooks.
#include <cstdint>

#include "Base/ReferenceCount.h"

struct og_spline;
struct og_curve;

namespace omOG {

class OGShared : public om::ReferenceCount {
public:
    explicit OGShared(void* object);
    ~OGShared() override;
    OGShared(const OGShared&) = delete;
    OGShared& operator=(const OGShared&) = delete;

    void* object() const { return m_object; }
    // The object taken out; the caller owns it from then on. detach runs between the enter and leave
    // hooks, take without them.
    void* detach();
    void* take();

    bool isSpline() const;
    bool isCurve() const;

    // The number of OGShared objects alive.
    static std::int32_t liveCount();

private:
    void* m_object;
};

// Holds one reference on an OGShared while not empty.
template <class T>
class OGSharedHandle {
public:
    OGSharedHandle() = default;
    explicit OGSharedHandle(T* object) : m_shared(object != nullptr ? new OGShared(object) : nullptr) {}

    T* get() const { return m_shared ? static_cast<T*>(m_shared->object()) : nullptr; }
    OGShared* shared() const { return m_shared.get(); }
    void reset() { m_shared.reset(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    om::RefPtr<OGShared> m_shared;  // copies retain; assignment retains the new one before releasing
};

}  // namespace omOG

// A counted value holding one handle to a kernel object; holders keep it through om::RefPtr.
template <class TPtr, class Handle>
class OgObjectRef : public om::ReferenceCount {
public:
    explicit OgObjectRef(TPtr object) : m_handle(object) {}
    TPtr get() const { return m_handle.get(); }
    const Handle& handle() const { return m_handle; }

private:
    Handle m_handle;
};

using OgCurveRef = OgObjectRef<og_curve*, omOG::OGSharedHandle<og_curve>>;
using OgSplineRef = OgObjectRef<og_spline*, omOG::OGSharedHandle<og_spline>>;
