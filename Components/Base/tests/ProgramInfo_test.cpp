/*
 * Tests the folder search path, the listing of plug-in folders, the program information singleton
 * and the module handle against real folders and the running test process. The folder tests build
 * a small tree in a ScratchFolder and compare results as UTF-8 strings. ProgramInfo has one
 * instance for the whole process, so the test that adds a program folder to it also takes the
 * folder out again. The module handle outlives a test too: one test expects that none is set, and
 * the test that sets one clears it at its end.
 */
#include "Base/ProgramInfo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base/File.h"
#include "LocaleScope.h"
#include "ScratchFolder.h"
#include "Base/tests/TestText.h"

using omString::IString;
using omString::IStringList;

namespace {

// Converts the list element by element to std::string, so that one EXPECT_EQ compares content,
// order and length together and prints readable text on a mismatch.
std::vector<std::string> texts(const IStringList& list) {
    std::vector<std::string> out;
    for (const IString& s : list) {
        out.push_back(utf8(s));
    }
    return out;
}

// Runs in a folder for one scope.
class WorkingFolder {
public:
    // The old folder is saved before the change because the destructor goes back to it. The checks
    // are EXPECT ones since an ASSERT returns from its function, which a constructor or destructor
    // cannot do with it.
    explicit WorkingFolder(const std::string& path) {
        EXPECT_NE(::getcwd(m_saved, sizeof m_saved), nullptr);
        EXPECT_EQ(::chdir(path.c_str()), 0);
    }
    // Declared after the ScratchFolder, this object is destroyed first, so the process has left
    // the scratch tree before the tree is removed.
    ~WorkingFolder() { EXPECT_EQ(::chdir(m_saved), 0); }

private:
    char m_saved[PATH_MAX];
};

}  // namespace

TEST(SearchPath, FindsBareNamesAlongTheFoldersInOrder) {
    ScratchFolder s;
    s.folder("one");
    s.folder("two");
    s.folder("two/sub");
    s.folder("three");
    // The first folder has no tool and the last two have one each, so a hit in two shows both that
    // a folder without the name is passed over and that the earlier folder wins.
    s.write("two/tool", "x");
    s.write("three/tool", "x");
    s.write("two/sub/tool", "x");

    omOS::SearchPath path;
    EXPECT_FALSE(path.isInitialised());
    // Five entries go in: one, an empty one from the double colon, two, missing and three. The
    // empty and the missing one are dropped, which leaves three in their order.
    path.setFromText(s.text("one") + IString(u"::") + s.text("two") + IString(u":") + s.text("missing") +
                     IString(u":") + s.text("three"));
    EXPECT_TRUE(path.isInitialised());
    EXPECT_EQ(texts(path.directories()), (std::vector<std::string>{s.at("one"), s.at("two"), s.at("three")}));
    EXPECT_EQ(utf8(path.joined()), s.at("one") + ":" + s.at("two") + ":" + s.at("three"));

    EXPECT_EQ(utf8(path.find(u"tool")), s.at("two/tool"));
    EXPECT_EQ(utf8(path.findDirectory(u"tool")), s.at("two"));
    EXPECT_EQ(utf8(path.find(u"sub")), s.at("two/sub")) << "a folder exists too";
    EXPECT_TRUE(path.find(u"nothing").isEmpty());
    EXPECT_EQ(utf8(path.find(s.text("three/tool"))), s.at("three/tool")) << "absolute";
    EXPECT_TRUE(path.find(s.text("one/tool")).isEmpty()) << "an absolute name is not searched";

    // A name with a folder part: as it is (from the working folder), or joined to each folder.
    {
        WorkingFolder here(s.at("one"));
        // With the given-directory search on, a name with a folder part is tried only as it
        // stands. The working folder one has no sub/tool, so the result is empty although
        // two/sub/tool exists.
        EXPECT_TRUE(path.find(u"sub/tool").isEmpty());
        path.setSearchGivenDirectory(false);
        // With the search off, the name is joined to each folder: one/sub/tool does not exist,
        // two/sub/tool does.
        EXPECT_EQ(utf8(path.find(u"sub/tool")), s.at("two/sub/tool"));
        path.setSearchGivenDirectory(true);
    }
    {
        WorkingFolder here(s.at("two"));
        // The hit comes back as the relative name that was asked for, not as an absolute one.
        EXPECT_EQ(utf8(path.find(u"sub/tool")), "sub/tool");
    }
}

