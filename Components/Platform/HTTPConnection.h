#pragma once
// The web client's request interface: GET, POST, PUT and DELETE of a web address with a header map
// and a parameter map, whose outcome reaches a handler later, exactly once, on the main thread.
//
// omWinHTTPConnection implements it over the platform layer's HTTP client. Every exchange is an
// omWinHTTPRequest record (Platform/WinHTTPRequest.h); when it has ended, the record is posted as
// native::WM_APP_HTTP_RESPONSE to the connection's notify window, whose procedure hands it to
// omWinHTTPRequest::deliverResponse. Failures never reach the caller of a request method: they
// reach the handler as status 500.

#include <cstdint>
#include <map>
#include <memory>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Platform/HTTPResponse.h"
#include "native/Types.h"

class omURI;
class omWinWeb;

class omHTTPConnection {
public:
    // Implemented by the code that makes a request. Called exactly once per request, on the main
    // thread, with the HTTP status code as the server reported it (500 when the request failed
    // before a status could be read) and the response, or null when there is none. The handler owns
    // the reference it receives and may keep the response as long as it needs.
    class ResponseHandler : public om::ReferenceCount {
    public:
        ~ResponseHandler() override = default;
        virtual void handleResponse(std::int32_t status, om::RefPtr<omHTTPResponse> response) = 0;
    };

    // Header name to value, and parameter key to value, both taken in key order.
    using HeaderMap = std::map<omString::CString, omString::CString>;
    using ParameterMap = std::map<omString::CString, omString::CString>;

    // A new omWinHTTPConnection, owned by the caller.
    static omHTTPConnection* create();
    // The process-wide omWinHTTPConnection::instance().
    static omHTTPConnection& instance();

    virtual ~omHTTPConnection() = default;

    // Each request takes over the handler's reference. The parameters are percent-encoded
    // (omEncodeParameters): POST sends them as the body, to the address's path without its query;
    // GET, PUT and DELETE append them to the address's query, and PUT sends them as the body too.
    // The layer adds no content type: callers put one in the header map when the server needs it.
    // A header name or value holding CR, LF or NUL is refused: nothing is sent, status 500.
    virtual void httpPost(const omURI& address, const HeaderMap& headers, const ParameterMap& parameters,
                          om::RefPtr<ResponseHandler> handler) = 0;
    virtual void httpPut(const omURI& address, const HeaderMap& headers, const ParameterMap& parameters,
                         om::RefPtr<ResponseHandler> handler) = 0;
    virtual void httpGet(const omURI& address, const HeaderMap& headers, const ParameterMap& parameters,
                         om::RefPtr<ResponseHandler> handler) = 0;
    virtual void httpDelete(const omURI& address, const HeaderMap& headers, const ParameterMap& parameters,
                            om::RefPtr<ResponseHandler> handler) = 0;
    // Fetches the address synchronously, on the calling thread: true when it answered at all.
    virtual bool canOpen(const omString::String& address) = 0;
};

class omWinHTTPConnection final : public omHTTPConnection {
public:
    // What the records of a connection borrow in place of the internet handle: the client and, in
    // asynchronous mode, the worker whose threads run the exchanges.
    struct Internet;

    omWinHTTPConnection();
    // close().
    ~omWinHTTPConnection() override;
    omWinHTTPConnection(const omWinHTTPConnection&) = delete;
    omWinHTTPConnection& operator=(const omWinHTTPConnection&) = delete;

    // Made on first use, destroyed at exit.
    static omWinHTTPConnection& instance();

    // Stores the notify window, closes an earlier client (see close()) and opens a new one. An
    // asynchronous connection runs each exchange on a thread of its own and its request methods
    // return at once; a synchronous one runs the whole exchange inside the request call, and must
    // then get its requests from one thread at a time. Either way the handler is called later, from
    // the notify window's message dispatch. The window must outlive every exchange it is told of:
    // a record posted to a window that has gone is lost. True.
    bool open(native::HWND notifyWindow, bool asynchronous);
    // Closes the client. Exchanges still running are stopped; each still ends in its one message, as
    // status 500. After the call no thread of the connection runs. True.
    bool close();

    // Before open(), or once the notify window has gone, a request cannot be delivered anywhere: it
    // is dropped with a line on the standard error stream, and its handler is released uncalled.
    void httpPost(const omURI& address, const HeaderMap& headers, const ParameterMap& parameters,
                  om::RefPtr<ResponseHandler> handler) override;
    void httpPut(const omURI& address, const HeaderMap& headers, const ParameterMap& parameters,
                 om::RefPtr<ResponseHandler> handler) override;
    void httpGet(const omURI& address, const HeaderMap& headers, const ParameterMap& parameters,
                 om::RefPtr<ResponseHandler> handler) override;
    void httpDelete(const omURI& address, const HeaderMap& headers, const ParameterMap& parameters,
                    om::RefPtr<ResponseHandler> handler) override;
    // Through a probe omWinWeb kept from the first call on; works without open().
    bool canOpen(const omString::String& address) override;

    // The user agent of every request.
    static constexpr const char* kUserAgent =
        "Mozilla/4.0 (compatible; MSIE 10.0; Windows NT 6.1; Trident/5.0)";

private:
    void request(std::int32_t method, const omURI& address, const HeaderMap& headers,
                 const ParameterMap& parameters, om::RefPtr<ResponseHandler> handler);

    native::HWND m_notifyWindow = nullptr;
    std::unique_ptr<Internet> m_internet;
    std::unique_ptr<omWinWeb> m_probe;
};
