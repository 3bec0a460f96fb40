/*
 * Carries out HTTP requests and hands each answer to the thread of a notify window. After open(),
 * request() creates a record that owns itself, gives it a temporary file and a prepared request,
 * and starts its state machine in advance(). The exchange runs on the calling thread or on a
 * worker thread, which re-enters advance() through the status callback. Body pieces go to the file
 * as they arrive; at the end the file is read back, parsed if it is JSON, and the record is posted
 * to the window. There deliverResponse() runs the handler and deletes the record.
 */
#include "Platform/HTTPConnection.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "Base/File.h"
#include "Platform/URI.h"
#include "Platform/Web.h"
#include "Platform/WinHTTPRequest.h"
#include "native/Constants.h"
#include "native/Http.h"
#include "native/LastError.h"
#include "native/Windows.h"

using omString::CString;
using omString::IString;

void omWinInternetStatusCallback(omWinHTTPRequest* record, std::int32_t status, std::intptr_t result,
                                 std::int32_t error);

// What open() creates and close() destroys. The worker exists in asynchronous mode alone and is
// null otherwise, so send() looks at the flag before it touches the worker.
struct omWinHTTPConnection::Internet {
    explicit Internet(bool asynchronous)
        : asynchronous(asynchronous),
          session(omWinHTTPConnection::kUserAgent),
          worker(asynchronous ? std::make_unique<native::HttpWorker>(omWinHTTPConnection::kUserAgent)
                              : nullptr) {}

    const bool asynchronous;
    native::HttpSession session;                 // synchronous exchanges, on the requesting thread
    std::unique_ptr<native::HttpWorker> worker;  // asynchronous exchanges, one thread each
};

namespace {

// Step results, in the numbering of the system codes the state machine was written for.
constexpr int kErrorNotEnoughMemory = 8;
constexpr int kErrorWriteFault = 29;
constexpr int kErrorInvalidUrl = 12005;
// Not a failure but a signal from send() to advance() that a worker thread has taken over the
// record.
constexpr int kErrorIoPending = 997;

// The exchange's notifications, by their numbers.
constexpr std::int32_t kStatusSendingRequest = 30;
constexpr std::int32_t kStatusResponseReceived = 41;
constexpr std::int32_t kStatusHandleCreated = 60;
constexpr std::int32_t kStatusHandleClosing = 70;
constexpr std::int32_t kStatusRequestComplete = 100;

constexpr std::size_t kReadChunk = 4096;
constexpr std::size_t kReadBackChunk = 8191;

// What the header queries raise: the failing code and the name of the query.
struct omWinSystemErrorException {
    std::uint32_t code;
    CString call;
};

void printError(const char* text) {
    std::fputs(text, stderr);
}

void logLine(const char16_t* context, const IString& message) {
    CString line;
    line.sprintf("%ws: %ws\n", context, message.c_str());
    printError(line.c_str());
}

// A failure of the client, with its text.
void omLogWinINetError(const char16_t* context, const std::string& message) {
    logLine(context, IString(message.c_str(), omString::kUTF8Encoding));
}

// A failure of the file layer, with its message.
void omLogSystemError(const char16_t* context, const omUtil::Error& error) {
    logLine(context, IString(error.message(), omString::kUTF8Encoding));
}

// Both parts must be set: an error that has a code but no details does not count as a failure
// here.
bool isFailure(const omUtil::Error& error) {
    return error.details() != nullptr && error.code() != 0;
}

// Records posted and not yet delivered: deliverResponse takes only these, each once.
struct Posted {
    std::mutex mutex;
    std::unordered_set<omWinHTTPRequest*> records;
};

// The one set shared by all connections and by the threads that post and deliver.
Posted& posted() {
    static Posted* instance = new Posted;  // records may still be posted while the process exits
    return *instance;
}

// A host that the request address cannot misread: not empty, no white space, control characters or
// delimiters of the address.
bool isUsableHost(const CString& host) {
    if (host.isEmpty()) {
        return false;
    }
    for (int i = 0; i < host.length(); ++i) {
        // Held unsigned so that bytes from 0x80 up compare above 0x20 and are accepted; as
        // negative values they would be refused.
        const unsigned char c = host.charAt(static_cast<unsigned>(i));
        // A colon is let through because IPv6 literals contain it. Square brackets are refused, so
        // CreateWininetHandles can add its own without doubling them.
        if (c <= 0x20 || c == 0x7F || std::strchr("/?#@[]\\", c) != nullptr) {
            return false;
        }
    }
    return true;
}

// Copies by length, so a zero byte inside the text does not cut it short.
std::string toStd(const CString& text) {
    return std::string(text.c_str(), static_cast<std::size_t>(text.length()));
}

}  // namespace

