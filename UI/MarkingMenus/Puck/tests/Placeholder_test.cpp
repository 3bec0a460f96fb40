/*
 * An empty test that passes once the test program links and runs.
 */
#include <gtest/gtest.h>
TEST(PuckBuild, Links) {}
