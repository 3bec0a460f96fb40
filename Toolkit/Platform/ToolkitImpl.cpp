#include "Toolkit/Platform/ToolkitImpl.h"

#include <cinttypes>
#include <cstdint>
#include <typeinfo>

#include "Toolkit/Core/DumpFile.h"
#include "Toolkit/Core/TypeName.h"

namespace omUI {

namespace {

int g_liveImplementations = 0;

}  // namespace

ToolkitImpl::ToolkitImpl() {
    ++g_liveImplementations;
}

ToolkitImpl::~ToolkitImpl() {
    destroyed.emitArgs<ToolkitImpl*>(this);
    --g_liveImplementations;
    trackingCallbacks.clear();
    destroyed.clear();
}

int ToolkitImpl::liveCount() {
    return g_liveImplementations;
}

void ToolkitImpl::dump(DumpFile& file, int level) {
    file.print(level, "ToolkitImpl %s (ptr = 0x%0*" PRIxPTR ")\n", runtimeTypeName(typeid(*this)).c_str(),
               int(sizeof(void*) * 2), reinterpret_cast<std::uintptr_t>(this));
}

}  // namespace omUI
