/*
 * Splits URI text into scheme, user information, host, port, path, query and fragment, and joins
 * these parts into text again. Parsing keeps the path and the fragment percent-decoded and the
 * query in its encoded form, so output encodes the first two and copies the query unchanged. The
 * scheme has to be in place before the authority is parsed, because the default port is looked up
 * from it. The parse steps fill in only the parts they find and the decoder appends, so code that
 * replaces a part empties it first. Resolution and dot-segment removal work on the stored parts,
 * by splitting the path into segments and building it anew.
 */
#include "Platform/URI.h"

#include <cstdio>
#include <cstring>
#include <utility>

using omString::CString;

namespace {

// Unreserved characters are never encoded; the illegal ones always are.
bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// The percent sign belongs here, so a literal one in a decoded path is written as %25 and survives
// the next decoding. Space, control characters and bytes above 0x7E are not listed because
// encode() already rejects them by range.
constexpr const char* kIllegal = "%<>{}|\\\"^`";

bool isIllegal(unsigned char c) {
    // strchr also finds the terminating NUL, so without the first test a zero byte would count as
    // a member of the list.
    return c != 0 && std::strchr(kIllegal, c) != nullptr;
}

// Scheme and host are ASCII; lower-casing them byte by byte must not depend on the locale.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

CString asciiLowered(const char* begin, const char* end) {
    // The range is copied by length, so it may lie in the middle of a longer text and needs no NUL
    // at its end.
    CString out(begin, static_cast<unsigned>(end - begin));
    for (unsigned i = 0; i < static_cast<unsigned>(out.length()); ++i) {
        out[i] = asciiLower(out[i]);
    }
    return out;
}

CString asciiLowered(const CString& text) {
    return asciiLowered(text.c_str(), text.c_str() + text.length());
}

// Answers -1 for anything that is not a hex digit; decode() relies on the negative value to detect
// a broken escape.
int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

struct WellKnownPort {
    const char* scheme;
    std::uint16_t port;
};

// Schemes are written in lower case because getWellKnownPort() compares them exactly with the
// stored scheme, which is lower-cased when set.
constexpr WellKnownPort kWellKnownPorts[] = {
    {"ftp", 21},    {"ssh", 22},   {"telnet", 23}, {"http", 80},   {"nntp", 119},  {"ldap", 389},
    {"https", 443}, {"rtsp", 554}, {"sip", 5060},  {"sips", 5061}, {"xmpp", 5222},
};

// The port text read the way atoi reads a number: leading white space, a sign, the leading digits
// (0 when there are none), then held to 0 ... 65535.
std::uint16_t portFromText(const char* text, const char* end) {
    const char* p = text;
    while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) {
        ++p;
    }
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::uint32_t value = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<std::uint32_t>(*p - '0');
        if (value > 65535) {
            // For "700001" the value reaches 70000 at the fifth digit and becomes 65536; the next
            // step gives 655361 and is cut back to 65536. The product therefore stays far below
            // the 32-bit limit however long the text is, and the result is 65535.
            value = 65536;  // saturated; more digits cannot bring it back into range
        }
    }
    // A negative number is below the range and is held to 0, so "-5" gives 0.
    if (negative && value != 0) {
        return 0;
    }
    return static_cast<std::uint16_t>(value > 65535 ? 65535 : value);
}

// Splits at "/", skipping the empty segments of doubled, leading and trailing slashes.
void splitSegments(const CString& path, std::vector<CString>& segments) {
    // Segments are added behind those already in the vector; mergePath() uses this to join two
    // paths. "/a//b/" gives "a" and "b", so a caller that needs the leading or trailing slash must
    // look for it in the path itself.
    const char* p = path.c_str();
    const char* end = p + path.length();
    while (p != end) {
        const char* slash = static_cast<const char*>(std::memchr(p, '/', static_cast<std::size_t>(end - p)));
        const char* stop = slash ? slash : end;
        if (stop != p) {
            segments.emplace_back(p, static_cast<unsigned>(stop - p));
        }
        p = slash ? slash + 1 : end;
    }
}

bool startsWithSlash(const CString& text) {
    return text.length() > 0 && text[0] == '/';
}

bool endsWithSlash(const CString& text) {
    return text.length() > 0 && text[static_cast<unsigned>(text.length() - 1)] == '/';
}

}  // namespace

// ===== Construction ==============================================================================

omURI::omURI(const CString& text) {
    parse(text.c_str(), text.c_str() + text.length());
}