TEST(SearchPath, KeepsOnlyExistingFoldersAndRebuildsItsText) {
    ScratchFolder s;
    s.folder("a");
    s.folder("b");
    s.write("file", "x");

    omOS::SearchPath path;
    EXPECT_FALSE(path.addDirectory(s.text("missing")));
    EXPECT_FALSE(path.addDirectory(s.text("file"))) << "a file is no folder";
    EXPECT_FALSE(path.addDirectory(IString()));
    EXPECT_TRUE(path.directories().empty());
    EXPECT_TRUE(path.joined().isEmpty());

    EXPECT_TRUE(path.addDirectory(s.text("a")));
    // Duplicates are accepted and kept, so the joined text below holds a twice.
    EXPECT_TRUE(path.addDirectory(s.text("a"))) << "added again";
    EXPECT_TRUE(path.prependDirectory(s.text("b")));
    EXPECT_EQ(utf8(path.joined()), s.at("b") + ":" + s.at("a") + ":" + s.at("a"));
    EXPECT_TRUE(path.contains(s.text("a")));
    EXPECT_FALSE(path.contains(s.text("a/")));  // exact text

    // Copied before the removal: the check on the copy after it shows that the two objects do not
    // share their lists.
    const omOS::SearchPath copy(path);
    // One call takes out one occurrence: b:a:a becomes b:a.
    EXPECT_TRUE(path.removeDirectory(s.text("a")));
    EXPECT_EQ(utf8(path.joined()), s.at("b") + ":" + s.at("a"));
    EXPECT_FALSE(path.removeDirectory(s.text("missing")));
    EXPECT_EQ(utf8(copy.joined()), s.at("b") + ":" + s.at("a") + ":" + s.at("a"));

    omOS::SearchPath semicolons;
    // The separator given here also joins the text again: a;;b is read as two folders and comes
    // back as a;b.
    semicolons.setFromText(s.text("a") + IString(u";;") + s.text("b"), u';');
    EXPECT_EQ(utf8(semicolons.joined()), s.at("a") + ";" + s.at("b"));
    // Switched off first, so that the true found after reset proves that reset restores it. The
    // initialised state, in contrast, survives a reset.
    semicolons.setSearchGivenDirectory(false);
    semicolons.reset();
    EXPECT_TRUE(semicolons.directories().empty());
    EXPECT_TRUE(semicolons.searchGivenDirectory());
    EXPECT_TRUE(semicolons.isInitialised());
}

TEST(ProgramInfo, PlugInFoldersAreListedOnceAndOnlyWhenTheyExist) {
    ScratchFolder s;
    // Parents stand before their children because ScratchFolder::folder makes a single level with
    // mkdir.
    for (const char* folder :
         {"app", "app/bin", "app/bin/plug-ins", "app/plug-ins", "bin", "tools", "tools/plug-ins"}) {
        s.folder(folder);
    }
    IStringList list;
    // module/plug-ins and parent/bin/plug-ins name the same folder; grandparent/bin/plug-ins is missing.
    omOS::appendPlugInDirectories(s.text("app/bin"), s.text("app/bin"), list);
    EXPECT_EQ(texts(list), (std::vector<std::string>{s.at("app/bin/plug-ins"), s.at("app/plug-ins")}));

    // A different executable folder comes second; what the list holds already is not added again.
    list.clear();
    list.append(s.text("app/plug-ins"));
    s.folder("bin/plug-ins");
    omOS::appendPlugInDirectories(s.text("app/bin"), s.text("tools"), list);
    // The entry present at the start keeps its place in front. The folder bin/plug-ins can be
    // reached in two ways, as the scratch folder is the grandparent of app/bin and the parent of
    // tools, yet it is listed once.
    EXPECT_EQ(texts(list), (std::vector<std::string>{s.at("app/plug-ins"), s.at("app/bin/plug-ins"),
                                                     s.at("tools/plug-ins"), s.at("bin/plug-ins")}));
}

