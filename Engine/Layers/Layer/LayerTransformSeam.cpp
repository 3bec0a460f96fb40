/*
 * Routes the pivot transform of a layer through one replaceable function pointer. Until another
 * function is set, a fallback does what needs no resampling: it sets the pivot and shifts the
 * position. The pointer is shared by all callers, so a replacement must be set before the first
 * transform that has to change pixels.
 */
#include "Layers/Layer/LayerTransformSeam.h"

#include <cmath>

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerGroup.h"

namespace {

// An image that is not smart cannot be asked for its bounds and counts as having data.
bool hasData(ilImage* image) {
    ilSmartImage* smart = ilSmartImage::isSmartImage(image);
    if (smart == nullptr) {
        return image != nullptr;
    }
    ilTile box;
    smart->getDataBounds(box);
    return !box.isEmpty();
}

bool isIdentity(const Transform2D& t) {
    constexpr float kTolerance = 0.0001f;
    return std::fabs(t.rotation) <= kTolerance && std::fabs(t.scaleX - 1) <= kTolerance &&
           std::fabs(t.scaleY - 1) <= kTolerance && std::fabs(t.translateX) <= kTolerance &&
           std::fabs(t.translateY) <= kTolerance;
}

bool identityOnly(Layer& target, Layer* source, const LayerPivot& pivot, const Transform2D& transform,
                  const int32_t offset[2], bool allowDownsampled) {
    if (source == nullptr) {
        return false;
    }
    if (LayerGroup* group = LayerGroup::AsGroup(&target)) {
        // A group's children were duplicated with it: each follows its own source.
        LayerGroup* sourceGroup = LayerGroup::AsGroup(source);
        Layer* from = sourceGroup != nullptr ? sourceGroup->firstChild.get() : nullptr;
        for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
            // Goes through the installed function again, so nested groups work too. If the sources
            // run out, from is null and the fallback returns false; children already handled stay
            // moved.
            if (!TransformLayerWithPivot(*child, from, pivot, transform, offset, allowDownsampled)) {
                return false;
            }
            from = from != nullptr ? from->next.get() : nullptr;
        }
        return true;
    }
    // An image without data stays empty under every transform.
    if (!isIdentity(transform) && (hasData(target.colorImage.get()) || hasData(target.stencilImage.get()))) {
        return false;
    }
    target.SetPivot(pivot);
    float x = 0, y = 0;
    target.GetPositionF(x, y);
    target.SetPosition(x + float(offset[0]), y + float(offset[1]));
    return true;
}

LayerTransformWithPivotFn& installed() {
    static LayerTransformWithPivotFn fn = identityOnly;
    return fn;
}

}  // namespace

// Null brings the fallback back, so the pointer is never null when called.
void SetLayerTransformWithPivot(LayerTransformWithPivotFn fn) {
    installed() = fn != nullptr ? fn : identityOnly;
}

bool TransformLayerWithPivot(Layer& target, Layer* source, const LayerPivot& pivot, const Transform2D& transform,
                             const int32_t offset[2], bool allowDownsampled) {
    return installed()(target, source, pivot, transform, offset, allowDownsampled);
}