omURI::omURI(const char* text) {
    if (text != nullptr) {
        parse(text, text + std::strlen(text));
    }
}

omURI::omURI(const CString& scheme, const CString& pathEtc) {
    m_scheme = asciiLowered(scheme);
    // There is no authority in this form, so the port can only be the scheme's default, and the
    // scheme must be stored before the lookup.
    m_port = getWellKnownPort();
    parsePathEtc(pathEtc.c_str(), pathEtc.c_str() + pathEtc.length());
}

omURI::omURI(const CString& scheme, const CString& authority, const CString& pathEtc) {
    m_scheme = asciiLowered(scheme);
    parseAuthority(authority.c_str(), authority.c_str() + authority.length());
    parsePathEtc(pathEtc.c_str(), pathEtc.c_str() + pathEtc.length());
}

omURI::omURI(const CString& scheme, const CString& authority, const CString& path, const CString& query)
    : omURI(scheme, authority, path, query, CString()) {}

// Path, query and fragment are stored as given, not parsed. The path and fragment must therefore
// be plain text: a path holding "%20" would be written out as "%2520". The query must already be
// encoded, because output copies it as it is.
omURI::omURI(const CString& scheme, const CString& authority, const CString& path, const CString& query,
             const CString& fragment)
    : m_path(path), m_query(query), m_fragment(fragment) {
    m_scheme = asciiLowered(scheme);
    parseAuthority(authority.c_str(), authority.c_str() + authority.length());
}

omURI::omURI(const omURI& base, const CString& relative) : omURI(base) {
    resolve(relative);
}

// The flags are not copied: a copy starts with error reporting off.
omURI::omURI(const omURI& other)
    : m_scheme(other.m_scheme),
      m_userInfo(other.m_userInfo),
      m_host(other.m_host),
      m_port(other.m_port),
      m_portText(other.m_portText),
      m_path(other.m_path),
      m_query(other.m_query),
      m_fragment(other.m_fragment),
      m_flags(0) {}

// The flags survive: they decide whether the new text's faults are reported.
omURI& omURI::operator=(const CString& text) {
    const std::uint32_t flags = m_flags;
    // parse() leaves parts that the new text lacks untouched and appends to the path and fragment,
    // so the old parts have to go first.
    clear();
    m_flags = flags;
    parse(text.c_str(), text.c_str() + text.length());
    return *this;
}

omURI& omURI::operator=(const char* text) {
    return *this = CString(text);
}

void omURI::swap(omURI& other) noexcept {
    m_scheme.swap(other.m_scheme);
    m_userInfo.swap(other.m_userInfo);
    m_host.swap(other.m_host);
    std::swap(m_port, other.m_port);
    m_portText.swap(other.m_portText);
    m_path.swap(other.m_path);
    m_query.swap(other.m_query);
    m_fragment.swap(other.m_fragment);
    std::swap(m_flags, other.m_flags);
}

// The port's text and the flags take no part, so neither the spelling of a port nor the reporting
// setting makes two URIs differ by itself.
bool omURI::operator==(const omURI& other) const {
    return m_scheme == other.m_scheme && m_userInfo == other.m_userInfo && m_host == other.m_host &&
           getPort() == other.getPort() && m_path == other.m_path && m_query == other.m_query &&
           m_fragment == other.m_fragment;
}

// ===== Parsing ===================================================================================

void omURI::report(const char* message) const {
    if (m_flags & kReportErrors) {
        std::fputs(message, stdout);
    }
}

// Parses "//authority" when p starts with it; answers where the path begins.
const char* omURI::parseNetworkPath(const char* p, const char* end) {
    // The length is tested first because the text may end before a second character.
    if (end - p < 2 || p[0] != '/' || p[1] != '/') {
        return p;
    }
    p += 2;
    const char* authorityEnd = p;
    // The authority may be empty: in "///a" the scan stops at once, on the third slash, and the
    // path is "/a".
    while (authorityEnd != end && *authorityEnd != '/' && *authorityEnd != '?' && *authorityEnd != '#') {
        ++authorityEnd;
    }
    parseAuthority(p, authorityEnd);
    return authorityEnd;
}

