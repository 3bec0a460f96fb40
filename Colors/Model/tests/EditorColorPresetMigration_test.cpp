/*
 * Checks the conversion of old flat-colour XML files into sets called "My Colors". Files are
 * written to the current data folder, to the previous version's folder or to both, then the
 * conversion runs either through sets->load() or directly through migrate(). Converted files are
 * noted by path in a JSON record, which keeps a later run from converting them again. The tests
 * compare the palettes, the record, the logged warnings and, through inotify, the number of saves.
 */
#include "Colors/Model/EditorColorPresetMigration.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>

#include <sys/inotify.h>

#include "ColorSetTestSupport.h"
#include "Colors/Model/CustomColorSets.h"

using colortest::Messages;
using colortest::readBytes;
using colortest::writeBytes;

namespace {

// An old presets file of count flat colours, colour i being (i mod 256, 0, 0) at alpha 1.
QByteArray oldPresets(int count, const QByteArray& extra = QByteArray()) {
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<colorPresets version=\"1.0\">\n  <flatColors>\n";
    for (int i = 0; i < count; ++i) {
        // Six decimals are enough to get the byte back: colour 40 is written as 0.156863, and
        // times 255 that rounds to 40. From colour 256 on the values start over at 0.
        text += "    <flatColor id=\"" + QByteArray::number(i + 1) + "\" value=\"" +
                QByteArray::number((i % 256) / 255.0, 'f', 6) + ",0,0,1\"/>\n";
    }
    return text + "  </flatColors>\n" + extra + "</colorPresets>\n";
}

// Counts the times a file of the folder is replaced (written beside it and renamed over it).
class Replacements {
public:
    // The watch begins here, so create the object after any save that should not count. The name
    // is the bare file name, since inotify reports names relative to the watched folder.
    Replacements(const QString& folder, const QString& name) : m_name(name.toUtf8()) {
        // Non-blocking, so that the read in count() fails once the queue is empty instead of
        // waiting for more events.
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // IN_MOVED_TO reports renames into the folder. Writing straight into the file would not be
        // counted.
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO);
    }
    ~Replacements() { ::close(m_fd); }
    // Drains the waiting events and adds to the running total, so a second call gives the count
    // since construction and not since the last call.
    int count() {
        // The kernel places inotify_event records in this buffer, so it needs their alignment for
        // the cast below.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0) {
                return m_count;
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && m_name == event->name) {
                    ++m_count;
                }
                // Records vary in length. `len` covers the name with its padding, so header plus
                // `len` leads to the next record.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_count = 0;
};

class Migration : public colortest::ColorSetsTest {
protected:
    QString current() const { return TpEditorColorPresetMigration::currentFilePath(); }
    QString previous() const { return TpEditorColorPresetMigration::previousVersionFilePath(); }
    QString record() const { return TpEditorColorPresetMigration::recordFilePath(); }
    bool writePrevious(const QByteArray& text) {
        // The folder of the previous version is not there by default, and writing the file would
        // fail without it.
        QDir().mkpath(QFileInfo(previous()).path());
        return writeBytes(previous(), text);
    }
    QStringList recorded() const {
        QByteArray out;
        colortest::jqHolds(record(), R"(.files|join("\n"))", &out);
        QString text = QString::fromUtf8(out.trimmed());
        // jq returns one JSON string: mid() cuts its outer quotes, and the two characters
        // backslash and n become a real line break for the split. An empty record is just two
        // quotes and gives an empty list.
        text = text.mid(1, text.size() - 2).replace(QLatin1String("\\n"), QLatin1String("\n"));
        return text.split('\n', Qt::SkipEmptyParts);
    }
    QList<int> counts(const TpCustomColorSet* set) const {
        QList<int> list;
        for (const TpCustomColorPalette* palette : set->palettes()) {
            list << palette->colorCount();
        }
        return list;
    }
};

}  // namespace

TEST_F(Migration, ThePlacesAreTheDataFolderAndThePreviousVersionsBesideIt) {
    EXPECT_EQ(current(), folder.file("editorColorPreset.xml"));
    // This path starts at the root and not in the data folder, so the two files can exist side by
    // side under the same name.
    EXPECT_EQ(previous(), folder.root() + "/Quillstead/8.0/editorColorPreset.xml");
    EXPECT_EQ(record(), folder.file("Migrations.json"));
}

TEST_F(Migration, NothingToConvertWritesAnEmptyRecord) {
    TpEditorColorPresetMigration migration(sets);
    // False here means that nothing was converted, not that something failed; the record is
    // written all the same.
    EXPECT_FALSE(migration.migrate());
    EXPECT_TRUE(sets->list().isEmpty());
    EXPECT_TRUE(colortest::jqHolds(record(), R"(. == {"files": []})"));
}

