#pragma once
// The multi-touch switch: start-up creates the touch devices (the Windows touch device, then the
// Wacom device) and starts them in that order until one starts; shutdown stops and deletes them.

#include <memory>
#include <vector>

#include "Canvas/Input/Touch/TouchDevices.h"

class TpTouchManager {
public:
    static TpTouchManager& instance();
    void enableMultiTouch();
    void disableMultiTouch();
    const std::vector<std::unique_ptr<TpTouchDevice>>& devices() const { return m_devices; }

private:
    std::vector<std::unique_ptr<TpTouchDevice>> m_devices;
};

void enableMultiTouch();
void disableMultiTouch();
