/*
 * Demangles a run-time type's name, answering the raw name when that fails.
 */
#include "Toolkit/Core/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>

namespace omUI {

omString::CString runtimeTypeName(const std::type_info& type) {
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    omString::CString name(status == 0 && readable != nullptr ? readable : type.name());
    // The demangled buffer is malloc memory owned here; free ignores null.
    std::free(readable);
    return name;
}

}  // namespace omUI
