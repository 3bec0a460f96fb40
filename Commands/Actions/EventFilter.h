#pragma once
// A filter that the application offers window messages to before they are dispatched. Header-only: the
// application shell's native filter consults the filters that other subsystems install.

template <class Message>
class TpEventFilter {
public:
    virtual ~TpEventFilter() = default;
    // True swallows the message: it is not dispatched.
    virtual bool filter(Message& message) {
        (void)message;
        return false;
    }
};
