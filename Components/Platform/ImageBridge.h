#pragma once
// The external image bridge as the platform's image loader sees it: a separate program that decodes
// pictures the in-process codecs cannot handle.
//
// The bridge client installs its entry point at start-up; until one is installed (and in every program
// without the bridge), every request answers no image. Header-only, so that the platform services below
// the file formats reach the bridge without linking them.

#include "Base/ReferenceCount.h"
#include "Image/Smart/SmartImage.h"

namespace omString {
class IString;
}
struct omImageBridgeHeader;

// Decodes the image file into a new paged image; options, when given, carry the caller's values in and
// the answer's size, channels and resolution out. None when the bridge fails.
using BridgeOpenFromFileFunction = om::RefPtr<ilSmartImage> (*)(const omString::IString& fileName,
                                                                omImageBridgeHeader* options);

inline BridgeOpenFromFileFunction bridgeOpenFromFileEntry = nullptr;

// Installs the bridge's entry point (null removes it).
inline void setBridgeOpenFromFile(BridgeOpenFromFileFunction entry) {
    bridgeOpenFromFileEntry = entry;
}

inline om::RefPtr<ilSmartImage> bridgeOpenFromFile(const omString::IString& fileName,
                                                   omImageBridgeHeader* options) {
    return bridgeOpenFromFileEntry != nullptr ? bridgeOpenFromFileEntry(fileName, options) : nullptr;
}
