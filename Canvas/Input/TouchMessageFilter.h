#pragma once
// IWin32TouchHandler: the touch message filter a window base offers every pointer message first
// (WM_POINTERDOWN, UPDATE, UP, ENTER, LEAVE, ...); true means taken. The touch device installs itself.

#include "native/Types.h"

class IWin32TouchHandler {
public:
    virtual ~IWin32TouchHandler() = default;
    virtual bool handlePointerMessage(native::UINT message, native::WPARAM wParam, native::LPARAM lParam) = 0;
};
