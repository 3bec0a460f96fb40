#pragma once
// TpTextureIconComposer: the icons of brushes that show their texture as icon. The texture is scaled
// into a swatch of 80 % of the background's size, placed about a tenth in from the top-left corner,
// tinted with a colour (shape textures) or kept in its own colours, cut by the icon mask and laid on
// the background picture. The brush manager asks for these through its texture icon renderer, which
// installTextureIconComposer fills with the one composer.
//
// Pictures: "palette_customTexture_background.png" and "palette_customTexture_mask.png", each at scale
// 1 and 2. Images are unsigned 8-bit interleaved in-memory images. Main thread.

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"

class ilImage;
class ilKVMemoryImg;

class TpTextureIconComposer {
public:
    // The process-wide composer, its pictures loaded on first use.
    static TpTextureIconComposer& instance();

    // Loads the pictures through the resource manager; a missing one leaves its field empty.
    TpTextureIconComposer();
    // Takes the given pictures (either may be null); the masks go through maskFromPicture.
    TpTextureIconComposer(ilImage* background, ilImage* mask, ilImage* background2x, ilImage* mask2x);
    TpTextureIconComposer(const TpTextureIconComposer&) = delete;
    TpTextureIconComposer& operator=(const TpTextureIconComposer&) = delete;

    // The swatch of the texture's first channel as coverage of the colour; none without a texture or
    // without the background of the resolution.
    om::RefPtr<ilImage> colouredIcon(ilImage* texture, bool withMask, const PaintColor& colour, bool hiRes);
    // The texture's swatch in its own colours, a black swatch without a texture; none without the
    // background of the resolution.
    om::RefPtr<ilImage> plainIcon(ilImage* texture, bool withMask, bool hiRes);

    // A one-channel mask of the picture's size: a one-channel picture as it is, a four-channel one's
    // alpha, zero for any other channel count; none for none.
    static om::RefPtr<ilKVMemoryImg> maskFromPicture(ilImage* picture);
    // Scales the texture to 80 % of the destination's sides (halvings first) and copies it in at
    // trunc(side × 0.099999994 + 0.5) from the origin. Nothing when either image is missing.
    static void drawScaledTexture(ilImage* destination, ilImage* texture);

private:
    om::RefPtr<ilImage> m_background;
    om::RefPtr<ilImage> m_mask;
    om::RefPtr<ilImage> m_background2x;
    om::RefPtr<ilImage> m_mask2x;
};

// Makes the composer the brush manager's texture icon renderer.
void installTextureIconComposer();
