/*
 * Holds one kernel object per OGShared and frees it on destruction unless detach has handed it out
 * first. The live count and the release are handled between the kernel's enter and leave hooks.
 */
#include "CurveKernel/Objects/OgObjectRef.h"

#include <utility>

#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgKernel.h"

namespace omOG {

namespace {

std::int32_t s_live = 0;

// The kernel's enter and leave hooks around one change of shared state.
class kernel_bracket {
public:
    kernel_bracket() { og_enter(); }
    ~kernel_bracket() { og_leave(); }
    kernel_bracket(const kernel_bracket&) = delete;
    kernel_bracket& operator=(const kernel_bracket&) = delete;
};

}  // namespace

OGShared::OGShared(void* object) : m_object(object) {
    kernel_bracket bracket;
    ++s_live;
}

OGShared::~OGShared() {
    kernel_bracket bracket;
    --s_live;
    if (void* object = take()) {
        og_free(&object);
    }
}

void* OGShared::detach() {
    kernel_bracket bracket;
    return take();
}

void* OGShared::take() {
    // Clearing m_object while reading it passes ownership on exactly once, so destruction after
    // detach frees nothing and a second detach returns null.
    return std::exchange(m_object, nullptr);
}

bool OGShared::isSpline() const {
    return m_object != nullptr && og_object_class(m_object) == OG_SPLINE;
}

bool OGShared::isCurve() const {
    return m_object != nullptr && og_object_class(m_object) == OG_CURVE;
}

std::int32_t OGShared::liveCount() {
    return s_live;
}

}  // namespace omOG
