/*
 * Runs the twelve picture slots against a real folder on disk: built-in pictures, imports, damaged
 * or misleading descriptions, the clipboard, colour extraction and shutdown. Pictures enter
 * through the model, which stores them in the folder beside one JSON description per slot, and the
 * tests read those files back to compare disk and model. Model and IO object are single instances
 * shared by all the tests, so each test empties the folder and loads again. Shutting the model
 * down cannot be undone, so the test that does it has to run last.
 */
#include "UI/Colors/Editors/CustomColorImages.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "UI/Colors/Editors/CustomColorImagesIO.h"

namespace {

// Finds the description by its file name, padded to two digits as in image_03.json. A missing or
// unreadable file gives an empty object, whose values all read as empty strings.
QJsonObject description(const QString& folder, int slot) {
    QFile file(QStringLiteral("%1/image_%2.json").arg(folder).arg(slot, 2, 10, QLatin1Char('0')));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Writes the bytes as given, so broken JSON can be planted too. A failed ASSERT leaves only this
// helper, not the calling test.
void writeDescription(const QString& folder, const QString& file, const QByteArray& json) {
    QFile out(folder + QLatin1Char('/') + file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(json);
}

// Every test starts from an empty "ImageSets" folder, loaded: the three built-in pictures.
class CustomColorImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        io = TpCustomColorImagesIO::instance();
        model = TpCustomColorImages::instance();
        // A failure here skips the test body, so a test that runs after the shutdown reports that
        // instead of a string of odd errors.
        ASSERT_FALSE(model->isShutDown());
        folder = io->folder();
        // With the folder gone, load() has to create it again and put the built-in set in place.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(io->load());
        // Destroys objects left to deleteLater(), which could otherwise linger, as no event loop
        // runs between tests.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString names() const {
        QStringList list;
        // An empty slot reads "-" while an object with an empty name reads as nothing, so the
        // joined string tells the two apart.
        for (int i = 0; i < TpCustomColorImages::kSlotCount; ++i)
            list.append(model->at(i) ? model->at(i)->name() : QStringLiteral("-"));
        return list.join(QLatin1Char(','));
    }

    TpCustomColorImagesIO* io = nullptr;
    TpCustomColorImages* model = nullptr;
    QString folder;
    // Lies outside the model's folder and is removed with the fixture, so source pictures never
    // mix with stored ones.
    QTemporaryDir scratch;
};

TEST_F(CustomColorImagesTest, FirstStartDeploysTheThreeBuiltInSlots) {
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"image_00.json", "image_00.png", "image_01.json", "image_01.png", "image_02.json",
                                  "image_02.png", "meta.json"}));
    EXPECT_EQ(names(), "Sunsets,Pigments in Water,Sample Color Study,-,-,-,-,-,-,-,-,-");
    EXPECT_TRUE(io->isDefaultImagesDeployed());
    // Empty slots count as rows too, so the number does not depend on how many pictures there are.
    EXPECT_EQ(model->rowCount(), 12);
    EXPECT_EQ(model->data(model->index(1), TpCustomColorImages::kModelDataRole).value<TpCustomColorImage*>(),
              model->at(1));

    // A user's own picture in place of a built-in one stays when the set is copied again.
    QFile::remove(folder + "/meta.json");
    QFile::remove(folder + "/image_00.png");
    QImage own(5, 5, QImage::Format_RGB32);
    own.fill(Qt::green);
    ASSERT_TRUE(own.save(folder + "/image_00.png"));
    io->load();
    EXPECT_EQ(QImage(folder + "/image_00.png").size(), QSize(5, 5));
}

