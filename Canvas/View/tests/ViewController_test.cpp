#include <gtest/gtest.h>

#include "Canvas/View/WinPindleViewController.h"

TEST(ViewControllerSmoke, ConstructsWithoutWindow) {
    TpWinPindleViewController controller;
    EXPECT_EQ(TpPindleViewController::current(), &controller);
}
