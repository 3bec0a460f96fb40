#pragma once
// omUtil::Initializer: the base of objects that a library defines at namespace scope to take part in
// a start-up step. Each one registers itself in a process-wide registry while static objects are
// constructed. Nothing runs the registry: the objects an initializer would create are made on first
// use instead, so the registry only records who registered.

struct omTypedArray;

namespace omUtil {

class Error;

class Initializer {
public:
    // Registers this object.
    Initializer();
    Initializer(const Initializer&) = delete;
    Initializer& operator=(const Initializer&) = delete;

    // The library's start-up work; failure comes back as an error value.
    virtual Error initialize() = 0;
    // Does nothing unless overridden.
    virtual void terminate();
    virtual ~Initializer();

    // Appends initializer to the registry, creating the registry on first use. The registry does
    // not own the objects (they are static).
    static void registerInitializer(Initializer* initializer);
    // The registered objects (pointers to Initializer) in registration order; null before the first
    // registration.
    static const omTypedArray* registeredInitializers();
};

}  // namespace omUtil