TEST_F(CustomColorImagesTest, ImportedPicturesAreStoredWithinTheSizeLimit) {
    struct Case {
        QSize size, stored;
    };
    // The longer side is brought down to 2048 and the other follows: 3000 * 2048 / 4000 = 1536,
    // and 1000 * 2048 / 5000 = 409.6, rounded to 410. Pictures already within the limit keep their
    // size.
    const Case cases[] = {{{4000, 3000}, {2048, 1536}}, {{1000, 5000}, {410, 2048}}, {{2048, 2048}, {2048, 2048}},
                          {{300, 200}, {300, 200}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        QImage picture(c.size, QImage::Format_RGB32);
        picture.fill(QColor(20, 120, 220));
        const QString source = scratch.filePath("Harbour.png");
        ASSERT_TRUE(picture.save(source));
        // A URL string is passed here and a plain path further down; both are accepted. The slot's
        // name comes from the file name without its ending.
        TpCustomColorImage* image = model->loadImage(3, QUrl::fromLocalFile(source).toString());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->name(), "Harbour");
        EXPECT_EQ(QImageReader(image->path()).size(), c.stored);
    }
    // Every slot has its description now; the built-in ones lost their translations.
    EXPECT_EQ(description(folder, 3), (QJsonObject{{"slot", 3}, {"name", "Harbour"}, {"image", "image_03.png"}}));
    EXPECT_EQ(description(folder, 9), (QJsonObject{{"slot", 9}, {"name", ""}, {"image", ""}}));
    EXPECT_FALSE(description(folder, 0).contains("localizations"));

    // The same file twice gives two URLs; an unreadable one or a slot out of range changes nothing.
    const QUrl first = model->at(3)->url();
    model->loadImage(3, scratch.filePath("Harbour.png"));
    EXPECT_NE(model->at(3)->url(), first);
    // The ending says PNG but the content is text, so the import must fail on the content and
    // leave slot 4 empty.
    QFile text(scratch.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    EXPECT_EQ(model->loadImage(4, scratch.filePath("notes.png")), nullptr);
    EXPECT_EQ(model->at(4), nullptr);
    // Slots run from 0 to 11, so 12 and -1 are the nearest values outside on either side.
    EXPECT_EQ(model->loadImage(12, scratch.filePath("Harbour.png")), nullptr);
    EXPECT_EQ(model->loadImage(-1, scratch.filePath("Harbour.png")), nullptr);
}

TEST_F(CustomColorImagesTest, HostileDescriptionsAreRefused) {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(scratch.filePath("outside.png")));
    ASSERT_TRUE(picture.save(folder + "/inside.png"));
    // Two links inside the folder: one leads out of it and is refused, the other stays within and
    // is accepted, so the link's target decides and not where the link lies.
    ASSERT_TRUE(QFile::link(scratch.filePath("outside.png"), folder + "/link.png"));
    ASSERT_TRUE(QFile::link(folder + "/inside.png", folder + "/near.png"));
    const struct {
        const char* image;
        bool accepted;
    } cases[] = {{"../outside.png", false}, {"/etc/passwd", false},      {"sub/inside.png", false},
                 {"sub\\\\inside.png", false}, {"link.png", false},       {"missing.png", false},
                 {"inside.png", true},         {"near.png", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        // picturePath answers with an empty string for a name it refuses.
        EXPECT_EQ(!io->picturePath(QString::fromUtf8(c.image)).isEmpty(), c.accepted);
    }
    QDir(folder).remove("link.png");

    // The picture named here does exist, so it is its place outside the folder that gets the
    // description refused.
    writeDescription(folder, "image_05.json", R"({"slot": 5, "name": "Away", "image": "../outside.png"})");
    writeDescription(folder, "image_06.json", R"({"slot": 12, "name": "Twelve", "image": "inside.png"})");
    // The slot written inside the file counts, not the number in the file name.
    writeDescription(folder, "image_07.json", R"({"slot": 2, "name": "Later", "image": "inside.png"})");
    writeDescription(folder, "image_08.json", R"({"name": "No slot"})");
    writeDescription(folder, "image_09.json", "{ not json");
    writeDescription(folder, "image_10.json", R"({"slot": 10, "name": "Plain", "image": ""})");
    // Leading spaces are valid JSON, so only the size of more than 70 KB can be the reason for
    // refusing this one.
    writeDescription(folder, "image_11.json", QByteArray(70 * 1024, ' ') + R"({"slot": 11, "name": "Big"})");
    io->load();
    // image_07.json comes after image_02.json and takes slot 2; a description naming no picture holds
    // an object that is not valid.
    EXPECT_EQ(names(), "Sunsets,Pigments in Water,Later,-,-,-,-,-,-,-,Plain,-");
    model->setCurrentImageIndex(10);
    EXPECT_FALSE(model->currentImageValid());
    EXPECT_EQ(model->currentImageName(), "Plain");
}

TEST_F(CustomColorImagesTest, CurrentSlotPropertiesAndClipboard) {
    QSignalSpy index(model, &TpCustomColorImages::currentImageIndexChanged);
    QSignalSpy name(model, &TpCustomColorImages::currentImageNameChanged);
    model->setCurrentImageIndex(1);
    model->setCurrentImageIndex(1);
    // Selecting the slot that is already current emits the signal again.
    EXPECT_EQ(index.count(), 2);
    EXPECT_TRUE(model->currentImageValid());
    EXPECT_EQ(model->currentImageUrl(), model->at(1)->url());
    model->setCurrentImageName("Pigments");
    EXPECT_EQ(model->at(1)->name(), "Pigments");

    model->setCurrentImageIndex(6);
    // Drops what the change of slot may have emitted, so the count below belongs to the rename
    // alone.
    name.clear();
    model->setCurrentImageName("nothing here");
    // Renaming an empty slot stores nothing but still emits, so a listener reads the name again
    // and finds it empty.
    EXPECT_EQ(name.count(), 1);
    EXPECT_TRUE(model->currentImageName().isEmpty());
    EXPECT_TRUE(model->currentImageUrl().isEmpty());
    EXPECT_FALSE(model->currentImageValid());

    QSignalSpy clipboard(model, &TpCustomColorImages::imageDataOnClipboardChanged);
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(picture);
    // The clipboard's change is reported through the event loop, so the test waits for the signal
    // before it reads the property.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard.count() > 0; }));
    EXPECT_TRUE(model->imageDataOnClipboard());
    model->setImageFromClipboard(6);
    ASSERT_NE(model->at(6), nullptr);
    // A clipboard picture has no file name to take a name from, so it gets this fixed one.
    EXPECT_EQ(model->at(6)->name(), "Unnamed");
    EXPECT_EQ(description(folder, 6).value("name").toString(), "Unnamed");
    EXPECT_EQ(QImage(model->at(6)->path()).size(), QSize(30, 20));
    QGuiApplication::clipboard()->setText("words");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->imageDataOnClipboard(); }));

    // Clearing leaves the picture file but writes an empty description; an empty slot writes nothing.
    const QString stored = model->at(6)->path();
    model->clearImage(6);
    EXPECT_EQ(model->at(6), nullptr);
    EXPECT_TRUE(QFile::exists(stored));
    EXPECT_EQ(description(folder, 6).value("image").toString(), "");
    // With the description removed by hand, its absence after the second clearImage proves that
    // nothing was written.
    QFile::remove(folder + "/image_06.json");
    model->clearImage(6);
    EXPECT_FALSE(QFile::exists(folder + "/image_06.json"));
}

