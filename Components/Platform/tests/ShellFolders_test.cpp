// The special folder of per-user data: its path, the sub-path below it, and its creation.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <string>

#include "Base/ProductInfo.h"
#include "Platform/ShellFolders.h"
#include "Base/tests/TestText.h"

namespace {

using omString::IString;

// The expected paths are all built on this value, so the tests hold for whichever account runs
// them.
std::string dataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
}

bool isFolder(const std::string& path) {
    return QDir(QString::fromStdString(path)).exists();
}

// A top folder of its own under the data folder, removed afterwards.
class ShellFolders : public testing::Test {
protected:
    // A fatal failure here skips the test body, which would otherwise build its paths from the
    // root of the file system.
    void SetUp() override { ASSERT_FALSE(dataHome().empty()); }
    // Runs after a failed test as well; a folder that was never made is no problem for it.
    void TearDown() override { QDir(QString::fromStdString(dataHome() + "/" + kTop)).removeRecursively(); }
    // The tests repeat this name in their UTF-16 literals. Change it in both places, or TearDown()
    // leaves their folders behind.
    static constexpr const char* kTop = "qs-shell-folders-test";
};

TEST_F(ShellFolders, TheApplicationDataFolderIsTheUsersDataFolder) {
    // The program's preference folder: organisation, application and version below it.
    const std::string product = std::string(omProduct::kOrganisationName) + "/" +
                                omProduct::kApplicationName + "/" + omProduct::kVersion;
    IString path;
    // Create is off, because TearDown() does not clean up the program's real preference folder.
    ASSERT_TRUE(omWinGetSpecialFolderPath(CSIDL_APPDATA, IString(product.c_str(), omString::kUTF8Encoding),
                                          path, false));
    // Spelled out instead of built from the constants, so a changed constant that would move the
    // users' preferences fails here.
    EXPECT_EQ(utf8(path), dataHome() + "/Quillstead/Quillstead/9.0");
    if (const char* xdg = std::getenv("XDG_DATA_HOME")) {
        EXPECT_EQ(utf8(path), std::string(xdg) + "/Quillstead/Quillstead/9.0");
    }
}

TEST_F(ShellFolders, CreateMakesEveryMissingLevelAndOnlyThen) {
    const std::string expected = dataHome() + "/" + kTop + "/one/two";
    IString path;
    ASSERT_TRUE(omWinGetSpecialFolderPath(CSIDL_APPDATA, u"qs-shell-folders-test/one/two", path, false));
    EXPECT_EQ(utf8(path), expected);
    EXPECT_FALSE(isFolder(expected)) << "without create the path is only built";

    // TearDown() removes the top folder after each test, so this one call has to make three
    // levels: the top folder, one and two.
    ASSERT_TRUE(omWinGetSpecialFolderPath(CSIDL_APPDATA, u"qs-shell-folders-test/one/two", path, true));
    EXPECT_TRUE(isFolder(expected));
    ASSERT_TRUE(omWinGetSpecialFolderPath(CSIDL_APPDATA, u"qs-shell-folders-test/one/two", path, true))
        << "an existing folder is fine";

    // Leading separators, either kind, stay below the folder.
    ASSERT_TRUE(omWinGetSpecialFolderPath(CSIDL_APPDATA, u"/\\qs-shell-folders-test/one", path, false));
    // Both leading characters are dropped and a single separator joins the rest to the data
    // folder.
    EXPECT_EQ(utf8(path), dataHome() + "/" + kTop + "/one");
}

TEST_F(ShellFolders, FailuresLeaveThePathAsItWas) {
    IString path(u"unchanged");
    EXPECT_FALSE(omWinGetSpecialFolderPath(0x7777, u"sub", path, false)) << "an unknown folder number";
    EXPECT_EQ(utf8(path), "unchanged");

    // A file where a folder level should be.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dataHome() + "/" + kTop)));
    QFile blocker(QString::fromStdString(dataHome() + "/" + kTop + "/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Here it is the creation that fails, not the folder number, and the output argument must
    // still keep its old text.
    EXPECT_FALSE(omWinGetSpecialFolderPath(CSIDL_APPDATA, u"qs-shell-folders-test/file/sub", path, true));
    EXPECT_EQ(utf8(path), "unchanged");
}

}  // namespace
