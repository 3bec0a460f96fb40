/*
 * Keeps the toolkit's frame for a Qt window and passes frame and dock changes on to listeners. The
 * announcing setters store the frame first, so a listener reads the new one.
 */
#include "UI/Qt/DockableObject.h"

#include <cmath>

#include "Toolkit/Docking/WindowDockTargets.h"
#include "Toolkit/Placement/WindowPosDockAlg.h"
#include "Toolkit/Platform/Factory.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "UI/Qt/QtWindow.h"

TpQDockableObject::TpQDockableObject(TpQWindow* window) : m_window(window) {
    markShown();
    if (window != nullptr) {
        setScaleFactor(static_cast<float>(window->devicePixelRatioF()));
    }
    // Called from the constructor, this runs this class's initialize(), not an override in a
    // subclass.
    initialize();
}

TpQDockableObject::~TpQDockableObject() {
    // Listeners go before the base class is torn down.
    dockChanged.clear();
}

void TpQDockableObject::setFrame(const omUI::Rectangle& frame) {
    rootLayout()->setFrame(frame);
    frameChanged.emitArgs<omUI::Window*>(this);
}

void TpQDockableObject::setPixelFrame(const omUI::Rectangle& pixelFrame) {
    rootLayout()->setPixelFrame(pixelFrame, false);
    frameChanged.emitArgs<omUI::Window*>(this);
}

// For callers that are themselves the source of the frame and must not be told to follow it.
void TpQDockableObject::setFrameQuiet(const omUI::Rectangle& pixelFrame) {
    rootLayout()->setPixelFrame(pixelFrame, false);
}

bool TpQDockableObject::flipScreenY(omLinear::Point2d& point) {
    // For example, -1.7 becomes -1, not -2.
    point.x = std::trunc(point.x);
    point.y = std::trunc(point.y);
    return true;
}

void TpQDockableObject::initialize() {
    rootLayout()->setFrame(omUI::Rectangle(0, 0, 1, 1));
    positionAlgorithms().append(new omUI::WindowPosDockAlg);
    // Without a factory the object simply stays without an owner.
    if (omUI::Factory* factory = omUI::Factory::instance()) {
        setOwner(factory->mainWindow());
    }
    omRTB::connect(dockTargets()->dockChanged, this, &TpQDockableObject::forwardDockChange);
}

void TpQDockableObject::forwardDockChange(omUI::DockAttribute* attribute, bool docked) {
    dockChanged.emitArgs<omUI::DockAttribute*, bool>(attribute, docked);
}
