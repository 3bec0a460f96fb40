/*
 * Exercises the HTTP session and worker against a server on the loopback interface that runs
 * inside the test process. The server builds each answer with a handler function and records the
 * exchanges, so a test can compare what the client reported with what really arrived. The worker
 * tests use a mutex and a condition variable to hold jobs or answers at a known point, which makes
 * their overlap certain instead of a matter of timing.
 */
#include "native/Http.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "LoopbackHttpServer.h"

namespace {

using testing_support::HttpAnswer;
using testing_support::HttpExchange;
using testing_support::LoopbackHttpServer;

// The default answer repeats the method and target, so the reply body alone shows which request
// the server saw: a GET of "/p?q=1" gives "GET /p?q=1". The two special targets supply an error
// status and a redirection.
HttpAnswer echo(const HttpExchange& exchange) {
    if (exchange.target == "/json-missing") {
        return {404, {{"Content-Type", "application/json; charset=utf-8"}}, "{\"error\":1}"};
    }
    if (exchange.target == "/moved") {
        return {302, {{"Location", "/landed"}}, ""};
    }
    return {200, {{"Content-Type", "text/plain"}}, exchange.method + " " + exchange.target};
}

TEST(HttpSession, EachMethodSendsItsVerbAndOnlyPostAndPutABody) {
    LoopbackHttpServer server(echo);
    native::HttpSession session("agent/1");
    struct Case {
        native::HttpMethod method;
        const char* verb;
        bool sendsBody;
    };
    const Case cases[] = {
        {native::HttpMethod::kGet, "GET", false},
        {native::HttpMethod::kPost, "POST", true},
        {native::HttpMethod::kPut, "PUT", true},
        {native::HttpMethod::kDelete, "DELETE", false},
    };
    for (const Case& c : cases) {
        native::HttpRequest request;
        request.url = server.url("/p?q=1");
        request.method = c.method;
        // Set for all four methods, so that GET and DELETE are shown to drop a body they were
        // given.
        request.body = "a=1&b=x%20y";
        const native::HttpReply reply = session.perform(request);
        ASSERT_TRUE(reply.completed) << c.verb << ": " << reply.error;
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, std::string(c.verb) + " /p?q=1");
        EXPECT_EQ(reply.contentType, "text/plain");
        // The exchange is complete once perform has returned a reply, so the last recorded one
        // belongs to this request.
        const HttpExchange seen = server.exchanges().back();
        EXPECT_EQ(seen.method, c.verb);
        EXPECT_EQ(seen.body, c.sendsBody ? "a=1&b=x%20y" : "") << c.verb;
        EXPECT_EQ(seen.header("Content-Type"), nullptr) << c.verb << ": the layer adds no content type";
        ASSERT_NE(seen.header("User-Agent"), nullptr);
        EXPECT_EQ(*seen.header("User-Agent"), "agent/1");
    }
}

TEST(HttpSession, CallerHeadersGoOutInOrderAndAContentTypeOnce) {
    LoopbackHttpServer server(echo);
    native::HttpSession session("agent/1");
    native::HttpRequest request;
    request.url = server.url("/h");
    request.method = native::HttpMethod::kPost;
    request.headers = {{"Content-Type", "application/json"}, {"X-B", "2"}, {"X-A", "1"}};
    request.body = "{}";
    ASSERT_TRUE(session.perform(request).completed);
    const HttpExchange seen = server.exchanges().back();
    int contentTypes = 0;
    std::vector<std::string> custom;
    for (const auto& [name, value] : seen.headers) {
        contentTypes += name == "Content-Type";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (name.rfind("X-", 0) == 0) {
            custom.push_back(name + "=" + value);
        }
    }
    EXPECT_EQ(contentTypes, 1);
    EXPECT_EQ(*seen.header("Content-Type"), "application/json");
    // X-B before X-A is the caller's order; sorted headers would fail here.
    EXPECT_EQ(custom, (std::vector<std::string>{"X-B=2", "X-A=1"}));
}

TEST(HttpSession, HeadersThatCouldSplitTheRequestAreRefusedUnsent) {
    LoopbackHttpServer server(echo);
    native::HttpSession session("agent/1");
    // The last value holds a zero byte, so its length of 3 is given explicitly. Its literal is in
    // two pieces because "\02" would be read as a single octal escape.
    const std::pair<std::string, std::string> bad[] = {
        {"X-A", "1\r\nX-Injected: 1"},
        {"X-A", "1\nX-Injected: 1"},
        {"X-A\r\nX-B", "1"},
        {"X:A", "1"},
        {"X A", "1"},
        {"", "1"},
        {"X-A", std::string("1\0"
                            "2",
                            3)},
    };
    for (const auto& header : bad) {
        native::HttpRequest request;
        request.url = server.url("/x");
        request.headers = {header};
        const native::HttpReply reply = session.perform(request);
        EXPECT_FALSE(reply.completed) << header.first << ": " << header.second;
        EXPECT_FALSE(reply.error.empty());
    }
    // An error alone would not show that the headers were refused in time; the empty record shows
    // that no request reached the server.
    EXPECT_TRUE(server.exchanges().empty());
    EXPECT_TRUE(native::isValidHttpHeader("X-A", "value with spaces: and colons"));
}

// An exchange counts as completed once an answer has arrived, whatever its status, so callers must
// check the status separately.
TEST(HttpSession, ErrorStatusesAndTheirContentTypeArePassedThrough) {
    LoopbackHttpServer server(echo);
    native::HttpSession session("agent/1");
    native::HttpRequest request;
    request.url = server.url("/json-missing");
    const native::HttpReply reply = session.perform(request);
    EXPECT_TRUE(reply.completed);
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(reply.body, "{\"error\":1}");
}

