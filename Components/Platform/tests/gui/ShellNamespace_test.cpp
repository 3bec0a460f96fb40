// Special folders, the system tests and the shell namespace, with the XDG folders of the test.

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstring>

#include <gtest/gtest.h>

#include "Platform/ShellFolders.h"
#include "native/Constants.h"
#include "native/KnownFolders.h"
#include "native/SystemVersion.h"

namespace {

using omString::IString;

// No length is passed, so the zero terminator that utf16() supplies ends the text.
IString fromQt(const QString& text) {
    return IString(reinterpret_cast<const char16_t*>(text.utf16()));
}

TEST(ShellNamespace, KnownFoldersFollowTheXdgFolders) {
    struct Case {
        int folder;
        QStandardPaths::StandardLocation location;
    };
    // Each folder number is paired with the Qt location it must equal, so the expected paths
    // follow the environment of the run and are not fixed here.
    for (const Case& c : {Case{CSIDL_APPDATA, QStandardPaths::GenericDataLocation},
                          Case{CSIDL_PERSONAL, QStandardPaths::DocumentsLocation},
                          Case{CSIDL_MYPICTURES, QStandardPaths::PicturesLocation},
                          Case{CSIDL_DESKTOPDIRECTORY, QStandardPaths::DesktopLocation}}) {
        IString path;
        ASSERT_TRUE(omWinGetSpecialFolderPath(c.folder, u"", path, false)) << c.folder;
        EXPECT_EQ(QString::fromUtf16(path.c_str()),
                  QDir::cleanPath(QStandardPaths::writableLocation(c.location)));
        EXPECT_TRUE(omWinIsSpecialFolder(path, c.folder));
        // A trailing slash must not stop a path from being recognised as the folder.
        EXPECT_TRUE(omWinIsSpecialFolder(fromQt(QString::fromUtf16(path.c_str()) + "/"), c.folder));
    }
    IString path;
    // This folder has no path to give, so the call returns false.
    EXPECT_FALSE(omWinGetSpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY, u"", path, false));
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // The second argument is joined below the folder; the empty one used above gives the folder
    // itself.
    ASSERT_TRUE(omWinGetSpecialFolderPath(CSIDL_APPDATA, u"a/b", path, false));
    EXPECT_EQ(QString::fromUtf16(path.c_str()), home + "/a/b");
    EXPECT_TRUE(
        omWinIsDesktopFolder(fromQt(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))));
    EXPECT_FALSE(omWinIsDesktopFolder(fromQt(home)));
}

TEST(ShellNamespace, VersionTestsAnswerTheModernProfileAndAreCachedOnce) {
    EXPECT_TRUE(omWinIsWindowsVersionAtLeast(6, 3));
    EXPECT_TRUE(omWinIsWindowsVersionAtLeast(10, 0));
    // Major is compared first, then minor: 10.0 satisfies 6.3 because 10 > 6, but not 10.1 because
    // 0 < 1.
    EXPECT_FALSE(omWinIsWindowsVersionAtLeast(10, 1));
    EXPECT_TRUE(omWinIsXPOrLater() && omWinIsVistaOrLater() && omWinIsWindows7OrLater() &&
                omWinIsWindows8OrLater());
    // This call must come before the profile changes. It fixes the remembered answer, which then
    // stays false even though the new profile sets tabletPC to true.
    EXPECT_FALSE(omWinIsTabletPC());

    // A system reporting 6.2 whose core library says 6.3: the version test follows the library.
    native::VersionProfile profile;
    profile.major = 6;
    profile.minor = 2;
    profile.systemLibraryMajor = 6;
    profile.systemLibraryMinor = 3;
    profile.tabletPC = true;
    native::setVersionProfile(profile);
    // The general test compares with the reported 6.2 and fails for 6.3, while the 8.1 test on the
    // next line goes by the library's 6.3.
    EXPECT_FALSE(omWinIsWindowsVersionAtLeast(6, 3));
    EXPECT_TRUE(omWinIsWindows81OrLater());
    EXPECT_FALSE(omWinIsTabletPC()) << "asked once per run";
    // Puts a default profile back so that later tests do not run with 6.2.
    native::setVersionProfile({});
}

