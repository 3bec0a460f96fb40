#pragma once
// TpInkInput: the Tablet PC ink handler of a window.

#include "Canvas/Input/DeviceInputBase.h"

class TpInkInput : public TpDeviceInputBase {
public:
    explicit TpInkInput(TpPenInputWindow* window) : TpDeviceInputBase(window) {}
    explicit TpInkInput(TpDeviceEventHandler* handler) : TpDeviceInputBase(handler) {}
};
