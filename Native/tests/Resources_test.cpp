/*
 * Looks resources up by name and type and compares their bytes, first in the program itself and
 * then in a package loaded from disk. The helper text() chains the find, load and size calls, so a
 * table row can state the expected content or "(none)". The package tests load the same file twice
 * to show that each handle stands alone, and the last test goes through the ways in which loading
 * fails.
 */
#include "native/Resources.h"

#include <QString>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "native/Constants.h"
#include "native/LastError.h"

namespace {

using namespace native;

// The resource's bytes, or "(none)".
std::string text(HMODULE module, LPCWSTR name, LPCWSTR type) {
    const HRSRC resource = FindResource(module, name, type);
    if (!resource) {
        return "(none)";
    }
    // The size is passed along because the bytes are not taken to end in a zero.
    return std::string(static_cast<const char*>(LoadResource(module, resource)),
                       SizeofResource(module, resource));
}

TEST(ResourceStore, FindsProgramResourcesWithoutRegardToCase) {
    // A name is either a string or a small number packed into the pointer by MAKEINTRESOURCE.
    struct Case {
        LPCWSTR name;
        LPCWSTR type;
        const char* bytes;
    };
    const Case cases[] = {
        {u"Mixed/Case.txt", RT_DATA, "program"},
        {u"MIXED/CASE.TXT", u"data", "program"},
        {u"mixed/case.txt", u"Data", "program"},
        {u"a.b.c", RT_DATA, "data keeps its extension"},
        {u"a.b", RT_DATA, "(none)"},
        {u"7001", RT_DIALOG, "program dialog"},
        {MAKEINTRESOURCE(7001), RT_DIALOG, "program dialog"},
        {u"7001.xml", RT_DIALOG, "(none)"},  // other types drop the extension
        {u"Nested/X.Y", RT_DIALOG, "nested dialog"},
        {u"pointer.cur", u"CURSOR", "program cursor"},  // cursors answer to their file names too
        {u"POINTER", u"cursor", "program cursor"},
        {u"pointer.png", u"CURSOR", "(none)"},
        {u"noext", RT_MENU, "menu without extension"},
        {u"7001", RT_MENU, "(none)"},
        {u"Mixed", RT_DATA, "(none)"},
        {u"", RT_DATA, "(none)"},
    };
    for (const Case& c : cases) {
        // A packed number must not be read as a string, so such a row is labelled "#id".
        SCOPED_TRACE(IS_INTRESOURCE(c.name) ? std::string("#id") : QString::fromUtf16(c.name).toStdString());
        EXPECT_EQ(text(nullptr, c.name, c.type), c.bytes);
        // A null module and the program's own handle have to give the same result for each row.
        EXPECT_EQ(text(GetModuleHandle(nullptr), c.name, c.type), c.bytes);
    }
    // A null name, the number 0 and a null type find nothing.
    EXPECT_EQ(FindResource(nullptr, nullptr, RT_DATA), nullptr);
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(0), RT_DATA), nullptr);
    EXPECT_EQ(FindResource(nullptr, u"a.b.c", nullptr), nullptr);
    EXPECT_EQ(GetModuleHandle(u"other"), nullptr);
    // The result of a failed search can be passed on: it loads as null and has size 0.
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
    // Compressed when built: read inflated.
    EXPECT_EQ(text(nullptr, u"big.txt", RT_DATA), std::string(5000, 'x'));
}

TEST(ResourceStore, LanguageLibrariesAreMountedApart) {
    const HMODULE first = LoadLibraryAsData(QS_TEST_PACKAGE);
    const HMODULE second = LoadLibraryAsData(QS_TEST_PACKAGE);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The package's file names are as the translator wrote them: found in any letter case.
    EXPECT_EQ(text(first, u"MIXED/CASE.TXT", RT_DATA), "package");
    EXPECT_EQ(text(first, MAKEINTRESOURCE(7001), RT_DIALOG), "package dialog");
    EXPECT_EQ(text(first, u"a.b.c", RT_DATA), "(none)");  // only the program has it
    // The program's resource of the same name holds 5000 times 'x', so the letter tells which one
    // was read.
    EXPECT_EQ(text(first, u"big.txt", RT_DATA), std::string(5000, 'y'));
    EXPECT_EQ(text(nullptr, u"Mixed/Case.txt", RT_DATA), "program");

    // Freeing one handle must leave the other mount and the program's own resources readable.
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(text(second, u"mixed/case.txt", RT_DATA), "package");
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_EQ(text(nullptr, u"Mixed/Case.txt", RT_DATA), "program");
    // Only a loaded package can be freed, not the program and not null.
    EXPECT_FALSE(FreeLibrary(GetModuleHandle(nullptr)));
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(ResourceStore, RefusesWhatIsNoLanguageLibrary) {
    const std::string junk = std::string(QS_TEST_SCRATCH) + "/not-a-package.rcc";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded. Its first four letters match the start of a real resource file, which must not
    // be enough.
    std::ofstream(junk, std::ios::binary) << "qres but not really a resource file";
    struct Case {
        std::string path;
        DWORD error;
    };
    const Case cases[] = {
        {"", ERROR_FILE_NOT_FOUND},
        {std::string(QS_TEST_SCRATCH) + "/missing.rcc", ERROR_FILE_NOT_FOUND},
        {QS_TEST_SCRATCH, ERROR_FILE_NOT_FOUND},  // a folder
        {junk, ERROR_BAD_FORMAT},
    };
    for (const Case& c : cases) {
        // Reset for each row, so an error left by the row before cannot pass for this one.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(LoadLibraryAsData(c.path), nullptr) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
}

}  // namespace
