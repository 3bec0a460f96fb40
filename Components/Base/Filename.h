#pragma once
// omOS::Filename: the program's path value. It holds the path as normalised text, so that two ways
// of writing the same path give the same text, and takes it apart into root, directory, file name,
// base name and extension on the first query.
//
// A path follows a style. The host style on Linux is POSIX: separator '/', root "/", no drives,
// names case-sensitive. The Windows style (drive letters, "\\server\share" roots, backslash,
// reserved device names) is kept for paths that stored files carry. In both styles the other
// separator is turned into the object's separator when text is normalised, so "a\b" read from an
// old file names the same folder as "a/b". ".." directly below a root stays at the root.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Base/String.h"

namespace omOS {

enum class PathStyle : std::uint8_t {
    posix,    // '/' separates, "/" is the root
    windows,  // '\' separates; roots "C:" and "\\server\share"; reserved device names
};

inline constexpr PathStyle hostPathStyle = PathStyle::posix;
// The host style's separator.
inline constexpr char16_t pathSeparator = u'/';
inline constexpr char16_t windowsPathSeparator = u'\\';
// Separates folders in search lists such as PATH.
inline constexpr char16_t pathListSeparator = u':';
// The longest path (in code units) that listing, temporary-folder and working-folder queries accept:
// the host's PATH_MAX.
inline constexpr int maxPathLength = 4096;

// The separator a style normalises, joins and recognises roots with.
constexpr char16_t nativeSeparator(PathStyle style) {
    return style == PathStyle::windows ? windowsPathSeparator : pathSeparator;
}

// The parts of one path text; empty when absent.
struct FilenameParts {
    omString::IString root;
    omString::IString directory;  // the root followed by the folders
    omString::IString fileName;
    omString::IString baseName;
    omString::IString extension;
    char16_t separator = pathSeparator;  // the one the split used
};

// Root, directory, fileName, baseName, extension, in that order.
using FilenamePartList = std::array<omString::IString, 5>;

class Filename {
public:
    // Every constructor that takes path text normalises it with the object's separator. 8-bit text is
    // decoded in the locale encoding first.
    Filename() = default;
    Filename(const omString::IString& path);  // host style
    Filename(const omString::IString& path, char16_t separator);
    Filename(const omString::CString& path, char separator);
    Filename(const char* path, char separator);
    Filename(const omString::IString& path, PathStyle style);
    Filename(const omString::IString& path, PathStyle style, char16_t separator);
    // The join of a directory and a name (see joinPath), in the host style or the given one.
    Filename(const omString::IString& directory, const omString::IString& name);
    Filename(const omString::IString& directory, const omString::IString& name, PathStyle style);
    // The join of the two paths' texts, in the directory's style.
    Filename(const Filename& directory, const Filename& name);
    // Copies take the text, style and separator; the parts are not copied.
    Filename(const Filename& other);
    Filename(Filename&& other) noexcept;
    virtual ~Filename();

    // Takes the other's separator, style and text as they are.
    Filename& operator=(const Filename& other);
    Filename& operator=(Filename&& other) noexcept;
    // Normalises the new text with this object's own separator.
    Filename& operator=(const omString::IString& path);

    const omString::IString& path() const { return m_path; }
    bool isEmpty() const { return m_path.isEmpty(); }
    char16_t separator() const { return m_separator; }
    PathStyle style() const { return m_style; }

    // Each part is parsed on first use; the reference stays valid until the path changes.
    const omString::IString& root() const { return parse().root; }
    const omString::IString& directory() const { return parse().directory; }
    const omString::IString& fileName() const { return parse().fileName; }
    const omString::IString& baseName() const { return parse().baseName; }
    const omString::IString& extension() const { return parse().extension; }
    FilenamePartList parts() const;
    // Parses the text once and caches the result until the path changes.
    const FilenameParts& parse() const;

    // POSIX: starts with '/'. Windows: starts with two backslashes, or a drive, a colon and a
    // backslash; "C:name" and "\name" are not absolute.
    bool isAbsolute() const;

    // Becomes the process's working folder; false (and an empty path) when it cannot be asked.
    bool setToCurrentDirectory();
    // Creates the folder named by the path (one level).
    bool makeDirectory() const;
    // Makes the path the process's working folder.
    bool setAsCurrentDirectory() const;

private:
    void dropParts() { m_parts.reset(); }

    omString::IString m_path;
    mutable std::unique_ptr<FilenameParts> m_parts;  // absent until first asked for
    char16_t m_separator = pathSeparator;
    PathStyle m_style = hostPathStyle;
};

// The normalised form of source with the separator s (other separator = '\' when s is '/', else '/'):
// the other separator becomes s; doubled separators collapse (in the Windows style a pair at the start
// survives); trailing separators go, except a lone one, a drive root "C:\" and a server "\\srv\";
// "name/../" pairs are resolved.
void normalizeSeparators(const omString::IString& source, char16_t separator, omString::IString& out,
                         PathStyle style = hostPathStyle);

// Directory, a separator and name, normalised. No separator after an empty directory or (Windows) a
// bare drive "C:"; an empty name gives the directory. In the Windows style a '/' inside either
// argument stays as it is; in the POSIX style a backslash becomes '/'.
omString::IString joinPath(const omString::IString& directory, const omString::IString& name);
omString::IString joinPath(const omString::IString& a, const omString::IString& b,
                           const omString::IString& c);
omString::IString joinPath(const omString::IString& a, const omString::IString& b, const omString::IString& c,
                           const omString::IString& d);

// Windows style only: the base name, upper-cased, is CON, PRN, AUX, NUL, or COM1-9 or LPT1-9, so any
// extension is reserved too. POSIX has no reserved names.
bool isReservedDeviceName(const Filename& filename);

}  // namespace omOS

// Helpers for 8-bit callers (locale encoding) in the host style. Each copies its answer with the
// terminating NUL into buffer; when it does not fit in bufferSize bytes the answer is cut to
// bufferSize - 1 bytes and the result is false. Nothing is written past buffer + bufferSize.
bool omPathRoot(const char* path, char* buffer, std::size_t bufferSize);
bool omPathDirectory(const char* path, char* buffer, std::size_t bufferSize);
bool omPathFileName(const char* path, char* buffer, std::size_t bufferSize);
bool omPathBaseName(const char* path, char* buffer, std::size_t bufferSize);
bool omPathExtension(const char* path, char* buffer, std::size_t bufferSize);
bool omPathJoin(const char* directory, const char* name, char* buffer, std::size_t bufferSize);
// True when the folder was created.
bool omPathMakeDirectory(const char* path);