TEST(HttpSession, RedirectionsAreFollowedOnlyWhenAsked) {
    LoopbackHttpServer server(echo);
    native::HttpSession session("agent/1");
    native::HttpRequest request;
    request.url = server.url("/moved");
    native::HttpReply reply = session.perform(request);
    EXPECT_EQ(reply.status, 302);
    EXPECT_EQ(reply.effectiveUrl, server.url("/moved"));
    // The same request is sent again with only this flag changed. The effective URL then names the
    // page finally reached, not the one asked for.
    request.followRedirects = true;
    reply = session.perform(request);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "GET /landed");
    EXPECT_EQ(reply.effectiveUrl, server.url("/landed"));
}

// With a receiver set, the bytes go to it piece by piece and the reply's body stays empty. Its
// return value decides whether the transfer goes on.
TEST(HttpSession, AReceiverGetsTheBodyAndCanAbort) {
    LoopbackHttpServer server([](const HttpExchange&) {
        return HttpAnswer{200, {}, std::string(100000, 'z')};
    });
    native::HttpSession session("agent/1");
    native::HttpRequest request;
    request.url = server.url("/big");
    std::size_t received = 0;
    request.receive = [&](const char* bytes, std::size_t count) {
        // Counting the letters rather than adding up the sizes also checks that the bytes arrive
        // intact.
        received += std::count(bytes, bytes + count, 'z');
        return true;
    };
    native::HttpReply reply = session.perform(request);
    EXPECT_TRUE(reply.completed);
    EXPECT_EQ(received, 100000u);
    EXPECT_TRUE(reply.body.empty());

    // Refusing the first piece ends the exchange, which is reported as not completed, with an
    // error text.
    request.receive = [](const char*, std::size_t) { return false; };
    reply = session.perform(request);
    EXPECT_FALSE(reply.completed);
    EXPECT_FALSE(reply.error.empty());
}

// Covers a port where nothing listens, two schemes other than HTTP, and text that is no URL. Each
// must give an error and an empty body, so a file URL yields no file contents.
TEST(HttpSession, AnUnreachableServerOrAnotherSchemeDoesNotComplete) {
    native::HttpSession session("agent/1");
    for (const std::string& url :
         {"http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unusedPort()) + "/",
          std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/"),
          std::string("not an address")}) {
        native::HttpRequest request;
        request.url = url;
        const native::HttpReply reply = session.perform(request);
        EXPECT_FALSE(reply.completed) << url;
        EXPECT_FALSE(reply.error.empty()) << url;
        EXPECT_TRUE(reply.body.empty()) << url;
    }
}

TEST(HttpSession, SeparateSessionsRunOnSeparateThreadsAtOnce) {
    LoopbackHttpServer server(echo);
    std::vector<std::thread> threads;
    // Sized in advance, so each thread writes an element of its own and no lock is needed. The
    // joins below come before the elements are read.
    std::vector<int> statuses(4, 0);
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value, since the loop changes it while the threads are running.
        threads.emplace_back([&, i] {
            native::HttpSession session("agent/1");
            native::HttpRequest request;
            request.url = server.url("/t" + std::to_string(i));
            statuses[i] = session.perform(request).status;
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200}));
}

// Each job waits until all three have entered. If they ran one after another, the first would time
// out after 5 seconds with a count of 1.
TEST(HttpWorker, JobsRunSideBySideOnThreadsOfTheirOwn) {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    std::vector<std::thread::id> threads;
    {
        native::HttpWorker worker("agent/1");
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(worker.start([&](native::HttpSession&) {
                // The wait below releases this mutex while it sleeps, which lets the other jobs in
                // to raise the count.
                std::unique_lock lock(mutex);
                ++running;
                threads.push_back(std::this_thread::get_id());
                changed.notify_all();
                // Ends only once all three run at the same time.
                EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return running == 3; }));
            }));
        }
    }  // waits for the three threads
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_NE(threads[0], threads[1]);
    EXPECT_NE(threads[1], threads[2]);
    EXPECT_NE(threads[0], std::this_thread::get_id());
}

TEST(HttpWorker, DestroyingTheWorkerStopsARunningExchangeAndLetsItsJobEnd) {
    // These are declared before the server because its handler uses them by reference, so they
    // must outlive it.
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false;
    bool released = false;
    LoopbackHttpServer server([&](const HttpExchange&) {
        std::unique_lock lock(mutex);
        arrived = true;
        changed.notify_all();
        // Holds the answer back so that the exchange is still open when the worker is destroyed.
        // The 10-second limit ends the wait even if a failed assertion skips the release.
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
        return HttpAnswer{200, {}, "late"};
    });
    native::HttpReply reply;
    bool jobEnded = false;
    {
        native::HttpWorker worker("agent/1");
        ASSERT_TRUE(worker.start([&](native::HttpSession& session) {
            native::HttpRequest request;
            request.url = server.url("/slow");
            reply = session.perform(request);
            jobEnded = true;
        }));
        // Waiting for the arrival makes sure that a running exchange is stopped, not one that has
        // yet to start. The lock is declared after the worker, so it is released before the
        // worker's destructor runs.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return arrived; }));
    }
    // Read without a lock: the worker's destructor has waited for the job, so its writes to the
    // flag and the reply are finished.
    EXPECT_TRUE(jobEnded);
    EXPECT_FALSE(reply.completed);
    EXPECT_NE(reply.errorCode, 0);
    {
        std::lock_guard lock(mutex);
        // Released only after the checks, since an earlier answer could have let the exchange
        // complete normally.
        released = true;
    }
    changed.notify_all();
}

}  // namespace
