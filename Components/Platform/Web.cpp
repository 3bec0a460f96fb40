#include "Platform/Web.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "Platform/URI.h"
#include "native/Http.h"
#include "native/Shell.h"

using omString::CString;
using omString::IString;

namespace {

// The two concrete string classes: -1 is 8-bit text (taken as UTF-8 here), -2 UTF-16.
const char* utf8Of(const omString::String& text, std::string& storage) {
    if (text.kindCode() == -2) {
        return static_cast<const IString&>(text).asUTF8();
    }
    storage = static_cast<const CString&>(text).c_str();
    return storage.c_str();
}

IString asIString(const omString::String& text) {
    if (text.kindCode() == -2) {
        return static_cast<const IString&>(text);
    }
    return IString(static_cast<const CString&>(text), omString::kUTF8Encoding);
}

// A page request: redirects followed, no cached copy.
native::HttpRequest pageRequest(const omString::String& address) {
    std::string storage;
    native::HttpRequest request;
    request.url = utf8Of(address, storage);
    request.followRedirects = true;
    request.headers.emplace_back("Pragma", "no-cache");
    return request;
}

}  // namespace

// ===== omWeb =====================================================================================

omWeb* omWeb::create(const omString::String& address) {
    return new omWinWeb(address);
}

omWeb::omWeb(const omString::String& address) : m_address(asIString(address)) {}

bool omWeb::download(const omString::String& address, CString& text) {
    m_address = asIString(address);
    return readText(text);
}

std::int32_t omWeb::size() {
    return m_contentLength;
}

// ===== omWinWeb ==================================================================================

// What WinINet keeps behind a request handle with a cache file: the content of the address, to
// be read from any position.
struct omWinWeb::Content {
    std::string bytes;
};

omWinWeb::omWinWeb(const omString::String& address) : omWeb(address) {}

omWinWeb::~omWinWeb() {
    close();
}

bool omWinWeb::openInBrowser() {
    std::string storage;
    const char* address = utf8Of(m_address, storage);
    const omURI uri(address);
    const CString& scheme = uri.getScheme();
    if ((scheme != "http" && scheme != "https") || uri.getHost().isEmpty()) {
        std::fprintf(stderr, "omWeb: not opened in the browser, not an http or https address: %s\n", address);
        return false;
    }
    native::openWebPage(address);
    return true;
}

std::unique_ptr<omWinWeb::Content> omWinWeb::fetch(const omString::String& address) {
    native::HttpReply reply = m_internet->perform(pageRequest(address));
    if (!reply.completed) {
        return nullptr;
    }
    auto content = std::make_unique<Content>();
    content->bytes = std::move(reply.body);
    return content;
}

bool omWinWeb::open(const omString::String& address) {
    m_internet = std::make_unique<native::HttpSession>(kUserAgent);
    m_request = fetch(address);
    if (!m_request) {
        close();
        return false;
    }
    m_address = asIString(address);
    m_contentLength = static_cast<std::int32_t>(
        std::min<std::size_t>(m_request->bytes.size(), std::numeric_limits<std::int32_t>::max()));
    return true;
}

void omWinWeb::close() {
    m_request.reset();
    m_internet.reset();
}

bool omWinWeb::readText(CString& text) {
    text = CString();
    if (!open(m_address)) {
        return false;
    }
    // Chunk by chunk, each taken as text: a zero byte ends what is kept of its chunk.
    constexpr std::size_t kChunk = 1024;
    const std::string& bytes = m_request->bytes;
    bool appended = false;
    for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
        const std::size_t n = std::min(kChunk, bytes.size() - at);
        const void* zero = std::memchr(bytes.data() + at, '\0', n);
        const std::size_t kept =
            zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - (bytes.data() + at)) : n;
        text.append(CString(bytes.data() + at, static_cast<unsigned>(kept)));
        appended = true;
    }
    return appended;
}

std::int32_t omWinWeb::readAt(std::int32_t offset, void* buffer, std::int32_t count) {
    if (!m_request || offset < 0 || count < 0 || static_cast<std::size_t>(offset) > m_request->bytes.size()) {
        return -1;
    }
    const std::size_t n = std::min(static_cast<std::size_t>(count), m_request->bytes.size() - offset);
    if (n > 0) {
        std::memcpy(buffer, m_request->bytes.data() + offset, n);
    }
    return static_cast<std::int32_t>(n);
}

IString omWinWeb::resolvedAddress(const omString::String& address) {
    m_internet = std::make_unique<native::HttpSession>(kUserAgent);
    native::HttpReply reply = m_internet->perform(pageRequest(address));
    m_request.reset();
    if (!reply.completed) {
        return IString();
    }
    m_request = std::make_unique<Content>();
    m_request->bytes = std::move(reply.body);
    return IString(reply.effectiveUrl.c_str(), omString::kUTF8Encoding);
}

bool omWinWeb::openInternetHandle() {
    if (!m_internet) {
        m_internet = std::make_unique<native::HttpSession>(kUserAgent);
    }
    return true;
}

bool omWinWeb::openAddress(const omString::String& address) {
    if (!m_internet) {
        return false;
    }
    m_request.reset();
    m_request = fetch(address);
    return m_request != nullptr;
}

// ===== Encoders ==================================================================================

omURLEncoder* omURLEncoder::create() {
    return new omWinURLEncoder();
}

IString omWinURLEncoder::encode(const omString::String& text) {
    std::string storage;
    const CString encoded = omPercentEncode(CString(utf8Of(text, storage)));
    return IString(encoded, omString::kUTF8Encoding);
}

IString omWinURLEncoder::decode(const omString::String& text) {
    return asIString(text);
}

CString omPercentEncode(const CString& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    CString out;
    out.reserve(static_cast<unsigned>(text.length()));
    for (int i = 0; i < text.length(); ++i) {
        const unsigned char c = text.charAt(static_cast<unsigned>(i));
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          (c != 0 && std::strchr("!()*-._~", c) != nullptr);
        if (kept) {
            out.append(static_cast<char>(c));
        } else {
            out.append('%');
            out.append(kHex[c >> 4]);
            out.append(kHex[c & 15]);
        }
    }
    return out;
}

CString omEncodeParameters(const std::map<CString, CString>& parameters) {
    CString out;
    for (const auto& [key, value] : parameters) {
        if (!out.isEmpty()) {
            out.append('&');
        }
        out.append(omPercentEncode(key)).append('=').append(omPercentEncode(value));
    }
    return out;
}
