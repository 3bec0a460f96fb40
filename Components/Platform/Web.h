#pragma once
// One object per web address: show it in the user's browser, or fetch it and read its content; and
// the encoders of web text that build query strings and request bodies.
//
// Every call is synchronous and runs on the calling thread for as long as the network takes. An
// object is used by one thread at a time; separate objects share nothing and may be used by
// separate threads at once. Failures are reported only through results.

#include <cstdint>
#include <map>
#include <memory>

#include "Base/String.h"

namespace native {
class HttpSession;
}

class omWeb {
public:
    // A new object for the address (which may be empty), owned by the caller; nothing is opened.
    static omWeb* create(const omString::String& address);

    virtual ~omWeb() = default;
    omWeb(const omWeb&) = delete;
    omWeb& operator=(const omWeb&) = delete;

    // Shows the address in the default browser. Only http and https addresses with a host are
    // handed on; anything else is not opened, gets a line on the standard error stream and answers
    // false. For a web address the answer is true whether or not a browser took it.
    virtual bool openInBrowser() = 0;
    // Stores the address, then readText().
    virtual bool download(const omString::String& address, omString::CString& text);
    // Fetches the stored address again and reads its whole content into text, each 1024-byte
    // chunk as text up to its first zero byte. True when at least one byte was read.
    virtual bool readText(omString::CString& text) = 0;
    // Fetches the address through a new client (redirections followed, nothing cached). A fetch
    // that got an answer, whatever its HTTP status, stores the address and the content length and
    // answers true; a failure closes everything and answers false.
    virtual bool open(const omString::String& address) = 0;
    virtual void close() = 0;
    // Copies up to count bytes of the fetched content from the byte offset; the number copied, or
    // -1 when nothing is open, the offset lies outside the content, or the count is negative.
    virtual std::int32_t readAt(std::int32_t offset, void* buffer, std::int32_t count) = 0;
    // The content length found by the last open(), 0 before any.
    virtual std::int32_t size();
    // Fetches the address through a new client, following redirections, and answers the address
    // finally reached; the empty text on any failure. The stored address and length stay.
    virtual omString::IString resolvedAddress(const omString::String& address) = 0;

    const omString::IString& getAddress() const { return m_address; }

protected:
    explicit omWeb(const omString::String& address);

    omString::IString m_address;
    std::int32_t m_contentLength = 0;
};

// The implementation over the platform layer's HTTP client. Its "internet handle" is a client
// session; its "request handle" is the fetched content of the opened address.
class omWinWeb : public omWeb {
public:
    explicit omWinWeb(const omString::String& address);
    ~omWinWeb() override;

    bool openInBrowser() override;
    bool readText(omString::CString& text) override;
    bool open(const omString::String& address) override;
    void close() override;
    std::int32_t readAt(std::int32_t offset, void* buffer, std::int32_t count) override;
    omString::IString resolvedAddress(const omString::String& address) override;

    // Opens a client session unless one is open; whether one is open afterwards.
    bool openInternetHandle();
    // With an open session: drops the content of an earlier address and fetches this one; the
    // stored address and length stay. False without a session or when the fetch fails.
    bool openAddress(const omString::String& address);

    // The user agent of every request.
    static constexpr const char* kUserAgent = "Ormel-omWinWeb";

private:
    struct Content;

    // Fetches through the current session into the request content; null when it failed.
    std::unique_ptr<Content> fetch(const omString::String& address);

    std::unique_ptr<native::HttpSession> m_internet;
    std::unique_ptr<Content> m_request;
};

class omURLEncoder {
public:
    // A new omWinURLEncoder, owned by the caller.
    static omURLEncoder* create();

    virtual ~omURLEncoder() = default;
    // The text's UTF-8 bytes percent-encoded (omPercentEncode), as text.
    virtual omString::IString encode(const omString::String& text) = 0;
    // The text unchanged.
    virtual omString::IString decode(const omString::String& text) = 0;
};

class omWinURLEncoder : public omURLEncoder {
public:
    omString::IString encode(const omString::String& text) override;
    omString::IString decode(const omString::String& text) override;
};

// Copies ASCII letters, digits and ! ( ) * - . _ ~; every other byte becomes "%" and two lower-case
// hexadecimal digits.
omString::CString omPercentEncode(const omString::CString& text);
// "key=value" pairs in key order, both sides percent-encoded, joined by "&".
omString::CString omEncodeParameters(const std::map<omString::CString, omString::CString>& parameters);
