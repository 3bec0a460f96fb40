#include "Base/Utility/Initializer.h"

#include "Base/TypedArray.h"
#include "Base/Utility/Error.h"

namespace omUtil {

namespace {

// Constant-initialised, so it is null before any dynamic initialiser runs, whatever the order of
// the translation units. Registration happens on the thread that runs static initialisation.
omTypedArray* registry = nullptr;

}  // namespace

Initializer::Initializer() {
    registerInitializer(this);
}

void Initializer::terminate() {}

Initializer::~Initializer() = default;

void Initializer::registerInitializer(Initializer* initializer) {
    if (!registry) {
        registry = new omTypedArray(&omPointerElementType);
    }
    registry->appendPointer(initializer);
}

const omTypedArray* Initializer::registeredInitializers() {
    return registry;
}

}  // namespace omUtil
