#pragma once
// omUI::WindowVisitor: a walk over toolkit windows (the window manager hands it every registered
// window): a source window, which it does not visit, and a flag that ends the walk once cleared.

namespace omUI {

class Window;

class WindowVisitor {
public:
    explicit WindowVisitor(Window* source = nullptr) : m_source(source) {}
    virtual ~WindowVisitor() = default;

    virtual void visit(Window* window) = 0;

    Window* sourceWindow() const { return m_source; }
    bool continueFlag() const { return m_continue; }
    void setContinueFlag(bool value) { m_continue = value; }

private:
    Window* m_source;
    bool m_continue = true;
};

}  // namespace omUI
