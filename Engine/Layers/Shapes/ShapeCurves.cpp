#include "Layers/Shapes/ShapeCurves.h"

#include "App/Platform/PlatformHooks.h"
#include "CurveKernel/Objects/OgProgramApi.h"

namespace {

ShapeCurveServices installed;

const og_program_calls& kernel() {
    return platformHooks.curveKernel != nullptr ? *platformHooks.curveKernel : og_program_calls_builtin();
}

}  // namespace

void installShapeCurveServices(const ShapeCurveServices* services) {
    installed = services != nullptr ? *services : ShapeCurveServices{};
}

namespace shapecurves {

og_curve* Copy(og_curve* curve) {
    return curve != nullptr ? kernel().curve_copy(curve, nullptr) : nullptr;
}

void Free(og_curve*& curve) {
    if (curve != nullptr) {
        kernel().free(&curve);
        curve = nullptr;
    }
}

bool BoundingBox(og_curve* curve, ShapeCurveBox& box) {
    return curve != nullptr && installed.boundingBox != nullptr && installed.boundingBox(curve, box);
}

std::unique_ptr<ShapeEdge[]> EdgeList(og_curve* curve, const ilTile& box, int32_t& count) {
    count = 0;
    if (curve == nullptr || installed.edgeList == nullptr) {
        return {};
    }
    int32_t n = 0;
    std::unique_ptr<ShapeEdge[]> edges(installed.edgeList(curve, box, n));
    // A stale or negative count never reaches an array that is not there.
    count = edges ? (n > 0 ? n : 0) : 0;
    if (count == 0) {
        edges.reset();
    }
    return edges;
}

}  // namespace shapecurves
