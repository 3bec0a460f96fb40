/*
 * Gives a test a real socket to talk to. The constructor binds and listens before it starts the
 * thread, so a client can connect as soon as the object exists. The thread loops in serve(), which
 * takes one connection at a time and passes it to answer(): parse the request, record it, call the
 * handler, send the reply. The handler therefore runs on the server's thread, while exchanges()
 * hands the record to the test's thread under a mutex.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of the web client; shared with the layers above.
//
// It runs on its own thread, answers each connection once through the test's handler and closes
// it. It listens only on the loopback address, serves at most kMaxConnections connections and
// stops by itself at destruction or after kLifetime, whichever comes first.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// A request as the server read it.
struct HttpExchange {
    std::string method;
    std::string target;  // as sent on the request line: path and query
    HttpHeaders headers;
    std::string body;

    // The value of the first header of that name (case ignored), or null.
    const std::string* header(const std::string& name) const {
        for (const auto& [key, value] : headers) {
            if (key.size() == name.size() &&
                std::equal(key.begin(), key.end(), name.begin(),
                           [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
                // The pointer leads into headers, so it holds only while that vector is left
                // unchanged.
                return &value;
            }
        }
        return nullptr;
    }
};

struct HttpAnswer {
    int status = 200;
    HttpHeaders headers;  // Content-Length and Connection are added
    std::string body;
};

class LoopbackHttpServer {
public:
    using Handler = std::function<HttpAnswer(const HttpExchange&)>;

    static constexpr int kMaxConnections = 1000;
    // Looked at between connections only, so an answer under way is finished first.
    static constexpr std::chrono::seconds kLifetime{120};

    explicit LoopbackHttpServer(Handler handler) : m_handler(std::move(handler)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname() below reads back which one it
        // was.
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (m_listener < 0 ||
            ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::abort();  // a test machine without a loopback interface cannot run these tests
        }
        m_port = ntohs(address.sin_port);
        // Started last, once the listener, the port and the handler are set, since the thread
        // reads them without a lock.
        m_thread = std::thread([this] { serve(); });
    }

    ~LoopbackHttpServer() {
        // serve() looks at the flag between connections and waits at most 50 ms for the next one,
        // so the join lasts that long or until the connection in hand is done. The listener stays
        // open until then because the thread still polls it.
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    // The thread holds the address of this object, so a copy could not take it over.
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return m_port; }
    // The target is appended as it is and needs its own leading slash, or it would run into the
    // port number.
    std::string url(const std::string& target) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + target;
    }

    // The requests served so far, in order.
    std::vector<HttpExchange> exchanges() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A copy, because the server's thread may append while the caller walks through the
        // result.
        return m_exchanges;
    }

    // A loopback port that nothing listens on (it was free a moment ago).
    static int unusedPort() {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still 0 here, so bind() picks a free one. The socket is closed without ever
        // listening.
        socklen_t length = sizeof address;
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(s);
        return ntohs(address.sin_port);
    }

private:
    // The client goes by the number; a status without its own phrase, such as 204, is sent as "204
    // Status".
    static const char* reasonOf(int status) {
        switch (status) {
            case 200:
                return "OK";
            case 301:
                return "Moved Permanently";
            case 302:
                return "Found";
            case 404:
                return "Not Found";
            case 500:
                return "Internal Server Error";
            default:
                return "Status";
        }
    }

    // Reads until the predicate holds on what was read, the peer closes, or 5 s pass.
    static bool readUntil(int s, std::string& data, const std::function<bool()>& done) {
        // One deadline covers the whole read, so a peer that sends a byte now and then does not
        // extend it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        char buffer[4096];
        // Tested before the first read: the body may have arrived together with the head, and
        // waiting for more would then run into the time limit.
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{s, POLLIN, 0};
            // A rest below 1 ms is cut to 0 and ends the wait. A negative one must not reach
            // poll(), which would take it as no limit at all.
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return false;
            }
            data.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    // Works on offsets into data. For "GET /a HTTP/1.1", "Host: x" and the empty line, the request
    // line ends at 15, the header starts at 17, headEnd is 24 and the body would start at 28.
    static bool parseRequest(std::string& data, int s, HttpExchange& exchange) {
        std::size_t headEnd = std::string::npos;
        // The predicate also stores where the head ends; the header loop and the body offset
        // depend on it.
        if (!readUntil(s, data, [&] { return (headEnd = data.find("\r\n\r\n")) != std::string::npos; })) {
            return false;
        }
        std::size_t lineEnd = data.find("\r\n");
        const std::string requestLine = data.substr(0, lineEnd);
        const std::size_t space1 = requestLine.find(' ');
        const std::size_t space2 = requestLine.find(' ', space1 + 1);
        if (space1 == std::string::npos || space2 == std::string::npos) {
            return false;
        }
        exchange.method = requestLine.substr(0, space1);
        // With spaces at 3 and 6, "GET /a HTTP/1.1" gives two characters from offset 4: "/a".
        exchange.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
        std::size_t at = lineEnd + 2;
        while (at < headEnd) {
            lineEnd = data.find("\r\n", at);
            const std::string line = data.substr(at, lineEnd - at);
            const std::size_t colon = line.find(':');
            // A line without a colon is skipped and does not fail the request.
            if (colon != std::string::npos) {
                std::size_t valueStart = colon + 1;
                while (valueStart < line.size() && line[valueStart] == ' ') {
                    ++valueStart;
                }
                exchange.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
            }
            at = lineEnd + 2;
        }
        // Without a Content-Length header the body counts as empty, and the second readUntil()
        // returns at once.
        std::size_t bodyLength = 0;
        if (const std::string* length = exchange.header("Content-Length")) {
            bodyLength = std::stoul(*length);
        }
        const std::size_t bodyStart = headEnd + 4;
        if (!readUntil(s, data, [&] { return data.size() >= bodyStart + bodyLength; })) {
            return false;
        }
        exchange.body = data.substr(bodyStart, bodyLength);
        return true;
    }

    void answer(int s) {
        std::string data;
        HttpExchange exchange;
        // A request that cannot be read is neither recorded nor answered; serve() just closes the
        // connection.
        if (!parseRequest(data, s, exchange)) {
            return;
        }
        {
            // The lock is released before the handler runs, so a handler may call exchanges()
            // itself and finds the current request there.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_exchanges.push_back(exchange);
        }
        const HttpAnswer reply = m_handler(exchange);
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonOf(reply.status) + "\r\n";
        for (const auto& [name, value] : reply.headers) {
            out += name + ": " + value + "\r\n";
        }
        // The length is that of the handler's body even for HEAD, where the body itself is left
        // out.
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        if (exchange.method != "HEAD") {
            out += reply.body;
        }
        // send() may take only part of the data, so the loop goes on from what was sent.
        // MSG_NOSIGNAL turns a client that has gone away into an error return instead of a SIGPIPE
        // that would end the test program.
        for (std::size_t sent = 0; sent < out.size();) {
            const ssize_t n = ::send(s, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
    }

    void serve() {
        const auto end = std::chrono::steady_clock::now() + kLifetime;
        for (int served = 0; served < kMaxConnections && !m_stop && std::chrono::steady_clock::now() < end;) {
            pollfd p{m_listener, POLLIN, 0};
            // The short wait lets the loop look at m_stop and the clock again when no client
            // comes.
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const int s = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (s < 0) {
                continue;
            }
            // Only accepted connections count towards the limit, whether or not their request can
            // be read.
            ++served;
            answer(s);
            ::shutdown(s, SHUT_WR);
            ::close(s);
        }
    }

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    // Written by the destructor's thread and read by the server's.
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<HttpExchange> m_exchanges;
    std::thread m_thread;
};

}  // namespace testing_support
