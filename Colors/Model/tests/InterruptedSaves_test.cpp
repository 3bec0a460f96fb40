// Every writer of the colour data against a disk that fills up half-way: the old file stays whole, no
// temporary file is left, the failure is reported, and with room again the same save goes through.

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>

#include "ColorSetTestSupport.h"
#include "Colors/Model/ColorHistory.h"
#include "Colors/Model/ColorPresets.h"
#include "Colors/Model/UserGradients.h"

using colortest::Messages;
using colortest::readBytes;
using colortest::writeBytes;

namespace {

class InterruptedSaves : public colortest::ColorSetsTest {};

}  // namespace

// Runs five writers through the same steps: put an old file in place, let a save fail part-way,
// compare the folder, then save again without the limit.
TEST_F(InterruptedSaves, KeepTheOldFileWhole) {
    ASSERT_TRUE(io.read(sets, ":/colors/Preset_Greys.qecolors"));
    TpColorHistory* history = TpColorHistory::instance();
    // Far more colours than a real need, so that the file grows past the limit of 2048 bytes set
    // below. The gradients are filled for the same reason.
    history->setColors(QList<QColor>(400, QColor(Qt::red)));
    TpUserGradients gradients;
    gradients.setColors(QList<QList<QColor>>(60, {QColor(Qt::red), QColor(Qt::blue)}));
    TpColorPresetIO presetFile;
    ASSERT_TRUE(presetFile.setFolder(omOS::Filename(omString::IString(u"interrupted-saves"))));
    const QString presetPath = QString::fromStdU16String(std::u16string(presetFile.file().path().c_str()));

    const QByteArray old = "old and whole\n";
    struct Writer {
        const char* name;
        QString path;
        std::function<bool()> write;
        // Null for a writer whose warning is not checked here; its failure shows in the return
        // value alone.
        const char* warning;
    };
    const Writer writers[] = {
        {"userColors.json", userColors(), [&] { return io.writeSets(sets, userColors()); },
         "could not write custom colors file"},
        {"an export", folder.file("export.qecolors"),
         [&] { return io.writeSet(sets->list().first(), folder.file("export.qecolors")); },
         "could not write custom colors file"},
        {"colorHistory.json", folder.file("colorHistory.json"),
         [&] { return writeColorHistoryFile(history, folder.file("colorHistory.json")); }, "could not write JSON file"},
        {"userGradients.json", folder.file("userGradients.json"),
         [&] { return writeUserGradientsFile(gradients, folder.file("userGradients.json")); },
         "could not write JSON file"},
        {"colorPresets.xml", presetPath, [&] { return presetFile.writePresets(TpColorPresets::instance()); }, nullptr},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        ASSERT_TRUE(writeBytes(writer.path, old));
        const QString where = QFileInfo(writer.path).path();
        // Listed after the old file is written and before the failing save, so a leftover
        // temporary file would show as an extra name.
        const QStringList before = colortest::filesIn(where);
        Messages messages;
        {
            // The inner block ends the limit before the checks and the second save, which need to
            // write freely.
            colortest::FileSizeLimit limit(2048);
            ASSERT_TRUE(limit.active());
            EXPECT_FALSE(writer.write());
        }
        EXPECT_EQ(readBytes(writer.path), old);
        EXPECT_EQ(colortest::filesIn(where), before);
        if (writer.warning != nullptr) {
            const QByteArray leaf = QFileInfo(writer.path).fileName().toUtf8();
            // Counted before the second save, so the one warning belongs to the failed attempt.
            EXPECT_EQ(messages.count({writer.warning, leaf.constData()}), 1) << messages.text();
        }
        EXPECT_TRUE(writer.write());
        // Proves that a full save is larger than the limit, so the first attempt did break off
        // part-way.
        EXPECT_GT(readBytes(writer.path).size(), 2048);
    }
    // The history is a shared instance, and the 400 reds would otherwise reach later tests in the
    // same process.
    history->resetColors();
}
