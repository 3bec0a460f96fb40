/*
 * Runs a body on a std::thread: a function pointer, a callable or a callback list. Starting packs
 * the body into a heap record that the new thread owns and deletes at its end, so the thread can
 * outlive the Thread object. Process-wide hooks run before and after the body. The started flag
 * decides whether waiting and destruction touch the handle, and a wait resets it.
 */
#include "Base/Thread/Thread.h"

#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/ErrorText.h"
#include "Base/ReferenceCount.h"

namespace omThread {

namespace {

class ThreadImpl final : public om::ImplBase {
public:
    // Null once start has moved the list into the record, so the list is deleted by one owner
    // only.
    ~ThreadImpl() override { delete callbacks; }

    Thread::Function function = nullptr;
    Thread::Callable callable;
    void* argument = nullptr;
    CallbackList* callbacks = nullptr;  // owned until start
    bool started = false;
    std::thread handle;
};

ThreadImpl& implOf(om::ImplBase* impl) {
    return *static_cast<ThreadImpl*>(impl);
}

std::mutex& hookLock() {
    // Built on first use, so hooks can be added even from static initialisers in other source
    // files.
    static std::mutex lock;
    return lock;
}

std::vector<ThreadHook>& hooks() {
    static std::vector<ThreadHook> list;
    return list;
}

const char* errnoText(int code, char* buffer, std::size_t size) {
    // This form of strerror_r returns the text and may leave the buffer untouched, so use the
    // result, and only while the buffer lives.
    return strerror_r(code, buffer, size);
}

void threadEntry(Thread::StartRecord* record) {
    std::vector<ThreadHook> active;
    {
        std::lock_guard lock(hookLock());
        // Copied so that the hooks run without the lock and may themselves add hooks. Both passes
        // use this copy, so a hook added meanwhile gets no closing call without an opening one.
        active = hooks();
    }
    for (const ThreadHook& hook : active) {
        hook(*record, true);
    }
    if (record->function != nullptr) {
        record->function(record->argument);
    } else if (record->callable) {
        record->callable(record->argument);
    } else if (record->callbacks != nullptr) {
        record->callbacks->emitVoid();
    }
    // Reverse order nests the hooks: A, B before the body, then B, A after it.
    for (auto hook = active.rbegin(); hook != active.rend(); ++hook) {
        (*hook)(*record, false);
    }
    delete record;
}

}  // namespace

Thread::StartRecord::~StartRecord() {
    delete callbacks;
}

Thread::Thread(Function function, void* argument) : m_impl(new ThreadImpl) {
    ThreadImpl& impl = implOf(m_impl);
    impl.function = function;
    impl.argument = argument;
}

Thread::Thread(Callable callable, void* argument, int) : m_impl(new ThreadImpl) {
    ThreadImpl& impl = implOf(m_impl);
    impl.callable = std::move(callable);
    impl.argument = argument;
}

Thread::Thread() : m_impl(new ThreadImpl) {
    implOf(m_impl).callbacks = new CallbackList;
}

Thread::~Thread() {
    ThreadImpl& impl = implOf(m_impl);
    if (impl.started && impl.handle.joinable()) {
        // Destroying a joinable std::thread would end the process.
        impl.handle.detach();
    }
    if (m_ownsImpl) {
        delete m_impl;
    }
}

CallbackList* Thread::callbacks() {
    return implOf(m_impl).callbacks;
}

omUtil::Error Thread::start() {
    ThreadImpl& impl = implOf(m_impl);
    char buffer[256];
    if (impl.started) {
        return omUtil::Error(1, "_beginthread() failed: %s", errnoText(EBUSY, buffer, sizeof buffer));
    }
    auto* record = new StartRecord;
    record->function = impl.function;
    record->callable = impl.callable;
    record->argument = impl.argument;
    record->callbacks = std::exchange(impl.callbacks, nullptr);
    // The new thread may wait on this object at once: it runs only once the handle and the started
    // flag are written.
    std::promise<void> written;
    std::future<void> released = written.get_future();
    try {
        impl.handle = std::thread([record, released = std::move(released)]() mutable {
            released.wait();
            threadEntry(record);
        });
    } catch (const std::system_error& failure) {
        // No thread was made to take the record, so it is freed here, together with the callback
        // list it took over.
        delete record;
        return omUtil::Error(1, "_beginthread() failed: %s",
                             errnoText(failure.code().value(), buffer, sizeof buffer));
    }
    impl.started = true;
    written.set_value();
    return {};
}

omUtil::Error Thread::wait() {
    ThreadImpl& impl = implOf(m_impl);
    if (!impl.started) {
        return omUtil::Error(2, "cannot wait for a stopped thread");
    }
    omUtil::Error result;
    try {
        impl.handle.join();
    } catch (const std::system_error& failure) {
        result = omUtil::Error(1, u"WaitForSingleObject() failed: %S\n",
                               omOS::win32ErrorText(failure.code().value()).c_str());
        // A failed join, such as a thread waiting on itself, can leave the handle joinable. It is
        // detached so that a later start or the destructor does not meet a joinable handle.
        if (impl.handle.joinable()) {
            impl.handle.detach();
        }
    }
    // Reset after a failed join too: a second wait returns error 2, and start is accepted again.
    impl.started = false;
    return result;
}

void addThreadHook(const ThreadHook& hook) {
    std::lock_guard lock(hookLock());
    hooks().push_back(hook);
}

void setCurrentThreadName(const char* name) {
    // Linux keeps 15 bytes and a terminating NUL and refuses a longer name whole. The cut never
    // splits a UTF-8 sequence.
    std::string text = name != nullptr ? name : "";
    if (text.size() > 15) {
        std::size_t end = 15;
        // text[end] is the first byte cut off. With 14 ASCII letters and a two-byte character,
        // text[15] is a continuation byte, so end drops to 14 and the whole character goes.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;
        }
        text.resize(end);
    }
    pthread_setname_np(pthread_self(), text.c_str());
}

}  // namespace omThread