// ===== Helpers ===================================================================================

std::vector<std::pair<std::string, std::string>> omFormatHTTPHeaders(
    const omHTTPConnection::HeaderMap& headers) {
    std::vector<std::pair<std::string, std::string>> lines;
    lines.reserve(headers.size());
    for (const auto& [name, value] : headers) {
        lines.emplace_back(toStd(name), toStd(value));
    }
    return lines;
}

// Works on a copy and leaves address as it is. The query "a=1" with parameters "b=2" becomes
// "a=1&b=2"; without a query the parameters stand alone. They must already be encoded, as they go
// in raw.
omURI omAppendQueryParameters(const omURI& address, const CString& parameters) {
    omURI result(address);
    CString query = address.getRawQuery();
    if (!query.isEmpty()) {
        query.append('&');
    }
    query.append(parameters);
    result.setRawQuery(query);
    return result;
}

// ===== Status notifications ======================================================================

void omWinInternetStatusCallback(omWinHTTPRequest* record, std::int32_t status, std::intptr_t result,
                                 std::int32_t error) {
    static constexpr struct {
        std::int32_t status;
        const char* name;
    } kNames[] = {
        {10, "INTERNET_STATUS_RESOLVING_NAME"},         {11, "INTERNET_STATUS_NAME_RESOLVED"},
        {30, "INTERNET_STATUS_SENDING_REQUEST"},        {31, "INTERNET_STATUS_REQUEST_SENT"},
        {40, "INTERNET_STATUS_RECEIVING_RESPONSE"},     {41, "INTERNET_STATUS_RESPONSE_RECEIVED"},
        {50, "INTERNET_STATUS_CLOSING_CONNECTION"},     {51, "INTERNET_STATUS_CONNECTION_CLOSED"},
        {60, "INTERNET_STATUS_HANDLE_CREATED"},         {70, "INTERNET_STATUS_HANDLE_CLOSING"},
        {100, "INTERNET_STATUS_REQUEST_COMPLETE"},      {110, "INTERNET_STATUS_REDIRECT"},
        {120, "INTERNET_STATUS_INTERMEDIATE_RESPONSE"}, {200, "INTERNET_STATUS_STATE_CHANGE"},
    };
    printError("omWinInternetStatusCallback\n");
    for (const auto& entry : kNames) {
        if (entry.status == status) {
            std::fprintf(stderr, "win: %s: \n", entry.name);
        }
    }
    // Everything but the completed request is mere tracing. Completion drives the record on, with
    // error deciding between the next step and a failed end.
    switch (status) {
        case kStatusResponseReceived:
            std::fprintf(stderr, "Status: Response Received (%d Bytes)\n", static_cast<int>(result));
            break;
        case kStatusHandleCreated:
            std::fprintf(stderr, "Handle %p created\n", reinterpret_cast<void*>(result));
            break;
        case kStatusRequestComplete:
            std::fprintf(stderr, "Request complete %d, %d\n", static_cast<int>(result), error);
            record->advance(error);  // the record may be gone from here on
            break;
        default:
            break;
    }
}

// ===== omWinHTTPRequest ==========================================================================

omWinHTTPRequest::omWinHTTPRequest(native::HWND notifyWindow, std::int32_t method,
                                   om::RefPtr<omHTTPConnection::ResponseHandler> handler,
                                   omWinHTTPConnection::Internet* internet,
                                   const omHTTPConnection::HeaderMap& headers,
                                   const omHTTPConnection::ParameterMap& parameters, const omURI& address)
    : m_notifyWindow(notifyWindow),
      m_method(method),
      m_state(method == kPost || method == kPut ? kSendWithBody : kSend),
      m_handler(std::move(handler)),
      m_internet(internet),
      m_headers(omFormatHTTPHeaders(headers)),
      m_parameters(omEncodeParameters(parameters)),
      m_address(method == kPost ? address : omAppendQueryParameters(address, m_parameters)) {}

