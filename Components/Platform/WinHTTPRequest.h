#pragma once
// One exchange of omWinHTTPConnection, from the request call until its delivery on the main thread.
//
// A small state machine drives the record: send (with or without a body), then read and write the
// body piece by piece into a temporary download file, then complete. The platform layer's client
// stands for the internet handles: the exchange it runs is the send, and each piece of the body it
// hands over is one finished read. When the exchange has ended, the body is read back, parsed when
// it is JSON, the download file is deleted and the record is posted to the notify window as
// native::WM_APP_HTTP_RESPONSE. Posting is the last thing the sending side does with the record;
// from then on it belongs to the notify window's thread, where deliverResponse hands the outcome to
// the handler and destroys the record.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Base/String.h"
#include "Platform/HTTPConnection.h"
#include "Platform/URI.h"

namespace native {
class HttpSession;
struct HttpRequest;
struct HttpReply;
}  // namespace native

namespace omOS {
class File;
}

class omWinHTTPRequest {
public:
    enum Method : std::int32_t { kGet = 1, kPost = 2, kPut = 3, kDelete = 4 };
    enum State : std::int32_t { kSend = 0, kSendWithBody = 1, kRead = 5, kWrite = 6, kComplete = 7 };

    // The notify window's step for native::WM_APP_HTTP_RESPONSE, on its thread, with the record of
    // the message's wParam: calls the handler with the status and the response, then cleans up and
    // destroys the record (also when the handler throws). A pointer that is no record awaiting
    // delivery is left alone: false.
    static bool deliverResponse(omWinHTTPRequest* request);

    omWinHTTPRequest(const omWinHTTPRequest&) = delete;
    omWinHTTPRequest& operator=(const omWinHTTPRequest&) = delete;

private:
    friend class omWinHTTPConnection;
    friend void omWinInternetStatusCallback(omWinHTTPRequest* record, std::int32_t status,
                                            std::intptr_t result, std::int32_t error);

    omWinHTTPRequest(native::HWND notifyWindow, std::int32_t method,
                     om::RefPtr<omHTTPConnection::ResponseHandler> handler,
                     omWinHTTPConnection::Internet* internet, const omHTTPConnection::HeaderMap& headers,
                     const omHTTPConnection::ParameterMap& parameters, const omURI& address);
    ~omWinHTTPRequest();

    // Set-up: the download file, then the request. A failure is logged and answers non-zero; the
    // exchange then ends before anything is sent.
    int OpenFiles();
    int CreateWininetHandles();

    // Runs the state machine from its current state; a non-zero error ends the exchange.
    void advance(int error);
    int sendRequest();
    int sendRequestWithBody();
    int readData();
    int writeData();
    // Hands the request to the client: on a worker thread (pending) or here.
    int send();
    // Runs the exchange to its end through the session; 0 when a whole response arrived.
    int exchange(native::HttpSession& session);
    // A piece of the body from the client: one finished read, then its write.
    bool receivePiece(const char* bytes, std::size_t count);

    // Completion: reads the body back, queries status and content type, parses JSON, posts.
    void finish();
    bool readDownload(omString::CString& body);
    std::int32_t httpQueryStatusCode() const;
    std::string httpQueryContentType() const;
    // Status 500, no response, posted.
    void endExchange();
    void deleteDownloadFile();
    void postResponse();

    // Drops the request and the download file; the record is destroyed afterwards.
    void cleanUp();
    void closeRequestHandle();

    const native::HWND m_notifyWindow;
    const std::int32_t m_method;
    std::int32_t m_state;
    om::RefPtr<omHTTPConnection::ResponseHandler> m_handler;
    omWinHTTPConnection::Internet* const m_internet;  // borrowed from the connection
    std::unique_ptr<native::HttpRequest> m_request;   // stands for the request handle
    std::vector<std::pair<std::string, std::string>> m_headers;
    const omString::CString m_parameters;
    const omURI m_address;
    // The piece of the body that the last read delivered.
    const char* m_piece = nullptr;
    std::uint32_t m_bytesRead = 0;
    std::unique_ptr<omOS::File> m_downloadFile;
    omString::IString m_downloadPath;
    bool m_writeFailed = false;  // logged where it happened; the exchange ends without another line
    std::unique_ptr<native::HttpReply> m_reply;
    std::int32_t m_status = 500;
    om::RefPtr<omHTTPResponse> m_response;
};

// The header lines of a request, one per map entry in key order. Names and values are checked when
// the request is sent: one holding CR, LF or NUL makes the send fail.
std::vector<std::pair<std::string, std::string>> omFormatHTTPHeaders(
    const omHTTPConnection::HeaderMap& headers);

// A copy of the address whose raw query becomes the old raw query, "&" when that was not empty, and
// the parameter text: "a=1" with "b=x%20y" gives "a=1&b=x%20y", with "" gives "a=1&".
omURI omAppendQueryParameters(const omURI& address, const omString::CString& parameters);
