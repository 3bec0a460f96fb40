/*
 * Exercises a list of colour sets through loading, creating, copying, replacing, destroying,
 * swapping and moving the current index. The tests act on the inherited `sets` and compare up to
 * three views of the result: the objects in memory, the signals caught by record() or a spy, and
 * userColors.json queried with jq. The current index is shared with a user preference, so it can
 * change without going through the list. Many edits write the file at once, which is why the disk
 * is often checked without an explicit save.
 */
#include "Colors/Model/CustomColorSets.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QSignalSpy>

#include "ColorSetTestSupport.h"
#include "XML/UserPreferences.h"

using colortest::Messages;
using colortest::readBytes;
using colortest::writeBytes;

namespace {

class ColorSetList : public colortest::ColorSetsTest {
protected:
    // Three sets "A", "B", "C" with one red colour in palette 0, without saving.
    void makeThree() {
        for (const char* name : {"A", "B", "C"}) {
            TpCustomColorSet* set = sets->createColorSet(QString::fromLatin1(name));
            // EditsInsideASetSaveTheList counts on this one colour: it expects "ff0000,0000ff"
            // after adding blue.
            set->palettes().first()->setColors({QColor(Qt::red)});
        }
    }

    // The signals of the list, in the order they came.
    QStringList record(const std::function<void()>& action) {
        // The slots run directly inside the emitting call, so the list is complete when action()
        // returns. Signals caused by setup must be sent before record() is called, or they end up
        // in the result.
        QStringList order;
        QList<QMetaObject::Connection> connections;
        auto note = [&order](const char* name) { return [&order, name] { order << QString::fromLatin1(name); }; };
        connections << QObject::connect(sets, &TpCustomColorSets::listChanged, sets, note("list"));
        connections << QObject::connect(sets, &TpCustomColorSets::currentIndexChanged, sets, note("index"));
        connections << QObject::connect(sets, &TpCustomColorSets::currentSetChanged, sets, note("set"));
        connections << QObject::connect(sets, &TpCustomColorSets::isCurrentFirstChanged, sets, note("first"));
        connections << QObject::connect(sets, &TpCustomColorSets::isCurrentLastChanged, sets, note("last"));
        connections << QObject::connect(sets, &TpCustomColorSets::itemAdded, sets,
                                        [&order](int index) { order << QStringLiteral("added %1").arg(index); });
        action();
        // The slots hold a reference to the local `order`. Left connected, they would write to a
        // dead list on the next signal.
        for (const QMetaObject::Connection& c : connections) {
            QObject::disconnect(c);
        }
        return order;
    }

    // jq prints one quoted JSON string, so the quotes go before the split. Empty parts are
    // skipped: with sets A, B, C and an unnamed one, "A,B,C," gives three names. Compare list
    // sizes where unnamed sets matter.
    QStringList savedNames() {
        QByteArray names;
        colortest::jqHolds(userColors(), "map(.name)|join(\",\")", &names);
        return QString::fromUtf8(names.trimmed()).remove('"').split(',', Qt::SkipEmptyParts);
    }
};

}  // namespace

TEST_F(ColorSetList, AFirstStartReadsTheThreeBuiltInSetsAndWritesTheFile) {
    QSignalSpy index(sets, &TpCustomColorSets::currentIndexChanged);
    ASSERT_TRUE(sets->load());
    EXPECT_EQ(setNames(), (QStringList{"Basic", "Greys", "Variety"}));
    EXPECT_EQ(sets->currentIndex(), 0);
    EXPECT_EQ(sets->currentSet(), sets->list().first());
    EXPECT_GE(index.count(), 1);
    EXPECT_EQ(savedNames(), (QStringList{"Basic", "Greys", "Variety"}));
    EXPECT_TRUE(colortest::jqHolds(userColors(), R"(type=="array" and all(.[]; .version==1 and (.colorsets|length)==12))"));
    // Nothing to migrate: the record is written empty.
    EXPECT_TRUE(colortest::jqHolds(folder.file("Migrations.json"), R"(.files == [])"));

    // A second window opening in the same run keeps the list and the file as they are.
    const QByteArray written = readBytes(userColors());
    // The list is still filled here, and load() must then return true without reading or saving
    // again.
    ASSERT_TRUE(sets->load());
    EXPECT_EQ(setNames(), (QStringList{"Basic", "Greys", "Variety"}));
    EXPECT_EQ(readBytes(userColors()), written);

    // The next start reads the file it wrote.
    sets->clear();
    // The file now holds a set that is not built in, so the name "only" can come from nowhere but
    // the disk. The clear() before it is what makes load() read again.
    ASSERT_TRUE(writeBytes(userColors(), text(QJsonArray{setObject("only", {{"ff0000"}})})));
    ASSERT_TRUE(sets->load());
    EXPECT_EQ(setNames(), QStringList{"only"});
}