TEST(ShellNamespace, IdListBytes) {
    omWinShellNamespace shell;
    // Each item starts with a two-byte size, low byte first, that counts itself, and a zero size
    // ends the list. Here 5 + 3 + 2 makes 10 bytes.
    const uint8_t a[] = {5, 0, 'a', 'b', 'c', 3, 0, 'd', 0, 0};
    const uint8_t b[] = {4, 0, 'x', 'y', 0, 0};
    const uint8_t empty[] = {0, 0};
    auto list = [](const uint8_t* bytes) { return reinterpret_cast<native::LPCITEMIDLIST>(bytes); };
    // Even an empty list takes 2 bytes for its terminator; only a null pointer has size 0.
    EXPECT_EQ(omWinShellNamespace::idListSize(list(empty)), 2u);
    EXPECT_EQ(omWinShellNamespace::idListSize(nullptr), 0u);
    EXPECT_EQ(omWinShellNamespace::idListSize(list(a)), 10u);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(omWinShellNamespace::nextItem(list(a))), a + 5);
    // Stepping past the last item gives null, not a pointer to the terminator, so a walk can end
    // on a null test.
    EXPECT_EQ(omWinShellNamespace::nextItem(omWinShellNamespace::nextItem(list(a))), nullptr);
    EXPECT_EQ(omWinShellNamespace::nextItem(nullptr), nullptr);

    // The first list loses its terminator and the second keeps its own: 8 + 4 + 2 = 14 bytes.
    native::LPITEMIDLIST both = shell.concatenate(list(a), list(b));
    const uint8_t expected[] = {5, 0, 'a', 'b', 'c', 3, 0, 'd', 4, 0, 'x', 'y', 0, 0};
    // The size has to match before memcmp reads that many bytes from the result.
    ASSERT_EQ(omWinShellNamespace::idListSize(both), sizeof expected);
    EXPECT_EQ(0, std::memcmp(both, expected, sizeof expected));
    native::LPITEMIDLIST first = shell.copyFirstItem(list(a));
    // The copied item gets a terminator of its own, 5 + 2 = 7 bytes, so it is a complete list.
    EXPECT_EQ(omWinShellNamespace::idListSize(first), 7u);
    native::LPITEMIDLIST copy = shell.copy(list(a));
    EXPECT_TRUE(omWinShellNamespace::isEqual(copy, list(a)));
    EXPECT_FALSE(omWinShellNamespace::isEqual(first, list(a)));
    // A null list and an empty one count as equal, although their sizes differ.
    EXPECT_TRUE(omWinShellNamespace::isEqual(nullptr, list(empty)));
    // Lists made by the shell object belong to the caller and go back through its free(), which
    // also accepts null.
    shell.free(both);
    shell.free(first);
    shell.free(copy);
    shell.free(nullptr);
}

TEST(ShellNamespace, PathsBecomeListsAndFoldersListTheirFiles) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString outside = qEnvironmentVariable("XDG_DATA_HOME") + "/shell-test";
    // One folder lies inside the documents folder and one outside, so both ways of building a list
    // are covered. The files are created as b then a, so the expected order cannot simply be that
    // of creation.
    for (const QString& folder : {documents + "/drawings", outside}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* name : {"b.png", "a.png"}) {
            QFile file(folder + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // The subfolder is there to be left out: the listing below asks for non-folders only.
        ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    }

    omWinShellNamespace shell;
    native::LPITEMIDLIST list = nullptr;
    ASSERT_TRUE(shell.idListFromPath(fromQt(documents + "/drawings/a.png"), &list));
    // Inside the documents folder the list starts with the documents item.
    char16_t name[native::kMaxPath];
    native::LPITEMIDLIST first = shell.copyFirstItem(list);
    ASSERT_TRUE(shell.parsingName(shell.desktopFolder(), first, name));
    EXPECT_EQ(IString(name).compare(native::kDocumentsItemName), 0);
    // The whole list, taken relative to the desktop, names the file's full path, while its first
    // item alone names the documents item.
    ASSERT_TRUE(shell.parsingName(shell.desktopFolder(), list, name));
    EXPECT_EQ(QString::fromUtf16(name), QDir::cleanPath(documents + "/drawings/a.png"));
    shell.free(first);
    shell.free(list);

    // The file-system manager's listing: the folder's files, by their parsing names.
    for (const QString& folder : {documents + "/drawings", outside}) {
        native::IShellFolder* shellFolder = shell.folderFromPath(fromQt(folder));
        ASSERT_NE(shellFolder, nullptr) << folder.toStdString();
        native::IEnumIDList* items = nullptr;
        ASSERT_EQ(shellFolder->EnumObjects(nullptr, native::SHCONTF_NONFOLDERS, &items), native::S_OK);
        QStringList files;
        native::LPITEMIDLIST item = nullptr;
        native::ULONG fetched = 0;
        // Items are fetched one at a time, and each belongs to the test until freed. Any result
        // other than S_OK with one item ends the loop.
        while (items->Next(1, &item, &fetched) == native::S_OK && fetched == 1) {
            ASSERT_TRUE(shell.parsingName(shellFolder, item, name));
            // The name is stored before the next call, which writes into the same buffer.
            files << QString::fromUtf16(name);
            ASSERT_TRUE(shell.parsingNameInFolder(shellFolder, item, name));
            shell.free(item);
        }
        // The enumerator and the folder are counted references, and each is given up once the
        // listing is finished.
        items->Release();
        shellFolder->Release();
        // The result holds full paths in name order, without "sub".
        EXPECT_EQ(files,
                  (QStringList{QDir::cleanPath(folder) + "/a.png", QDir::cleanPath(folder) + "/b.png"}));
    }
    // A path to a file that does not exist gives no list.
    EXPECT_FALSE(shell.idListFromPath(fromQt(outside + "/missing.png"), &list));
    // The result 1 marks a path that does not lie under the given special folder.
    EXPECT_EQ(shell.parseUnderSpecialFolder(fromQt(outside), CSIDL_PERSONAL, nullptr, nullptr, &list), 1);
}

}  // namespace