void omURI::parse(const char* begin, const char* end) {
    if (begin == end) {
        return;
    }
    const char first = *begin;
    if (first == '/' || first == '.' || first == '?' || first == '#') {
        // A relative reference; one that starts with "//" names an authority (a network-path
        // reference, which keeps only the base's scheme).
        parsePathEtc(parseNetworkPath(begin, end), end);
        return;
    }
    const char* p = begin;
    // Only a colon that comes before any "/", "?" or "#" ends a scheme. "a/b:c" is thus a relative
    // path, while "localhost:80" reads as scheme "localhost" with path "80".
    while (p != end && *p != ':' && *p != '/' && *p != '?' && *p != '#') {
        ++p;
    }
    if (p == end || *p != ':') {
        parsePathEtc(begin, end);  // a relative reference
        return;
    }
    // A scheme with nothing after its colon is refused before anything is stored, so "http:" sets
    // no part at all.
    if (p + 1 == end) {
        report("ERROR: URI scheme must be followed by authority or path.\n");
        return;
    }
    // Must come before parseNetworkPath(), which asks for the scheme's default port when the
    // authority names none.
    setScheme(CString(begin, static_cast<unsigned>(p - begin)));
    parsePathEtc(parseNetworkPath(p + 1, end), end);
}

void omURI::parseAuthority(const char* begin, const char* end) {
    // With several at signs the user information is the text between the last two of them.
    CString userInfo;
    const char* part = begin;
    // For "a@b@host" the first at sign yields "a", the second replaces it with "b", and the host
    // part starts after the last one.
    for (const char* p = begin; p != end; ++p) {
        if (*p == '@') {
            userInfo = CString(part, static_cast<unsigned>(p - part));
            part = p + 1;
        }
    }
    parseHostAndPort(part, end);
    m_userInfo = userInfo;
}

void omURI::parseHostAndPort(const char* begin, const char* end) {
    // An empty authority leaves host and port as they were; a default port that setScheme() filled
    // in stays.
    if (begin == end) {
        return;
    }
    const char* hostBegin = begin;
    const char* hostEnd;
    const char* p;
    // An IPv6 address contains colons itself, so the port's colon is looked for only behind the
    // closing bracket: "[::1]:8080" gives host "::1" and port 8080. The brackets are not stored;
    // getAuthority() puts them back.
    if (*begin == '[') {
        const char* close =
            static_cast<const char*>(std::memchr(begin, ']', static_cast<std::size_t>(end - begin)));
        if (close == nullptr) {
            report("ERROR: unterminated IPv6 address.\n");
            return;
        }
        hostBegin = begin + 1;
        hostEnd = close;
        p = close + 1;
    } else {
        p = begin;
        while (p != end && *p != ':') {
            ++p;
        }
        hostEnd = p;
    }
    if (p == end || *p != ':') {
        m_port = getWellKnownPort();
    } else {
        ++p;
        // A colon without a port, as in "host:", means the default port and leaves no port text.
        if (p == end) {
            m_port = getWellKnownPort();
        } else {
            // The text is kept as written, while the number beside it is held to the 16-bit range.
            m_portText = CString(p, static_cast<unsigned>(end - p));
            m_port = portFromText(p, end);
        }
    }
    m_host = asciiLowered(hostBegin, hostEnd);
}

void omURI::parsePathEtc(const char* begin, const char* end) {
    const char* p = begin;
    // Path, query and fragment are cut apart before any decoding, so an encoded "%3F" or "%23" in
    // the path becomes a plain character there and does not start a query or fragment.
    if (p != end && *p != '?' && *p != '#') {
        const char* stop = p;
        while (stop != end && *stop != '?' && *stop != '#') {
            ++stop;
        }
        decode(CString(p, static_cast<unsigned>(stop - p)), m_path, m_flags);
        p = stop;
    }
    if (p != end && *p == '?') {
        ++p;
        // The query runs to the first "#", so further question marks belong to it: "a?b?c#d" has
        // the query "b?c".
        const char* stop = static_cast<const char*>(std::memchr(p, '#', static_cast<std::size_t>(end - p)));
        if (stop == nullptr) {
            stop = end;
        }
        // Kept encoded, because decoding here would make an encoded "&" inside a value look like a
        // separator between parameters.
        m_query = CString(p, static_cast<unsigned>(stop - p));
        p = stop;
    }
    if (p != end && *p == '#') {
        ++p;
        // The fragment takes all the remaining text, including any further "#".
        decode(CString(p, static_cast<unsigned>(end - p)), m_fragment, m_flags);
    }
}

// ===== Percent coding ============================================================================

