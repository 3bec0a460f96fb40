// A program of its own that touches nothing of the file layer: the file factory's registration
// must still be there, so it shows that the linker kept it.

#include <gtest/gtest.h>

#include "Base/TypedArray.h"
#include "Base/Utility/Error.h"
#include "Base/Utility/Initializer.h"

TEST(InitializerRegistry, HoldsTheFileFactoryAfterStaticInitialisation) {
    const omTypedArray* registry = omUtil::Initializer::registeredInitializers();
    ASSERT_NE(registry, nullptr);
    ASSERT_EQ(registry->count, 1);
    auto* initializer = *static_cast<omUtil::Initializer**>(registry->element(0));
    EXPECT_EQ(initializer->initialize().details(), nullptr);
    initializer->terminate();
}
