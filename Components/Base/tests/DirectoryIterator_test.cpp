#include "Base/DirectoryIterator.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchFolder.h"

using omOS::DirectoryIterator;
using omString::IString;

namespace {

struct Visit {
    std::string path;  // relative to the scratch folder
    bool isDirectory;
};

std::vector<Visit> walk(const ScratchFolder& scratch, const std::string& start,
                        const std::string& skip = "") {
    std::vector<Visit> visits;
    const std::size_t cut = scratch.path().size() + 1;
    for (DirectoryIterator it(scratch.text(start)); it.valid(); it.next()) {
        const std::string path = it.currentPath().asUTF8();
        EXPECT_NE(it.isDirectory(), it.isFile());
        visits.push_back({path.size() > cut ? path.substr(cut) : path, it.isDirectory()});
        if (!skip.empty() && visits.back().path == skip) {
            it.skipChildren();
        }
        EXPECT_LT(visits.size(), 100u) << "the walk must end";
        if (visits.size() >= 100) {
            break;
        }
    }
    return visits;
}

int depth(const std::string& path) {
    return int(std::count(path.begin(), path.end(), '/'));
}

std::string parent(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

}  // namespace

TEST(DirectoryIterator, WalksBreadthFirst) {
    ScratchFolder scratch;
    scratch.folder("root");
    scratch.folder("root/a");
    scratch.folder("root/b");
    scratch.folder("root/c");
    scratch.write("root/f", "x");
    scratch.write("root/a/a1", "x");
    scratch.folder("root/a/aa");
    scratch.write("root/a/aa/deep", "x");
    scratch.write("root/b/b1", "x");
    scratch.write("root/b/b2", "x");
    scratch.write("root/c/c1", "x");

    const std::vector<Visit> visits = walk(scratch, "root///");
    ASSERT_EQ(visits.size(), 11u);
    EXPECT_EQ(visits[0].path, "root") << "trailing separators are dropped";
    EXPECT_TRUE(visits[0].isDirectory);

    // Depths never decrease, and the children of folders come in the order their folders came.
    std::map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < visits.size(); ++i) {
        position[visits[i].path] = i;
        if (i > 0) {
            EXPECT_GE(depth(visits[i].path), depth(visits[i - 1].path)) << visits[i].path;
            if (depth(visits[i].path) > 1 && depth(visits[i].path) == depth(visits[i - 1].path)) {
                EXPECT_GE(position.at(parent(visits[i].path)), position.at(parent(visits[i - 1].path)));
            }
        }
    }
    EXPECT_FALSE(visits[position.at("root/f")].isDirectory);
    EXPECT_TRUE(visits[position.at("root/a/aa")].isDirectory);
    EXPECT_EQ(visits.back().path, "root/a/aa/deep");
}

TEST(DirectoryIterator, SkipsChildrenOnRequest) {
    ScratchFolder scratch;
    scratch.folder("root");
    scratch.folder("root/a");
    scratch.write("root/a/hidden", "x");
    scratch.write("root/f", "x");
    const std::vector<Visit> visits = walk(scratch, "root", "root/a");
    ASSERT_EQ(visits.size(), 3u);
    for (const Visit& v : visits) {
        EXPECT_NE(v.path, "root/a/hidden");
    }
}

TEST(DirectoryIterator, StartsOnFilesMissingPathsAndShortPaths) {
    ScratchFolder scratch;
    scratch.write("file", "x");
    const std::vector<Visit> one = walk(scratch, "file");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FALSE(one[0].isDirectory);

    DirectoryIterator missing(scratch.text("absent"));
    EXPECT_FALSE(missing.valid());
    EXPECT_EQ(missing.currentPath().length(), 0);
    missing.next();

    DirectoryIterator root(IString(u"///"));
    ASSERT_TRUE(root.valid());
    EXPECT_EQ(root.currentPath(), IString(u"/")) << "the first unit stays";
}

// A link inside the tree is reported as what it points to, but the walk never goes through it, even
// when it points back up the tree.
TEST(DirectoryIterator, DoesNotDescendIntoLinks) {
    ScratchFolder scratch;
    scratch.folder("outside");
    scratch.write("outside/secret", "x");
    scratch.folder("root");
    scratch.write("root/f", "x");
    scratch.link(scratch.at("outside"), "root/out");
    scratch.link("..", "root/loop");
    scratch.link(scratch.at("none"), "root/dangling");

    const std::vector<Visit> visits = walk(scratch, "root");
    std::map<std::string, bool> seen;
    for (const Visit& v : visits) {
        seen[v.path] = v.isDirectory;
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen.at("root/out"));
    EXPECT_TRUE(seen.at("root/loop"));
    EXPECT_FALSE(seen.count("root/out/secret"));
    EXPECT_FALSE(seen.count("root/dangling")) << "a link to nothing does not exist";
}
