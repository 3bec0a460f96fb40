/*
 * Answers questions about folders and file names through one shared manager object that has no
 * fields of its own. Ordering splits each path into its folder and last component and compares the
 * last components first. Numbering cuts the trailing digits off a name, counts up from them and
 * asks listFiles which results are taken. Directories and access rights are read with POSIX calls,
 * the documents and pictures folders come from Qt, and the free functions at the end forward to
 * the shared instance.
 */
#include "FileFormats/Framework/FileSystemManager.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <cstdint>

#include "Base/TempFolder.h"

namespace {

omString::IString fromUtf8(const std::string& text) {
    return omString::IString(text.c_str(), omString::kUTF8Encoding);
}

omString::IString fromQString(const QString& text) {
    return omString::IString(reinterpret_cast<const char16_t*>(text.utf16()), unsigned(text.size()));
}

// The last path component and the folder before it.
void splitPath(const omString::IString& path, omString::IString& folder, omString::IString& name) {
    // "a/b/c.tif" splits into "a/b" and "c.tif". "/c.tif" gives an empty folder, just as "c.tif"
    // does, and a path that ends in a slash gives an empty name.
    const int slash = path.rfind(u'/');
    if (slash < 0) {
        folder = omString::IString();
        name = path;
        return;
    }
    folder = path.substr(0, unsigned(slash));
    name = path.substr(unsigned(slash + 1));
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

char16_t lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Walks the two texts with separate indices, because equal numbers may be written with different
// lengths: "a007" and "a7" compare as 0. When one text ends first it sorts first, so "a" comes
// before "a1".
int naturalCompare(const omString::IString& a, const omString::IString& b) {
    const int na = a.length();
    const int nb = b.length();
    int i = 0;
    int j = 0;
    for (;;) {
        if (i >= na) {
            return j >= nb ? 0 : -1;
        }
        if (j >= nb) {
            return 1;
        }
        const char16_t ca = a.charAt(unsigned(i));
        const char16_t cb = b.charAt(unsigned(j));
        if (isDigit(ca) && isDigit(cb)) {
            // Leading zeros are skipped, so runs of any length compare as numbers.
            while (i < na && a.charAt(unsigned(i)) == u'0') {
                ++i;
            }
            while (j < nb && b.charAt(unsigned(j)) == u'0') {
                ++j;
            }
            int ea = i;
            int eb = j;
            while (ea < na && isDigit(a.charAt(unsigned(ea)))) {
                ++ea;
            }
            while (eb < nb && isDigit(b.charAt(unsigned(eb)))) {
                ++eb;
            }
            // With the leading zeros gone, the longer run is the larger number: 12 beats 9 by two
            // digits to one. The runs are never converted to integers, so a long run cannot
            // overflow.
            if (ea - i != eb - j) {
                return ea - i < eb - j ? -1 : 1;
            }
            for (; i < ea; ++i, ++j) {
                if (a.charAt(unsigned(i)) != b.charAt(unsigned(j))) {
                    return a.charAt(unsigned(i)) < b.charAt(unsigned(j)) ? -1 : 1;
                }
            }
            continue;
        }
        // A digit sorts before every other character, so "a1" comes before "a-1" as well as before
        // "ab".
        if (isDigit(ca) != isDigit(cb)) {
            return isDigit(ca) ? -1 : 1;
        }
        const char16_t la = lower(ca);
        const char16_t lb = lower(cb);
        if (la != lb) {
            return la < lb ? -1 : 1;
        }
        ++i;
        ++j;
    }
}

omString::IString standardFolder(QStandardPaths::StandardLocation location) {
    const QString path = QStandardPaths::writableLocation(location);
    // mkpath creates missing parents and also succeeds for a folder that already exists, so a path
    // returned from here could be used at once. Empty means that there is no such location or that
    // it could not be made.
    if (path.isEmpty() || !QDir().mkpath(path)) {
        return omString::IString();
    }
    return fromQString(path);
}

}  // namespace

int omFileSystemManager::compareNames(const omString::IString& a, const omString::IString& b) {
    omString::IString folderA, nameA, folderB, nameB;
    splitPath(a, folderA, nameA);
    splitPath(b, folderB, nameB);
    const int byName = naturalCompare(nameA, nameB);
    return byName != 0 ? byName : folderA.compareNoCase(folderB);
}

void omFileSystemManager::sortByName(std::vector<omString::IString>& list) {
    // Names such as "a01" and "a1" in one folder compare equal, and the stable sort keeps them in
    // the order they arrived in.
    std::stable_sort(list.begin(), list.end(), [](const omString::IString& a, const omString::IString& b) {
        return compareNames(a, b) < 0;
    });
}

omString::IString omFileSystemManager::nextNumberedFileName(const omString::IString& folder,
                                                            const omString::IString& name,
                                                            const omString::IString& extension,
                                                            bool checkExisting) {
    if (name.isEmpty()) {
        return omString::IString();
    }
    omString::IString folderPart, last;
    splitPath(name, folderPart, last);
    // Only a dot after the first character starts an extension. ".tif" is therefore all base and
    // becomes ".tif1".
    const int dot = last.rfind(u'.');
    omString::IString base = dot > 0 ? last.substr(0, unsigned(dot)) : last;
    const omString::IString ownExtension = dot > 0 ? last.substr(unsigned(dot + 1)) : omString::IString();
    if (base.isEmpty()) {
        return omString::IString();
    }
    int digits = 0;
    while (digits < base.length() && isDigit(base.charAt(unsigned(base.length() - 1 - digits)))) {
        ++digits;
    }
    const omString::IString stem = base.substr(0, unsigned(base.length() - digits));
    // The number is formatted alone and joined to the name's own text, so no part of a name is ever a
    // format.
    uint64_t value = 0;
    for (int k = base.length() - digits; k < base.length(); ++k) {
        // Clamping after each digit keeps the product within 64 bits however long the run is. The
        // value stops at 4294967295, and the increments that follow still fit.
        value = std::min<uint64_t>(value * 10 + uint64_t(base.charAt(unsigned(k)) - u'0'), UINT32_MAX);
    }
    omString::IString suffix;
    // The extension is expected without its dot, which is added here; the name's own extension was
    // cut after its dot in the same way.
    if (!extension.isEmpty()) {
        suffix = omString::IString(u".") + extension;
    } else if (!ownExtension.isEmpty()) {
        suffix = omString::IString(u".") + ownExtension;
    }
    auto build = [&](uint64_t number) {
        std::string text = std::to_string(number);
        // Padding keeps the width of the old number: "Image009" goes on to "Image010", while
        // "Image999" simply grows to "Image1000".
        if (digits >= 2 && int(text.size()) < digits) {
            text.insert(0, size_t(digits) - text.size(), '0');
        }
        omString::IString result = stem;
        result += fromUtf8(text);
        result += suffix;
        return result;
    };
    ++value;
    omString::IString result = build(value);
    std::vector<omString::IString> files;
    // listFiles returns full paths, so a candidate needs the folder and exactly one slash in front
    // before it can match. The result stays a bare name, and a folder that is unreadable or has no
    // files ends the check.
    if (checkExisting && listFiles(folder, files) && !files.empty()) {
        omString::IString prefix = folder;
        if (!prefix.isEmpty() && prefix.charAt(unsigned(prefix.length() - 1)) != u'/') {
            prefix += u'/';
        }
        // Each file can block only one number, so among n files at most n candidates are taken and
        // n + 1 tries are enough to reach a free one.
        for (size_t guard = 0; guard <= files.size(); ++guard) {
            const omString::IString candidate = prefix + result;
            const bool taken = std::any_of(files.begin(), files.end(), [&](const omString::IString& file) {
                return file.compareNoCase(candidate) == 0;
            });
            if (!taken) {
                break;
            }
            result = build(++value);
        }
    }
    return result;
}

omFileSystemManager* omFileSystemManager::instance() {
    // The language makes a local static once, even when several threads ask first. Callers borrow
    // the pointer and must not delete it.
    static omWinFileSystemManager manager;
    return &manager;
}

bool omWinFileSystemManager::listFiles(const omString::IString& folder, std::vector<omString::IString>& list) {
    list.clear();
    const std::string path = folder.asUTF8();
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr) {
        return false;
    }
    while (const dirent* item = readdir(directory)) {
        if (item->d_name[0] == '.') {
            continue;  // hidden files, "." and ".."
        }
        const std::string full = path + (path.empty() || path.back() == '/' ? "" : "/") + item->d_name;
        struct stat status;
        // stat follows symbolic links, so a link to a regular file is listed, while subfolders and
        // dangling links are left out.
        if (stat(full.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            list.push_back(fromUtf8(full));
        }
    }
    closedir(directory);
    return true;
}

omString::IString omWinFileSystemManager::documentsFolder() {
    return standardFolder(QStandardPaths::DocumentsLocation);
}

omString::IString omWinFileSystemManager::picturesFolder() {
    omString::IString pictures = standardFolder(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? documentsFolder() : pictures;
}

omString::IString omWinFileSystemManager::temporaryFolder() {
    return omOS::detail::processTempDirectory().path();
}

bool omWinFileSystemManager::isReadOnly(const omString::IString& fileName) {
    const char* path = fileName.asUTF8();
    // Both tests are needed: a missing file also fails the write test, yet it must not count as
    // read-only.
    return ::access(path, F_OK) == 0 && ::access(path, W_OK) != 0;
}

omString::IString defaultImageFolder() {
    return omFileSystemManager::instance()->picturesFolder();
}

bool notifyFileWritten(const omString::IString& fileName) {
    return omFileSystemManager::instance()->fileWritten(fileName);
}

omString::IString nextNumberedFileName(const omString::IString& folder, const omString::IString& name,
                                       const omString::IString& extension, bool checkExisting) {
    return omFileSystemManager::instance()->nextNumberedFileName(folder, name, extension, checkExisting);
}
