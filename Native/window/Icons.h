#pragma once
// What an icon handle shows.
#include <QIcon>

#include "native/Types.h"

namespace native {

// An empty icon for null.
QIcon iconOf(HICON icon);

}  // namespace native
