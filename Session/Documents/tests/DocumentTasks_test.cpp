// The save body over a fault-injecting writer: what reaches the target, what is left of the temporary
// file, and the codes the callers read.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "Platform/ImageFileManager.h"
#include "Session/Documents/DocumentTasks.h"
#include "XML/UserPreferences.h"

namespace {

using omString::IString;

IString wide(const std::string& s) {
    return IString(s.c_str(), omString::kUTF8Encoding);
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// A file that cannot be opened reads as an empty string, so a target that has vanished fails the
// comparison with "old" or "new" just as wrong contents do.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the next line looks at it. An existing file is truncated first.
void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class SaveBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this buffer, so it has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/qs-savebody-XXXXXX";
        folder = mkdtemp(pattern);
        ::mkdir((folder + "/scratch").c_str(), 0700);
    }
    void TearDown() override {
        // The preference outlives the test object, so it is switched off again here for the tests
        // that follow.
        omUserPreference::registerBool(u"Save Validation", false, 0) = false;
        std::system(("chmod -R u+w '" + folder + "'; rm -rf '" + folder + "'").c_str());
    }
    std::string folder;
};

TEST_F(SaveBodyTest, WhatReachesTheTargetInEveryOutcome) {
    // kFailsMidway leaves two of the three bytes behind and returns false. kWholeThenCancel writes
    // everything and returns true, with the progress cancelled before the save body gets control
    // back.
    enum Writer { kWhole, kFailsMidway, kWholeThenCancel };
    // validate is the user's setting, while validates is what the verification hook would answer.
    // With the setting off, verified is still expected to be true.
    struct Case {
        const char* name;
        const char* existing;  // the target's old contents; null: no file
        const char* targetName;
        bool readOnly;
        Writer writer;
        bool validate;
        bool validates;
        int code;
        bool saved, verified;
        const char* targetAfter;  // null: no file
        bool temporaryLeft;
    };
    // The codes are 0 for done, 1 for a failed write or validation, 2 for a cancel and 3 for a
    // target that may not be replaced. A cancel after the write reports saved as true although the
    // target still reads "old". The temporary file survives only the failed validation.
    const Case cases[] = {
        {"new file", nullptr, "a.tif", false, kWhole, false, true, 0, true, true, "new", false},
        {"overwrite", "old", "a.tif", false, kWhole, false, true, 0, true, true, "new", false},
        {"read-only target", "old", "a.tif", true, kWhole, false, true, 3, false, true, "old", false},
        {"a.TIF beside a.tif", "old", "a.TIF", false, kWhole, false, true, 0, true, true, "new", false},
        {"writer failing mid-way", "old", "a.tif", false, kFailsMidway, false, true, 1, false, true, "old", false},
        {"cancel after the write", "old", "a.tif", false, kWholeThenCancel, false, true, 2, true, true, "old", false},
        {"validation failing", "old", "a.tif", false, kWhole, true, false, 1, false, false, "old", true},
        {"validation passing", "old", "a.tif", false, kWhole, true, true, 0, true, true, "new", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = folder + "/" + c.targetName;
        const std::string lower = folder + "/a.tif";
        const std::string temporary = folder + "/scratch/" + c.targetName;
        ::unlink(target.c_str());
        ::unlink(lower.c_str());
        ::unlink(temporary.c_str());
        // The old contents go to a.tif even in the a.TIF row. There the target itself does not
        // exist yet, and a.tif is the neighbour that must come through untouched.
        if (c.existing != nullptr) {
            put(lower, c.existing);
            if (c.readOnly)
                ::chmod(lower.c_str(), 0444);
        }
        omUserPreference::registerBool(u"Save Validation", false, 0) = c.validate;
        omImageFileDescriptor descriptor;
        descriptor.fileName = wide(temporary);
        descriptor.formatTag = "TIFF";
        TpThreadedTaskSaveFile body(descriptor, wide(target), true);
        body.writeFile = [&](omImageFileDescriptor& d) {
            put(d.fileName.asUTF8(), c.writer == kFailsMidway ? "ne" : "new");
            if (c.writer == kWholeThenCancel)
                d.progress->cancel();
            else if (c.writer == kWhole)
                d.progress->setState(0);
            return c.writer != kFailsMidway;
        };
        body.verifyWritten = [&] { return c.validates; };
        // The hooks capture the row and run inside this call, so the getters below are read only
        // once the body has finished.
        EXPECT_EQ(TpThreadedTask::runAndWait(body), c.code);
        EXPECT_EQ(body.saved(), c.saved);
        EXPECT_EQ(body.verified(), c.verified);
        if (c.targetAfter == nullptr) {
            EXPECT_FALSE(exists(target));
        } else {
            EXPECT_EQ(contents(target), c.targetAfter);
        }
        EXPECT_EQ(exists(temporary), c.temporaryLeft);
        if (std::string(c.targetName) == "a.TIF") {
            EXPECT_EQ(contents(lower), "old") << "another file on Linux";
        }
        ::chmod(lower.c_str(), 0644);
    }
}

TEST_F(SaveBodyTest, TheCaptionFollowsThePhaseAndTheSizeTestTheSettings) {
    omImageFileDescriptor descriptor;
    TpThreadedTaskSaveFile save(descriptor, IString(), true);
    EXPECT_EQ(save.title(), IString(u"Saving..."));
    TpThreadedTaskSaveFile exporting(descriptor, IString(), true, 4, true);
    EXPECT_EQ(exporting.title(), IString(u"Export..."));
    TpThreadedTaskSaveFile quiet(descriptor, IString(), false);
    // The third number multiplies the area. Saving asks for a dialog from 4000 x 4000 x 1 =
    // 16,000,000 upwards, and 3999 x 4000 = 15,996,000 stays below. Opening starts at 3000 x 6000
    // x 2 = 36,000,000, and 5999 x 6000 = 35,994,000 stays below.
    const TpThreadedTaskWithProgress::Info big{4000, 4000, 1}, small{3999, 4000, 1};
    EXPECT_TRUE(save.wantsProgressDialog(big));
    EXPECT_FALSE(save.wantsProgressDialog(small));
    // The size alone would be enough here; the false given as third constructor argument keeps the
    // dialog away.
    EXPECT_FALSE(quiet.wantsProgressDialog(big));
    TpThreadedTaskOpenFile open(descriptor);
    EXPECT_EQ(open.title(), IString(u"Opening..."));
    EXPECT_FALSE(open.wantsProgressDialog({5999, 6000, 1}));
    EXPECT_TRUE(open.wantsProgressDialog({3000, 6000, 2}));
    // Validation shows "Verifying..." while it runs.
    omUserPreference::registerBool(u"Save Validation", false, 0) = true;
    const std::string temporary = folder + "/scratch/v.tif";
    descriptor.fileName = wide(temporary);
    TpThreadedTaskSaveFile validated(descriptor, wide(folder + "/v.tif"), true);
    validated.writeFile = [&](omImageFileDescriptor& d) { return put(d.fileName.asUTF8(), "x"), true; };
    IString during;
    // The caption is caught from inside the hook because it belongs to that phase only. If the
    // hook were never called, during would stay empty and the comparison below would fail.
    validated.verifyWritten = [&] { return during = validated.title(), true; };
    EXPECT_EQ(TpThreadedTask::runAndWait(validated), 0);
    EXPECT_EQ(during, IString(u"Verifying..."));
}

// The negative half tells this rounding from adding 0.5 and flooring, which turns -1.5 into -1.
// The 2.5 tells it from rounding to even, which gives 2.
TEST(ImportPlacement, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(TpThreadedTaskImportImages::roundHalfAway((1920.0 - 800) / 2), 560);
    EXPECT_EQ(TpThreadedTaskImportImages::roundHalfAway((1080.0 - 600) / 2), 240);
    EXPECT_EQ(TpThreadedTaskImportImages::roundHalfAway(-0.5 * 3), -2);
    EXPECT_EQ(TpThreadedTaskImportImages::roundHalfAway(2.5), 3);
}

}  // namespace
