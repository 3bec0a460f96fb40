#pragma once
// The lock type of the paint memory manager, its tiny allocators and object pools: a recursive lock of the
// critical-section kind, which the thread that holds it may take again.

#include <mutex>

using PCoreMutex = std::recursive_mutex;
