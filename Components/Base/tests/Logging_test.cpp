// Logging redirects the standard streams, so each start of the program runs in a child process of
// its own, with its per-user data folder inside a temporary folder of the test.

#include "Base/Logging.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtCore/QLoggingCategory>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base/LogServices.h"
#include "EnvScope.h"
#include "ScratchFolder.h"

namespace {

// A final line feed adds no empty line, and a last line without one still counts, so the sizes
// checked below are numbers of written lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// Runs body as one start of the program in a child process; answers its exit status. The child's
// standard streams start fresh, without the orientation the test runner's output gave them.
int runStart(const std::function<void()>& body) {
    // A fork copies unwritten stream buffers too. Without the flush, the child could write the
    // test runner's pending output a second time.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The status 99 tells a failed preparation apart from a failing body.
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) {
            ::_exit(99);
        }
        // Runs in the child, where a failed test expectation would not reach the parent's result.
        // The bodies therefore only write output, and the parent checks the files afterwards.
        body();
        // _exit writes out no stream buffers, so they are flushed here first. It is used because a
        // normal exit would run the exit handlers and static destructors copied from the test
        // runner.
        std::fflush(nullptr);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives 128 plus the signal number, for example 139 for signal 11,
    // and so never passes for a clean 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The writer takes a va_list, so this wrapper turns ordinary variable arguments into one. The list
// is valid only between va_start and va_end, which encloses the write.
void writeNarrow(omLogWriter& writer, const char* category, const char* format, ...) {
    va_list args;
    va_start(args, format);
    writer.write(category, format, args);
    va_end(args);
}

void writeWide(omLogWriter& writer, const char* category, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    writer.write(category, format, args);
    va_end(args);
}

// A small shape matcher, so that the lines can be checked without std::regex: in a shape, 'A' is
// an upper-case letter, 'a' a lower-case one, '9' a digit, '#' one or more digits, '_' zero or more
// blanks, and '\' takes the next character literally; other characters stand for themselves.
bool matches(const char* text, const char* shape) {
    // Works by recursion over both strings, and the end of the shape matches only the end of the
    // text. The whole line must therefore fit, not just its beginning.
    switch (*shape) {
        case '\0':
            return *text == '\0';
        case '#':
            if (!std::isdigit(static_cast<unsigned char>(*text))) {
                return false;
            }
            while (std::isdigit(static_cast<unsigned char>(*text))) {
                // Tries the rest of the shape after each further digit, so a digit shape may
                // follow: "#9" on "123" fails after one digit and succeeds once '#' has taken
                // "12".
                if (matches(++text, shape + 1)) {
                    return true;
                }
            }
            return false;
        case '_':
            for (;; ++text) {
                // The rest is tried before a blank is taken, which allows for zero blanks. At the
                // end of the text the character is no blank, so the loop stops there.
                if (matches(text, shape + 1)) {
                    return true;
                }
                if (*text != ' ') {
                    return false;
                }
            }
        case 'A':
            // The cast is needed because the character functions are undefined for negative
            // values, which bytes of UTF-8 text can be as plain char. The end of the text is no
            // letter, so the recursion never steps past it.
            return std::isupper(static_cast<unsigned char>(*text)) && matches(text + 1, shape + 1);
        case 'a':
            return std::islower(static_cast<unsigned char>(*text)) && matches(text + 1, shape + 1);
        case '9':
            return std::isdigit(static_cast<unsigned char>(*text)) && matches(text + 1, shape + 1);
        case '\\':
            // Steps over the backslash, and the next character is then compared as itself even if
            // it is a shape character.
            ++shape;
            [[fallthrough]];
        default:
            return *text == *shape && matches(text + 1, shape + 1);
    }
}

bool matches(const std::string& text, const std::string& shape) {
    return matches(text.c_str(), shape.c_str());
}

// Escapes the shape characters of literal text.
std::string literal(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Escaping all letters, not just 'A' and 'a', is harmless because a backslash makes any
        // character literal. The text "mix 9" becomes "\m\i\x \9".
        if (std::strchr("Aa9#_\\", c) || std::isalpha(static_cast<unsigned char>(c))) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// The date prefix: "[" + Qt's text date + "] ".
const std::string kDate = "[Aaa Aaa # 99:99:99 9999] ";
// A line of Qt's message under the installed pattern: process time, thread id, category, message.
std::string qtLine(const std::string& category, const std::string& message) {
    // The process time is padded with blanks and has three decimals, so "[     0.012] 4711 default
    // text" fits the part after the date. Category and message are escaped, so their own digits
    // and letters must match exactly.
    return kDate + "[_#.999] # " + literal(category) + " " + literal(message);
}

// One fitting line is enough. Surplus lines go unnoticed here, which is why the tests check the
// number of lines as well.
bool anyMatches(const std::vector<std::string>& all, const std::string& shape) {
    for (const std::string& line : all) {
        if (matches(line, shape)) {
            return true;
        }
    }
    return false;
}

class LoggingTest : public ::testing::Test {
protected:
    // The folder the logging chooses by itself below the data home when no service names another
    // one.
    std::string dataFolder() const { return m_home.at("Quillstead/Quillstead/9.0"); }
    std::string out() const { return ScratchFolder::readFile(dataFolder() + "/stdout.txt"); }
    std::string err() const { return ScratchFolder::readFile(dataFolder() + "/stderr.txt"); }

    // Must come before m_data, whose initialiser reads its path. Members are destroyed in reverse
    // order, so the folder outlives the environment setting that points to it.
    ScratchFolder m_home;
    // Set in the parent, and inherited by each child through the fork.
    EnvScope m_data{"XDG_DATA_HOME", m_home.path().c_str()};
};

}  // namespace

TEST_F(LoggingTest, EachStartRewritesBothFilesAndRoutesQtMessagesByKind) {
    ASSERT_EQ(runStart([] {
                  std::unique_ptr<omLogWriter> writer;
                  // The caller owns the writer that installLogging puts here, so it lives to the
                  // end of the body.
                  installLogging(writer);
                  qDebug("first debug");
                  qWarning("first warning");
                  std::printf("first printf\n");
              }),
              0);
    // Proves that the first start really wrote something; otherwise the missing "first" after the
    // second start would mean nothing.
    ASSERT_NE(out().find("first debug"), std::string::npos);
    ASSERT_NE(err().find("first warning"), std::string::npos);

    ASSERT_EQ(runStart([] {
                  std::unique_ptr<omLogWriter> writer;
                  installLogging(writer);
                  // A category other than the default one shows that its name reaches the line and
                  // that the kind of message, not the category, picks the file.
                  const QLoggingCategory autosave("autosave.io");
                  qDebug("second debug %d", 2);
                  qInfo("second info");
                  qWarning("second warning");
                  qCritical("second critical");
                  qCDebug(autosave, "category debug");
                  qCWarning(autosave, "category warning");
                  std::printf("second printf\n");
              }),
              0);
    const std::string stdoutText = out();
    const std::string stderrText = err();
    // The second start must empty the files rather than append to them.
    EXPECT_EQ(stdoutText.find("first"), std::string::npos) << stdoutText;
    EXPECT_EQ(stderrText.find("first"), std::string::npos) << stderrText;

    const std::vector<std::string> outLines = lines(stdoutText);
    const std::vector<std::string> errLines = lines(stderrText);
    // Debug, info, the category's debug and the printf line make four.
    EXPECT_EQ(outLines.size(), 4u) << stdoutText;
    EXPECT_TRUE(anyMatches(outLines, qtLine("default", "second debug 2"))) << stdoutText;
    EXPECT_TRUE(anyMatches(outLines, qtLine("default", "second info"))) << stdoutText;
    EXPECT_TRUE(anyMatches(outLines, qtLine("autosave.io", "category debug"))) << stdoutText;
    // Plain printf output lands in the same file but gets no date and no category.
    EXPECT_TRUE(anyMatches(outLines, literal("second printf"))) << stdoutText;

    // Two warnings and one critical message; nothing from the standard output may stray in here.
    EXPECT_EQ(errLines.size(), 3u) << stderrText;
    EXPECT_TRUE(anyMatches(errLines, qtLine("default", "second warning"))) << stderrText;
    EXPECT_TRUE(anyMatches(errLines, qtLine("default", "second critical"))) << stderrText;
    EXPECT_TRUE(anyMatches(errLines, qtLine("autosave.io", "category warning"))) << stderrText;
}

TEST_F(LoggingTest, AWriterMessageWithoutALineFeedIsContinuedByTheNext) {
    ASSERT_EQ(runStart([] {
                  std::unique_ptr<omLogWriter> writer;
                  installLogging(writer);
                  // The message ends without a line feed, so the next one goes on in the same
                  // line. It begins with a blank of its own because the writer puts only " -"
                  // after the category.
                  writeNarrow(*writer, "colors.history.io", " read %d colours", 12);
                  writeWide(*writer, "colors.history.io", u" from %S\n", u"Farben.json");
                  // In a wide format %C takes a wide character while %s takes narrow UTF-8 text.
                  // Both must arrive in the file as UTF-8: U+00E9 becomes the two bytes C3 A9, and
                  // the three bytes given for %s stay as they are.
                  writeWide(*writer, "preferences.importexport", u" caf%C %s %d\n", u'\u00E9', "\xE2\x82\xAC",
                            -1);
              }),
              0);
    const std::vector<std::string> outLines = lines(out());
    // Three messages but two lines, since only two of them end in a line feed.
    ASSERT_EQ(outLines.size(), 2u) << out();
    // The continued line carries the date and category twice, because each message brings its own
    // prefix.
    EXPECT_TRUE(matches(outLines[0], kDate + literal("colors.history.io - read 12 colours") + kDate +
                                         literal("colors.history.io - from Farben.json")))
        << outLines[0];
    EXPECT_TRUE(
        matches(outLines[1], kDate + literal("preferences.importexport - caf\xC3\xA9 \xE2\x82\xAC -1")))
        << outLines[1];
}

TEST_F(LoggingTest, NarrowWideQtAndPrintfLinesMixWithoutLoss) {
    constexpr int kRounds = 100;
    ASSERT_EQ(runStart([] {
                  std::unique_ptr<omLogWriter> writer;
                  installLogging(writer);
                  for (int i = 0; i < kRounds; ++i) {
                      // Nothing is flushed between the five ways of writing, so a route with a
                      // separate buffer would show up as lines out of order.
                      writeWide(*writer, "mix", u" wide %d\n", i);
                      writeNarrow(*writer, "mix", " narrow %d\n", i);
                      qDebug("qt %d", i);
                      std::printf("printf %d\n", i);
                      std::fputs("fputs\n", stdout);
                  }
              }),
              0);
    const std::vector<std::string> outLines = lines(out());
    ASSERT_EQ(outLines.size(), 5u * kRounds);
    for (int i = 0; i < kRounds; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_TRUE(matches(outLines[5 * i], kDate + literal("mix - wide " + n)));
        EXPECT_TRUE(matches(outLines[5 * i + 1], kDate + literal("mix - narrow " + n)));
        EXPECT_TRUE(matches(outLines[5 * i + 2], qtLine("default", "qt " + n)));
        // Lines from stdio are compared as they stand, since they carry no prefix.
        EXPECT_EQ(outLines[5 * i + 3], "printf " + n);
        EXPECT_EQ(outLines[5 * i + 4], "fputs");
    }
}

namespace {

// Fakes of the services the layers above install; each call is appended to a record.
std::string record;
omLogWriter* installedWriter = nullptr;
// Set by the parent before the fork, so the child's fake finds it. What the child adds to the
// record stays in the child, which has to print it for the parent to see.
std::string customFolder;

void fakeSetEnabled(bool enabled) {
    record += enabled ? "enabled:on " : "enabled:off ";
}
void fakeSetWriter(omLogWriter* writer) {
    installedWriter = writer;
    record += writer ? "writer:set " : "writer:none ";
}
bool fakePlacePreferenceFolder(const omString::IString& folder) {
    const std::string path = folder.asUTF8();
    // Whether stdout.txt already exists at the moment of the call tells if the preference folder
    // was placed before or after the redirection.
    const bool redirected = ::access((path + "/stdout.txt").c_str(), F_OK) == 0;
    record += "place:" + path + (redirected ? ":after " : ":before ");
    return true;
}
omString::IString fakePerUserDataFolder() {
    return omString::IString(customFolder.c_str(), omString::kUTF8Encoding);
}

}  // namespace

TEST_F(LoggingTest, InstallationGoesThroughTheServicesOfTheLayersAbove) {
    customFolder = m_home.at("custom/folder");
    ASSERT_EQ(runStart([] {
                  // The table is changed in the child's copy of memory only, so the other tests
                  // keep the original services and nothing has to be put back.
                  omLogServices& services = omLogServicesTable();
                  services.setEnabled = fakeSetEnabled;
                  services.setWriter = fakeSetWriter;
                  services.placePreferenceFolder = fakePlacePreferenceFolder;
                  services.perUserDataFolder = fakePerUserDataFolder;
                  std::unique_ptr<omLogWriter> writer;
                  installLogging(writer);
                  // Prints only on a mismatch, and the extra line then breaks the exact comparison
                  // of the file below.
                  if (!writer || installedWriter != writer.get()) {
                      std::printf("writer not installed\n");
                  }
                  // Called before the record is printed, so that the calls made while uninstalling
                  // are in it.
                  uninstallLogging(writer);
                  // Still goes to the redirected file, because uninstalling does not move the
                  // streams back.
                  std::printf("%s%s\n", record.c_str(), writer ? "holder:kept" : "holder:empty");
                  qWarning("after uninstall");
              }),
              0);
    EXPECT_FALSE(std::ifstream(dataFolder() + "/stdout.txt")) << "the provider names the folder";
    // Compared as a whole to fix the order: enable, set the writer and place the folder before the
    // file exists, then disable and take the writer away. The holder must be empty afterwards.
    EXPECT_EQ(
        ScratchFolder::readFile(customFolder + "/stdout.txt"),
        "enabled:on writer:set place:" + customFolder + ":before enabled:off writer:none holder:empty\n");
    // The Qt handler stays installed.
    EXPECT_TRUE(matches(ScratchFolder::readFile(customFolder + "/stderr.txt"),
                        qtLine("default", "after uninstall\n")));
}

TEST_F(LoggingTest, AStreamThatCannotBeRedirectedStaysWhereItWas) {
    const std::string original = m_home.at("original.txt");
    const std::string blocker = m_home.at("blocker");
    // A folder cannot be made below a regular file, whatever rights the user running the test has.
    std::ofstream(blocker) << "a file where the data folder would be";
    customFolder = blocker + "/sub";
    const auto start = [&](const char* tag) {
        return runStart([&] {
            // Descriptors 1 and 2 are both put on this file, the place where a stream must stay if
            // it cannot be moved. Append mode keeps the lines of the first start when the second
            // one opens the file.
            std::FILE* file = std::fopen(original.c_str(), "a");
            ::dup2(::fileno(file), 1);
            ::dup2(::fileno(file), 2);
            omLogServicesTable().perUserDataFolder = fakePerUserDataFolder;
            std::unique_ptr<omLogWriter> writer;
            installLogging(writer);
            qDebug("%s debug", tag);
            qWarning("%s warning", tag);
            writeNarrow(*writer, "cat", " %s writer\n", tag);
        });
    };

    // The folder cannot be made: both streams stay.
    ASSERT_EQ(start("unavailable"), 0);
    std::vector<std::string> kept = lines(ScratchFolder::readFile(original));
    // Debug, warning and writer line all end up in the original file, since neither stream moved.
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_TRUE(anyMatches(kept, qtLine("default", "unavailable debug")));
    EXPECT_TRUE(anyMatches(kept, qtLine("default", "unavailable warning")));
    EXPECT_TRUE(anyMatches(kept, kDate + literal("cat - unavailable writer")));

    // "stdout.txt" cannot be opened: the standard output stays, the standard error moves.
    customFolder = m_home.at("partial");
    ASSERT_EQ(::mkdir(customFolder.c_str(), 0700), 0);
    // A folder of this name cannot be opened for writing, which blocks one file while stderr.txt
    // beside it can still be made.
    ASSERT_EQ(::mkdir((customFolder + "/stdout.txt").c_str(), 0700), 0);
    ASSERT_EQ(start("partial"), 0);
    kept = lines(ScratchFolder::readFile(original));
    // The three lines of the first start plus debug and writer line of the second; its warning
    // went to stderr.txt instead.
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_TRUE(anyMatches(kept, qtLine("default", "partial debug")));
    EXPECT_TRUE(anyMatches(kept, kDate + literal("cat - partial writer")));
    EXPECT_TRUE(matches(ScratchFolder::readFile(customFolder + "/stderr.txt"),
                        qtLine("default", "partial warning\n")));
}

TEST(LogTimePrefix, IsTheBracketedTextDate) {
    const std::string prefix = logTimePrefix().c_str();
    EXPECT_TRUE(matches(prefix, kDate)) << prefix;
    // The hour has one digit here, while the shape demands two. Only the day of the month may have
    // one digit or more.
    EXPECT_FALSE(matches("[Tue Dec 15 6:49:26 2026] ", kDate)) << "the shape checks the digits";
}
