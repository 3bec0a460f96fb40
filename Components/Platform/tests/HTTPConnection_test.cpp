/*
 * Drives omWinHTTPConnection against small HTTP servers on the loopback interface and checks what
 * reaches the response handler. A request's result is posted as a message to a message-only
 * window; mainWindowProcedure hands the record to deliverResponse, which calls the handler, so
 * nothing arrives until the test runs the event loop. The fixture runs its tests in asynchronous
 * and in synchronous mode, and awaitDelivery checks that each request ends in one delivery on the
 * test's own thread. The refused redeliveries are counted in a global that SetUp and awaitDelivery
 * reset. The plain tests at the end cover closing, dropped requests, foreign records and canOpen.
 */
#include "Platform/HTTPConnection.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Base/FileOperations.h"
#include "Native/tests/EventLoop.h"
#include "Native/tests/LoopbackHttpServer.h"
#include "Platform/URI.h"
#include "Platform/WinHTTPRequest.h"
#include "native/Constants.h"
#include "native/Windows.h"

namespace {

using omString::CString;
using testing_support::HttpAnswer;
using testing_support::HttpExchange;
using testing_support::LoopbackHttpServer;
using testing_support::runFor;
using testing_support::runUntil;

// The names of the web client's download files in the process's private temporary folder.
std::vector<std::string> downloadFiles() {
    // The probe serves only to find the folder, which is the path up to its last slash.
    const std::string probe = omOS::makeTempFilename().path().asUTF8();
    const std::string folder = probe.substr(0, probe.rfind('/'));
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            if (std::string(entry->d_name).rfind("omW", 0) == 0) {
                names.emplace_back(entry->d_name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

// What the main window does with the response message; a second delivery of the same record must be
// refused.
int g_refusedRedeliveries = 0;
// Runs on the thread that dispatches messages, inside runUntil or runFor, and that is why the
// handlers are called there.
native::LRESULT mainWindowProcedure(native::HWND, native::UINT message, native::WPARAM wParam,
                                    native::LPARAM) {
    if (message == native::WM_APP_HTTP_RESPONSE) {
        auto* record = reinterpret_cast<omWinHTTPRequest*>(wParam);
        // The first call must succeed and runs the handler. The second passes the same pointer
        // again and must return false, which adds one to the counter, so the counter equals the
        // number of messages when all goes well.
        EXPECT_TRUE(omWinHTTPRequest::deliverResponse(record));
        g_refusedRedeliveries += omWinHTTPRequest::deliverResponse(record) ? 0 : 1;
    }
    return 0;
}

// Keeps what the last delivery brought and counts the deliveries. The fields have no lock because
// delivery is expected on the test's thread, which awaitDelivery verifies through the stored
// thread id.
class RecordingHandler : public omHTTPConnection::ResponseHandler {
public:
    // The flag may be null. When given, it must outlive the handler, since the destructor writes
    // to it.
    explicit RecordingHandler(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~RecordingHandler() override {
        if (m_destroyed) {
            *m_destroyed = true;
        }
    }
    void handleResponse(std::int32_t status, om::RefPtr<omHTTPResponse> response) override {
        ++calls;
        this->status = status;
        this->response = std::move(response);
        thread = std::this_thread::get_id();
    }

    int calls = 0;
    std::int32_t status = 0;
    om::RefPtr<omHTTPResponse> response;
    std::thread::id thread;

private:
    bool* m_destroyed;
};

// The JSON value of a delivered response, or null; whether the response was JSON goes to isJson.
omJSONValuePtr jsonOf(const RecordingHandler& handler, bool& isJson) {
    // The cast of a null response is null too, so a missing response counts as not JSON. A JSON
    // response whose body did not parse gives isJson true and a null value, as for /bad-json.
    const auto* json = dynamic_cast<const omJSONHTTPResponse*>(handler.response.get());
    isJson = json != nullptr;
    return json ? json->getValue() : nullptr;
}

// Answers by path alone. Paths not listed, such as /q or /h, get the plain "ok" at the end, which
// the parameter and header tests rely on.
HttpAnswer site(const HttpExchange& exchange) {
    // Without a question mark find gives npos and the whole target is the path; "/q?a=1" becomes
    // "/q".
    const std::string path = exchange.target.substr(0, exchange.target.find('?'));
    if (path == "/json") {
        return {200, {{"Content-Type", "application/json; charset=utf-8"}}, R"({"a": 1, "b": [true]})"};
    }
    if (path == "/bad-json") {
        return {200, {{"Content-Type", "application/json"}}, "{not json"};
    }
    if (path == "/capital-json") {
        return {200, {{"Content-Type", "Application/JSON"}}, "{}"};
    }
    if (path == "/html") {
        return {200, {{"Content-Type", "text/html"}}, "<p>{}</p>"};
    }
    if (path == "/untyped") {
        return {200, {}, "{}"};
    }
    if (path == "/empty") {
        return {200, {{"Content-Type", "application/json"}}, ""};
    }
    if (path == "/missing-json") {
        return {404, {{"Content-Type", "application/json"}}, R"({"error": "none"})"};
    }
    if (path == "/missing") {
        return {404, {{"Content-Type", "text/plain"}}, "not here"};
    }
    if (path == "/big") {
        // The numbers 0 to 5000 make 5001 elements and 23896 bytes, enough that the client cannot
        // count on getting the body in a single small read.
        std::string body = "[";
        for (int i = 0; i < 5000; ++i) {
            body += std::to_string(i) + ",";
        }
        body += "5000]";
        return {200, {{"Content-Type", "application/json"}}, body};
    }
    return {200, {{"Content-Type", "text/plain"}}, "ok"};
}

// A connection whose notify window stands for the main window, asynchronous or not.
class HTTPConnectionTest : public testing::TestWithParam<bool> {
protected:
    // The window must exist before the connection opens, because open takes it as the target of
    // the response messages.
    void SetUp() override {
        g_refusedRedeliveries = 0;
        m_window = native::CreateMessageWindow(&mainWindowProcedure);
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(connection.open(m_window, asynchronous()));
    }
    void TearDown() override {
        // The order matters: the connection closes first, then the loop runs so that a stray
        // message still finds its window, and only then the window goes. The download folder is
        // checked last, when no exchange can be using it.
        connection.close();
        runFor(20);  // nothing may arrive after the last delivery
        EXPECT_TRUE(native::DestroyWindow(m_window));
        EXPECT_EQ(downloadFiles(), std::vector<std::string>());
    }

    // The test parameter is the mode: true for asynchronous, false for synchronous.
    bool asynchronous() const { return GetParam(); }
    omURI address(const std::string& target) const { return omURI(server.url(target).c_str()); }

    // Waits for the delivery, then a little longer for a second one that must not come.
    void awaitDelivery(const RecordingHandler& handler) {
        ASSERT_TRUE(runUntil([&] { return handler.calls > 0; }));
        runFor(20);
        EXPECT_EQ(handler.calls, 1);
        EXPECT_EQ(handler.thread, std::this_thread::get_id());
        // One message means one refused redelivery. The reset lets a test wait for several
        // requests in turn, each starting from zero.
        EXPECT_EQ(g_refusedRedeliveries, 1);
        g_refusedRedeliveries = 0;
    }

    // Declared before the connection and therefore destroyed after it, so the server is there as
    // long as the connection is.
    LoopbackHttpServer server{site};
    omWinHTTPConnection connection;

private:
    native::HWND m_window = nullptr;
};

TEST_P(HTTPConnectionTest, ParametersGoIntoTheQueryOrTheBodyByMethod) {
    struct Case {
        std::int32_t method;
        const char* address;
        omHTTPConnection::ParameterMap parameters;
        const char* verb;
        const char* target;
        const char* body;
    };
    // Parameters are percent-encoded and joined in key order: b before a in the POST case still
    // gives "a=1&b=x%20y". An address that already has a query gets an "&" even when there are no
    // parameters, so "/q?a=1" becomes "/q?a=1&", while "/q" stays as it is. PUT sends its
    // parameters twice, in the query and in the body.
    const Case cases[] = {
        {omWinHTTPRequest::kGet, "/q?a=1", {{"b", "x y"}}, "GET", "/q?a=1&b=x%20y", ""},
        {omWinHTTPRequest::kGet, "/q?a=1", {}, "GET", "/q?a=1&", ""},
        {omWinHTTPRequest::kGet, "/q", {}, "GET", "/q", ""},
        {omWinHTTPRequest::kDelete, "/d", {{"k", "v&w"}}, "DELETE", "/d?k=v%26w", ""},
        // POST: the encoded path, no query; the parameters are the body.
        {omWinHTTPRequest::kPost,
         "/p%20q/r?dropped=1",
         {{"b", "x y"}, {"a", "1"}},
         "POST",
         "/p%20q/r",
         "a=1&b=x%20y"},
        {omWinHTTPRequest::kPut, "/u", {{"a", "1"}}, "PUT", "/u?a=1", "a=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " " + c.address);
        om::RefPtr<RecordingHandler> handler = new RecordingHandler;
        const omURI where = address(c.address);
        // Taken before the call, because in synchronous mode the server has already recorded the
        // exchange when the call returns.
        const std::size_t before = server.exchanges().size();
        switch (c.method) {
            case omWinHTTPRequest::kGet:
                connection.httpGet(where, {}, c.parameters, handler);
                break;
            case omWinHTTPRequest::kPost:
                connection.httpPost(where, {}, c.parameters, handler);
                break;
            case omWinHTTPRequest::kPut:
                connection.httpPut(where, {}, c.parameters, handler);
                break;
            default:
                connection.httpDelete(where, {}, c.parameters, handler);
                break;
        }
        if (!asynchronous()) {
            // The exchange ran inside the call; the handler comes only from the message dispatch.
            EXPECT_EQ(server.exchanges().size(), before + 1);
            EXPECT_EQ(handler->calls, 0);
        }
        awaitDelivery(*handler);
        EXPECT_EQ(handler->status, 200);
        // The server's answer is text/plain, and only a JSON content type gives the handler a
        // response object; for others it gets the status and null.
        EXPECT_FALSE(handler->response);
        const HttpExchange seen = server.exchanges().back();
        EXPECT_EQ(seen.method, c.verb);
        EXPECT_EQ(seen.target, c.target);
        EXPECT_EQ(seen.body, c.body);
        // The client adds no content type of its own, not even for the POST and PUT bodies.
        EXPECT_EQ(seen.header("Content-Type"), nullptr);
    }
}

TEST_P(HTTPConnectionTest, JsonIsParsedOnlyForTheExactContentTypeWhateverTheStatus) {
    struct Case {
        const char* target;
        std::int32_t status;
        bool isJson;
        bool hasValue;
    };
    // The type must be "application/json" in lower case, though a charset parameter may follow.
    // The type alone decides whether there is a JSON response; a broken or empty body only leaves
    // it without a value. A 404 with JSON is parsed like a 200.
    const Case cases[] = {
        {"/json", 200, true, true},           {"/bad-json", 200, true, false},
        {"/capital-json", 200, false, false}, {"/html", 200, false, false},
        {"/untyped", 200, false, false},      {"/empty", 200, true, false},
        {"/missing-json", 404, true, true},   {"/missing", 404, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        om::RefPtr<RecordingHandler> handler = new RecordingHandler;
        connection.httpGet(address(c.target), {}, {}, handler);
        awaitDelivery(*handler);
        EXPECT_EQ(handler->status, c.status);
        bool isJson = false;
        const omJSONValuePtr value = jsonOf(*handler, isJson);
        EXPECT_EQ(isJson, c.isJson);
        EXPECT_EQ(value != nullptr, c.hasValue);
    }

    om::RefPtr<RecordingHandler> handler = new RecordingHandler;
    connection.httpGet(address("/json"), {}, {}, handler);
    awaitDelivery(*handler);
    bool isJson = false;
    const omJSONValuePtr value = jsonOf(*handler, isJson);
    // The kind is checked before the static_cast, which would not notice a value of another class.
    ASSERT_TRUE(value && value->getKind() == omJSONValue::kObject);
    EXPECT_EQ(static_cast<const omJSONObject&>(*value).getLongLong("a", 0), 1);

    // A body of many pieces comes through whole.
    handler = new RecordingHandler;
    connection.httpGet(address("/big"), {}, {}, handler);
    awaitDelivery(*handler);
    const omJSONValuePtr big = jsonOf(*handler, isJson);
    ASSERT_TRUE(big && big->getKind() == omJSONValue::kArray);
    EXPECT_EQ(static_cast<const omJSONArray&>(*big).getValue().size(), 5001u);
}

// Answers one connection with a plain HTTP response at once, before reading anything.
class PlainAnswerer {
public:
    // Port 0 lets the system pick a free port, which getsockname then reads back. The socket
    // listens before the thread starts, so a client may connect at once and waits in the queue
    // until it is accepted.
    PlainAnswerer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            pollfd p{m_listener, POLLIN, 0};
            // The wait ends after five seconds even if nobody connects, so the join in the
            // destructor cannot hang on it.
            if (::poll(&p, 1, 5000) == 1) {
                const int s = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                // Content-Length 2 matches the body "ok". The send leaves out the literal's
                // terminating zero, and MSG_NOSIGNAL keeps a client that has already gone from
                // raising SIGPIPE.
                const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                ::send(s, answer, sizeof answer - 1, MSG_NOSIGNAL);
                ::shutdown(s, SHUT_RDWR);
                ::close(s);
            }
        });
    }
    ~PlainAnswerer() {
        // The thread uses the listener until it ends, so the join comes before the close.
        m_thread.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

// Covers a connection that cannot be made and a TLS handshake that cannot succeed. Both must look
// the same to the handler: status 500, a null response, and one delivery.
TEST_P(HTTPConnectionTest, FailuresReachTheHandlerOnceAsStatus500) {
    const std::string unreachable =
        "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unusedPort()) + "/x";
    // The address's port is used, and https speaks TLS, which a plain answer does not.
    PlainAnswerer plain;
    // PlainAnswerer serves a single connection, so this address can be requested only once per
    // test.
    const std::string tlsToPlain = "https://127.0.0.1:" + std::to_string(plain.port()) + "/x";
    for (const std::string& url : {unreachable, tlsToPlain}) {
        SCOPED_TRACE(url);
        om::RefPtr<RecordingHandler> handler = new RecordingHandler;
        connection.httpGet(omURI(url.c_str()), {}, {}, handler);
        awaitDelivery(*handler);
        EXPECT_EQ(handler->status, 500);
        EXPECT_FALSE(handler->response);
    }
}

TEST_P(HTTPConnectionTest, HeadersGoOutInKeyOrderAndALineBreakInOneRefusesTheRequest) {
    om::RefPtr<RecordingHandler> handler = new RecordingHandler;
    // The headers are given out of order on purpose; the expected order is that of the keys,
    // Content-Type before X-A before X-B.
    connection.httpPost(address("/h"), {{"X-B", "2"}, {"Content-Type", "text/plain"}, {"X-A", "1"}},
                        {{"k", "v"}}, handler);
    awaitDelivery(*handler);
    ASSERT_EQ(handler->status, 200);
    const HttpExchange seen = server.exchanges().back();
    std::vector<std::string> order;
    for (const auto& [name, value] : seen.headers) {
        // Leaves out the headers the client adds itself, such as Host.
        if (name == "Content-Type" || name.rfind("X-", 0) == 0) {
            order.push_back(name + "=" + value);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Content-Type=text/plain", "X-A=1", "X-B=2"}));

    const std::size_t served = server.exchanges().size();
    // A carriage return with line feed, a lone line feed, a line break in the name and a zero byte
    // in the value. The last literal is split in two because "\02" would be read as one octal
    // escape; its length of 3 is given since the zero would end it early.
    const omHTTPConnection::HeaderMap refused[] = {
        {{"X-A", "1\r\nX-Injected: 1"}},
        {{"X-A", "1\nX-Injected: 1"}},
        {{"X-A\r\nX-B", "1"}},
        {{"X-A", CString("1\0"
                         "2",
                         3)}},
    };
    for (const auto& headers : refused) {
        handler = new RecordingHandler;
        connection.httpGet(address("/h"), headers, {}, handler);
        awaitDelivery(*handler);
        EXPECT_EQ(handler->status, 500);
    }
    // The count has not moved, so the refused requests never reached the server and their status
    // 500 was made locally.
    EXPECT_EQ(server.exchanges().size(), served);
}

TEST_P(HTTPConnectionTest, TheDownloadFileExistsOnlyWhileTheExchangeRuns) {
    std::vector<std::string> duringExchange;
    // The callback runs while the client is waiting for its answer, so the listing shows the
    // folder in the middle of the exchange. It is read only after the delivery, when the callback
    // has finished.
    LoopbackHttpServer watching([&](const HttpExchange&) {
        duringExchange = downloadFiles();
        return HttpAnswer{200, {{"Content-Type", "application/json"}}, "[1]"};
    });
    om::RefPtr<RecordingHandler> handler = new RecordingHandler;
    connection.httpGet(omURI(watching.url("/w").c_str()), {}, {}, handler);
    awaitDelivery(*handler);
    EXPECT_EQ(handler->status, 200);
    ASSERT_EQ(duringExchange.size(), 1u);
    EXPECT_EQ(duringExchange[0].substr(0, 3), "omW");
    EXPECT_EQ(downloadFiles(), std::vector<std::string>());
}

// Each TEST_P runs once per mode, with the mode's name at the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Modes, HTTPConnectionTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Asynchronous" : "Synchronous";
                         });

// A server that holds its answer until the test lets it go.
class StallingServer {
public:
    StallingServer()
        : server([this](const HttpExchange&) {
              std::unique_lock lock(m_mutex);
              m_arrived = true;
              m_changed.notify_all();
              // Waiting gives up the lock, so awaitRequest and release can take it meanwhile.
              // After ten seconds the answer goes out anyway, so a failing test cannot block the
              // server forever.
              m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_released; });
              return HttpAnswer{200, {}, "late"};
          }) {}
    // Runs before the members are destroyed, so the server does not have to sit out the ten
    // seconds when a test ends early.
    ~StallingServer() { release(); }

    bool awaitRequest() {
        std::unique_lock lock(m_mutex);
        // The flag is tested before waiting, so a request that came earlier is not missed. False
        // means none came within five seconds.
        return m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_arrived; });
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_arrived = false;
    bool m_released = false;

public:
    // Declared last, so it is built after the mutex, condition and flags its callback uses, and
    // destroyed before them.
    LoopbackHttpServer server;
};

TEST(omWinHTTPConnection, ClosingStopsARunningExchangeWhichStillEndsInOneDelivery) {
    const native::HWND window = native::CreateMessageWindow(&mainWindowProcedure);
    StallingServer stalling;
    // Stands outside the inner block, because the handler sets it only when the connection and the
    // last reference are gone.
    bool handlerDestroyed = false;
    {
        omWinHTTPConnection connection;
        ASSERT_TRUE(connection.open(window, true));
        om::RefPtr<RecordingHandler> handler = new RecordingHandler(&handlerDestroyed);
        connection.httpGet(omURI(stalling.server.url("/slow").c_str()), {}, {}, handler);
        // Closing must meet a request that is under way, so the test first waits until the server
        // has it.
        ASSERT_TRUE(stalling.awaitRequest());
        // The server is still holding its answer here, so close can return in time only by
        // breaking off the exchange, not by waiting for "late".
        EXPECT_TRUE(connection.close());  // returns once the exchange's thread has ended
        stalling.release();
        // The message was posted to the window and not to the connection, so it is still delivered
        // after close, with status 500 for the broken-off exchange.
        ASSERT_TRUE(runUntil([&] { return handler->calls > 0; }));
        runFor(20);
        EXPECT_EQ(handler->calls, 1);
        EXPECT_EQ(handler->status, 500);
        EXPECT_EQ(handler->thread, std::this_thread::get_id());
    }
    EXPECT_TRUE(handlerDestroyed);
    EXPECT_EQ(downloadFiles(), std::vector<std::string>());
    native::DestroyWindow(window);
}

TEST(omWinHTTPConnection, WithoutAClientOrAWindowARequestIsDroppedAndItsHandlerReleased) {
    LoopbackHttpServer server(site);
    omWinHTTPConnection connection;
    bool destroyed = false;
    // The connection was never opened. The handler is passed straight from new, so the call's own
    // reference is the only one, and the flag shows that it was dropped and not kept.
    connection.httpGet(omURI(server.url("/x").c_str()), {}, {}, new RecordingHandler(&destroyed));
    EXPECT_TRUE(destroyed);

    const native::HWND window = native::CreateMessageWindow(&mainWindowProcedure);
    ASSERT_TRUE(connection.open(window, true));
    // Now there is a client but no window to post to. The request must be given up before it is
    // sent, as the empty exchange list below shows.
    ASSERT_TRUE(native::DestroyWindow(window));
    destroyed = false;
    connection.httpGet(omURI(server.url("/x").c_str()), {}, {}, new RecordingHandler(&destroyed));
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(server.exchanges().empty());
    EXPECT_EQ(downloadFiles(), std::vector<std::string>());
}

TEST(omWinHTTPConnection, DeliveryRefusesAnythingButAPostedRecord) {
    // A readable address that no request was posted under; delivery must tell it from a real
    // record and return false.
    int notARecord = 0;
    EXPECT_FALSE(omWinHTTPRequest::deliverResponse(reinterpret_cast<omWinHTTPRequest*>(&notARecord)));
    EXPECT_FALSE(omWinHTTPRequest::deliverResponse(nullptr));
}

TEST(omWinHTTPConnection, CanOpenAnswersWhetherTheAddressAnswers) {
    LoopbackHttpServer server(site);
    omWinHTTPConnection connection;
    // This path answers 404, and canOpen is still true: an answer of any status counts. The
    // connection has not been opened, so canOpen needs neither open nor a window.
    const omString::IString reachable(server.url("/missing").c_str(), omString::kUTF8Encoding);
    const omString::IString unreachable(
        ("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unusedPort()) + "/").c_str(),
        omString::kUTF8Encoding);
    EXPECT_TRUE(connection.canOpen(reachable));
    EXPECT_FALSE(connection.canOpen(unreachable));
    EXPECT_EQ(&omHTTPConnection::instance(), &omWinHTTPConnection::instance());
}

}  // namespace
