/*
 * Plays edits through a palette and compares its colours, nine tiles, flags and signals with what
 * a plain list of colours would give. Watched builds a set, takes its first palette and puts spies
 * on both, so that a test can clear the spies, make one edit and count what that edit announced.
 * One test makes random edits while Qt's model tester watches the palette's model. The others pin
 * down the empty palette, the step from 59 to 60 colours, the last transparent colour going away,
 * and indexes outside the list.
 */
#include "Colors/Model/CustomColorPalette.h"

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "Colors/Model/CustomColorSet.h"

namespace {

// The tiles a palette must show for these colours: the first nine, filled up with white. Two
// colours give those two and seven whites; twelve give the first nine, as mid() takes no more than
// there are.
QList<QColor> nineTiles(const QList<QColor>& colors) {
    QList<QColor> tiles = colors.mid(0, 9);
    while (tiles.size() < 9) {
        tiles << QColor(Qt::white);
    }
    return tiles;
}

// A palette in a set of its own, with spies on what views and the set see.
struct Watched {
    // The order of the members matters: the palette comes out of the set and the spies need both,
    // so the set is built first and destroyed last.
    TpCustomColorSet set;
    TpCustomColorPalette* palette = set.palettes().first();
    QSignalSpy palettesChanged{&set, &TpCustomColorSet::palettesChanged};
    QSignalSpy canAdd{palette, &TpCustomColorPalette::canAddColorChanged};
    QSignalSpy transparent{palette, &TpCustomColorPalette::hasTransparentColorChanged};
    QSignalSpy tiles{palette, &TpCustomColorPalette::tileColorsChanged};

    // Call this right before the edit to be measured, or the counts still hold the signals of the
    // steps that prepared it.
    void clearSpies() {
        palettesChanged.clear();
        canAdd.clear();
        transparent.clear();
        tiles.clear();
    }
};

}  // namespace

TEST(CustomColorPalette, ANewPaletteIsEmptyWithNineWhiteTiles) {
    TpCustomColorSet set;
    TpCustomColorPalette* palette = set.palettes().first();
    EXPECT_EQ(palette->parent(), &set);
    EXPECT_EQ(palette->colorCount(), 0);
    EXPECT_EQ(palette->tileColors(), QList<QColor>(9, QColor(Qt::white)));
    EXPECT_TRUE(palette->canAddColor());
    EXPECT_FALSE(palette->hasTransparentColor());
    EXPECT_TRUE(palette->name().isEmpty());
    // What QML binds to: the model of every colour, and the plain list of nine.
    EXPECT_EQ(palette->property("colors").value<TpCustomColorModel*>(), palette->colors());
    EXPECT_EQ(palette->property("tileColors").value<QList<QColor>>().size(), 9);
    // 257 is Qt::UserRole + 1. It is the one role with a name, and QML delegates reach the colour
    // by that name.
    EXPECT_EQ(palette->colors()->roleNames(), (QHash<int, QByteArray>{{257, "color"}}));
}

