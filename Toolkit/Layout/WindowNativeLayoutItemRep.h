#pragma once
// omUI::WindowNativeLayoutItemRep: the rep of an item that stands for a native control of the
// platform (an edit box over a pane); items answer isNative through it.

#include "Toolkit/Layout/WindowLayoutItemRep.h"

namespace omUI {

class NativeCommonControl;

class WindowNativeLayoutItemRep : public WindowLayoutItemRep {
public:
    explicit WindowNativeLayoutItemRep(const omString::CString& name) : WindowLayoutItemRep(name) {}

    bool isNative() const override { return true; }

    // Not owned.
    NativeCommonControl* control() const { return m_control; }
    void setControl(NativeCommonControl* control) { m_control = control; }

private:
    NativeCommonControl* m_control = nullptr;
};

}  // namespace omUI
