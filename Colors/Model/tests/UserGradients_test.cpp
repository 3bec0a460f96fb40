#include "Colors/Model/UserGradients.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtTest/QSignalSpy>

#include "ColorTestSupport.h"

using colortest::Messages;
using colortest::readBytes;
using colortest::writeBytes;

namespace {

using Gradients = QList<QList<QColor>>;

Gradients factory() {
    return {{QColor(255, 0, 0), QColor(0, 0, 255)},
            {QColor(0, 0, 255), QColor(255, 255, 0)},
            {QColor(255, 255, 0), QColor(255, 0, 0)},
            {QColor(255, 255, 255), QColor(0, 0, 0)}};
}

// The file's place is below the application-data location of this test's own folders.
class UserGradientsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QCoreApplication::setApplicationVersion(QStringLiteral("9.0"));
        path = userGradientsFilePath();
        QFile::remove(path);
    }
    void TearDown() override { QFile::remove(path); }

    QString path;
};

}  // namespace

TEST_F(UserGradientsTest, TheFactoryListIsWrittenOnTheFirstChange) {
    EXPECT_EQ(path, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/9.0/userGradients.json");
    EXPECT_TRUE(QFileInfo(QFileInfo(path).path()).isDir());
    TpUserGradients gradients;
    EXPECT_EQ(gradients.colors(), factory());
    EXPECT_EQ(gradients.property("colors").value<Gradients>(), factory());
    EXPECT_FALSE(QFileInfo::exists(path));

    QSignalSpy changed(&gradients, &TpUserGradients::colorsChanged);
    gradients.updateColors(4, Qt::black, Qt::white);
    gradients.updateColors(-1, Qt::black, Qt::white);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(path));

    // Invokable from the page, as QML calls it.
    ASSERT_TRUE(QMetaObject::invokeMethod(&gradients, "updateColors", Q_ARG(int, 0), Q_ARG(QColor, QColor(255, 0, 0)),
                                          Q_ARG(QColor, QColor(0, 255, 0, 128))));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(readBytes(path), "[\n"
                               "    [\n        \"#ffff0000\",\n        \"#8000ff00\"\n    ],\n"
                               "    [\n        \"#ff0000ff\",\n        \"#ffffff00\"\n    ],\n"
                               "    [\n        \"#ffffff00\",\n        \"#ffff0000\"\n    ],\n"
                               "    [\n        \"#ffffffff\",\n        \"#ff000000\"\n    ]\n"
                               "]\n");
    EXPECT_TRUE(colortest::jqHolds(path, R"(all(.[]; type=="array" and length==2 and all(.[]; type=="string")))"));

    // A half-transparent end survives a save and a read.
    TpUserGradients again;
    ASSERT_TRUE(readUserGradientsFile(again, path));
    EXPECT_EQ(again.colors().at(0).at(1), QColor(0, 255, 0, 128));
}

TEST_F(UserGradientsTest, AValidFileReplacesTheListAndIsWrittenAgain) {
    ASSERT_TRUE(writeBytes(path, R"([["black", "#ffffffff"]])"));
    TpUserGradients gradients;
    QSignalSpy changed(&gradients, &TpUserGradients::colorsChanged);
    ASSERT_TRUE(readUserGradientsFile(gradients, path));
    EXPECT_EQ(gradients.colors(), (Gradients{{QColor(0, 0, 0), QColor(255, 255, 255)}}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(readBytes(path), "[\n    [\n        \"#ff000000\",\n        \"#ffffffff\"\n    ]\n]\n");

    ASSERT_TRUE(writeBytes(path, "[]"));
    ASSERT_TRUE(readUserGradientsFile(gradients, path));
    EXPECT_TRUE(gradients.colors().isEmpty());
}

TEST_F(UserGradientsTest, ABrokenFileIsTakenNotAtAllAndSaysWhy) {
    QByteArray many = "[";
    for (int i = 0; i < 65; ++i) {
        many += i == 0 ? "[\"red\",\"blue\"]" : ",[\"red\",\"blue\"]";
    }
    many += "]";
    struct Case {
        const char* name;
        QByteArray text;
        const char* warning;
    };
    const Case cases[] = {
        {"three colours in the second", R"([["red", "blue"], ["red", "blue", "green"]])", "must contain two colors"},
        {"a string element", R"([["red", "blue"], "red"])", "must be an array"},
        {"an object root", R"({"gradients": []})", "must be an array"},
        {"not JSON", "[[", "invalid JSON in file"},
        {"65 gradients", many, "holds more than"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(writeBytes(path, test.text));
        TpUserGradients gradients;
        Messages messages;
        EXPECT_FALSE(readUserGradientsFile(gradients, path));
        EXPECT_EQ(gradients.colors(), factory());
        EXPECT_EQ(messages.count({"warning colors.gradients.io:", test.warning}), 1) << messages.text();
        EXPECT_EQ(readBytes(path), test.text);
    }
    QFile::remove(path);
    ASSERT_TRUE(colortest::makeFifo(path));
    TpUserGradients gradients;
    Messages messages;
    EXPECT_FALSE(readUserGradientsFile(gradients, path));
    EXPECT_EQ(messages.count({"is not a regular file"}), 1) << messages.text();
}
