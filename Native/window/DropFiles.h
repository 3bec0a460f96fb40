#pragma once
// The record behind an HDROP.

#include <QStringList>

#include "native/Types.h"

namespace native {

HDROP newDropRecord(const QStringList& files, POINT point);

}  // namespace native
