#pragma once
// The common base of the program's own concrete images (in-memory, smart and tiled-adapter images): a
// counted link to the source image it was made from and can commit its pixels into, a liveness signature
// that code following such links checks, a per-process serial, and the data bounds, the part of the image
// that really holds pixels.

#include "Image/Base/Image.h"

class ilKVDImage : public ilImage {
public:
    static constexpr uint32_t kAlive = 0x4B564431u;  // "KVD1"
    static constexpr uint32_t kDead = 0xDEAD4B56u;

    ilKVDImage();
    explicit ilKVDImage(const ilXYZCstruct<int32_t>& size);
    // Stores the dead signature and serial 0 before anything is released.
    ~ilKVDImage() override;

    ilKVDImage* asKVDImage() final { return this; }

    // Replaces the source by another live image of this family; null, the current source or another kind
    // of image change nothing.
    virtual void setSourceImage(ilImage* image);
    // Writes this image's pixels into its source.
    virtual int32_t commitToSource() = 0;
    // Shortens a chain of sources by one link: the source commits into its own source, which becomes this
    // image's source. False, changing nothing, when the chain is shorter.
    virtual bool bypassSource();
    virtual ilImage* getSourceImage() { return sourceImage; }
    // The box at the origin with the image's sizes (smart images keep their own).
    virtual ilTile getDataBounds(ilTile& out);

    // Whether the image is a live member of this family.
    static bool isAlive(const ilImage* image);

    uint32_t signature = kAlive;
    int32_t serial = 0;

private:
    ilImage* sourceImage = nullptr;
};
