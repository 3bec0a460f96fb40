/*
 * Checks which directory is chosen for temporary files: an override set by the program wins, then
 * TMPDIR, then /tmp. Both the override and the environment belong to the whole process, so the
 * fixture puts them back after each test. The paths come out with forward slashes and without
 * trailing ones.
 */
#include "Base/TempDirectory.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include "Base/tests/TestText.h"

namespace {

// Restores TMPDIR and clears the override at the end of a test.
class TempDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* value = std::getenv("TMPDIR")) {
            m_saved = value;
        }
    }
    void TearDown() override {
        omOS::setTempDirectory(omString::IString());
        if (m_saved) {
            ::setenv("TMPDIR", m_saved->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

private:
    // Empty means the variable was not set at all, which teardown must tell apart from set to an
    // empty text.
    std::optional<std::string> m_saved;
};

}  // namespace

TEST_F(TempDirectoryTest, PrefersTheOverrideThenTmpdirThenTmp) {
    ::setenv("TMPDIR", "/var/tmp/qs//", 1);
    EXPECT_EQ(utf8(omOS::tempDirectory().path()), "/var/tmp/qs");

    omOS::setTempDirectory(u"/data\\scratch/");
    EXPECT_EQ(utf8(omOS::tempDirectory().path()), "/data/scratch");

    omOS::setTempDirectory(omString::IString());
    EXPECT_EQ(utf8(omOS::tempDirectory().path()), "/var/tmp/qs");

    ::setenv("TMPDIR", "", 1);
    // An empty TMPDIR counts as unset.
    EXPECT_EQ(utf8(omOS::tempDirectory().path()), "/tmp");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(utf8(omOS::tempDirectory().path()), "/tmp");

    ::setenv("TMPDIR", "/tmp/\xC3\xA9t\xC3\xA9", 1);
    EXPECT_EQ(utf8(omOS::tempDirectory().fileName()), "\xC3\xA9t\xC3\xA9");
}

TEST_F(TempDirectoryTest, CFormsCopyTheText) {
    omOS::setTempDirectory(u"/scratch/x/");
    char* narrow = omTempDirectory();
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "/scratch/x");
    // The caller owns the returned copy and releases it with free, not delete.
    std::free(narrow);

    char16_t* wide = omTempDirectoryW();
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide), u"/scratch/x");
    std::free(wide);
}
