#include "Toolkit/Controls/NativeCommonControl.h"

#include "Toolkit/Core/Trace.h"
#include "Toolkit/Platform/ToolkitImpl.h"
#include "Toolkit/Windows/Window.h"

namespace omUI {

NativeCommonControl::NativeCommonControl(const omString::CString& name, Window* parent)
    : m_name(name), m_parent(parent) {
    if (m_parent != nullptr) {
        m_parent->addOverlayItem(this);
        omRTB::connect(m_parent->implementationCreated, this, &NativeCommonControl::onParentCreated);
        // The control may outlive the window's overlay reference (its owner holds one too).
        omRTB::connect(m_parent->destroyedCallbacks, this, &NativeCommonControl::onParentDestroyed);
    }
}

NativeCommonControl::~NativeCommonControl() {
    if (m_implementation != nullptr) {
        ToolkitControlImpl* implementation = m_implementation;
        m_implementation = nullptr;
        implementation->destroyed.disconnectObject(this);
        delete implementation;
    }
    implementationDestroyedCallbacks.clear();
    createdCallbacks.clear();
}

void NativeCommonControl::willCreate() {}

void NativeCommonControl::didCreate() {}

void NativeCommonControl::setFrame(const Rectangle& frame) {
    m_frame = frame;
    if (m_implementation != nullptr && m_created) {
        m_implementation->setFrame(frame);
    }
}

void NativeCommonControl::setVisible(bool visible) {
    m_visible = visible;
    if (m_implementation == nullptr) {
        return;
    }
    if (!visible) {
        m_implementation->hide();
    } else if (m_created) {
        m_implementation->show();
    } else {
        // Hidden when its window was created: the one implementation makes its control now.
        finishCreation();
        if (m_implementation != nullptr) {
            m_implementation->show();
        }
    }
}

void NativeCommonControl::updateContents() {
    if (m_implementation != nullptr) {
        m_implementation->update();
    }
}

void NativeCommonControl::redraw() {
    if (m_implementation != nullptr) {
        m_implementation->redraw();
    }
}

void NativeCommonControl::finishCreation() {
    if (m_implementation == nullptr) {
        return;
    }
    willCreate();
    m_implementation->create();
    m_created = true;
    m_visible = true;
    didCreate();
    createdCallbacks.emitArgs<NativeCommonControl*>(this);
}

void NativeCommonControl::adoptImplementation(ToolkitControlImpl* implementation) {
    m_implementation = implementation;
    omRTB::connect(implementation->destroyed, this, &NativeCommonControl::onImplementationDestroyed);
}

void NativeCommonControl::onParentCreated(Window*) {
    createImplementation();
}

void NativeCommonControl::onParentDestroyed(Entity*) {
    m_parent = nullptr;
}

void NativeCommonControl::onImplementationDestroyed(ToolkitImpl* implementation) {
    if (implementation != m_implementation) {
        return;
    }
    toolkitTrace().printf(3, "EditBox toolkit impl destroyed: %p\n", static_cast<void*>(this));
    m_implementation = nullptr;
    m_created = false;
    implementationDestroyedCallbacks.emitArgs<NativeCommonControl*>(this);
}

}  // namespace omUI
