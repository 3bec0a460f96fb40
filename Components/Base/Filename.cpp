#include "Base/Filename.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace omOS {

namespace {

using Text = std::u16string;
using View = std::u16string_view;

View viewOf(const omString::IString& s) {
    return View(s.c_str(), static_cast<std::size_t>(s.length()));
}

omString::IString toIString(View t) {
    return omString::IString(t.data(), static_cast<unsigned>(t.size()));
}

char16_t otherSeparator(char16_t s) {
    return s == u'/' ? u'\\' : u'/';
}

// Where a path's root ends and the rest begins. Roots are recognised with the style's own separator,
// whatever separator the object uses.
struct RootSplit {
    std::size_t rootLength = 0;
    std::size_t restStart = 0;
    bool shareWithRemainder = false;  // "\\srv\share\" followed by more
};

RootSplit splitRoot(View t, PathStyle style) {
    const std::size_t n = t.size();
    if (style == PathStyle::posix) {
        if (n > 0 && t[0] == pathSeparator) {
            return {1, 1, false};
        }
        return {};
    }
    constexpr char16_t bs = windowsPathSeparator;
    if (n <= 1) {
        return {};
    }
    if (t[1] == u':') {
        return {2, 2, false};
    }
    if (t[0] == bs && t[1] == bs) {
        const std::size_t server = t.find(bs, 2);
        if (server != View::npos && server != n - 1) {
            const std::size_t share = t.find(bs, server + 1);
            if (share != View::npos) {
                if (share == n - 1) {
                    return {share, n, false};
                }
                return {share, share + 1, true};
            }
        }
        return {n, n, false};
    }
    return {};
}

// The part of the text that parent references never climb out of: a drive or a server and share.
// In the POSIX style the root is the leading separator, which stays in the resolved text.
std::size_t fixedPrefixLength(View t, PathStyle style) {
    if (style == PathStyle::posix) {
        return 0;
    }
    const RootSplit split = splitRoot(t, style);
    return split.rootLength;
}

// Resolves "name<s>..<s>" pairs in the text after the fixed prefix. ".." directly below a root stays
// at the root; a "." just before ".." is dropped first, so "x/./../a" is "a" as the file system sees it.
void resolveParents(Text& rest, char16_t s) {
    const char16_t pattern[4] = {s, u'.', u'.', s};
    const View parentRef(pattern, 4);
    for (;;) {
        const std::size_t at = rest.find(parentRef);
        if (at == Text::npos) {
            return;
        }
        if (at == 0) {
            rest.erase(1, 3);
            continue;
        }
        const View head = View(rest).substr(0, at);
        const std::size_t lastSep = head.rfind(s);
        if (lastSep != View::npos) {
            if (head.size() - lastSep == 2 && head[lastSep + 1] == u'.') {
                rest.erase(lastSep, 2);
            } else {
                rest.erase(lastSep + 1, at + 4 - (lastSep + 1));
            }
            continue;
        }
        if (head == u"..") {
            return;
        }
        if (head == u".") {
            rest.erase(0, 2);
            continue;
        }
        rest.erase(0, at + 4);
    }
}

// Steps after the separator replacement: collapse doubled separators, strip trailing ones and resolve
// parent references.
void normalizeTail(Text& t, char16_t s, PathStyle style) {
    const bool windows = style == PathStyle::windows;

    // A pair at the very start survives in the Windows style (a server path).
    const std::size_t keepPair = windows ? 2 : 1;
    std::size_t out = t.empty() ? 0 : 1;
    for (std::size_t i = out; i < t.size(); ++i) {
        if (t[i] == s && out >= keepPair && t[out - 1] == s) {
            continue;
        }
        t[out++] = t[i];
    }
    t.resize(out);

    const bool driveRoot = windows && t.size() == 3 && t[1] == u':' && t[2] == s;
    const bool serverName = windows && t.size() >= 3 && t[0] == s && t[1] == s && t.find(s, 2) == t.rfind(s);
    if (!driveRoot && !serverName) {
        while (t.size() > 1 && t.back() == s) {
            t.pop_back();
        }
    }

    const std::size_t prefix = fixedPrefixLength(t, style);
    if (prefix < t.size()) {
        Text rest = t.substr(prefix);
        resolveParents(rest, s);
        t.replace(prefix, Text::npos, rest);
    }
}

Text normalized(View source, char16_t s, PathStyle style) {
    Text t(source);
    const char16_t other = otherSeparator(s);
    for (char16_t& u : t) {
        if (u == other) {
            u = s;
        }
    }
    normalizeTail(t, s, style);
    return t;
}

Text joined(View directory, View name, PathStyle style) {
    if (directory.empty() && name.empty()) {
        return Text();
    }
    const char16_t s = nativeSeparator(style);
    Text t(directory);
    if (!name.empty()) {
        const bool bareDrive = style == PathStyle::windows && directory.size() == 2 && directory[1] == u':';
        if (!directory.empty() && !bareDrive) {
            t += s;
        }
        t += name;
    }
    if (style == PathStyle::posix) {
        // A backslash is no separator to the system here, so Windows-style names read from stored
        // files are turned into folders.
        for (char16_t& u : t) {
            if (u == windowsPathSeparator) {
                u = s;
            }
        }
    }
    normalizeTail(t, s, style);
    return t;
}

}  // namespace

