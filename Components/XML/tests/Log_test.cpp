// The log front end: categories chosen by QSP_LOGGING_CATEGORIES, messages reaching the installed
// writer only while logging is on, and the foundation's log services filled by this layer.

#include "XML/Log.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base/LogServices.h"
#include "Base/Logging.h"

namespace {

// Restores QSP_LOGGING_CATEGORIES when the test ends.
class CategoriesScope {
public:
    // The old value is copied before the variable is changed, because the pointer from getenv may
    // not survive a setenv.
    explicit CategoriesScope(const char* value) {
        if (const char* old = std::getenv("QSP_LOGGING_CATEGORIES")) {
            m_old = old;
            m_hadOld = true;
        }
        set(value);
    }
    ~CategoriesScope() { set(m_hadOld ? m_old.c_str() : nullptr); }
    // Static, so that a test can change the variable midway while the scope object still restores
    // the value saved at its construction. Null removes the variable, which differs from setting
    // it to an empty text.
    static void set(const char* value) {
        if (value != nullptr) {
            setenv("QSP_LOGGING_CATEGORIES", value, 1);
        } else {
            unsetenv("QSP_LOGGING_CATEGORIES");
        }
    }

private:
    std::string m_old;
    // Tells a variable that was unset from one that was set but empty, since m_old is empty in
    // both cases.
    bool m_hadOld = false;
};

// Formats each message at once, because the argument list is valid only during the call. The
// stored line shows the category and, by its suffix, which overload was reached.
class RecordingWriter : public omLogWriter {
public:
    void write(const char* category, const char* format, va_list args) override {
        omString::CString text;
        text.vsprintf(format, args);
        lines.push_back(std::string(category) + ": " + text.c_str());
    }
    void write(const char* category, const char16_t* format, va_list args) override {
        omString::IString text;
        text.vsprintf(format, args);
        lines.push_back(std::string(category) + ": " + text.asUTF8() + " (wide)");
    }

    std::vector<std::string> lines;
};

TEST(omLogCategoryEnabled, PlainSubstringsOfTheVariable) {
    struct Case {
        const char* variable;  // null: unset
        const char* category;
        bool enabled;
    };
    // The category is searched for in the variable's text, not the other way round, and the text
    // is not split at commas. Hence "io,colors" matches across a comma, "autosave.io.extra" is not
    // found in the shorter "autosave.io", and the empty category is found in it.
    const Case cases[] = {
        {nullptr, "autosave.io", false},
        {"", "autosave.io", false},
        {"all", "autosave.io", true},
        {"all", "anything at all", true},
        {"overall", "brushes", true},  // "all" anywhere in the text
        {"autosave.io,colors.history.io", "autosave.io", true},
        {"autosave.io,colors.history.io", "colors.history.io", true},
        {"autosave.io,colors.history.io", "colors", true},  // contained in the text
        {"autosave.io,colors.history.io", "io,colors", true},
        {"autosave.io,colors.history.io", "Autosave.io", false},  // case-sensitive
        {"autosave.io", "autosave.io.extra", false},
        {"autosave.io", "", true},
    };
    for (const Case& c : cases) {
        // Each row gets its own scope, so the variable is restored before the next one.
        CategoriesScope scope(c.variable);
        EXPECT_EQ(omLogCategoryEnabled(c.category), c.enabled)
            << (c.variable ? c.variable : "(unset)") << " / " << c.category;
    }
}

TEST(omLog, MessagesReachTheWriterOnlyWhileLoggingIsOnAndTheirCategoryIsChosen) {
    CategoriesScope scope("brushes.io");
    RecordingWriter writer;

    // Relies on the process-wide state being off with no writer, so every test here must leave it
    // that way.
    omLog("brushes.io", "before installation %d\n", 1);  // off, no writer

    // A writer alone does not start logging; the next message is still dropped.
    omSetLogWriter(&writer);
    omLog("brushes.io", "still off %d\n", 2);
    omEnableLogging();
    omLog("brushes.io", "written %d %s\n", 3, "narrow");
    // In the wide format %S takes the char16_t text. The message's newline comes before the
    // recorder's suffix, which explains the odd expected line below.
    omLogW("brushes.io", u"written %d %S\n", 4, u"wide");
    omLog("autosave.io", "not chosen\n");
    // Logging stays on and the writer stays installed, but the next message is dropped: the
    // variable is consulted again after logging was enabled, not remembered from then.
    CategoriesScope::set(nullptr);
    omLog("brushes.io", "variable gone\n");
    CategoriesScope::set("brushes.io");

    // Logging is on and the category chosen, so only the missing writer holds the next message
    // back.
    omSetLogWriter(nullptr);
    omLog("brushes.io", "no writer\n");
    omSetLogWriter(&writer);
    omDisableLogging();
    omLog("brushes.io", "off again\n");
    // The writer is a local object and the front end keeps only a pointer to it, so it must be
    // taken out before the test returns.
    omSetLogWriter(nullptr);

    // Of the eight messages only these two met all three conditions: logging on, a writer
    // installed and the category chosen.
    EXPECT_EQ(writer.lines, (std::vector<std::string>{"brushes.io: written 3 narrow\n",
                                                      "brushes.io: written 4 wide\n (wide)"}));
}

TEST(omLogServices, TheFrontEndAndThePreferenceFolderAreFilledIn) {
    // Fills the table. The fatal checks that follow keep the test from calling through a null
    // entry.
    omInstallLogServices();
    const omLogServices& services = omLogServicesTable();
    ASSERT_NE(services.setEnabled, nullptr);
    ASSERT_NE(services.setWriter, nullptr);
    ASSERT_NE(services.placePreferenceFolder, nullptr);

    // What installLogging and uninstallLogging do with them.
    CategoriesScope scope("all");
    RecordingWriter writer;
    // The table entries switch the same state that omLog consults, which is why messages sent
    // directly to omLog show their effect.
    services.setEnabled(true);
    services.setWriter(&writer);
    omLog("startup", "logged\n");
    services.setEnabled(false);
    services.setWriter(nullptr);
    omLog("startup", "dropped\n");
    EXPECT_EQ(writer.lines, std::vector<std::string>{"startup: logged\n"});

    // The preference folder is placed below the application-data folder, and only there.
    const std::string data = std::getenv("XDG_DATA_HOME");
    const std::string folder = data + "/Quillstead/Quillstead/9.0";
    // Removing a folder left by an earlier run makes its presence below proof that this call
    // created it.
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(services.placePreferenceFolder(omString::IString(folder.c_str(), omString::kUTF8Encoding)));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // A path outside the data folder is refused, and the check after it shows that not even its
    // parent was made.
    EXPECT_FALSE(services.placePreferenceFolder(u"/elsewhere/Quillstead"));
    EXPECT_FALSE(std::filesystem::exists("/elsewhere"));
}

}  // namespace
