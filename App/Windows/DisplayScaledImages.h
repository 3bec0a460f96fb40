#pragma once
// Images of the program's resources at the canvas window's display scale, each loaded once, for the
// on-canvas widgets; and the display placement record's initial values and comparison.
//
// Main thread only.

#include <map>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Canvas/Render/ViewerParms.h"

class ilImage;
class TpPindleViewController;

struct TpScaledImageCache {
    float scale = 1.0f;
    std::map<omString::IString, om::RefPtr<ilImage>> images;
    CallbackList trackingCallbacks;
    // The controller whose display scale the cache follows.
    TpPindleViewController* controller = nullptr;

    // A display scale change of more than 0.1 drops every cached image; the new scale is kept either way.
    void displayScaleChanged();
};

// The process-wide cache, made on first use; null while there is no current view controller. It
// follows the current controller's display scale.
TpScaledImageCache* scaledImageCache();
// The named image of the resources at the cache's scale, loaded on the first request; null when the
// resources hold none (nothing is cached then).
om::RefPtr<ilImage> scaledImage(TpScaledImageCache* cache, const omString::IString& name);

// No image, position (0, 0), every region value 0, the identity transform, valid.
void initPlacement(TpDisplayPlacement& record);
// Both valid, with equal positions and regions; the images and transforms are not compared.
bool samePlacement(const TpDisplayPlacement& a, const TpDisplayPlacement& b);