void omURI::encode(const CString& text, const char* reserved, CString& output) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const int n = text.length();
    for (int i = 0; i < n; ++i) {
        const unsigned char c = text.charAt(static_cast<unsigned>(i));
        const bool inReserved = c != 0 && reserved != nullptr && std::strchr(reserved, c) != nullptr;
        // The unreserved test comes first, so listing a letter, digit, "-", ".", "_" or "~" as
        // reserved has no effect.
        if (isUnreserved(c) || (c >= 0x21 && c <= 0x7E && !isIllegal(c) && !inReserved)) {
            output.append(static_cast<char>(c));
        } else {
            output.append('%');
            output.append(kHex[c >> 4]);
            output.append(kHex[c & 15]);
        }
    }
}

// Appends to output. A broken escape ends the decoding but keeps what was already produced:
// "ab%zzcd" gives "ab". The caller gets no failure result; only the printed message, when enabled,
// tells of it. A plus sign stays a plus sign.
void omURI::decode(const CString& text, CString& output, std::uint32_t flags) {
    const bool reportErrors = (flags & kReportErrors) != 0;
    const unsigned n = static_cast<unsigned>(text.length());
    for (unsigned i = 0; i < n; ++i) {
        const char c = text[i];
        if (c != '%') {
            output.append(c);
            continue;
        }
        // Characters left after the percent sign; checking this first keeps the two reads below
        // inside the text.
        const unsigned following = n - i - 1;
        if (following == 0) {
            if (reportErrors) {
                std::fputs("ERROR: URI encoding: no hex digit following percent sign.\n", stdout);
            }
            return;
        }
        if (following == 1) {
            if (reportErrors) {
                std::fputs("ERROR: URI encoding: two hex digits must follow percent sign.\n", stdout);
            }
            return;
        }
        const int high = hexValue(text.charAt(i + 1));
        const int low = hexValue(text.charAt(i + 2));
        if (high < 0 || low < 0) {
            if (reportErrors) {
                std::fputs("ERROR: URI encoding: not a hex digit.\n", stdout);
            }
            return;
        }
        // "%41" gives 4 * 16 + 1 = 65, the letter "A".
        output.append(static_cast<char>(high * 16 + low));
        // Steps over the two digits; the loop's own increment then passes the last of the three
        // characters.
        i += 2;
    }
}

// ===== Reading ===================================================================================

CString omURI::getQuery() const {
    CString out;
    decode(m_query, out, m_flags);
    return out;
}

CString omURI::getAuthority() const {
    CString out;
    if (!m_userInfo.isEmpty()) {
        out.append(m_userInfo).append('@');
    }
    // A colon in the host can only be told from the port's colon when the host is bracketed, so
    // such a host is written like "[::1]".
    if (m_host.find(':') >= 0) {
        out.append('[').append(m_host).append(']');
    } else {
        out.append(m_host);
    }
    // The scheme's default port is left out: with "http", port 80 gives "host" and 8080 gives
    // "host:8080". Zero stands for no port and is not written either.
    if (m_port != 0 && m_port != getWellKnownPort()) {
        // The longest text, ":65535" with its NUL, takes 7 characters.
        char digits[8];
        std::snprintf(digits, sizeof digits, ":%u", static_cast<unsigned>(m_port));
        out.append(digits);
    }
    return out;
}

CString omURI::getPathAndQuery() const {
    CString out;
    encode(m_path, kPathReserved, out);
    // The question mark is written only for a non-empty query, so a bare "?" at the end of a
    // parsed text does not come back.
    if (!m_query.isEmpty()) {
        out.append('?').append(m_query);
    }
    return out;
}

CString omURI::getPathEtc() const {
    CString out = getPathAndQuery();
    if (!m_fragment.isEmpty()) {
        out.append('#');
        encode(m_fragment, kFragmentReserved, out);
    }
    return out;
}

CString omURI::toString() const {
    // A relative reference is written without scheme or authority, as path, query and fragment
    // only.
    if (isRelative()) {
        return getPathEtc();
    }
    CString out;
    out.append(m_scheme).append(':');
    const CString authority = getAuthority();
    if (!authority.isEmpty() || m_scheme == "file") {
        out.append("//").append(authority);
    }
    // A path after an authority starts with "/"; so does a query or fragment without a path.
    const bool slash = m_path.isEmpty() ? !m_query.isEmpty() || !m_fragment.isEmpty()
                                        : !authority.isEmpty() && !startsWithSlash(m_path);
    if (slash) {
        out.append('/');
    }
    return out.append(getPathEtc());
}

// Works on the decoded path, so a slash that was written as "%2F" separates segments too. The
// segments are appended to whatever the vector already holds.
void omURI::getPathSegments(std::vector<CString>& segments) const {
    splitSegments(m_path, segments);
}

