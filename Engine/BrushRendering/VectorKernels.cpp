#include "BrushRendering/VectorKernels.h"

#include "BrushRendering/CpuFeatures.h"

namespace npc {

bool vector_kernels_enabled(bool vector_allowed) {
    return vector_allowed && cpu_features().sse2;
}

}  // namespace npc
