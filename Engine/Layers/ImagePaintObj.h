#pragma once
// A paint object over an image that a stamp paints with (its shape or its colour). The stamp holds it
// counted and watches it. Header-only until the layers library builds the size pyramid: for now the
// object holds one image and answers it for every size.

#include "Base/Observable.h"
#include "Base/ReferenceCount.h"
#include "Base/Resource.h"
#include "Image/Base/Image.h"

class ImagePaintObj : public Resource, public Observable {
public:
    // The flag is the one the stamp passes (1); the pyramid will read it.
    ImagePaintObj(ilImage* image, int flag) : m_image(image), m_flag(flag) {}

    // The stored image best fitting width × height; the caller then uses that image's own size. Empty
    // when the object holds no image.
    virtual om::RefPtr<ilImage> getImageForSize(int width, int height) {
        (void)width;
        (void)height;
        return m_image;
    }

    int flag() const { return m_flag; }

private:
    om::RefPtr<ilImage> m_image;
    int m_flag;
};