omWinHTTPRequest::~omWinHTTPRequest() {
    cleanUp();
}

int omWinHTTPRequest::OpenFiles() {
    // Named and created in one step inside the process's private temporary folder ("omW" and a
    // random number), so no other account can take or redirect the name.
    m_downloadFile = std::make_unique<omOS::File>(IString(u"omW"));
    const omUtil::Error error = m_downloadFile->openTemporary(omOS::File::modeWrite | omOS::File::modeBinary);
    if (isFailure(error)) {
        omLogSystemError(u"Create temp file name", error);
        std::fprintf(stderr, "OpenFiles failed with %d\n", error.code());
        // With the pointer cleared, the deleteDownloadFile call in endExchange finds nothing to
        // close or remove.
        m_downloadFile.reset();
        return error.code();
    }
    m_downloadPath = m_downloadFile->path();
    return 0;
}

int omWinHTTPRequest::CreateWininetHandles() {
    const CString& host = m_address.getHost();
    if (m_internet == nullptr || !isUsableHost(host)) {
        omLogWinINetError(u"InternetConnect", "no usable host in the address");
        std::fprintf(stderr, "CreateWininetHandles failed with %d\n", kErrorInvalidUrl);
        return kErrorInvalidUrl;
    }
    // Any other scheme is sent as plain http, on port 80 unless the address names one.
    const bool secure = m_address.getScheme() == "https";
    // The port the address names, else the one of the protocol spoken.
    std::uint32_t port = m_address.getPortText().isEmpty() ? 0 : m_address.getPort();
    if (port == 0) {
        port = secure ? 443 : 80;
    }
    CString objectName;
    // A POST sends the path without the query of the address; its parameters travel in the body.
    if (m_method == kPost) {
        omURI pathOnly(m_address);
        pathOnly.setRawQuery(CString());
        objectName = pathOnly.getPathAndQuery();
    } else {
        objectName = m_address.getPathAndQuery();
    }
    std::string url = secure ? "https://" : "http://";
    const bool literalIPv6 =
        std::memchr(host.c_str(), ':', static_cast<std::size_t>(host.length())) != nullptr;
    url += literalIPv6 ? "[" + toStd(host) + "]" : toStd(host);
    url += ":" + std::to_string(port);
    // The path in the URL must begin with a slash: an empty name becomes "/", and "?x=1" becomes
    // "/?x=1".
    if (objectName.isEmpty() || objectName.charAt(0) != '/') {
        url += '/';
    }
    url += toStd(objectName);

    auto request = std::make_unique<native::HttpRequest>();
    request->url = std::move(url);
    switch (m_method) {
        case kPost:
            request->method = native::HttpMethod::kPost;
            break;
        case kPut:
            request->method = native::HttpMethod::kPut;
            break;
        case kDelete:
            request->method = native::HttpMethod::kDelete;
            break;
        // A method number not named above goes out as a GET.
        default:
            request->method = native::HttpMethod::kGet;
            break;
    }
    request->headers = m_headers;
    request->receiveBufferSize = kReadChunk;
    // The callback captures the record itself, which is sound because the record owns the request
    // and outlives it. It answers false when the piece could not be written to the file.
    request->receive = [this](const char* bytes, std::size_t count) { return receivePiece(bytes, count); };
    m_request = std::move(request);
    omWinInternetStatusCallback(this, kStatusHandleCreated, reinterpret_cast<std::intptr_t>(m_request.get()),
                                0);
    return 0;
}

// Runs steps until one fails, hands over to another thread or completes the exchange. A
// synchronous GET goes from kSend to kRead, where readData reports zero bytes, then to kWrite,
// where writeData sees the zero and sets kComplete, and finish() posts the answer. Callers must
// not touch the record afterwards, since it may already be deleted.
void omWinHTTPRequest::advance(int error) {
    if (error != 0) {
        endExchange();
        return;
    }
    for (;;) {
        int result = 0;
        switch (m_state) {
            case kSend:
                // The next state is set before the step runs. Once send() has started a worker,
                // that thread may enter advance() at once and must find kRead; writing the state
                // after the step could also hit a deleted record.
                m_state = kRead;
                result = sendRequest();
                break;
            case kSendWithBody:
                m_state = kRead;
                result = sendRequestWithBody();
                break;
            case kRead:
                m_state = kWrite;
                result = readData();
                break;
            case kWrite:
                m_state = kRead;
                result = writeData();
                break;
            default:
                return;
        }
        if (result == kErrorIoPending) {
            return;  // another thread continues with the record
        }
        if (result != 0) {
            endExchange();
            return;
        }
        if (m_state == kComplete) {
            finish();
            return;
        }
    }
}

