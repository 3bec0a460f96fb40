#pragma once
// HTTP and HTTPS exchanges in place of WinINet (the web client's synchronous reads and its request
// connection), over libcurl. A session runs each exchange on the calling thread and returns when it
// has ended; a worker runs exchanges on threads of their own. Only http and https are spoken, also
// when a redirection points elsewhere, and the TLS peer and host checks always stay on.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace native {

enum class HttpMethod { kGet, kPost, kPut, kDelete };

struct HttpRequest {
    std::string url;
    HttpMethod method = HttpMethod::kGet;
    // Sent as "name: value" lines, in this order. The layer adds no content type of its own.
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent as the body of POST and PUT.
    std::string body;
    // Follows up to 10 redirections, to http and https addresses only.
    bool followRedirects = false;
    // Receives the body as it arrives; false aborts the exchange. When empty, the body is collected
    // in HttpReply::body.
    std::function<bool(const char* bytes, std::size_t count)> receive;
    // The largest piece that receive is asked to take at once, as a request to the library (at
    // least 1024); 0 leaves the library's default.
    std::size_t receiveBufferSize = 0;
    // Bounds of the connection and of the whole exchange in milliseconds; 0 leaves them unbounded.
    long connectTimeoutMs = 0;
    long timeoutMs = 0;
};

struct HttpReply {
    // A whole response arrived, whatever its status.
    bool completed = false;
    int status = 0;
    // The Content-Type header as received; empty when absent.
    std::string contentType;
    // The address finally reached, after redirections.
    std::string effectiveUrl;
    // The body, unless the request had a receive function.
    std::string body;
    // Why the exchange did not complete: the text and the library's code (0 when it completed).
    std::string error;
    int errorCode = 0;
};

// The machine's connection as WinINet's connected state reports it: true when a network interface
// other than loopback is up and running; flags gets INTERNET_CONNECTION_PROXY when a proxy is
// configured for web requests (the environment's http_proxy, https_proxy or all_proxy), else
// INTERNET_CONNECTION_LAN.
inline constexpr unsigned long INTERNET_CONNECTION_LAN = 0x02;
inline constexpr unsigned long INTERNET_CONNECTION_PROXY = 0x04;
bool InternetGetConnectedState(unsigned long* flags, unsigned long reserved);

// A header name and value that cannot change the request's framing: no CR, LF or NUL anywhere, and
// a non-empty name without white space or ':'.
bool isValidHttpHeader(std::string_view name, std::string_view value);

// One client with its user agent; it keeps connections open between its exchanges. A session is
// used by one thread at a time; separate sessions may run on separate threads at once.
class HttpSession {
public:
    // When stop is given, an exchange ends early, as not completed, once the flag is set (checked
    // about once a second while nothing arrives, more often while data flows).
    explicit HttpSession(std::string userAgent, const std::atomic<bool>* stop = nullptr);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Runs one exchange to its end. A request with an invalid header is refused unsent.
    HttpReply perform(const HttpRequest& request);

private:
    std::string m_userAgent;
    const std::atomic<bool>* m_stop;
    void* m_handle = nullptr;  // the library's easy handle, made on first use
};

// Runs jobs on threads of their own, each with a new session, so that the starting thread goes on
// at once; jobs run side by side. Destroying the worker stops the exchanges still running (they end
// as not completed, and their jobs then run to their end) and waits for every thread.
class HttpWorker {
public:
    using Job = std::function<void(HttpSession& session)>;

    explicit HttpWorker(std::string userAgent);
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // Starts the job on a new thread; false, without running it, when no thread can be started.
    // Any thread may start jobs.
    bool start(Job job);

private:
    struct Runners;
    std::unique_ptr<Runners> m_runners;
};

}  // namespace native
