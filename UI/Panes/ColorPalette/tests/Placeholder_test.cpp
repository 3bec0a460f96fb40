/*
 * An empty test body, which passes once the program links and runs.
 */
#include <gtest/gtest.h>
TEST(ColorPaletteBuild, Links) {}
