#include "ManagerTestSupport.h"
#include "StressSupport.h"

namespace {

using MemoryStress = ManagerTest;

TEST_F(MemoryStress, ConcurrentAllocationsKeepTheirContents) {
    stress::runAllocationStress(4, stress::kOperations);
}

}  // namespace