int omWinHTTPRequest::sendRequest() {
    return send();
}

// Serves POST and PUT. For a PUT the parameters are in the query as well, because the constructor
// appends them to the address for every method except POST.
int omWinHTTPRequest::sendRequestWithBody() {
    m_request->body = toStd(m_parameters);
    return send();
}

// In synchronous mode the result of the exchange comes straight back to advance(). In asynchronous
// mode the worker's thread reports it through the status callback, and this thread must leave the
// record alone.
int omWinHTTPRequest::send() {
    omWinInternetStatusCallback(this, kStatusSendingRequest, 0, 0);
    if (!m_internet->asynchronous) {
        return exchange(m_internet->session);
    }
    const bool started = m_internet->worker->start([this](native::HttpSession& session) {
        const int error = exchange(session);
        omWinInternetStatusCallback(this, kStatusRequestComplete, error == 0 ? 1 : 0, error);
    });
    if (!started) {
        omLogWinINetError(u"HttpSendRequest", "no thread for the request");
        return kErrorNotEnoughMemory;
    }
    return kErrorIoPending;
}

// Returns once the exchange is over. While it runs, receivePiece is called for the pieces of the
// body, so by the time of the return they are already in the file.
int omWinHTTPRequest::exchange(native::HttpSession& session) {
    m_reply = std::make_unique<native::HttpReply>(session.perform(*m_request));
    if (m_reply->completed) {
        return 0;
    }
    // A failed write was logged by writeData when it happened, and the broken exchange that
    // follows from it is not logged again.
    if (!m_writeFailed) {
        // Without a status line nothing came back: the send failed; with one, the body broke off.
        omLogWinINetError(m_reply->status == 0 ? u"HttpSendRequest" : u"InternetReadFile", m_reply->error);
    }
    // A failure without a code becomes 1, because advance() would take 0 for success.
    return m_reply->errorCode != 0 ? m_reply->errorCode : 1;
}

bool omWinHTTPRequest::receivePiece(const char* bytes, std::size_t count) {
    // An empty piece must not reach writeData, which takes zero bytes for the end of the body and
    // would set kComplete too early.
    if (count == 0) {
        return true;  // only the end of the body reads nothing
    }
    omWinInternetStatusCallback(this, kStatusResponseReceived, static_cast<std::intptr_t>(count), 0);
    m_state = kWrite;  // the read of this piece has finished
    // The bytes are borrowed, not copied: they are written to the file before this call returns,
    // and readData later clears the pointer.
    m_piece = bytes;
    m_bytesRead = static_cast<std::uint32_t>(count);
    // Back to kRead, so that advance() goes on with readData after the exchange however many
    // pieces came in.
    m_state = kRead;
    return writeData() == 0;
}

int omWinHTTPRequest::readData() {
    // Every piece of the body has reached writeData while the exchange ran: the read that follows
    // the exchange finds the end.
    m_piece = nullptr;
    m_bytesRead = 0;
    return 0;
}

// Has two callers: receivePiece with the bytes of a piece, and advance() after readData with none,
// which marks the exchange complete.
int omWinHTTPRequest::writeData() {
    if (m_bytesRead == 0) {
        m_state = kComplete;
        return 0;
    }
    const omUtil::Error error = m_downloadFile->write(m_piece, m_bytesRead);
    if (isFailure(error)) {
        omLogSystemError(u"WriteFile", error);
        m_writeFailed = true;
        return kErrorWriteFault;
    }
    return 0;
}

