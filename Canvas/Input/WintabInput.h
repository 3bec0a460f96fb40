#pragma once
// TpWintabInput: the Wintab handler of a window, pen events from the tablet driver's packets.

#include "Canvas/Input/DeviceInputBase.h"

class TpWintabInput : public TpDeviceInputBase {
public:
    explicit TpWintabInput(TpPenInputWindow* window) : TpDeviceInputBase(window) {}
    explicit TpWintabInput(TpDeviceEventHandler* handler) : TpDeviceInputBase(handler) {}
};