TEST_F(CustomColorImagesTest, ExtractionFromASlotArrivesThroughTheSignals) {
    QSignalSpy state(model, &TpCustomColorImages::extractionStateChanged);
    QSignalSpy colors(model, &TpCustomColorImages::colorsExtracted);
    model->extractColorsFromImage(5, 12, TpCustomColorImages::Frequency, TpCustomColorImages::RGB, 5);
    model->extractColorsFromImage(12, 12, TpCustomColorImages::Frequency, TpCustomColorImages::RGB, 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(state.count(), 0);  // empty or missing slots start nothing

    model->extractColorsFromImage(2, 12, TpCustomColorImages::Frequency, TpCustomColorImages::RGB, 5);
    // Read before any events are processed: the request itself already sets the progress back to
    // 0.
    EXPECT_EQ(model->extractionProgress(), 0);
    // The state changes twice, at the start and at the end, so waiting for both means the
    // extraction is over and not merely delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return colors.count() == 1 && state.count() == 2; }, 20000));
    const auto list = colors.at(0).at(0).value<QList<QColor>>();
    EXPECT_GE(list.size(), 1);
    EXPECT_LE(list.size(), 12);
    EXPECT_EQ(model->extractionProgress(), 100);
}

// Last: the model is shut down for the rest of the program.
TEST_F(CustomColorImagesTest, ZzShutdownKeepsTheDescriptionsAtTheSecondCall) {
    model->setCurrentImageIndex(0);
    // The rename lives only in memory at this point, so finding it on disk later shows that
    // shutdown() wrote it.
    model->setCurrentImageName("Evening");  // not on disk yet
    model->shutdown();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(description(folder, 0).value("name").toString(), "Evening");
    EXPECT_EQ(description(folder, 1).value("name").toString(), "Pigments in Water");
    // The model is empty by now. A second call that saved again would overwrite every description
    // with an empty one, so names and picture files must still be there afterwards.
    model->shutdown();
    EXPECT_EQ(description(folder, 0).value("name").toString(), "Evening");
    EXPECT_EQ(description(folder, 1).value("image").toString(), "image_01.png");
}

}  // namespace