TEST_F(ColorSetList, LoadBringsAStoredIndexBackIntoTheList) {
    // Registering the same key twice gives the same int, so `stored` is the very value behind
    // currentIndex(). Assigning to it bypasses setCurrentIndex() and its signals, like a value
    // left by an earlier run.
    int& stored = omUserPreference::registerInt(u"Current Color Set", 0, 0);
    EXPECT_EQ(&stored, &omUserPreference::registerInt(u"Current Color Set", 0, 0));
    stored = 7;
    EXPECT_EQ(sets->currentIndex(), 7);
    ASSERT_TRUE(sets->load());
    // Three sets are loaded, so 7 is brought down to the last index, 2, and the preference itself
    // is corrected too.
    EXPECT_EQ(sets->currentIndex(), 2);
    EXPECT_EQ(stored, 2);
    EXPECT_TRUE(sets->isCurrentLast());
}

TEST_F(ColorSetList, AnUnreadableFileIsSetAsideBeforeAnythingIsSavedOverIt) {
    const QByteArray broken = text(QJsonArray{setObject("kept", {{"ff0000"}}), setObject("bad", {{"00ff00"}}, 2),
                                              setObject("lost", {{"0000ff"}})});
    ASSERT_TRUE(writeBytes(userColors(), broken));
    Messages messages;
    // Reading stops at the second entry. The set before it stays in the list and the one after it
    // is not taken, so false does not mean that the list is empty.
    EXPECT_FALSE(sets->load());
    EXPECT_EQ(setNames(), QStringList{"kept"});
    const QStringList aside = QDir(folder.path()).entryList({"userColors.json.unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << messages.text();
    // The copy must equal the file byte for byte, since "bad" and "lost" exist nowhere else once
    // the list is saved.
    EXPECT_EQ(readBytes(folder.file(aside.first())), broken);
    EXPECT_EQ(messages.count({"warning color.custom.sets:", "kept it as", "userColors.json.unreadable-"}), 1)
        << messages.text();
    // The first edit writes what is left; the user's file is still there beside it.
    sets->list().first()->palettes().first()->addColor(Qt::blue);
    // addColor() saves by itself and writes the list as it stands in memory, here one set.
    EXPECT_EQ(savedNames(), QStringList{"kept"});
    EXPECT_EQ(readBytes(folder.file(aside.first())), broken);

    // A second unreadable file gets a name of its own.
    sets->clear();
    ASSERT_TRUE(writeBytes(userColors(), "[{"));
    EXPECT_FALSE(sets->load());
    // Two matches show that the later copy did not replace the earlier one, even with both made in
    // the same test run.
    EXPECT_EQ(QDir(folder.path()).entryList({"userColors.json.unreadable-*"}, QDir::Files).size(), 2);
}

TEST_F(ColorSetList, CreatingAppendsWithoutChangingTheCurrentSet) {
    makeThree();
    // Done outside record(), so the signals of this move do not mix with those of the creation.
    sets->setCurrentIndex(1);
    QStringList order = record([&] {
        TpCustomColorSet* set = sets->createColorSet();
        // An ASSERT in here leaves the lambda and not the test; the checks after record() still
        // run.
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->parent(), sets);
        EXPECT_EQ(set->palettes().size(), 12);
        EXPECT_TRUE(set->name().isEmpty());
    });
    // The list's own connection of the index to the set signal runs before later listeners.
    EXPECT_EQ(order, (QStringList{"list", "added 3", "set", "index", "first", "last"}));
    // The index signal was recorded above although the number is still 1. A listener must read the
    // value and not take the signal as a move.
    EXPECT_EQ(sets->currentIndex(), 1);
    EXPECT_EQ(savedNames(), (QStringList{"A", "B", "C"}));  // the unnamed fourth gives no name

    // Copies of at most twelve palettes, named in the current language.
    QList<TpCustomColorPalette*> fifteen;
    // Parent and owner of the fifteen palettes. It is a set outside the list, so building them
    // does not touch `sets`.
    TpCustomColorSet holder;
    for (int i = 0; i < 15; ++i) {
        auto* palette = new TpCustomColorPalette(&holder);
        palette->setName(QStringLiteral("plain %1").arg(i));
        palette->addLocalizedName(QStringLiteral("english %1").arg(i), "en");
        // The red value carries the palette's position, so QColor(11, 0, 0) later proves that the
        // twelfth palette was copied from the twelfth.
        palette->setColors({QColor(i, 0, 0)});
        fifteen << palette;
    }
    TpCustomColorSet* copy = sets->createColorSet("copy", fifteen);
    // Positions 0 to 11 are taken and 12 to 14 are left out.
    ASSERT_EQ(copy->palettes().size(), 12);
    EXPECT_EQ(copy->palettes().at(11)->name(), "english 11");
    EXPECT_EQ(copy->palettes().at(11)->localizedNames(), fifteen.at(11)->localizedNames());
    EXPECT_EQ(copy->palettes().at(11)->colorList(), QList<QColor>{QColor(11, 0, 0)});
    // The palettes are new objects owned by the new set. Taking over the given ones would leave
    // them with two users and a parent that is about to go.
    EXPECT_NE(copy->palettes().at(0), fifteen.at(0));
    EXPECT_EQ(copy->palettes().at(0)->parent(), copy);
}

TEST_F(ColorSetList, ASetWithOnePaletteFilled) {
    makeThree();
    // The values just outside the valid 0 to 11. The refusal must come before a set is added, as
    // the size check after the loop shows.
    for (int bad : {-1, 12}) {
        EXPECT_EQ(sets->createColorSetAndPalette("x", bad, {QColor(Qt::red)}), nullptr);
    }
    EXPECT_EQ(sets->list().size(), 3);
    TpCustomColorSet* set = sets->createColorSetAndPalette("Picked", 3, {QColor(1, 2, 3), QColor(4, 5, 6)});
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->currentIndex(), 3);
    EXPECT_EQ(set->currentPalette()->colorList(), (QList<QColor>{QColor(1, 2, 3), QColor(4, 5, 6)}));
    EXPECT_EQ(set->palettes().size(), 12);
    EXPECT_EQ(set->palettes().at(3)->parent(), set);
    // The name passed in is also kept as one localized name, and the file has to show the same
    // single entry.
    EXPECT_EQ(set->localizedNames().size(), 1);
    // Colours are stored as six hex digits without alpha, so QColor(1, 2, 3) becomes "010203".
    EXPECT_TRUE(colortest::jqHolds(userColors(), R"(.[3].name=="Picked" and .[3].currentPalette==3 and)"
                                                 R"( (.[3].localizations|length)==1 and .[3].colorsets[3].colors==["010203","040506"])"));
}

