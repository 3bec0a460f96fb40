// The connection test against a loopback server only; the system's state comes from the test.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Native/tests/LoopbackHttpServer.h"
#include "Toolkit/Win32/InternetConnection.h"
#include "native/Http.h"

namespace {

unsigned long g_flags = 0;
bool g_connected = false;
int g_asked = 0;

bool fakeState(unsigned long* flags) {
    ++g_asked;
    *flags = g_flags;
    return g_connected;
}

class InternetConnection : public ::testing::Test {
protected:
    void SetUp() override {
        omUI::setConnectedStateForTesting(fakeState);
        g_asked = 0;
    }
    void TearDown() override {
        omUI::shutDownInternetTest();
        omUI::setConnectedStateForTesting(nullptr);
        omUI::setInternetTestAddress("https://www.debian.org/");
    }
};

TEST_F(InternetConnection, TheSystemAnswersWithoutAProxy) {
    std::atomic<int> requests{0};
    testing_support::LoopbackHttpServer server([&](const testing_support::HttpExchange&) {
        ++requests;
        return testing_support::HttpAnswer{};
    });
    omUI::setInternetTestAddress("http://127.0.0.1:" + std::to_string(server.port()) + "/");
    g_connected = false;
    EXPECT_FALSE(omUI::isInternetConnected(1));
    g_connected = true;
    g_flags = native::INTERNET_CONNECTION_LAN;
    EXPECT_TRUE(omUI::isInternetConnected(1));
    EXPECT_EQ(requests.load(), 0);
}

TEST_F(InternetConnection, AProxiedConnectionIsConfirmedByARequest) {
    std::atomic<int> requests{0};
    testing_support::LoopbackHttpServer server([&](const testing_support::HttpExchange& exchange) {
        ++requests;
        EXPECT_NE(exchange.header("Cache-Control"), nullptr);
        return testing_support::HttpAnswer{};
    });
    omUI::setInternetTestAddress("http://127.0.0.1:" + std::to_string(server.port()) + "/");
    g_connected = true;
    g_flags = native::INTERNET_CONNECTION_PROXY;
    EXPECT_TRUE(omUI::isInternetConnected(5));
    EXPECT_EQ(requests.load(), 1);
    // A refused connection answers false.
    omUI::setInternetTestAddress("http://127.0.0.1:" + std::to_string(testing_support::LoopbackHttpServer::unusedPort()) + "/");
    EXPECT_FALSE(omUI::isInternetConnected(5));
}

// A request that outlives the wait: false with the answer awaited, the cached false while it runs,
// and the next call after it finished joins it and asks again.
TEST_F(InternetConnection, ASlowRequestTimesOutAndIsJoinedLater) {
    std::atomic<bool> release{false};
    std::atomic<int> requests{0};
    testing_support::LoopbackHttpServer server([&](const testing_support::HttpExchange&) {
        ++requests;
        while (!release.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return testing_support::HttpAnswer{};
    });
    omUI::setInternetTestAddress("http://127.0.0.1:" + std::to_string(server.port()) + "/");
    EXPECT_FALSE(omUI::testInternetByRequest(0, true));  // one step of 100 ms
    EXPECT_FALSE(omUI::testInternetByRequest(0, true));  // still running: the cached answer
    EXPECT_TRUE(omUI::testInternetByRequest(0, false));
    EXPECT_TRUE(omUI::isInternetTestRunning());
    release = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (omUI::isInternetTestRunning() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(omUI::isInternetTestRunning());
    // The finished thread is joined and a second request answers.
    EXPECT_TRUE(omUI::testInternetByRequest(5, true));
    EXPECT_EQ(requests.load(), 2);
}

}  // namespace