TEST_F(Migration, AHundredColoursFillOneAndAHalfPalettesOnceAndTheSetBecomesCurrent) {
    ASSERT_TRUE(sets->load());  // Basic, Greys, Variety, nothing to convert yet
    // The first load has already written an empty record. The file must still be converted now,
    // because the record lists paths and is no mark that the conversion is over.
    ASSERT_TRUE(writeBytes(current(), oldPresets(100)));
    sets->clear();
    // Set up after the first load, whose own save would otherwise be counted too.
    Replacements saves(folder.path(), "userColors.json");
    Messages messages;
    ASSERT_TRUE(sets->load());
    ASSERT_EQ(setNames(), (QStringList{"Basic", "Greys", "Variety", "My Colors"}));
    EXPECT_EQ(sets->currentIndex(), 3);
    const TpCustomColorSet* mine = sets->list().at(3);
    // A palette takes 60 colours: 100 fill the first and leave 40 for the second.
    EXPECT_EQ(counts(mine), (QList<int>{60, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(mine->palettes().at(0)->colorAt(0), QColor(0, 0, 0));
    EXPECT_EQ(mine->palettes().at(0)->colorAt(59), QColor(59, 0, 0));
    // Position 39 of the second palette is colour 60 + 39 = 99, the last one.
    EXPECT_EQ(mine->palettes().at(1)->colorAt(39), QColor(99, 0, 0));
    EXPECT_EQ(recorded(), QStringList{current()});
    EXPECT_EQ(messages.count({"debug colors.custom.set.migrate.editorcolor:", "try to migrate from", "editorColorPreset.xml"}), 1)
        << messages.text();
    // The user-colours file is written once for the whole conversion.
    EXPECT_EQ(saves.count(), 1);
    EXPECT_TRUE(colortest::jqHolds(userColors(), R"(.[3].name=="My Colors" and (.[3].colorsets[1].colors|length)==40)"));

    // The next start finds the file recorded: no second "My Colors".
    sets->clear();
    // The old file is still in its place, so the record alone prevents a second conversion.
    ASSERT_TRUE(sets->load());
    EXPECT_EQ(setNames(), (QStringList{"Basic", "Greys", "Variety", "My Colors"}));
    EXPECT_EQ(recorded(), QStringList{current()});
    EXPECT_EQ(readBytes(current()), oldPresets(100));
}

TEST_F(Migration, EightHundredColoursFillTwelvePalettesAndTheRestIsDropped) {
    ASSERT_TRUE(writePrevious(oldPresets(800)));
    // Run without load(), so the list starts empty and holds just the converted set.
    TpEditorColorPresetMigration migration(sets);
    ASSERT_TRUE(migration.migrate());
    ASSERT_EQ(sets->list().size(), 1);
    EXPECT_EQ(counts(sets->list().first()), QList<int>(12, 60));
    // Twelve palettes of 60 hold colours 0 to 719. The last has red 719 - 512 = 207, and the other
    // 80 are dropped.
    EXPECT_EQ(sets->list().first()->palettes().at(11)->colorAt(59), QColor(719 % 256, 0, 0));
    EXPECT_EQ(recorded(), QStringList{previous()});
}

TEST_F(Migration, FilesInBothPlacesGiveTwoSetsAndTheFirstBecomesCurrent) {
    ASSERT_TRUE(writeBytes(userColors(), text(QJsonArray{setObject("old", {{"ff0000"}})})));
    ASSERT_TRUE(writeBytes(current(), oldPresets(2)));
    ASSERT_TRUE(writePrevious(oldPresets(3)));
    ASSERT_TRUE(sets->load());
    EXPECT_EQ(setNames(), (QStringList{"old", "My Colors", "My Colors"}));
    // Index 1 is the first set added behind "old", the one from the current folder. The second
    // conversion must not move it on.
    EXPECT_EQ(sets->currentIndex(), 1);
    // Both sets have the same name, so the counts of 2 and 3 tell which file each came from.
    EXPECT_EQ(sets->list().at(1)->palettes().first()->colorCount(), 2);
    EXPECT_EQ(sets->list().at(2)->palettes().first()->colorCount(), 3);
    EXPECT_EQ(recorded(), (QStringList{current(), previous()}));
}

TEST_F(Migration, ABrokenFileConvertsNothingOfItselfAndSaysWhy) {
    struct Case {
        const char* name;
        QByteArray text;
        const char* warning;
    };
    // In some cases the damage comes after valid colours or after the whole colour list. These too
    // must leave no set behind, so colours read before an error do not count.
    const Case cases[] = {
        {"another root", "<presets><flatColors/></presets>", "invalid start tag in file"},
        {"no element", "<?xml version=\"1.0\"?>", "invalid start tag in file"},
        {"three components", "<colorPresets><flatColors><flatColor value=\"1,0,0\"/></flatColors></colorPresets>",
         "invalid number of color components in 'flatColor' tag"},
        {"not well formed", "<colorPresets><flatColors><flatColor value=\"1,0,0,1\"></flatColors></colorPresets>",
         "XML error in 'flatColors' tag"},
        {"not well formed after the colours", "<colorPresets><flatColors/><other></colorPresets>",
         "XML error in 'flatColors' tag"},
        {"not well formed before the colours", "<colorPresets><other></colorPresets>",
         "XML error in 'colorPresets' tag"},
        {"an unknown entity", "<colorPresets><flatColors><flatColor value=\"&bomb;\"/></flatColors></colorPresets>",
         "XML error"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        reset();
        // Makes sure that the check for a missing record speaks about this case and not an earlier
        // one.
        QFile::remove(record());
        ASSERT_TRUE(writeBytes(current(), test.text));
        // The previous version's file is not looked at in that run.
        ASSERT_TRUE(writePrevious(oldPresets(1)));
        Messages messages;
        TpEditorColorPresetMigration migration(sets);
        EXPECT_FALSE(migration.migrate());
        EXPECT_TRUE(sets->list().isEmpty());
        // Without a record the broken file is tried again on the next run.
        EXPECT_FALSE(QFileInfo::exists(record()));
        EXPECT_EQ(messages.count({"warning colors.custom.set.migrate.editorcolor:", test.warning}), 1) << messages.text();
    }
}

TEST_F(Migration, AFailureInThePreviousFolderKeepsTheFirstConversionRecorded) {
    ASSERT_TRUE(writeBytes(current(), oldPresets(5)));
    ASSERT_TRUE(writePrevious("<broken/>"));
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        TpEditorColorPresetMigration migration(sets);
        // The first run converts the current file and then fails on the other; later runs skip the
        // recorded one and fail again. So false can come with a set added, and the record has to
        // be written despite the failure.
        EXPECT_FALSE(migration.migrate());
        // Converted once, however often the other file fails.
        EXPECT_EQ(sets->list().size(), 1);
        EXPECT_EQ(recorded(), QStringList{current()});
    }
}

TEST_F(Migration, TheColourTextsOfTheOldFile) {
    ASSERT_TRUE(writeBytes(current(), "<colorPresets version=\"1.0\">\n"
                                      "  <flatColors>\n"
                                      "    <flatColor id=\"1\" value=\"1,,0,0,0.5\"/>\n"
                                      "    <flatColor value=\" 0.5 , x, 1e300, nan\"/>\n"
                                      "    <flatColor value=\"-5,inf,-inf,1\"/>\n"
                                      "    <other><flatColor value=\"not read\"/></other>\n"
                                      "  </flatColors>\n"
                                      "  <flatColor value=\"0,0,1,1\"/>\n"
                                      "  <flatColors><flatColor value=\"skipped\"/></flatColors>\n"
                                      "</colorPresets>\n"));
    TpEditorColorPresetMigration migration(sets);
    ASSERT_TRUE(migration.migrate());
    const TpCustomColorPalette* palette = sets->list().first()->palettes().first();
    // Three colours from the first list and one after it. The values "not read" and "skipped" do
    // not have four components and would fail the file if they were read, so this also shows that
    // their elements are passed over.
    ASSERT_EQ(palette->colorCount(), 4);
    // An empty part is dropped before counting; alpha is kept in memory.
    EXPECT_EQ(palette->colorAt(0), QColor::fromRgbF(1, 0, 0, 0.5f));
    // A part that is no number counts as 0, the rest is held to 0..1.
    EXPECT_EQ(palette->colorAt(1), QColor::fromRgbF(0.5f, 0, 1, 0));
    // -5 and -inf are held to 0 and inf to 1.
    EXPECT_EQ(palette->colorAt(2), QColor::fromRgbF(0, 1, 0, 1));
    // A flatColor after its list is read too.
    EXPECT_EQ(palette->colorAt(3), QColor(0, 0, 255));
    // After a save and a read the colours are opaque.
    sets->save();
    // `palette` points into the list that is cleared here, so the check below fetches the palette
    // anew.
    sets->clear();
    ASSERT_TRUE(io.read(sets, userColors()));
    // The colour had alpha 0.5 in memory, but the file keeps just red, green and blue.
    EXPECT_EQ(sets->list().first()->palettes().first()->colorAt(0), QColor(255, 0, 0));
}

TEST_F(Migration, ARootWithoutColoursGivesAnEmptySetAndTheRecordTakesOnlyNames) {
    ASSERT_TRUE(writeBytes(current(), "<colorPresets><gradientColors/></colorPresets>"));
    ASSERT_TRUE(writeBytes(record(), R"({"files": [5, null, "/elsewhere/editorColorPreset.xml"], "other": 1})"));
    TpEditorColorPresetMigration migration(sets);
    // A proper root is enough for success: the set is added with twelve empty palettes, and the
    // file is recorded so that it is not converted again.
    ASSERT_TRUE(migration.migrate());
    ASSERT_EQ(sets->list().size(), 1);
    EXPECT_EQ(counts(sets->list().first()), QList<int>(12, 0));
    // The number and the null are dropped. The path of a file that this run does not deal with is
    // kept, and the new one goes behind it.
    EXPECT_EQ(recorded(), (QStringList{"/elsewhere/editorColorPreset.xml", current()}));
    EXPECT_TRUE(colortest::jqHolds(record(), R"(keys == ["files"])"));
}
