// The custom colours window loads its pages without a warning, its swatch drops rearrange a palette as
// the user expects, a set dropped below the library's last row goes to the end, opening it again keeps the sets, a burst of settings changes on the extraction page asks for one extraction, and a
// pick follows the picture's pixel and ignores positions outside it.
#include <QDesktopServices>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlError>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "UI/Colors/Editors/CustomColorsEditorWindow.h"

namespace {

QStringList g_customWarnings;

void collectCustom(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && !message.startsWith("This plugin does not support")) {
        g_customWarnings << message;
    }
}

class CustomColorsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_customWarnings.clear();
        previous = qInstallMessageHandler(collectCustom);
        window = std::make_unique<TpQCustomColorsEditorWindow>();
        window->resize(264, 575);
        window->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        window.reset();
        qInstallMessageHandler(previous);
    }
    QQuickItem* find(const char* name) {
        QQuickItem* root = window->quickWidget()->rootObject();
        return root ? root->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    }
    QtMessageHandler previous = nullptr;
    std::unique_ptr<TpQCustomColorsEditorWindow> window;
};

TEST_F(CustomColorsWindowTest, PagesLoadWithoutAWarning) {
    QStringList errors;
    for (const QQmlError& e : window->quickWidget()->errors())
        errors << e.toString();
    ASSERT_EQ(window->quickWidget()->status(), QQuickWidget::Ready) << errors.join("\n").toStdString();
    for (const char* name : {"colorSetView", "colorFromImageView", "colorExtractionView", "colorLibraryView"})
        EXPECT_NE(find(name), nullptr) << name;
    window->setColor(QColor(10, 200, 30));
    QQmlProperty::write(find("colorExtractionView"), "extractedColors", QVariant::fromValue(QList<QColor>{Qt::red}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(g_customWarnings.isEmpty()) << g_customWarnings.join("\n").toStdString();
}

// The window reads the user's sets when it opens; opening it again in the same run must not read them a
// second time on top of the list and save the doubled list.
TEST_F(CustomColorsWindowTest, OpeningAgainKeepsTheSets) {
    const qsizetype before = TpCustomColorSets::instance()->list().size();
    ASSERT_GT(before, 0);
    window.reset();
    window = std::make_unique<TpQCustomColorsEditorWindow>();
    EXPECT_EQ(TpCustomColorSets::instance()->list().size(), before);
}

TEST_F(CustomColorsWindowTest, SwatchDropsRearrangeThePalette) {
    QQuickItem* view = find("colorSetView");
    ASSERT_NE(view, nullptr);
    TpCustomColorSet* set = TpCustomColorSets::instance()->createColorSet(QStringLiteral("Drops"));
    TpCustomColorPalette* palette = set->palettes().first();
    const QList<QColor> five{QColor(1, 0, 0), QColor(2, 0, 0), QColor(3, 0, 0), QColor(4, 0, 0), QColor(5, 0, 0)};
    auto fill = [&](const QList<QColor>& colors) { palette->setColors(colors); };
    auto reds = [&] {
        QList<int> r;
        for (int i = 0; i < palette->colorCount(); ++i)
            r.append(palette->colorAt(i).red());
        return r;
    };
    struct Case {
        const char* function;
        int target, source;
        bool move;
        QList<int> expected;
    };
    const Case cases[] = {
        {"insertBefore", 1, 4, true, {1, 5, 2, 3, 4}},   // fifth before second
        {"insertBefore", 4, 0, true, {2, 3, 4, 1, 5}},   // first before fifth
        {"insertBefore", 0, -1, false, {9, 1, 2, 3, 4, 5}},  // a colour from the indicator
        {"dropOnSwatch", 0, 2, true, {3, 2, 1, 4, 5}},   // onto a swatch: the two change places
        {"dropOnSwatch", 3, 0, false, {1, 2, 3, 1, 5}},  // a copy overwrites
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.target));
        fill(five);
        const QColor dragged = c.source >= 0 ? palette->colorAt(c.source) : QColor(9, 0, 0);
        QMetaObject::invokeMethod(view, c.function, Q_ARG(QVariant, QVariant::fromValue<QObject*>(palette)),
                                  Q_ARG(QVariant, c.target), Q_ARG(QVariant, dragged),
                                  Q_ARG(QVariant, c.source >= 0 ? QVariant(c.source) : QVariant(qQNaN())),
                                  Q_ARG(QVariant, c.move));
        EXPECT_EQ(reds(), c.expected);
    }
    // A full palette still takes a move within it.
    QList<QColor> sixty;
    for (int i = 0; i < 60; ++i)
        sixty.append(QColor(i, 1, 1));
    fill(sixty);
    ASSERT_FALSE(palette->canAddColor());
    QMetaObject::invokeMethod(view, "insertBefore", Q_ARG(QVariant, QVariant::fromValue<QObject*>(palette)),
                              Q_ARG(QVariant, 1), Q_ARG(QVariant, palette->colorAt(4)), Q_ARG(QVariant, 4),
                              Q_ARG(QVariant, true));
    EXPECT_EQ(palette->colorCount(), 60);
    EXPECT_EQ(palette->colorAt(1).red(), 4);
    TpCustomColorSets::instance()->destroyColorSet(int(TpCustomColorSets::instance()->list().indexOf(set)));
}

