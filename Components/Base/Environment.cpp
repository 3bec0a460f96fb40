#include "Base/Environment.h"

#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <semaphore>
#include <string>

namespace omOS {

namespace {

const char* lookUp(const char16_t* name) {
    if (!name || !*name) {
        return nullptr;
    }
    return std::getenv(omString::IString(name).asUTF8());
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

int parseDecimal(const omString::IString& text) {
    const int length = text.length();
    int i = 0;
    while (i < length && isBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < length && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < length && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return static_cast<int>(value);
}

struct ThreadStart {
    unsigned (*start)(void*);
    void* argument;
    pid_t systemId = 0;
    std::binary_semaphore started{0};
};

void* runThread(void* record) {
    ThreadStart* s = static_cast<ThreadStart*>(record);
    unsigned (*start)(void*) = s->start;
    void* argument = s->argument;
    s->systemId = ::gettid();
    s->started.release();  // s belongs to the creator from here on
    start(argument);
    return nullptr;
}

}  // namespace

bool isEnvSet(const char16_t* name) {
    return lookUp(name) != nullptr;
}

bool getEnvString(const char16_t* name, omString::IString& value) {
    const char* text = lookUp(name);
    if (!text) {
        value = omString::IString();
        return false;
    }
    value.assign(text, omString::kUTF8Encoding);
    return true;
}

bool getEnvInt(const char16_t* name, int& value, int defaultValue) {
    value = defaultValue;
    omString::IString text;
    if (!getEnvString(name, text)) {
        return false;
    }
    value = parseDecimal(text);
    return true;
}

bool getEnvBool(const char16_t* name, bool& value, bool defaultValue) {
    value = defaultValue;
    omString::IString text;
    if (!getEnvString(name, text)) {
        return false;
    }
    text.trimLeft();
    text.trimRight();
    text.toLower();
    static const char16_t* const kTrue[] = {u"1", u"true", u"t", u"yes", u"on"};
    value = false;
    for (const char16_t* word : kTrue) {
        if (text == omString::IString(word)) {
            value = true;
        }
    }
    return true;
}

const char* getEnv8(const char16_t* name) {
    return lookUp(name);
}

void appendCString(omString::IStringList& list, const char* text) {
    list.append(omString::IString(text, omString::kLocaleEncoding));
}

int processId() {
    return static_cast<int>(::getpid());
}

char16_t* workingDirectory(char16_t* buffer, int size) {
    std::string bytes(PATH_MAX, '\0');
    if (!::getcwd(bytes.data(), bytes.size())) {
        return nullptr;
    }
    bytes.resize(std::strlen(bytes.c_str()));
    const omString::IString text(bytes.c_str(), omString::kUTF8Encoding);
    const int needed = text.length() + 1;
    if (!buffer) {
        const int units = size > needed ? size : needed;
        buffer = static_cast<char16_t*>(std::malloc(std::size_t(units) * sizeof(char16_t)));
        if (!buffer) {
            errno = ENOMEM;
            return nullptr;
        }
    } else if (size < needed) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buffer, text.c_str(), std::size_t(needed) * sizeof(char16_t));
    return buffer;
}

std::uintptr_t beginThread(void*, unsigned stackSize, unsigned (*start)(void*), void* argument,
                           unsigned flags, unsigned* threadId) {
    if (!start || flags != 0) {
        errno = EINVAL;
        return 0;
    }
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    if (stackSize != 0) {
        const std::size_t size = stackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stackSize;
        ::pthread_attr_setstacksize(&attributes, size);
    }
    ThreadStart record{start, argument};
    pthread_t thread;
    const int result = ::pthread_create(&thread, &attributes, &runThread, &record);
    ::pthread_attr_destroy(&attributes);
    if (result != 0) {
        errno = result;
        return 0;
    }
    record.started.acquire();
    if (threadId) {
        *threadId = static_cast<unsigned>(record.systemId);
    }
    return static_cast<std::uintptr_t>(thread);
}

}  // namespace omOS