TEST_F(ColorSetList, DuplicatingCopiesNamesColoursAndTheCurrentPalette) {
    makeThree();
    TpCustomColorSet* source = sets->list().at(1);
    source->addLocalizedName("Bee", "en");
    source->palettes().at(4)->setName("plain");
    source->palettes().at(4)->addLocalizedName("Fourth", "en");
    source->palettes().at(4)->setColors({QColor(9, 8, 7)});
    source->setCurrentIndex(4);
    // With three sets, 3 is the first index past the end. Neither refused call may add anything,
    // or the size below would not be 4.
    EXPECT_EQ(sets->duplicateColorSet(3), nullptr);
    EXPECT_EQ(sets->duplicateColorSet(-1), nullptr);
    TpCustomColorSet* copy = sets->duplicateColorSet(1);
    ASSERT_EQ(sets->list().size(), 4);
    EXPECT_EQ(sets->list().last(), copy);
    // The set's name() gives "B" beside its English name "Bee", while the copied palette's name()
    // gives the English "Fourth" and not "plain".
    EXPECT_EQ(copy->name(), "B");
    EXPECT_EQ(copy->localizedName("en"), "Bee");
    EXPECT_EQ(copy->currentIndex(), 4);
    EXPECT_EQ(copy->palettes().at(4)->name(), "Fourth");
    EXPECT_EQ(copy->palettes().at(4)->colorList(), source->palettes().at(4)->colorList());
    EXPECT_EQ(sets->currentIndex(), 0);
    EXPECT_TRUE(colortest::jqHolds(userColors(), ".[3].currentPalette == 4"));
}

