#pragma once
// omUI::NativeCommonControl: the portable model of a platform control placed over a toolkit window
// (the text field of a pane edit box). It keeps the control's name, parent window, frame and
// visibility, and holds the platform implementation, which the factory makes once the parent window
// has its own implementation.
//
// A control has at most one implementation at a time. The implementation belongs to the control:
// destroying the control destroys it. When the platform destroys it first (with its window), the
// control forgets it and keeps its model, so that a later window implementation can make a new one.

#include "Base/CallbackList.h"
#include "Base/String.h"
#include "Toolkit/Core/Entity.h"
#include "Toolkit/Geometry/Rectangle.h"

namespace omUI {

class ToolkitControlImpl;
class ToolkitImpl;
class Window;

class NativeCommonControl : public Entity {
public:
    // With a parent the control enters the parent's overlay items (which hold a reference to it) and
    // makes its implementation when the parent's implementation is created.
    NativeCommonControl(const omString::CString& name, Window* parent);
    // Destroys the implementation, if any, then clears the control's callback lists.
    ~NativeCommonControl() override;

    // Hooks around the creation of the platform control; empty.
    virtual void willCreate();
    virtual void didCreate();
    // Stores the frame (the parent window's logical units); a created implementation takes it.
    virtual void setFrame(const Rectangle& frame);
    // Obtains the implementation from the factory (once the parent window has its implementation).
    virtual void createImplementation() = 0;
    // Stores the flag; the implementation hides for false and shows for true, creating its platform
    // control first when that was not made yet.
    virtual void setVisible(bool visible);
    // Forwarded to the implementation when there is one.
    virtual void updateContents();
    virtual void redraw();
    virtual bool isEditable() const { return false; }
    // willCreate, the implementation makes the platform control, created and visible become true,
    // didCreate, then the created callbacks. Nothing without an implementation.
    virtual void finishCreation();

    ToolkitControlImpl* implementation() const { return m_implementation; }
    const Rectangle& frame() const { return m_frame; }
    Window* parentWindow() const { return m_parent; }
    const omString::CString& name() const { return m_name; }
    bool isCreated() const { return m_created; }
    bool isVisible() const { return m_visible; }

    // Connects a member of the receiver to one of the control's lists, tracked by the receiver.
    template <class R, class T, class... Args>
    static CallbackConnection* connectTo(CallbackList& list, R* receiver, void (T::*method)(Args...)) {
        return omRTB::connect(list, receiver, method, receiver->trackingCallbacks);
    }

    // NativeCommonControl*: the implementation went away.
    CallbackList implementationDestroyedCallbacks;
    // NativeCommonControl*: the implementation made its platform control.
    CallbackList createdCallbacks;

protected:
    // Takes the implementation over and listens to its destruction.
    void adoptImplementation(ToolkitControlImpl* implementation);

private:
    void onParentCreated(Window* window);
    void onParentDestroyed(Entity* window);
    void onImplementationDestroyed(ToolkitImpl* implementation);

    omString::CString m_name;
    Window* m_parent = nullptr;
    ToolkitControlImpl* m_implementation = nullptr;
    Rectangle m_frame{0, 0, 10, 10};
    bool m_created = false;
    bool m_visible = true;
};

}  // namespace omUI
