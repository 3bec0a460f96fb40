#pragma once
// Web addresses split into their parts: parsing, writing back, percent coding and the resolution of
// relative references against a base.
//
// Stored forms: the scheme is lower case; the host is lower case when parsed and as given when set;
// path and fragment are held decoded, the query raw (percent-encoded as received). The user
// information is held as written when parsed and decoded when set. Port 0 means "none given";
// getPort() then answers the scheme's well-known port.
//
// Parsing and decoding never throw. A fault ends the step and keeps what was stored before it; the
// fault is written to the standard output only when the address reports errors (flag bit 0).
//
// The class is a plain value; every text is 8-bit (omString::CString) and compared byte for byte.

#include <cstdint>
#include <vector>

#include "Base/String.h"

class omURI {
public:
    // Flag bit 0: write parse and decoding faults to the standard output.
    static constexpr std::uint32_t kReportErrors = 1;

    // The reserved characters of each part: encoded in that part only, besides the always-encoded
    // illegal characters.
    static constexpr const char* kPathReserved = "?#";
    static constexpr const char* kQueryReserved = "#";
    static constexpr const char* kFragmentReserved = "";

    omURI() = default;
    explicit omURI(const omString::CString& text);
    explicit omURI(const char* text);
    // The scheme with a path, optional query and fragment ("a/b?q#f"); the port becomes the
    // scheme's well-known port.
    omURI(const omString::CString& scheme, const omString::CString& pathEtc);
    omURI(const omString::CString& scheme, const omString::CString& authority,
          const omString::CString& pathEtc);
    // Path, query and fragment are stored as given: no decoding, no encoding.
    omURI(const omString::CString& scheme, const omString::CString& authority, const omString::CString& path,
          const omString::CString& query);
    omURI(const omString::CString& scheme, const omString::CString& authority, const omString::CString& path,
          const omString::CString& query, const omString::CString& fragment);
    // The base resolved with the relative text.
    omURI(const omURI& base, const omString::CString& relative);

    // A copy starts without flags; assignment copies them too.
    omURI(const omURI& other);
    omURI(omURI&& other) noexcept = default;
    omURI& operator=(const omURI& other) = default;
    omURI& operator=(omURI&& other) noexcept = default;
    // Clears the address except its flags, then parses the text.
    omURI& operator=(const omString::CString& text);
    omURI& operator=(const char* text);
    void swap(omURI& other) noexcept;

    // Scheme, user information, host, effective port, path, query and fragment; port text and flags
    // do not count. A text is parsed first.
    bool operator==(const omURI& other) const;
    bool operator==(const omString::CString& text) const { return *this == omURI(text); }
    bool operator==(const char* text) const { return *this == omURI(text); }

    const omString::CString& getScheme() const { return m_scheme; }
    const omString::CString& getUserInfo() const { return m_userInfo; }
    const omString::CString& getHost() const { return m_host; }
    const omString::CString& getPath() const { return m_path; }
    const omString::CString& getRawQuery() const { return m_query; }
    const omString::CString& getFragment() const { return m_fragment; }
    const omString::CString& getPortText() const { return m_portText; }
    // The port, or the scheme's well-known port when none is set.
    std::uint16_t getPort() const { return m_port != 0 ? m_port : getWellKnownPort(); }
    // The query decoded.
    omString::CString getQuery() const;
    // "userinfo@host:port", the host in brackets when it holds ':', the port only when set and not
    // the well-known one.
    omString::CString getAuthority() const;
    // The encoded path, then "?" and the raw query when there is one.
    omString::CString getPathAndQuery() const;
    // getPathAndQuery(), then "#" and the encoded fragment when there is one.
    omString::CString getPathEtc() const;
    omString::CString toString() const;
    // Appends the non-empty segments of the path.
    void getPathSegments(std::vector<omString::CString>& segments) const;

    // The scheme is empty.
    bool isRelative() const { return m_scheme.isEmpty(); }
    // Scheme, host, path, query and fragment are empty (user information and port do not count).
    bool isEmpty() const;
    // The well-known port of the scheme, 0 for a scheme without one.
    std::uint16_t getWellKnownPort() const;
    bool isWellKnownPort() const { return m_port == getWellKnownPort(); }

    // Lower-cases the scheme; a port of 0 becomes the new scheme's well-known port.
    void setScheme(const omString::CString& scheme);
    void setUserInfo(const omString::CString& userInfo);  // decoded
    void setHost(const omString::CString& host);          // as given
    void setPort(std::uint16_t port);                     // port text becomes its decimal form
    // Clears user information, host, port and port text, then parses the authority.
    void setAuthority(const omString::CString& authority);
    void setPath(const omString::CString& path);          // decoded
    void setQuery(const omString::CString& query);        // encoded with the query's reserved set
    void setRawQuery(const omString::CString& query);     // as given
    void setFragment(const omString::CString& fragment);  // decoded
    // Clears path, query and fragment, then parses the text as path, query and fragment.
    void setPathEtc(const omString::CString& pathEtc);
    void setReportErrors(bool report);
    std::uint32_t getFlags() const { return m_flags; }
    // Empty texts, port 0, flags 0.
    void clear();
    // Removes "." and ".." segments from the path; leading ".." segments go only when the address
    // has a scheme.
    void normalize();
    // Resolves a relative reference against this address; the fragment always comes from the
    // relative reference, even when it is empty.
    void resolve(const omURI& relative);
    void resolve(const omString::CString& relative);

    // Appends the text to output with every byte encoded as "%XX" (upper-case hex) unless it is
    // unreserved, or printable ASCII that is neither illegal nor in the reserved set.
    static void encode(const omString::CString& text, const char* reserved, omString::CString& output);
    // Appends the decoded text to output; on a fault decoding stops after what came before the "%".
    static void decode(const omString::CString& text, omString::CString& output, std::uint32_t flags);

    // The value of the first "name=" found anywhere in the query, up to the next "&"; else empty.
    static omString::CString getQueryParameter(const omString::CString& query, const omString::CString& name);
    // The lower-cased path contains "/open-url".
    static bool isOpenUrl(const omURI& address);
    // The "url" parameter of the raw query, decoded without error reports.
    static omString::CString getOpenUrlTarget(const omURI& address);
    // A decimal digit follows the last full stop; false without a full stop.
    static bool lastLabelIsNumeric(const omString::CString& text);

private:
    void parse(const char* begin, const char* end);
    const char* parseNetworkPath(const char* begin, const char* end);
    void parseAuthority(const char* begin, const char* end);
    void parseHostAndPort(const char* begin, const char* end);
    void parsePathEtc(const char* begin, const char* end);
    void report(const char* message) const;
    void buildPath(const std::vector<omString::CString>& segments, bool leadingSlash, bool trailingSlash);
    void removeDotSegments(bool removeLeading);
    void mergePath(const omString::CString& relativePath);

    omString::CString m_scheme;
    omString::CString m_userInfo;
    omString::CString m_host;
    std::uint16_t m_port = 0;
    omString::CString m_portText;
    omString::CString m_path;
    omString::CString m_query;
    omString::CString m_fragment;
    std::uint32_t m_flags = 0;
};
