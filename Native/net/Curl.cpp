/*
 * Performs blocking HTTP exchanges through libcurl, one at a time per session. A session creates
 * its handle on first use and keeps it, so later exchanges can reuse open connections, while the
 * options are set afresh each time. Each call checks the headers and the stop flag before touching
 * the library, then lets callbacks deliver the body and watch the flag during the transfer.
 * Failures come back in the reply as text and a libcurl code.
 */
#include <curl/curl.h>

#include <cstring>
#include <mutex>

#include "Native/core/AsciiText.h"
#include "native/Http.h"

namespace native {

namespace {

// Sessions may start on several threads at once; call_once makes the later ones wait until the
// global set-up is complete.
void initialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Points at the caller's request and the reply on perform's stack, so it is valid for that one
// transfer.
struct Receiver {
    const HttpRequest* request;
    HttpReply* reply;
};

// A nonzero result makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, the same code
// perform gives when the flag is already set at the start.
int checkStop(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

std::size_t receiveBody(char* bytes, std::size_t size, std::size_t count, void* context) {
    const std::size_t total = size * count;
    auto* receiver = static_cast<Receiver*>(context);
    if (receiver->request->receive) {
        // Any count other than total tells libcurl to fail the transfer, so a receiver stops a
        // download by returning false. With a receiver set, reply.body stays empty.
        return receiver->request->receive(bytes, total) ? total : 0;
    }
    receiver->reply->body.append(bytes, total);
    return total;
}

class HeaderList {
public:
    ~HeaderList() { curl_slist_free_all(m_list); }
    void add(const std::string& line) {
        // The append copies the text, so a temporary string will do. On failure it returns null
        // and leaves the old list intact, which must stay in m_list to be freed.
        if (curl_slist* grown = curl_slist_append(m_list, line.c_str())) {
            m_list = grown;
        }
    }
    curl_slist* get() const { return m_list; }

private:
    curl_slist* m_list = nullptr;
};

}  // namespace

bool isValidHttpHeader(std::string_view name, std::string_view value) {
    if (name.empty()) {
        return false;
    }
    for (const char c : name) {
        if (c == ':' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0') {
            return false;
        }
    }
    for (const char c : value) {
        if (c == '\r' || c == '\n' || c == '\0') {
            return false;
        }
    }
    return true;
}

// The stop flag is borrowed and must outlive the session; null means that exchanges cannot be
// stopped.
HttpSession::HttpSession(std::string userAgent, const std::atomic<bool>* stop)
    : m_userAgent(std::move(userAgent)), m_stop(stop) {}

HttpSession::~HttpSession() {
    if (m_handle != nullptr) {
        curl_easy_cleanup(static_cast<CURL*>(m_handle));
    }
}

HttpReply HttpSession::perform(const HttpRequest& request) {
    HttpReply reply;
    for (const auto& [name, value] : request.headers) {
        if (!isValidHttpHeader(name, value)) {
            reply.error = "invalid request header";
            reply.errorCode = CURLE_BAD_FUNCTION_ARGUMENT;
            return reply;
        }
    }
    if (m_stop != nullptr && m_stop->load()) {
        reply.error = "stopped";
        reply.errorCode = CURLE_ABORTED_BY_CALLBACK;
        return reply;
    }
    initialiseLibrary();
    if (m_handle == nullptr) {
        m_handle = curl_easy_init();
        if (m_handle == nullptr) {
            reply.error = "cannot create an HTTP client";
            reply.errorCode = CURLE_FAILED_INIT;
            return reply;
        }
    }
    CURL* curl = static_cast<CURL*>(m_handle);
    curl_easy_reset(curl);  // options of the last exchange go; its open connections stay

    // Starts empty so that the end of the call can tell whether libcurl wrote a detailed message.
    char errorText[CURL_ERROR_SIZE] = "";
    Receiver receiver{&request, &reply};
    HeaderList headers;
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
        headers.add(name + ": " + value);
        hasContentType = hasContentType || equalsIgnoringAsciiCase(name, "Content-Type");
    }
    headers.add("Expect:");  // the body goes at once, without waiting for "100 Continue"

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, m_userAgent.c_str());
    // Keeps libcurl from using signals for timeouts, which is needed when transfers run on several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Limits the first URL and any redirect target to HTTP and HTTPS, so a redirect to another
    // scheme, such as file, fails.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (request.followRedirects) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    }
    if (m_stop != nullptr) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkStop);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(m_stop));
        // Progress callbacks are off by default; without this checkStop would not be called.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    if (request.receiveBufferSize != 0) {
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, static_cast<long>(request.receiveBufferSize));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &receiver);
    switch (request.method) {
        case HttpMethod::kGet:
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::kPost:
        case HttpMethod::kPut:
            if (request.method == HttpMethod::kPut) {
                // Only the method word changes: the body still goes out through the POST options
                // below.
                curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
            }
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            // libcurl keeps this pointer without copying, so the body must stay unchanged until
            // the transfer ends. The explicit size lets it contain zero bytes.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            if (!hasContentType) {
                headers.add("Content-Type:");  // the library would otherwise name a form
            }
            break;
        case HttpMethod::kDelete:
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
            break;
    }
    // Set after the last line is added. libcurl does not copy the list, so headers must live
    // through the transfer.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode result = curl_easy_perform(curl);
    // Stays 0 when no response arrived, for example when the connection failed.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    reply.status = static_cast<int>(status);
    const char* contentType = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType) {
        reply.contentType = contentType;
    }
    const char* effectiveUrl = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effectiveUrl) == CURLE_OK && effectiveUrl) {
        reply.effectiveUrl = effectiveUrl;
    }
    // Tells whether the transfer went through, not whether the server agreed: a 404 gives
    // completed true and status 404. A transfer that breaks midway leaves the body bytes received
    // so far in the reply.
    reply.completed = result == CURLE_OK;
    if (!reply.completed) {
        reply.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
        reply.errorCode = static_cast<int>(result);
    }
    // The handle must not keep pointers into this call's buffers.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    return reply;
}

}  // namespace native