// The library's empty end below its last row takes a dragged set and puts it last, as a list footer
// would (Qt never made the footer of a view in a document of bound components).
TEST_F(CustomColorsWindowTest, ASetDroppedBelowTheLastRowChangesPlacesWithTheLast) {
    TpCustomColorSets* sets = TpCustomColorSets::instance();
    TpCustomColorSet* first = sets->createColorSet(QStringLiteral("Dragged"));
    TpCustomColorSet* second = sets->createColorSet(QStringLiteral("Last"));
    QQuickItem* stack = find("mainStack");
    ASSERT_NE(stack, nullptr);
    auto* mainPage = QQmlProperty::read(stack, "currentItem").value<QQuickItem*>();
    ASSERT_NE(mainPage, nullptr);
    QMetaObject::invokeMethod(mainPage, "openLibrary");
    QCoreApplication::processEvents();
    QQuickItem* end = find("setListEnd");
    QQuickItem* list = find("setList");
    ASSERT_NE(end, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(end->isVisible());
    const int from = int(sets->list().indexOf(first));
    const int last = int(sets->list().size() - 1);
    ASSERT_LT(from, last);

    QQmlComponent component(window->quickWidget()->engine());
    component.setData("import QtQuick\nItem { property int itemIndex: -1; width: 4; height: 4;"
                      " Drag.keys: [\"colorLibrarySet\"]; function dropHere() { Drag.active = true; return Drag.drop() } }",
                      QUrl());
    std::unique_ptr<QObject> made(component.create(qmlContext(list)));
    auto* dragged = qobject_cast<QQuickItem*>(made.get());
    ASSERT_NE(dragged, nullptr) << component.errorString().toStdString();
    dragged->setProperty("itemIndex", from);
    dragged->setParentItem(end);
    // The list scrolled to its end: the drop lands on the margin after the last row.
    const qreal rows = list->property("contentHeight").toReal();
    const qreal margin = list->property("bottomMargin").toReal();
    ASSERT_GT(margin, 10);
    list->setProperty("contentY", std::max(0.0, rows + margin - list->height()));
    QCoreApplication::processEvents();
    dragged->setPosition(QPointF(end->width() / 2, end->height() - 10));
    QVariant action;
    QMetaObject::invokeMethod(dragged, "dropHere", Q_RETURN_ARG(QVariant, action));
    QCoreApplication::processEvents();
    EXPECT_EQ(sets->list().indexOf(first), last);
    made.reset();
    for (TpCustomColorSet* made : {first, second}) {
        sets->destroyColorSet(int(sets->list().indexOf(made)));
    }
}

TEST_F(CustomColorsWindowTest, FiveQuickSliderChangesAskForOneExtraction) {
    QQuickItem* page = find("colorExtractionView");
    QQuickItem* slider = find("toleranceSlider");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(slider, nullptr);
    QObject* timer = page->findChild<QObject*>("extractionTimer");
    ASSERT_NE(timer, nullptr);
    const auto requests = [&] { return QQmlProperty::read(page, "requestCount").toInt(); };
    // The waits are bounds for a failing run only: each ends once the debounce timer has fired and stopped,
    // however slowly a loaded machine gets there.
    const auto settled = [&] { return !timer->property("running").toBool(); };
    page->setVisible(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests() == 1 && settled(); }, 30000));
    // Five changes before the timer can fire restart it each time: one extraction follows.
    for (int v : {10, 20, 30, 40, 50}) {
        QQmlProperty::write(slider, "value", v);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests() >= 2 && settled(); }, 30000));
    EXPECT_EQ(requests(), 2);
    // The tolerance handed on: 5 at the lowest position, 9 at 5, 100 at the highest.
    for (auto [value, tolerance] : {std::pair{1, 5}, {5, 9}, {100, 100}}) {
        QVariant result;
        QMetaObject::invokeMethod(page, "toleranceFor", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, value));
        EXPECT_EQ(result.toInt(), tolerance) << value;
    }
}

TEST_F(CustomColorsWindowTest, PicksTakeThePixelAndIgnoreTheOutside) {
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 100, 50, 40));
    window->setColor(QColor(1, 2, 3));
    window->pickColorAt(2, 3, picture);
    EXPECT_EQ(window->selectedColor(), QColor(200, 100, 50, 255));
    window->pickColorAt(4, 0, picture);
    window->pickColorAt(-1, 2, picture);
    EXPECT_EQ(window->selectedColor(), QColor(200, 100, 50, 255));
}

class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { opened << url.toString(); }

public:
    QStringList opened;
};

// "Download ..." opens the site's palettes page in the browser, and only a web address.
TEST_F(CustomColorsWindowTest, DownloadOpensOnlyAWebAddress) {
    UrlCatcher catcher;
    for (const char* scheme : {"http", "https", "file"}) {
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    }
    static QString site;
    const TpQCustomColorsEditorWindow::Hooks saved = TpQCustomColorsEditorWindow::hooks();
    TpQCustomColorsEditorWindow::Hooks hooks = saved;
    hooks.paletteDownloadAddress = [] { return site; };
    TpQCustomColorsEditorWindow::setHooks(hooks);
    struct Case {
        const char* site;
        bool opened;
    };
    for (const Case& c : {Case{"https://help.quillstead.org", true}, Case{"file:///etc", false}, Case{"", false}}) {
        SCOPED_TRACE(c.site);
        site = QString::fromLatin1(c.site);
        catcher.opened.clear();
        EXPECT_EQ(window->openPaletteDownload(), c.opened);
        EXPECT_EQ(catcher.opened, c.opened ? QStringList{site + "/palettes"} : QStringList{});
    }
    TpQCustomColorsEditorWindow::setHooks(saved);
    for (const char* scheme : {"http", "https", "file"}) {
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
}

}  // namespace

#include "CustomColorsWindow_test.moc"
