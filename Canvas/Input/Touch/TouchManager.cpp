/*
 * Both devices stay in the list whether or not they start, so a non-empty list marks multi-touch
 * as enabled and a second enable does nothing until a disable empties it.
 */
#include "Canvas/Input/Touch/TouchManager.h"

TpTouchManager& TpTouchManager::instance() {
    static TpTouchManager manager;
    return manager;
}

void TpTouchManager::enableMultiTouch() {
    if (!m_devices.empty()) {
        return;
    }
    m_devices.push_back(std::make_unique<TpWinWindowsTouchDevice>());
    m_devices.push_back(std::make_unique<TpWinWacomTouchDevice>());
    for (const auto& device : m_devices) {
        if (device->start()) {
            break;
        }
    }
}

void TpTouchManager::disableMultiTouch() {
    // This includes devices whose start() failed or was never called.
    for (const auto& device : m_devices) {
        device->stop();
    }
    m_devices.clear();
}

void enableMultiTouch() {
    TpTouchManager::instance().enableMultiTouch();
}

void disableMultiTouch() {
    TpTouchManager::instance().disableMultiTouch();
}