// User information and port are not looked at, so a URI with only those set still counts as empty.
bool omURI::isEmpty() const {
    return m_scheme.isEmpty() && m_host.isEmpty() && m_path.isEmpty() && m_query.isEmpty() &&
           m_fragment.isEmpty();
}

// Answers 0 for a scheme that is not in the table, the same value that stands for no port.
std::uint16_t omURI::getWellKnownPort() const {
    for (const WellKnownPort& entry : kWellKnownPorts) {
        if (m_scheme == entry.scheme) {
            return entry.port;
        }
    }
    return 0;
}

// ===== Changing ==================================================================================

void omURI::setScheme(const CString& scheme) {
    m_scheme = asciiLowered(scheme);
    // Only a missing port takes the scheme's default; a port already set stays.
    if (m_port == 0) {
        m_port = getWellKnownPort();
    }
}

void omURI::setUserInfo(const CString& userInfo) {
    m_userInfo = CString();
    decode(userInfo, m_userInfo, m_flags);
}

// The host is stored as given. An IPv6 address goes in without brackets, because getAuthority()
// adds them.
void omURI::setHost(const CString& host) {
    m_host = host;
}

void omURI::setPort(std::uint16_t port) {
    m_port = port;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(port));
    m_portText = digits;
}

void omURI::setAuthority(const CString& authority) {
    // All four parts are reset because parseAuthority() does not touch host or port when the text
    // is empty; an empty authority thus clears them.
    m_userInfo = CString();
    m_host = CString();
    m_portText = CString();
    m_port = 0;
    parseAuthority(authority.c_str(), authority.c_str() + authority.length());
}

void omURI::setPath(const CString& path) {
    // decode() appends, so the old path must be emptied or the new one would be added behind it.
    m_path = CString();
    decode(path, m_path, m_flags);
}

// Takes plain text and encodes it: "100%" is stored as "100%25". A query that is already encoded
// belongs in setRawQuery(), otherwise its escapes would be encoded a second time.
void omURI::setQuery(const CString& query) {
    m_query = CString();
    encode(query, kQueryReserved, m_query);
}

void omURI::setRawQuery(const CString& query) {
    m_query = query;
}

void omURI::setFragment(const CString& fragment) {
    m_fragment = CString();
    decode(fragment, m_fragment, m_flags);
}

void omURI::setPathEtc(const CString& pathEtc) {
    // All three are emptied, since the new text may lack some of them and parsePathEtc() would
    // leave those unchanged.
    m_path = CString();
    m_query = CString();
    m_fragment = CString();
    parsePathEtc(pathEtc.c_str(), pathEtc.c_str() + pathEtc.length());
}

void omURI::setReportErrors(bool report) {
    // Changes the reporting bit only; other flag bits keep their state.
    m_flags = report ? (m_flags | kReportErrors) : (m_flags & ~kReportErrors);
}

void omURI::clear() {
    *this = omURI();
}

// ===== Paths and resolution ======================================================================

void omURI::buildPath(const std::vector<CString>& segments, bool leadingSlash, bool trailingSlash) {
    m_path = CString();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i == 0) {
            if (leadingSlash) {
                m_path.append('/');
            } else if (m_scheme.isEmpty() && segments[0].find(':') >= 0) {
                m_path.append("./");  // keeps "a:b" from reading as a scheme
            }
        } else {
            m_path.append('/');
        }
        m_path.append(segments[i]);
    }
    if (trailingSlash) {
        m_path.append('/');
    }
}

// Keeps a stack of segments on which ".." removes the one before it: "a/b/../c" becomes "a/c".
// With nothing left to remove, ".." is dropped if removeLeading is set and kept otherwise, so
// "../x" becomes "x" or stays as it is. Doubled slashes collapse on the way.
void omURI::removeDotSegments(bool removeLeading) {
    if (m_path.isEmpty()) {
        return;
    }
    // Both ends are noted before the split, which loses them.
    const bool leadingSlash = startsWithSlash(m_path);
    const bool trailingSlash = endsWithSlash(m_path);
    std::vector<CString> segments;
    splitSegments(m_path, segments);
    std::vector<CString> kept;
    for (CString& segment : segments) {
        if (segment == ".") {
            continue;
        }
        if (segment == "..") {
            if (kept.empty()) {
                if (!removeLeading) {
                    kept.push_back(std::move(segment));
                }
            } else if (kept.back() == "..") {
                // A ".." that was kept stands for an unknown parent and cannot be cancelled, so
                // another one is stacked on it: "../../x" stays whole.
                kept.push_back(std::move(segment));
            } else {
                kept.pop_back();
            }
            continue;
        }
        kept.push_back(std::move(segment));
    }
    buildPath(kept, leadingSlash, trailingSlash);
}