// ---- Filename ----

Filename::Filename(const omString::IString& path) : Filename(path, hostPathStyle) {}

Filename::Filename(const omString::IString& path, char16_t separator)
    : Filename(path, hostPathStyle, separator) {}

Filename::Filename(const omString::CString& path, char separator)
    : Filename(omString::IString(path, omString::kLocaleEncoding), hostPathStyle,
               static_cast<char16_t>(static_cast<unsigned char>(separator))) {}

Filename::Filename(const char* path, char separator)
    : Filename(omString::IString(path, omString::kLocaleEncoding), hostPathStyle,
               static_cast<char16_t>(static_cast<unsigned char>(separator))) {}

Filename::Filename(const omString::IString& path, PathStyle style)
    : Filename(path, style, nativeSeparator(style)) {}

Filename::Filename(const omString::IString& path, PathStyle style, char16_t separator)
    : m_path(toIString(normalized(viewOf(path), separator, style))), m_separator(separator), m_style(style) {}

Filename::Filename(const omString::IString& directory, const omString::IString& name)
    : Filename(directory, name, hostPathStyle) {}

Filename::Filename(const omString::IString& directory, const omString::IString& name, PathStyle style)
    : m_path(toIString(joined(viewOf(directory), viewOf(name), style))),
      m_separator(nativeSeparator(style)),
      m_style(style) {}

Filename::Filename(const Filename& directory, const Filename& name)
    : Filename(directory.m_path, name.m_path, directory.m_style) {}

Filename::Filename(const Filename& other)
    : m_path(other.m_path), m_separator(other.m_separator), m_style(other.m_style) {}

