#pragma once
// HTTP and HTTPS exchanges in place of WinINet (the web client's synchronous reads and its request
// connection), over libcurl. Every exchange runs on the calling thread and returns when it has
// ended. Only http and https are spoken, also when a redirection points elsewhere, and the TLS
// peer and host checks always stay on.

#include <cstddef>
#include <functional>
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
    // Why the exchange did not complete.
    std::string error;
};

// A header name and value that cannot change the request's framing: no CR, LF or NUL anywhere, and
// a non-empty name without white space or ':'.
bool isValidHttpHeader(std::string_view name, std::string_view value);

// One client with its user agent; it keeps connections open between its exchanges. A session is
// used by one thread at a time; separate sessions may run on separate threads at once.
class HttpSession {
public:
    explicit HttpSession(std::string userAgent);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Runs one exchange to its end. A request with an invalid header is refused unsent.
    HttpReply perform(const HttpRequest& request);

private:
    std::string m_userAgent;
    void* m_handle = nullptr;  // the library's easy handle, made on first use
};

}  // namespace native