// Reopens the file for reading and appends its whole content to body. On a false result body may
// hold part of the content, and finish() then discards it.
bool omWinHTTPRequest::readDownload(CString& body) {
    if (isFailure(m_downloadFile->close()) ||
        isFailure(m_downloadFile->open(omOS::File::modeRead | omOS::File::modeBinary))) {
        return false;
    }
    char chunk[kReadBackChunk];
    bool ok = true;
    for (;;) {
        std::size_t count = 0;
        const omUtil::Error error = m_downloadFile->read(chunk, sizeof chunk, &count);
        // Appended before the error is examined, so bytes that arrive together with the
        // end-of-file code are kept.
        body.append(CString(chunk, static_cast<unsigned>(count)));
        // The end shows either as the end-of-file code or as a successful read of nothing. It is
        // tested before isFailure, so reaching the end is not mistaken for a failed read.
        if (error.code() == omOS::kEndOfFile || (!isFailure(error) && count == 0)) {
            break;
        }
        if (isFailure(error)) {
            ok = false;
            break;
        }
    }
    m_downloadFile->close();
    return ok;
}

std::int32_t omWinHTTPRequest::httpQueryStatusCode() const {
    // Without a status line there is no number to return; finish() catches the exception and
    // reports 500.
    if (!m_reply || m_reply->status <= 0) {
        throw omWinSystemErrorException{12150, "httpQueryInfoNumber"};
    }
    return m_reply->status;
}

std::string omWinHTTPRequest::httpQueryContentType() const {
    return m_reply ? m_reply->contentType : std::string();
}

// Turns a completed exchange into a status and, for JSON, a parsed response. The server's status
// passes through as it is, so a 404 with a JSON body delivers both. For another content type the
// handler gets the status without the body.
void omWinHTTPRequest::finish() {
    CString body;
    if (!readDownload(body)) {
        endExchange();
        return;
    }
    try {
        m_status = httpQueryStatusCode();
        const std::string contentType = httpQueryContentType();
        // Exact bytes: the type with parameters qualifies, the type in capitals does not.
        if (contentType.compare(0, 16, "application/json") == 0) {
            m_response = new omJSONHTTPResponse(omJSONValue::parse(body));
        }
    } catch (const omWinSystemErrorException& e) {
        omLogWinINetError(u"Get HTTP status and content type.",
                          std::string(e.call.c_str()) + " failed with " + std::to_string(e.code));
        m_status = 500;
        m_response = nullptr;
    }
    // Must come before the post, after which the window's thread may delete the record at any
    // moment.
    deleteDownloadFile();
    postResponse();
}

// The common end of failed requests, including those that never got a file or a URL. It still
// posts the record, so the handler hears of the failure as status 500 with no response.
void omWinHTTPRequest::endExchange() {
    m_status = 500;
    m_response = nullptr;
    deleteDownloadFile();
    postResponse();
}

// May be called repeatedly: finish() or endExchange() removes the file, and the destructor's later
// call returns at once.
void omWinHTTPRequest::deleteDownloadFile() {
    if (!m_downloadFile) {
        return;
    }
    if (m_downloadFile->isOpen()) {
        m_downloadFile->close();
    }
    m_downloadFile->remove(omOS::File::removeNonRecursive);
    m_downloadFile.reset();
}

void omWinHTTPRequest::postResponse() {
    const native::HWND window = m_notifyWindow;
    Posted& p = posted();
    {
        std::lock_guard lock(p.mutex);
        // Registered before the post, because the window's thread may take the message before
        // PostMessage returns; deliverResponse would then not find the record and would drop the
        // answer.
        p.records.insert(this);
    }
    // From here on the record belongs to the window's thread, which may already be delivering it.
    if (native::PostMessage(window, native::WM_APP_HTTP_RESPONSE, reinterpret_cast<native::WPARAM>(this),
                            0)) {
        return;
    }
    const native::DWORD error = native::GetLastError();
    {
        std::lock_guard lock(p.mutex);
        // No message carries this record, so its address is withdrawn from the set.
        p.records.erase(this);
    }
    // The handler belongs to the window's thread, so it cannot be released here: the record stays.
    std::fprintf(stderr, "omWinHTTPRequest: the response cannot be posted to the notify window (error %u)\n",
                 static_cast<unsigned>(error));
}

// Meant for the notify window's thread. The pointer is looked up before it is followed, so a
// repeated or unknown one is refused with false and not dereferenced.
bool omWinHTTPRequest::deliverResponse(omWinHTTPRequest* request) {
    {
        // The lock ends with this block, before the handler runs. A handler that makes a
        // synchronous request reaches postResponse on the same thread, which would deadlock if the
        // mutex were still held.
        Posted& p = posted();
        std::lock_guard lock(p.mutex);
        if (p.records.erase(request) == 0) {
            return false;
        }
    }
    // The record goes also when the handler throws.
    struct Destroy {
        omWinHTTPRequest* record;
        ~Destroy() { delete record; }
    } destroy{request};
    if (request->m_handler) {
        request->m_handler->handleResponse(request->m_status, request->m_response);
    }
    return true;
}