Filename::Filename(Filename&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_parts(std::move(other.m_parts)),
      m_separator(other.m_separator),
      m_style(other.m_style) {}

Filename::~Filename() = default;

Filename& Filename::operator=(const Filename& other) {
    if (this != &other) {
        dropParts();
        m_path = other.m_path;
        m_separator = other.m_separator;
        m_style = other.m_style;
    }
    return *this;
}

Filename& Filename::operator=(Filename&& other) noexcept {
    if (this != &other) {
        m_path = std::move(other.m_path);
        m_parts = std::move(other.m_parts);
        m_separator = other.m_separator;
        m_style = other.m_style;
    }
    return *this;
}

Filename& Filename::operator=(const omString::IString& path) {
    dropParts();
    m_path = toIString(normalized(viewOf(path), m_separator, m_style));
    return *this;
}

const FilenameParts& Filename::parse() const {
    if (m_parts) {
        return *m_parts;
    }
    auto parts = std::make_unique<FilenameParts>();
    parts->separator = m_separator;
    const View t = viewOf(m_path);
    if (!t.empty()) {
        const char16_t s = m_separator;
        const RootSplit split = splitRoot(t, m_style);
        const View root = t.substr(0, split.rootLength);
        const View rest = t.substr(split.restStart);

        View directory;
        View fileName;
        const std::size_t lastSep = rest.rfind(s);
        if (lastSep == View::npos) {
            fileName = rest;
        } else if (lastSep == 0) {
            directory = rest.substr(0, 1);
            fileName = rest.substr(1);
        } else {
            directory = rest.substr(0, lastSep);
            fileName = rest.substr(lastSep + 1);
        }

        Text fullDirectory(root);
        if (split.shareWithRemainder && !directory.empty()) {
            fullDirectory += windowsPathSeparator;
        }
        fullDirectory += directory;

        parts->root = toIString(root);
        parts->directory = toIString(fullDirectory);
        parts->fileName = toIString(fileName);
        if (!fileName.empty() && fileName != u".") {
            const std::size_t dot = fileName.rfind(u'.');
            if (dot == View::npos) {
                parts->baseName = parts->fileName;
            } else {
                parts->baseName = toIString(fileName.substr(0, dot));
                parts->extension = toIString(fileName.substr(dot + 1));
            }
        }
    }
    m_parts = std::move(parts);
    return *m_parts;
}

FilenamePartList Filename::parts() const {
    const FilenameParts& p = parse();
    return {p.root, p.directory, p.fileName, p.baseName, p.extension};
}

bool Filename::isAbsolute() const {
    const View t = viewOf(m_path);
    if (m_style == PathStyle::posix) {
        return !t.empty() && t[0] == pathSeparator;
    }
    constexpr char16_t bs = windowsPathSeparator;
    return (t.size() > 1 && t[0] == bs && t[1] == bs) || (t.size() > 2 && t[1] == u':' && t[2] == bs);
}

bool Filename::setToCurrentDirectory() {
    char* folder = ::getcwd(nullptr, 0);
    if (!folder) {
        *this = omString::IString();
        return false;
    }
    *this = omString::IString(folder, omString::kUTF8Encoding);
    std::free(folder);
    return true;
}

bool Filename::makeDirectory() const {
    return ::mkdir(m_path.asUTF8(), 0777) == 0;
}

bool Filename::setAsCurrentDirectory() const {
    return ::chdir(m_path.asUTF8()) == 0;
}

// ---- free functions ----

void normalizeSeparators(const omString::IString& source, char16_t separator, omString::IString& out,
                         PathStyle style) {
    out = toIString(normalized(viewOf(source), separator, style));
}

omString::IString joinPath(const omString::IString& directory, const omString::IString& name) {
    return toIString(joined(viewOf(directory), viewOf(name), hostPathStyle));
}

omString::IString joinPath(const omString::IString& a, const omString::IString& b,
                           const omString::IString& c) {
    return joinPath(joinPath(a, b), c);
}

omString::IString joinPath(const omString::IString& a, const omString::IString& b, const omString::IString& c,
                           const omString::IString& d) {
    return joinPath(joinPath(a, b), joinPath(c, d));
}

bool isReservedDeviceName(const Filename& filename) {
    if (filename.style() != PathStyle::windows) {
        return false;
    }
    omString::IString name = filename.baseName();
    name.toUpper();
    const View t = viewOf(name);
    if (t.size() == 3) {
        return t == u"CON" || t == u"PRN" || t == u"AUX" || t == u"NUL";
    }
    if (t.size() == 4) {
        const View stem = t.substr(0, 3);
        return (stem == u"COM" || stem == u"LPT") && t[3] >= u'1' && t[3] <= u'9';
    }
    return false;
}

}  // namespace omOS

// ---- 8-bit helpers ----

namespace {

bool copyOut(const omString::IString& answer, char* buffer, std::size_t bufferSize) {
    if (!buffer || bufferSize == 0) {
        return false;
    }
    const char* bytes = answer.asChar(omString::kLocaleEncoding);
    const std::size_t length = std::strlen(bytes);
    if (length < bufferSize) {
        std::memcpy(buffer, bytes, length + 1);
        return true;
    }
    std::memcpy(buffer, bytes, bufferSize - 1);
    buffer[bufferSize - 1] = '\0';
    return false;
}

omOS::Filename narrowFilename(const char* path) {
    return omOS::Filename(path, static_cast<char>(omOS::pathSeparator));
}

}  // namespace

bool omPathRoot(const char* path, char* buffer, std::size_t bufferSize) {
    return copyOut(narrowFilename(path).root(), buffer, bufferSize);
}

bool omPathDirectory(const char* path, char* buffer, std::size_t bufferSize) {
    return copyOut(narrowFilename(path).directory(), buffer, bufferSize);
}

bool omPathFileName(const char* path, char* buffer, std::size_t bufferSize) {
    return copyOut(narrowFilename(path).fileName(), buffer, bufferSize);
}

bool omPathBaseName(const char* path, char* buffer, std::size_t bufferSize) {
    return copyOut(narrowFilename(path).baseName(), buffer, bufferSize);
}

bool omPathExtension(const char* path, char* buffer, std::size_t bufferSize) {
    return copyOut(narrowFilename(path).extension(), buffer, bufferSize);
}

bool omPathJoin(const char* directory, const char* name, char* buffer, std::size_t bufferSize) {
    const omString::IString d(directory, omString::kLocaleEncoding);
    const omString::IString n(name, omString::kLocaleEncoding);
    return copyOut(omOS::joinPath(d, n), buffer, bufferSize);
}

bool omPathMakeDirectory(const char* path) {
    return narrowFilename(path).makeDirectory();
}
