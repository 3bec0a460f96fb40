#pragma once
// A paint source: the image a brush stamp paints with (its tip shape or its colour source), kept with
// reduced copies of itself so that a dab of any size takes an image of about its own size instead of
// resampling a large one for every dab. Stamps hold it counted and observe it: they hear when the images
// are replaced and when the object goes away.

#include <vector>

#include "Base/Observable.h"
#include "Base/ReferenceCount.h"
#include "Base/Resource.h"
#include "Image/Base/Image.h"

class ImagePaintObj : public Resource, public Observable {
public:
    // Stores the image with its reduced copies when buildLevels (stamps, tool overlays), else alone (a
    // stroke's source image, used at its own size).
    ImagePaintObj(ilImage* image, bool buildLevels);
    ~ImagePaintObj() override;

    // The smallest stored image that still covers width × height (the source itself for 0 × 0 and for
    // sizes larger than every stored image); null when the object holds no image.
    virtual om::RefPtr<ilImage> GetImage(int width, int height);
    // Replaces the images by this one and its reduced copies and tells the observers; an image equal to
    // the stored source, or null on an empty object, changes nothing. Null empties the object silently.
    virtual void SetImageWithLevels(ilImage* image);
    // Replaces the images by this one alone and tells the observers; null empties the object silently.
    virtual void SetImage(ilImage* image);

    // The source first, then its reduced copies from the largest down (a copy may appear several times).
    const std::vector<om::RefPtr<ilImage>>& Levels() const { return levels; }

private:
    std::vector<om::RefPtr<ilImage>> levels;
};
