#pragma once
// omThread::Thread: a thread object that runs one body on a new thread.
//
// The body is a plain function with one untyped argument, a callable object with one untyped
// argument, or (third form) the thread's own callback list, to which an owner connects its run
// method before start. start and wait report failure as omUtil::Error values, never by throwing.
// A Thread object is used from the thread that owns it; only the body runs on the new thread.

#include <functional>
#include <type_traits>
#include <utility>

#include "Base/Utility/Error.h"

class CallbackList;

namespace om {
class ImplBase;
}

namespace omThread {

class Thread {
public:
    using Function = void (*)(void* argument);
    using Callable = std::function<void(void*)>;

    // What one start hands to the new thread, which owns it and deletes it when the body is done;
    // deleting it clears and deletes the third form's list, disconnecting the run connection on both
    // sides on that thread.
    struct StartRecord {
        Function function = nullptr;
        Callable callable;
        void* argument = nullptr;
        CallbackList* callbacks = nullptr;  // owned
        ~StartRecord();
    };

    Thread(Function function, void* argument);
    template <class F>
    requires(!std::is_convertible_v<F, Function> && std::is_invocable_v<F&, void*>)
        Thread(F callable, void* argument)
        : Thread(Callable(std::move(callable)), argument, 0) {}
    // Third form: the body is an empty callback list, emitted without an argument.
    Thread();
    // A thread started and not waited for goes on alone.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The third form's body list until start; null in the other forms and once started. Connections
    // must be made before start; their receivers leave the tracking nodes alone until wait.
    CallbackList* callbacks();

    // Empty on success; kind 1 "_beginthread() failed: <system text>" when no thread could be made,
    // which leaves the object not started and without its body list. A thread object is started at
    // most once at a time: starting it again before wait fails the same way.
    omUtil::Error start();
    // Waits without time-out for the thread to end. Empty on success; kind 1 "WaitForSingleObject()
    // failed: <system text>\n" when the wait itself fails (the thread then counts as stopped and goes
    // on alone); kind 2 "cannot wait for a stopped thread" when none is running.
    omUtil::Error wait();

private:
    Thread(Callable callable, void* argument, int);

    om::ImplBase* m_impl;
    bool m_ownsImpl = true;
};

// Called on every new thread with its start record: with true before the body, with false after
// it, in reverse registration order.
using ThreadHook = std::function<void(Thread::StartRecord& record, bool starting)>;
void addThreadHook(const ThreadHook& hook);

// Names the calling thread for debuggers and process listings, cut to the 15 bytes Linux keeps.
void setCurrentThreadName(const char* name);

}  // namespace omThread