TEST(ProgramInfo, KnowsTheExecutableAndItsArguments) {
    omOS::ProgramInfo& info = omOS::ProgramInfo::instance();
    EXPECT_EQ(&info, &omOS::ProgramInfo::instance());

    // readlink writes no terminating NUL. The zeroed array and the length of one less than its
    // size supply it.
    char self[PATH_MAX] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_EQ(utf8(info.executableName()), self);
    const std::string name(self);
    EXPECT_EQ(utf8(info.executableDirectory()), name.substr(0, name.rfind('/')));
    EXPECT_EQ(info.moduleDirectory(), info.executableDirectory()) << "no module handle is set";
    // The inner rfind finds the last slash and the outer one searches from just before it. For
    // /a/b/prog the slashes found are at 4 and 2, which leaves /a.
    EXPECT_EQ(utf8(info.moduleParentDirectory()), name.substr(0, name.rfind('/', name.rfind('/') - 1)));
    IString grandparent;
    EXPECT_TRUE(info.moduleGrandparentDirectory(grandparent));
    EXPECT_EQ(grandparent, omOS::Filename(info.moduleParentDirectory()).directory());

    // The 8-bit arguments are in the locale encoding, UTF-8 on a desktop.
    QS_USE_LOCALE("de_DE.UTF-8");
    // Arrays rather than literals, because argv holds pointers to writable characters.
    char a0[] = "quillstead", a1[] = "--x", a2[] = "Bild \xC3\xA4.qs";
    char* argv[] = {a0, a1, a2, nullptr};
    info.setArguments(3, argv, nullptr);
    EXPECT_FALSE(info.argumentsUnset());
    IStringList list;
    // This entry must be gone afterwards: arguments replaces the content of the list and does not
    // append to it.
    list.append(IString(u"stale"));
    info.arguments(list);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"quillstead", "--x", "Bild \xC3\xA4.qs"}));

    const double up = info.uptime();
    EXPECT_GT(up, 0.0);
    EXPECT_GE(info.uptime(), up);
}

TEST(ProgramInfo, ProgramFoldersStartFromPath) {
    ScratchFolder s;
    s.write("only-here", "x");
    omOS::ProgramInfo& info = omOS::ProgramInfo::instance();
    const IString sh = info.findProgramDirectory(u"sh");
    ASSERT_FALSE(sh.isEmpty()) << "sh is on PATH";
    EXPECT_TRUE(omOS::exists(omOS::joinPath(sh, u"sh")));

    // The negative check before the folder is added makes sure that the later hit comes from
    // addProgramDirectory.
    EXPECT_TRUE(info.findProgramDirectory(u"only-here").isEmpty());
    const IString folder(s.path().c_str(), omString::kUTF8Encoding);
    EXPECT_TRUE(info.addProgramDirectory(folder));
    EXPECT_EQ(utf8(info.findProgramDirectory(u"only-here")), s.path());
    EXPECT_TRUE(info.removeProgramDirectory(folder));
    EXPECT_TRUE(info.findProgramDirectory(u"only-here").isEmpty());
}

TEST(ProgramInfo, ModuleHandleFollowsTheEntryReasons) {
    // Only the address is used, as a non-null value that no other handle has. It is cleared again
    // before the variable goes out of scope.
    int marker = 0;
    EXPECT_TRUE(omOS::setModuleHandle(&marker, 1));
    EXPECT_EQ(omOS::moduleHandle(), &marker);
    EXPECT_TRUE(omOS::setModuleHandle(nullptr, 2));
    EXPECT_EQ(omOS::moduleHandle(), &marker) << "other reasons change nothing";
    // Reason 0 clears the handle even though a non-null pointer is passed; the reason decides, not
    // the pointer.
    EXPECT_TRUE(omOS::setModuleHandle(&marker, 0));
    EXPECT_EQ(omOS::moduleHandle(), nullptr);
}
