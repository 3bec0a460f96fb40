#pragma once
// A fresh folder under $TMPDIR for one test, removed with everything in it afterwards (links are
// removed as entries, never followed), and small helpers that make and read fixture files.

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Base/String.h"

class ScratchFolder {
public:
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/scratch-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            m_path = pattern;
        }
        EXPECT_FALSE(m_path.empty()) << "cannot make a scratch folder";
    }
    ~ScratchFolder() {
        if (!m_path.empty()) {
            ::nftw(m_path.c_str(), &removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }
    // The folder joined with a relative name, as UTF-8 and as the program's text.
    std::string at(const std::string& name) const { return m_path + "/" + name; }
    omString::IString text(const std::string& name) const {
        return omString::IString(at(name).c_str(), omString::kUTF8Encoding);
    }

    void write(const std::string& name, const std::string& content) const {
        std::ofstream(at(name), std::ios::binary) << content;
    }
    std::string read(const std::string& name) const { return readFile(at(name)); }
    void folder(const std::string& name) const { ASSERT_EQ(::mkdir(at(name).c_str(), 0755), 0) << name; }
    void link(const std::string& target, const std::string& name) const {
        ASSERT_EQ(::symlink(target.c_str(), at(name).c_str()), 0) << name;
    }
    // lstat: whether the entry itself is there (a dangling link counts).
    bool has(const std::string& name) const {
        struct stat st;
        return ::lstat(at(name).c_str(), &st) == 0;
    }

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    static int removeEntry(const char* path, const struct stat*, int type, struct FTW*) {
        if (type == FTW_DP) {
            ::rmdir(path);
        } else {
            ::unlink(path);
        }
        return 0;
    }

    std::string m_path;
};
