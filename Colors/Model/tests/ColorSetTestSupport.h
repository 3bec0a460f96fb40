#pragma once
// The colour-set list as a fresh start has it: empty, current index 0, in a data folder of its own.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include "Colors/Model/CustomColorSets.h"
#include "ColorTestSupport.h"

namespace colortest {

class ColorSetsTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    void reset() {
        sets->clear();
        sets->setCurrentIndex(0);
        // Sets that destroyColorSet let go are deleted by the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString userColors() const { return folder.file("userColors.json"); }

    // A set object of the file format with palettes of the given colours.
    static QJsonObject setObject(const QString& name, const QList<QStringList>& palettes, int version = 1) {
        QJsonArray entries;
        for (int i = 0; i < palettes.size(); ++i) {
            QJsonObject palette;
            palette.insert("name", QStringLiteral("P%1").arg(i));
            palette.insert("localizations", QJsonObject{{"de", QStringLiteral("D%1").arg(i)}});
            palette.insert("colors", QJsonArray::fromStringList(palettes.at(i)));
            entries.append(palette);
        }
        QJsonObject object;
        object.insert("version", version);
        object.insert("name", name);
        object.insert("localizations", QJsonObject{{"en", name + " (en)"}});
        object.insert("colorsets", entries);
        return object;
    }
    static QByteArray text(const QJsonObject& object) { return QJsonDocument(object).toJson(); }
    static QByteArray text(const QJsonArray& array) { return QJsonDocument(array).toJson(); }

    QStringList setNames() const {
        QStringList names;
        for (const TpCustomColorSet* set : sets->list()) {
            names << set->name();
        }
        return names;
    }

    // Named as a real data folder is, so that the previous version's folder lies beside it.
    DataFolder folder{QStringLiteral("Quillstead/9.0")};
    TpCustomColorSets* sets = TpCustomColorSets::instance();
    TpCustomColorSetIO& io = TpCustomColorSetIO::instance();
};

}  // namespace colortest