TEST_F(ColorSetList, ReplacingAPaletteKeepsItsNames) {
    makeThree();
    TpCustomColorPalette* target = sets->list().at(2)->palettes().at(5);
    target->setName("keep");
    // Created after the setup, so it counts the replacements alone.
    QSignalSpy list(sets, &TpCustomColorSets::listChanged);
    sets->replaceColorSetPalette(3, 0, {QColor(Qt::red)});
    sets->replaceColorSetPalette(0, 12, {QColor(Qt::red)});
    EXPECT_EQ(list.count(), 0);
    sets->replaceColorSetPalette(2, 5, {QColor(1, 1, 1), QColor(2, 2, 2)});
    // One signal for the whole replacement, not one for each of the two colours.
    EXPECT_EQ(list.count(), 1);
    // The palette object stays and just takes new colours, so pointers to it remain valid and its
    // name survives.
    EXPECT_EQ(sets->list().at(2)->palettes().at(5), target);
    EXPECT_EQ(target->name(), "keep");
    EXPECT_EQ(target->colorCount(), 2);
    EXPECT_TRUE(colortest::jqHolds(userColors(), R"(.[2].colorsets[5].colors == ["010101", "020202"])"));
}

TEST_F(ColorSetList, DestroyingMovesTheCurrentIndexOnlyPastTheEnd) {
    struct Case {
        int current;
        int destroyed;
        QStringList names;
        int index;
    };
    const Case cases[] = {
        {2, 2, {"A", "B"}, 1},       // the current last set goes: the one before it
        {1, 0, {"B", "C"}, 1},       // a set before the current one: the index now names C
        {0, 2, {"A", "B"}, 0},
        {1, 5, {"A", "B", "C"}, 1},  // outside the list: nothing
        {1, -1, {"A", "B", "C"}, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.destroyed);
        reset();
        makeThree();
        sets->setCurrentIndex(test.current);
        // at() must not be called with an index outside the list, so those cases get a null
        // pointer and the final isNull() check holds for them from the start.
        QPointer<TpCustomColorSet> gone = test.destroyed >= 0 && test.destroyed < 3 ? sets->list().at(test.destroyed) : nullptr;
        sets->destroyColorSet(test.destroyed);
        EXPECT_EQ(setNames(), test.names);
        EXPECT_EQ(sets->currentIndex(), test.index);
        EXPECT_EQ(savedNames(), test.names);
        // A deferred delete waits for an event loop, and none runs in this test, so the posted
        // deletions are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(gone.isNull());
    }
    // The only set gives way to a new empty one.
    reset();
    sets->createColorSet("only");
    // Starts after "only" was created, so the single itemAdded counted below belongs to the
    // replacement set.
    QSignalSpy added(sets, &TpCustomColorSets::itemAdded);
    sets->destroyColorSet(0);
    ASSERT_EQ(sets->list().size(), 1);
    EXPECT_TRUE(sets->list().first()->name().isEmpty());
    EXPECT_EQ(sets->list().first()->palettes().size(), 12);
    EXPECT_EQ(added.count(), 1);
}

TEST_F(ColorSetList, SwappingClampsBothIndexesAndLeavesTheIndexAlone) {
    sets->swapSets(0, 1);  // an empty list: nothing
    makeThree();
    sets->setCurrentIndex(0);
    const QStringList order = record([&] { sets->swapSets(0, 99); });
    // The index stays 0 but now names C instead of A, and listChanged is the sole signal. Code
    // that follows the current set has to listen to it as well.
    EXPECT_EQ(order, QStringList{"list"});
    EXPECT_EQ(setNames(), (QStringList{"C", "B", "A"}));
    EXPECT_EQ(sets->currentSet()->name(), "C");
    EXPECT_EQ(savedNames(), (QStringList{"C", "B", "A"}));
    // -3 is raised to 0, so the set is swapped with itself and the order stays.
    sets->swapSets(-3, 0);
    EXPECT_EQ(setNames(), (QStringList{"C", "B", "A"}));
}

