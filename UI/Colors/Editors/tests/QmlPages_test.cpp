// Every QML file of the Controls and ColorEditor modules loads and instantiates under the software
// backend with the editor window as "backend", and not one warning is written: binding loops, type
// errors and missing files fail the test as well.
#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>
#include <QtMath>

#include <cmath>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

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

// The window makes only what it shows: the current tab's panel, and the harmony and gradient pages'
// rows once a page is pushed. What is made later follows the editor's state as if made with the window,
// and stays.
TEST_F(QmlPagesTest, TabPanelsAndPageRowsAreMadeWhenFirstShownAndFollowTheEditor) {
    auto window = std::make_unique<TpQColorEditorWindow>();
    window->resize(204, 575);
    window->setHarmonyMode(TpQColorEditorWindow::Triadic);
    window->setPinnedGradient(TpQColorEditorWindow::PinnedSaturation);
    window->show();
    QCoreApplication::processEvents();
    QQuickItem* root = window->quickWidget()->rootObject();
    ASSERT_NE(root, nullptr);
    const auto made = [&](const char* name) { return root->findChild<QQuickItem*>(name) != nullptr; };
    EXPECT_TRUE(made("hslHue"));
    EXPECT_FALSE(made("hsvHue")) << "a panel whose tab was never shown is not made";
    // A click on a tab moves the tab bar.
    auto* tabs = root->findChild<QQuickItem*>("modeTabs");
    ASSERT_NE(tabs, nullptr);
    tabs->setProperty("currentIndex", 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(made("hsvHue"));
    EXPECT_TRUE(made("hslHue")) << "a panel once made stays";

    // The rows of a page by their text, with their pinned state (a repeater's rows are its parent's
    // child items only).
    const auto rows = [](QQuickItem* page) {
        std::map<QString, bool> found;
        std::vector<QQuickItem*> items{page};
        while (!items.empty()) {
            QQuickItem* item = items.back();
            items.pop_back();
            const QVariant pinned = item->property("pinned");
            if (pinned.isValid() && !item->property("text").toString().isEmpty()) {
                found[item->property("text").toString()] = pinned.toBool();
            }
            for (QQuickItem* child : item->childItems()) {
                items.push_back(child);
            }
        }
        return found;
    };
    struct Page {
        const char* name;
        QString pinned;
        QString other;
    };
    for (const Page& page : {Page{"harmonyPage", "Triadic", "Analogous"}, Page{"gradientsPage", "Saturation", "Hue"}}) {
        SCOPED_TRACE(page.name);
        auto* item = root->findChild<QQuickItem*>(page.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(rows(item).count(page.pinned), 0u) << "the page's rows before it is shown";
        item->setVisible(true);  // as the stack's push shows it
        QCoreApplication::processEvents();
        const std::map<QString, bool> shown = rows(item);
        ASSERT_EQ(shown.count(page.pinned), 1u);
        EXPECT_TRUE(shown.at(page.pinned));
        ASSERT_EQ(shown.count(page.other), 1u);
        EXPECT_FALSE(shown.at(page.other));
        item->setVisible(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(rows(item).size(), shown.size()) << "the rows stay when the page is hidden";
    }
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join("\n").toStdString();
}

// A click into the hex field gives it the keyboard with the capture Full from the press; Return makes its
// digits the active colour and gives the keys back to the program.
TEST_F(QmlPagesTest, TheHexFieldTakesAClickAndTypedDigits) {
    auto window = std::make_unique<TpQColorEditorWindow>();
    window->resize(204, 575);
    window->show();
    QCoreApplication::processEvents();
    QQuickWidget* widget = window->quickWidget();
    auto* input = widget->rootObject()->findChild<QQuickItem*>("hexInput");
    ASSERT_NE(input, nullptr);
    const QPoint at = input->mapToScene(QPointF(input->width() / 2, input->height() / 2)).toPoint();
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_TRUE(input->hasActiveFocus());
    EXPECT_EQ(TpQmlWindow::currentInputCapture(), TpQmlWindow::InputCapture::Full);
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(widget, "3366cc");
    QTest::keyClick(widget, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->activeColor(), QColor(0x33, 0x66, 0xcc));
    EXPECT_FALSE(input->hasActiveFocus());
    EXPECT_EQ(TpQmlWindow::currentInputCapture(), TpQmlWindow::InputCapture::None);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join("\n").toStdString();
}

void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
    QCoreApplication::processEvents();
}

// A drag on the hue ring or in the diamond changes only the preview colour; the release makes it the
// active colour. A press in the ring's hole is not the ring's.
TEST_F(QmlPagesTest, DragsOnTheRingAndTheDiamondChangeOnlyThePreviewUntilRelease) {
    auto window = std::make_unique<TpQColorEditorWindow>();
    window->resize(204, 575);
    window->show();
    QCoreApplication::processEvents();
    window->setActiveColor(QColor(0x33, 0x66, 0xcc));
    QQuickWidget* widget = window->quickWidget();
    auto* wheel = widget->rootObject()->findChild<QQuickItem*>("wheel");
    auto* diamond = widget->rootObject()->findChild<QQuickItem*>("diamond");
    ASSERT_NE(wheel, nullptr);
    ASSERT_NE(diamond, nullptr);
    const double r = 0.85 * wheel->width() / 2;
    const auto onRing = [&](double degrees) {
        const double a = qDegreesToRadians(degrees);
        return wheel->mapToScene(QPointF(wheel->width() / 2 + r * std::cos(a), wheel->width() / 2 - r * std::sin(a)));
    };
    const QColor active = window->activeColor();

    sendMouse(widget, QEvent::MouseButtonPress, onRing(100), Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, onRing(140), Qt::LeftButton);
    EXPECT_NEAR(window->hslHue(), window->angleToHue(140), 2.0);
    EXPECT_NE(window->previewColor(), active);
    EXPECT_EQ(window->activeColor(), active);
    sendMouse(widget, QEvent::MouseButtonRelease, onRing(140), Qt::NoButton);
    EXPECT_EQ(window->activeColor(), window->previewColor());
    EXPECT_NE(window->activeColor(), active);

    const QColor fromRing = window->activeColor();
    const QPointF centre = diamond->mapToScene(QPointF(diamond->width() / 2, diamond->height() / 2));
    const double hue = window->hslHue();
    sendMouse(widget, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, centre + QPointF(0, 20), Qt::LeftButton);
    EXPECT_LT(window->hslLightness(), 120);
    EXPECT_EQ(window->activeColor(), fromRing);
    sendMouse(widget, QEvent::MouseButtonRelease, centre + QPointF(0, 20), Qt::NoButton);
    EXPECT_EQ(window->activeColor(), window->previewColor());
    EXPECT_NEAR(window->hslHue(), hue, 1.0);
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