// Joins a relative path to the directory of the current one. "/a/b/c" with "../d" loses "c", then
// ".." removes "b", and the result is "/a/d". A surplus ".." with nothing to remove is dropped.
void omURI::mergePath(const CString& relativePath) {
    std::vector<CString> segments;
    bool leadingSlash = false;
    if (!m_path.isEmpty()) {
        splitSegments(m_path, segments);
        // The last segment names a file unless a slash follows it, so it does not belong to the
        // directory. With "/a/b/" nothing is removed.
        if (!endsWithSlash(m_path) && !segments.empty()) {
            segments.pop_back();
        }
        leadingSlash = startsWithSlash(m_path);
    }
    splitSegments(relativePath, segments);
    leadingSlash = leadingSlash || startsWithSlash(relativePath);
    std::vector<CString> kept;
    bool trailingSlash = false;
    for (CString& segment : segments) {
        if (segment == "..") {
            if (!kept.empty()) {
                kept.pop_back();
            }
            // A final ".." or "." names a directory, so the result ends in a slash: "/a/b/c" with
            // ".." gives "/a/". An ordinary segment that follows resets this.
            trailingSlash = true;
        } else if (segment == ".") {
            trailingSlash = true;
        } else {
            kept.push_back(std::move(segment));
            trailingSlash = false;
        }
    }
    trailingSlash = trailingSlash || endsWithSlash(relativePath);
    buildPath(kept, leadingSlash, trailingSlash);
}

void omURI::normalize() {
    // Without a scheme the URI may still be resolved against a base, where leading ".." segments
    // count, so they are kept; with a scheme they are dropped.
    removeDotSegments(!m_scheme.isEmpty());
}

void omURI::resolve(const omURI& relative) {
    // A reference with a scheme or a host replaces everything from the authority on. If it has
    // only a host, as in "//host/x", the current scheme stays.
    if (!relative.m_scheme.isEmpty() || !relative.m_host.isEmpty()) {
        if (!relative.m_scheme.isEmpty()) {
            m_scheme = relative.m_scheme;
        }
        m_userInfo = relative.m_userInfo;
        m_host = relative.m_host;
        m_port = relative.m_port;
        m_portText = relative.m_portText;
        m_path = relative.m_path;
        m_query = relative.m_query;
        m_flags = relative.m_flags;
        removeDotSegments(true);
    } else if (!relative.m_path.isEmpty()) {
        if (startsWithSlash(relative.m_path)) {
            m_path = relative.m_path;
            removeDotSegments(true);
        } else {
            mergePath(relative.m_path);
        }
        // A reference with a path also decides the query, even when it has none; the old query
        // belonged to the old path.
        m_query = relative.m_query;
    } else if (!relative.m_query.isEmpty()) {
        m_query = relative.m_query;
    }
    // The fragment is taken in every case, so an empty reference keeps path and query but removes
    // the fragment.
    m_fragment = relative.m_fragment;
}

void omURI::resolve(const CString& relative) {
    resolve(omURI(relative));
}

// ===== Link helpers ==============================================================================

CString omURI::getQueryParameter(const CString& query, const CString& name) {
    CString key = name;
    key.append('=');
    const int at = query.find(key);
    if (at < 0) {
        return CString();
    }
    const unsigned start = static_cast<unsigned>(at + key.length());
    const int stop = query.find('&', start);
    return query.substr(start, stop < 0 ? omString::npos : static_cast<unsigned>(stop) - start);
}

bool omURI::isOpenUrl(const omURI& address) {
    // The path is lower-cased first, so letter case does not matter.
    return asciiLowered(address.m_path).find("/open-url") >= 0;
}

CString omURI::getOpenUrlTarget(const omURI& address) {
    CString out;
    // The parameter is cut out before decoding, so an encoded "&" inside the target does not end
    // it early. The zero flags keep a broken escape from printing a message.
    decode(getQueryParameter(address.m_query, "url"), out, 0);
    return out;
}

bool omURI::lastLabelIsNumeric(const CString& text) {
    const int dot = text.rfind('.');
    if (dot < 0 || dot + 1 >= text.length()) {
        return false;
    }
    const char c = text[static_cast<unsigned>(dot + 1)];
    return c >= '0' && c <= '9';
}
