#pragma once
// Brush and paper textures as the painting engine samples them: the small grey source of the texture
// parameters, adjusted (brightness, contrast, invert) and scaled, repeated endlessly as a pattern image; or,
// for the brush editor's swatch, tiled into an existing preview image.

#include "Base/ReferenceCount.h"

class BrushTextureParameters;
class ilImage;
class ilKVMemoryImg;

class TextureGenerator : public om::ReferenceCount {
public:
    TextureGenerator() = default;
    ~TextureGenerator() override;
    TextureGenerator(const TextureGenerator&) = delete;
    TextureGenerator& operator=(const TextureGenerator&) = delete;

    // Regenerates when the parameters changed or no texture exists yet, then clears the changed flag. Without
    // parameters (or a source) the answer is empty.
    virtual om::RefPtr<ilImage> GetTexture();
    // Take over the caller's reference (its holder is emptied).
    virtual void SetTexture(om::RefPtr<ilImage>& texture);
    virtual void Generate();
    // A copy of the parameters' image, adjusted and inverted as they say; empty without a usable source.
    virtual om::RefPtr<ilKVMemoryImg> PrepareSource();

    void SetParameters(om::RefPtr<BrushTextureParameters>& parameters);
    BrushTextureParameters* GetParameters() const { return parameters.get(); }

protected:
    om::RefPtr<BrushTextureParameters> parameters;
    om::RefPtr<ilImage> texture;
};

// Fills the installed texture, an in-memory image of the preview's size, with the tiled texture.
class PreviewTextureGenerator : public TextureGenerator {
public:
    void Generate() override;
};
