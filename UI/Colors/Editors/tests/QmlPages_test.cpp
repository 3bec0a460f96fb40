// Every QML file of the Controls and ColorEditor modules loads and instantiates under the software
// backend with the editor window as "backend", and not one warning is written: binding loops, type
// errors and missing files fail the test as well.
#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>

#include <gtest/gtest.h>

#include <memory>

#include "UI/Colors/Editors/ColorEditorWindow.h"

namespace {

QStringList g_warnings;

void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // The offscreen platform's notes on window masks and raising are not the pages'.
    if (type != QtDebugMsg && type != QtInfoMsg && !message.startsWith("This plugin does not support")) {
        g_warnings << message;
    }
}

class QmlPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_warnings.clear();
        previous = qInstallMessageHandler(collect);
    }
    void TearDown() override { qInstallMessageHandler(previous); }
    QtMessageHandler previous = nullptr;
};

TEST_F(QmlPagesTest, TheEditorPageLoadsWithoutAWarning) {
    auto window = std::make_unique<TpQColorEditorWindow>();
    ASSERT_NE(window->quickWidget(), nullptr);
    EXPECT_EQ(window->quickWidget()->status(), QQuickWidget::Ready);
    ASSERT_NE(window->quickWidget()->rootObject(), nullptr);
    window->resize(204, 575);
    window->show();
    QCoreApplication::processEvents();
    // Walk the states the pages bind to.
    window->setPreviewColor(QColor(128, 128, 128));
    window->setHslHue(200);
    window->setEditorMode(TpQColorEditorWindow::Transparency);
    window->setEditorMode(TpQColorEditorWindow::Random);
    window->setPinnedGradient(TpQColorEditorWindow::PinnedCustom2);
    window->setHarmonyMode(TpQColorEditorWindow::Tetradic);
    QCoreApplication::processEvents();
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join("\n").toStdString();
}

TEST_F(QmlPagesTest, EveryComponentInstantiates) {
    auto window = std::make_unique<TpQColorEditorWindow>();
    QQmlEngine* engine = window->quickWidget()->engine();
    int files = 0;
    for (const char* folder : {":/qml/Controls", ":/qml/ColorEditor"}) {
        QDirIterator it(QString::fromLatin1(folder), {"*.qml"});
        while (it.hasNext()) {
            const QString path = it.next();
            ++files;
            QQmlComponent component(engine, QUrl("qrc" + path));
            std::unique_ptr<QObject> object(component.create(window->quickWidget()->rootContext()));
            EXPECT_NE(object, nullptr) << path.toStdString() << ": " << component.errorString().toStdString();
            if (auto* item = qobject_cast<QQuickItem*>(object.get())) {
                item->setParentItem(window->quickWidget()->rootObject());
            }
            QCoreApplication::processEvents();
        }
    }
    EXPECT_EQ(files, 20 + 21);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join("\n").toStdString();
}

TEST_F(QmlPagesTest, TheNativeTypesCannotBeCreatedFromQml) {
    auto window = std::make_unique<TpQColorEditorWindow>();
    qInstallMessageHandler(previous);
    for (const char* type : {"QmlWindow", "ColorEditor"}) {
        QQmlComponent component(window->quickWidget()->engine());
        component.setData(QByteArray("import QtQuick 2.15\nimport Controls 1.0\n") + type + " {}\n", QUrl());
        EXPECT_TRUE(component.isError()) << type;
        EXPECT_NE(component.errorString().indexOf("Created by C++."), -1) << component.errorString().toStdString();
    }
}

}  // namespace
