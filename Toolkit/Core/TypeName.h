#pragma once
// The readable name of a run-time type ("omUI::Timer"), for the debug dump.

#include <typeinfo>

#include "Base/String.h"

namespace omUI {

omString::CString runtimeTypeName(const std::type_info& type);

}  // namespace omUI
