#pragma once
// Pixel tests of brush icons and textures.

class ilImage;

// True when every pixel has equal red, green and blue and an alpha of 255 (a one-channel image is
// grey and opaque throughout); false for null, an unreadable image, or pixels other than 8 bits of 1,
// 2, 3 or 4 channels.
bool isGreyOpaque(ilImage* image);