// Random edits through the palette's invokables against a plain list: the model stays consistent for
// views at every step, and the palette's answers and signals follow the list.
TEST(CustomColorPalette, RandomEditsMatchAPlainListUnderTheModelTester) {
    // A fixed seed, so that a failing round and step come up again when the same build is run
    // again.
    QRandomGenerator random(20240607);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        Watched w;
        // Fatal ends the process at the first inconsistent model signal. Declared after w, the
        // tester goes before the model it watches.
        QAbstractItemModelTester tester(w.palette->colors(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        QList<QColor> reference;
        for (int step = 0; step < 150; ++step) {
            // About one colour in four has alpha 0, so the transparency flag turns both on and off
            // during a round.
            const QColor color(random.bounded(256), random.bounded(256), random.bounded(256),
                               random.bounded(4) == 0 ? 0 : 255);
            // Indexes a little outside the list too.
            const int index = random.bounded(-2, int(reference.size()) + 3);
            // Both states are taken before the edit, because only a comparison with the state
            // after it tells whether an edge was crossed.
            const bool hadRoom = reference.size() < 60;
            const bool hadTransparent = std::any_of(reference.begin(), reference.end(), [](const QColor& c) { return c.alpha() == 0; });
            w.clearSpies();
            bool edited = true;
            // Appending has two of the six values, which helps the list to grow against the
            // removals.
            switch (random.bounded(6)) {
            case 0:
            case 1:
                w.palette->addColor(color);
                reference.append(color);
                break;
            case 2:
                w.palette->insertColorAt(index, color);
                // Insertion is never refused: with four colours, index -2 inserts at 0 and index 6
                // at 4. So edited stays true here, unlike for removing and replacing.
                reference.insert(std::clamp(index, 0, int(reference.size())), color);
                break;
            case 3:
                w.palette->removeColorAt(index);
                // Worked out before the removal, which shortens the list the index is checked
                // against. An index equal to the size is already outside.
                edited = index >= 0 && index < reference.size();
                if (edited) {
                    reference.removeAt(index);
                }
                break;
            case 4:
                w.palette->setColorAt(index, color);
                edited = index >= 0 && index < reference.size();
                if (edited) {
                    reference[index] = color;
                }
                break;
            case 5: {
                QList<QColor> colors;
                // Up to 69 colours, so one call can jump over the limit of 60 in either direction.
                // An empty list put in place of an empty one still counts as an edit.
                for (int n = random.bounded(70); n > 0; --n) {
                    colors << QColor(random.bounded(256), 0, 0, random.bounded(3) == 0 ? 0 : 255);
                }
                w.palette->setColors(colors);
                reference = colors;
                break;
            }
            }
            ASSERT_EQ(w.palette->colorList(), reference);
            ASSERT_EQ(w.palette->colorCount(), reference.size());
            ASSERT_EQ(w.palette->colors()->rowCount(), reference.size());
            for (int i = 0; i < reference.size(); ++i) {
                ASSERT_EQ(w.palette->colorAt(i), reference.at(i));
                ASSERT_EQ(w.palette->colors()->data(w.palette->colors()->index(i), Qt::DisplayRole).value<QColor>(),
                          reference.at(i));
            }
            const bool hasTransparent = std::any_of(reference.begin(), reference.end(), [](const QColor& c) { return c.alpha() == 0; });
            ASSERT_EQ(w.palette->hasTransparentColor(), hasTransparent);
            ASSERT_EQ(w.palette->canAddColor(), reference.size() < 60);
            ASSERT_EQ(w.palette->tileColors(), nineTiles(reference));
            // One announcement to the set per edit, none for a refused one.
            ASSERT_EQ(w.palettesChanged.count(), edited ? 1 : 0);
            // The tiles are announced for an edit behind the ninth colour too, although the nine
            // stay the same.
            ASSERT_EQ(w.tiles.count(), edited ? 1 : 0);
            // Only a missing signal fails here; one too many passes. The exact counts are checked
            // in the next test.
            if (hadTransparent != hasTransparent) {
                ASSERT_GE(w.transparent.count(), 1);
            }
            if (hadRoom != (reference.size() < 60)) {
                ASSERT_GE(w.canAdd.count(), 1);
            }
        }
    }
}

TEST(CustomColorPalette, CapacityAndTransparencySignalsAtTheirEdges) {
    Watched w;
    QList<QColor> fiftyNine;
    for (int i = 0; i < 59; ++i) {
        fiftyNine << QColor(i, i, i);
    }
    w.palette->setColors(fiftyNine);
    EXPECT_TRUE(w.palette->canAddColor());
    w.clearSpies();
    w.palette->addColor(Qt::red);
    EXPECT_FALSE(w.palette->canAddColor());
    EXPECT_EQ(w.canAdd.count(), 1);
    // The limit is the callers': a 61st is taken.
    w.palette->addColor(Qt::blue);
    EXPECT_EQ(w.palette->colorCount(), 61);
    EXPECT_FALSE(w.palette->canAddColor());
    // 61 less two is 59, the first count below the limit again.
    w.palette->removeColorAt(0);
    w.palette->removeColorAt(0);
    EXPECT_TRUE(w.palette->canAddColor());
    // Replacing a colour never changes the count.
    w.clearSpies();
    w.palette->setColorAt(0, Qt::green);
    EXPECT_EQ(w.canAdd.count(), 0);

    w.palette->setColors({});
    w.palette->addColor(QColor(0, 0, 0, 0));
    w.palette->addColor(QColor(9, 9, 9, 0));
    EXPECT_TRUE(w.palette->hasTransparentColor());
    // One of the two colours with alpha 0 is still there, so the flag has to stay on.
    w.palette->removeColorAt(0);
    EXPECT_TRUE(w.palette->hasTransparentColor());
    w.clearSpies();
    // This replaces the last transparent colour, so the flag goes off and is announced once. The
    // opaque white that follows changes nothing about it and must stay silent.
    w.palette->setColorAt(0, Qt::black);
    EXPECT_FALSE(w.palette->hasTransparentColor());
    EXPECT_EQ(w.transparent.count(), 1);
    w.clearSpies();
    w.palette->setColorAt(0, Qt::white);
    EXPECT_EQ(w.transparent.count(), 0);

    QList<QColor> seventy(70, QColor(Qt::red));
    w.palette->setColors(seventy);
    EXPECT_EQ(w.palette->colorCount(), 70);
    EXPECT_FALSE(w.palette->canAddColor());
}

TEST(CustomColorPalette, IndexesOutsideTheListChangeAndEmitNothing) {
    Watched w;
    w.palette->addColor(Qt::red);
    w.clearSpies();
    // With a single colour in the list, 1 is the first index past the end.
    for (int index : {-1, 1, 1000}) {
        EXPECT_FALSE(w.palette->colorAt(index).isValid());
        w.palette->removeColorAt(index);
        w.palette->setColorAt(index, Qt::blue);
        EXPECT_FALSE(w.palette->colors()->data(w.palette->colors()->index(index), Qt::UserRole + 1).isValid());
    }
    EXPECT_EQ(w.palette->colorList(), QList<QColor>{QColor(Qt::red)});
    EXPECT_EQ(w.palettesChanged.count(), 0);
    EXPECT_EQ(w.tiles.count(), 0);
    // Insertion brings the index into the list: the pages pass the index before which a drop landed.
    w.palette->insertColorAt(-5, Qt::green);
    // The list is green, red by now, so 99 is brought down to 2 and blue lands at the end.
    w.palette->insertColorAt(99, Qt::blue);
    EXPECT_EQ(w.palette->colorList(), (QList<QColor>{QColor(Qt::green), QColor(Qt::red), QColor(Qt::blue)}));
    // The invokables are what QML calls.
    ASSERT_TRUE(QMetaObject::invokeMethod(w.palette, "addColor", Q_ARG(QColor, QColor(Qt::cyan))));
    int count = 0;
    // The call goes by name through the meta-object, so it fails if the method is not invokable.
    // Three colours and the cyan make four, and the 0 set before cannot pass for an answer.
    ASSERT_TRUE(QMetaObject::invokeMethod(w.palette, "colorCount", Q_RETURN_ARG(int, count)));
    EXPECT_EQ(count, 4);
}
