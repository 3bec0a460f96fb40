#pragma once
// The key-state table, fed by the key messages the queue hands out.

#include "native/Types.h"

namespace native {

void noteKeyMessage(const MSG& msg);

}  // namespace native