void omWinHTTPRequest::closeRequestHandle() {
    if (m_request) {
        omWinInternetStatusCallback(this, kStatusHandleClosing, 0, 0);
        m_request.reset();
    }
}

void omWinHTTPRequest::cleanUp() {
    closeRequestHandle();
    deleteDownloadFile();
}

// ===== omWinHTTPConnection =======================================================================

omHTTPConnection* omHTTPConnection::create() {
    // A new object on each call, unlike instance(), which returns one shared object. Either needs
    // open() before it takes requests.
    return new omWinHTTPConnection();
}

omHTTPConnection& omHTTPConnection::instance() {
    return omWinHTTPConnection::instance();
}

omWinHTTPConnection::omWinHTTPConnection() = default;

omWinHTTPConnection::~omWinHTTPConnection() {
    close();
}

omWinHTTPConnection& omWinHTTPConnection::instance() {
    static omWinHTTPConnection connection;
    return connection;
}

// Reopening ends the earlier client and waits for its threads. Its records copied their window
// when they were created, so they still post to the old one.
bool omWinHTTPConnection::open(native::HWND notifyWindow, bool asynchronous) {
    m_notifyWindow = notifyWindow;
    close();
    m_internet = std::make_unique<Internet>(asynchronous);
    return true;
}

bool omWinHTTPConnection::close() {
    // The worker stops what still runs and waits for its threads; their records end and are posted.
    m_internet.reset();
    return true;
}

void omWinHTTPConnection::request(std::int32_t method, const omURI& address, const HeaderMap& headers,
                                  const ParameterMap& parameters, om::RefPtr<ResponseHandler> handler) {
    // A dropped request does not reach its handler at all, unlike one that fails later, which is
    // answered with status 500.
    if (!m_internet || !native::IsWindow(m_notifyWindow)) {
        std::fprintf(stderr,
                     "omWinHTTPConnection: no client or notify window, the request to %s is dropped\n",
                     address.toString().c_str());
        return;
    }
    // No owner is kept here: the record lives until deliverResponse deletes it. It takes the
    // handler with it.
    auto* record = new omWinHTTPRequest(m_notifyWindow, method, std::move(handler), m_internet.get(), headers,
                                        parameters, address);
    // The file comes first, and if it cannot be opened the URL is not built.
    if (record->OpenFiles() != 0 || record->CreateWininetHandles() != 0) {
        record->endExchange();
        return;
    }
    // In synchronous mode this blocks for the whole exchange, yet the handler still runs later,
    // when the window's thread delivers the posted record.
    record->advance(0);
}

void omWinHTTPConnection::httpPost(const omURI& address, const HeaderMap& headers,
                                   const ParameterMap& parameters, om::RefPtr<ResponseHandler> handler) {
    request(omWinHTTPRequest::kPost, address, headers, parameters, std::move(handler));
}

void omWinHTTPConnection::httpPut(const omURI& address, const HeaderMap& headers,
                                  const ParameterMap& parameters, om::RefPtr<ResponseHandler> handler) {
    request(omWinHTTPRequest::kPut, address, headers, parameters, std::move(handler));
}

void omWinHTTPConnection::httpGet(const omURI& address, const HeaderMap& headers,
                                  const ParameterMap& parameters, om::RefPtr<ResponseHandler> handler) {
    request(omWinHTTPRequest::kGet, address, headers, parameters, std::move(handler));
}

void omWinHTTPConnection::httpDelete(const omURI& address, const HeaderMap& headers,
                                     const ParameterMap& parameters, om::RefPtr<ResponseHandler> handler) {
    request(omWinHTTPRequest::kDelete, address, headers, parameters, std::move(handler));
}

bool omWinHTTPConnection::canOpen(const omString::String& address) {
    // The probe is created on first use and kept. It is separate from the client, so this works
    // without open().
    if (!m_probe) {
        m_probe = std::make_unique<omWinWeb>(IString());
    }
    if (!m_probe->openInternetHandle()) {
        return false;
    }
    return m_probe->openAddress(address);
}
