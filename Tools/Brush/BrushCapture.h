#pragma once
// The brush tool's stamp capture hands its pixels to the brush editor through this seam.

#include "Base/String.h"

class ilImage;

// Where a stamp capture goes: the brush editor stores the captured pixels as the texture it edits. Main
// thread only; the brush tool shows nothing itself without one.
class TpBrushCaptureReceiver {
public:
    virtual ~TpBrushCaptureReceiver() = default;
    // The refusals the user is told of: the current layer is locked or hidden; the captured square is
    // completely transparent or could not be stored.
    virtual void refuseLockedLayer() = 0;
    virtual void refuseEmptyArea() = 0;
    // Stores the captured pixels as a texture of the capture in progress and answers its name, empty on failure.
    virtual omString::IString storeCapture(ilImage* image) = 0;
    // Capture mode ends and the edited brush takes the stored texture.
    virtual void captureFinished(const omString::IString& name) = 0;

    static TpBrushCaptureReceiver* current();
    // Borrowed; null removes it.
    static void install(TpBrushCaptureReceiver* receiver);
};
