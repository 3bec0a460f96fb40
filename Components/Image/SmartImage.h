#pragma once
// The paged image of the painting engine (kind 100): pixels in 128 × 128 pages kept in memory or in
// the swap file by the page cache. Declared here for the code that receives one and copies it into an
// in-memory image; its pages, page map and pixel access come with the smart-image code.

#include "Image/Image.h"

class ilSmartImage : public ilImage {
protected:
    ilSmartImage() { kind = 100; }
};
