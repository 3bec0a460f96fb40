/*
 * Runs the shared stress on eight threads, accepting neither damaged nor refused allocations.
 */
#include "ManagerTestSupport.h"
#include "StressSupport.h"

namespace {

using MemoryStress = ManagerTest;

TEST_F(MemoryStress, ConcurrentAllocationsKeepTheirContents) {
    stress::runAllocationStress(8, stress::operationsPerThread(8));
}

}  // namespace