TEST_F(ColorSetList, TheCurrentIndexSignalsOnlyOnAChange) {
    makeThree();
    EXPECT_TRUE(record([&] { sets->setCurrentIndex(0); }).isEmpty());
    // Unlike load(), the setter takes an index past the end as it is. currentSet() is then null
    // and the set counts as neither first nor last, so callers must test for null.
    EXPECT_EQ(record([&] { sets->setCurrentIndex(5); }), (QStringList{"set", "index", "first", "last"}));
    EXPECT_EQ(sets->currentSet(), nullptr);
    EXPECT_FALSE(sets->isCurrentFirst());
    EXPECT_FALSE(sets->isCurrentLast());
    // QML writes the property.
    ASSERT_TRUE(sets->setProperty("currentIndex", 2));
    EXPECT_TRUE(sets->property("isCurrentLast").toBool());
    EXPECT_EQ(sets->property("currentSet").value<TpCustomColorSet*>(), sets->list().at(2));
    EXPECT_EQ(sets->property("list").value<QList<TpCustomColorSet*>>(), sets->list());
}

TEST_F(ColorSetList, EditsInsideASetSaveTheList) {
    makeThree();
    TpCustomColorSet* set = sets->list().at(0);
    // The text keeps the quotes of jq's JSON output, hence the escaped quotes in the expected
    // values.
    const auto savedRed = [&] {
        QByteArray out;
        colortest::jqHolds(userColors(), ".[0].colorsets[0].colors|join(\",\")", &out);
        return out.trimmed();
    };
    set->palettes().first()->addColor(QColor(0, 0, 255));
    EXPECT_EQ(savedRed(), "\"ff0000,0000ff\"");
    set->palettes().first()->removeColorAt(0);
    EXPECT_EQ(savedRed(), "\"0000ff\"");
    set->setCurrentIndex(6);
    EXPECT_TRUE(colortest::jqHolds(userColors(), ".[0].currentPalette == 6"));
    // A new name only reaches the file with the next save.
    set->setName("renamed");
    EXPECT_TRUE(colortest::jqHolds(userColors(), ".[0].name == \"A\""));
    set->palettes().first()->setColorAt(0, Qt::green);
    // Any save writes the whole list, so changing a colour also brings the pending name to the
    // file.
    EXPECT_TRUE(colortest::jqHolds(userColors(), ".[0].name == \"renamed\""));
}

TEST_F(ColorSetList, ClearAnnouncesTheEmptyListBeforeTheSetsGo) {
    makeThree();
    QPointer<TpCustomColorSet> first = sets->list().first();
    bool aliveWhenAnnounced = false;
    QObject::connect(sets, &TpCustomColorSets::listChanged, sets, [&] {
        // Listeners may still hold pointers to the sets, so the signal has to come when the list
        // is already empty but the objects still live.
        aliveWhenAnnounced = !first.isNull() && sets->list().isEmpty();
    });
    sets->clear();
    // The lambda refers to locals of this test and must be cut off before they go out of scope.
    QObject::disconnect(sets, &TpCustomColorSets::listChanged, sets, nullptr);
    EXPECT_TRUE(aliveWhenAnnounced);
    // Null straight after clear(), with no posted events delivered, unlike after
    // destroyColorSet().
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(sets->list().isEmpty());
}

TEST_F(ColorSetList, AResetGoesBackToTheBuiltInSets) {
    makeThree();
    // The file with A, B and C has to exist first; otherwise the reset would be no different from
    // a first start.
    ASSERT_TRUE(QFileInfo::exists(userColors()));
    sets->reset();
    EXPECT_EQ(setNames(), (QStringList{"Basic", "Greys", "Variety"}));
    EXPECT_EQ(savedNames(), (QStringList{"Basic", "Greys", "Variety"}));
}
