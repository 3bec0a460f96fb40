// The message dialog, the conversions, the scale-change event with the widgets' reactions and the
// state images, the style-sheet loader and the image buttons.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>

#include "Base/ProgramInfo.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ResourceManager.h"
#include "QtWindowFixture.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "Toolkit/Graphics/Image.h"
#include "UI/Qt/ImageButtons.h"
#include "UI/Qt/MessageDialog.h"
#include "UI/Qt/QssLoader.h"
#include "UI/Qt/QtConversions.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "UI/Qt/WidgetStyle.h"
#include "XML/MessageDialogServices.h"
#include "native/Monitors.h"

using namespace qtwindow_fixture;

namespace {

// ---- conversions ------------------------------------------------------------------------------------------

TEST(QtConversions, ColoursSnapAtBothEnds) {
    // Alpha values closer to an end than 0.0001 are pulled onto it: 0.00005 becomes 0 and 0.99995
    // becomes 1, while 0.0001 and 0.9999 themselves pass through unchanged.
    const struct {
        double in;
        float out;
    } cases[] = {{0.00005, 0.0f}, {0.0001, 0.0001f}, {0.5, 0.5f}, {0.9999, 0.9999f}, {0.99995, 1.0f}, {1.0, 1.0f}};
    for (const auto& c : cases) {
        const PaintColor color = colorFromQColor(QColor::fromRgbF(0.25f, 0.5f, 0.75f, static_cast<float>(c.in)));
        // One step of a 16-bit channel is 1/65535, about 1.5e-5, so a tolerance of 2e-5 forgives
        // one step of rounding and still tells 0.0001 from 0.
        EXPECT_NEAR(color.alpha, c.out, 2e-5) << c.in;  // QColor keeps 16 bits
        EXPECT_NEAR(color.red, 0.25f, 2e-5);
        // The snapped ends are compared exactly, because a value that is merely close to 0 or 1
        // could pass the tolerance check above.
        if (c.out == 0.0f || c.out == 1.0f) {
            EXPECT_EQ(color.alpha, c.out) << "exactly " << c.in;
        }
    }
    const QColor back = colorToQColor(PaintColor{1.0f, 0.0f, 0.5f, 0.25f});
    EXPECT_FLOAT_EQ(back.redF(), 1.0f);
    EXPECT_NEAR(back.blueF(), 0.5f, 1e-4);
    EXPECT_NEAR(back.alphaF(), 0.25f, 1e-4);
}

// The bytes count up through the interleaved rows, so the first byte of row y is y * width *
// channels, as long as the image has no more than 256 bytes. With four channels the last byte of a
// pixel is its largest, as in (0, 1, 2, 3), so no colour exceeds its alpha and each pixel is valid
// as premultiplied.
om::RefPtr<ilKVMemoryImg> filledImage(int width, int height, int channels) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, channels, ilUChar, ilInterleaved));
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * channels));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<unsigned char>(i);
    }
    image->setTile(0, 0, 0, width, height, 1, pixels.data(), 0, 0, 0, width, height, 1, nullptr);
    return image;
}

TEST(QtConversions, ImagesOnlyFromFourChannelsAndBackWithTheirRows) {
    // One and three channels are refused rather than widened: all three conversions answer with a
    // null picture, which the caller has to check for.
    for (int channels : {1, 3}) {
        om::RefPtr<ilKVMemoryImg> image = filledImage(5, 4, channels);
        EXPECT_TRUE(qImageFromImage(image.get()).isNull()) << channels;
        EXPECT_TRUE(pixmapFromImage(image.get(), true).isNull()) << channels;
        EXPECT_TRUE(pixmapFromImageChecked(image.get(), true).isNull()) << channels;
    }
    EXPECT_TRUE(qImageFromImage(nullptr).isNull());
    om::RefPtr<ilKVMemoryImg> image = filledImage(5, 4, 4);
    const QImage picture = qImageFromImage(image.get());
    ASSERT_EQ(picture.size(), QSize(5, 4));
    EXPECT_EQ(picture.format(), QImage::Format_RGBA8888_Premultiplied);
    // A row is 5 pixels of 4 bytes, so row 1 begins with byte 20. Had the rows been turned upside
    // down, the third source row would stand here and begin with 40.
    EXPECT_EQ(picture.constScanLine(1)[0], 20) << "rows in the image's own order";
    const QPixmap mirrored = pixmapFromImage(image.get(), true);
    // The flag mirrors the rows on the way back too. Both directions must get the same value, or
    // the image returns upside down.
    om::RefPtr<ilImage> back = imageFromPixmap(mirrored, true);
    ASSERT_TRUE(back);
    EXPECT_EQ(qImageFromImage(back.get()), picture) << "mirrored twice gives the same rows";
    // A null pixmap gives a null image pointer, the counterpart of the null pictures above.
    EXPECT_FALSE(imageFromPixmap(QPixmap(), false));
    QHBoxLayout layout;
    // Clearing a layout that holds nothing must do no harm.
    clearLayout(&layout);
    QLabel a, b;
    layout.addWidget(&a);
    layout.addWidget(&b);
    // The labels live on the stack, so clearLayout may only take them out of the layout; deleting
    // them would free memory that was never on the heap.
    clearLayout(&layout);
    EXPECT_EQ(layout.count(), 0);
    EXPECT_EQ(a.parentWidget(), nullptr) << "the widgets stay";
}

TEST(QtConversions, ScaledImagePathsByScale) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + "/Images";
    QDir().mkpath(folder);
    // The files stay empty, since the lookup goes by name alone. The set covers a picture with one
    // larger variant (a), with two (b), with none (c) and one with a second dot in its name (d.e).
    for (const char* name : {"a.png", "a@2x.png", "b.png", "b@2x.png", "b@3x.png", "c.png", "d.e.png", "d@2x.png"}) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TestToolWindow window;
    window.show();
    const struct {
        unsigned dpi;
        QString path;
        bool forQml;
        QString expected;
    } cases[] = {
        {96, folder + "/a.png", false, folder + "/a.png"},
        {192, folder + "/a.png", false, folder + "/a@2x.png"},
        {192, folder + "/a.png", true, "qrc" + folder + "/a@2x.png"},
        {288, folder + "/a.png", false, folder + "/a@2x.png"},
        {288, folder + "/b.png", false, folder + "/b@3x.png"},
        {192, folder + "/b.png", false, folder + "/b@2x.png"},
        {144, folder + "/b.png", false, folder + "/b.png"},
        {192, folder + "/c.png", false, folder + "/c.png"},
        {192, "qrc" + folder + "/c.png", true, "qrc" + folder + "/c.png"},
        {192, "qrc" + folder + "/a.png", true, "qrc" + folder + "/a@2x.png"},
        {192, folder + "/d.e.png", false, folder + "/d@2x.png"},
    };
    for (const auto& c : cases) {
        native::setDisplayDpiOverride(c.dpi);
        EXPECT_EQ(scaledImagePath(&window, c.path, c.forQml), c.expected) << c.dpi << " " << c.path.toStdString();
    }
    // The override holds for the whole process, so it is lifted here; otherwise the tests that
    // follow would run at the last case's 192 DPI.
    native::setDisplayDpiOverride(0);
    // The candidate function only reports that there is no @2x file, with an empty string. Falling
    // back to the plain path is left to scaledImagePath, as the c.png case above shows.
    EXPECT_EQ(scaledImageCandidate(QFileInfo(folder + "/c.png"), 2, false), QString());
}

// Null pointers become empty strings. The accented letter U+00E9 is the two bytes C3 A9 in UTF-8,
// so reading the bytes one by one would give two characters instead of one and fail the
// comparisons.
TEST(QtConversions, TextThroughUtf8) {
    EXPECT_EQ(cStringToQString(omString::CString(static_cast<const char*>(nullptr))), QString());
    EXPECT_EQ(utf8ToQString(nullptr), QString());
    EXPECT_EQ(utf8ToQString("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_EQ(omStringToQString(qStringToIString(QStringLiteral("Gr\u00fc\u00dfe"))), QStringLiteral("Gr\u00fc\u00dfe"));
    EXPECT_STREQ(qStringToCString(QStringLiteral("\u00e9")).c_str(), "\xc3\xa9");
    EXPECT_EQ(wideToQString(L"x\u00e9"), QStringLiteral("x\u00e9"));
    EXPECT_EQ(wideToQString(nullptr), QString());
}

// ---- scale-change event ---------------------------------------------------------------------------------

struct EventCounter : QObject {
    // Keyed by the watched object. Reading through operator[] adds a zero for an object that
    // received nothing, so a missing entry and a count of 0 look the same to the tests.
    std::map<QObject*, int> counts;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == TpQScaleFactorChangedEvent::eventType()) {
            ++counts[watched];
        }
        // False lets the event travel on to the object. Returning true would swallow it, and the
        // widgets under test would never react.
        return false;
    }
};

// A rep whose images are made in memory at the resource manager's scale: 10 pixels a side at 1.
class MemoryRep : public TpQIconRep {
public:
    MemoryRep() : TpQIconRep(omString::CString("")) {}
    omUI::Image* imageForState(std::int32_t state) override {
        // Each image is made on first request and kept, so it has the scale in force at that
        // moment, for example 20 pixels a side at scale 2. A later change of scale shows only
        // after resetImages.
        if (!m_images[state]) {
            const int side = static_cast<int>(10 * omResourceManager::current->scaleFactor);
            om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(side, side, 1, 4, ilUChar, ilInterleaved));
            m_images[state] = om::RefPtr<omUI::Image>(new omUI::Image(image.get(), 1.0f));
        }
        // The rep keeps ownership; the pointer is good until resetImages drops the image.
        return m_images[state].get();
    }
    void resetImages() override {
        for (auto& image : m_images) {
            image = nullptr;
        }
        // needsUpdate is not overridden here, so the base class has to hear of the reset as well
        // for its answer to change.
        TpQIconRep::resetImages();
    }
    bool throwing = false;

private:
    // One slot for each state, indexed without a check, so only the states 0 to 3 may be asked
    // for.
    om::RefPtr<omUI::Image> m_images[4];
};

class ThrowingRep : public TpQIconRep {
public:
    ThrowingRep() : TpQIconRep(omString::CString("")) {}
    // Stands for an image that cannot be loaded, so that the way out through an exception can be
    // tested.
    omUI::Image* imageForState(std::int32_t) override { throw std::runtime_error("no image"); }
};

TEST(QtScaleChange, OneEventForEveryObjectOfTheTreeAndTheWidgetsReact) {
    MainFrame frame(0, 0, 500, 400);
    // The type must be the same on each call, because EventCounter and the receivers recognise the
    // event by comparing it. Numbers below QEvent::User belong to Qt itself.
    EXPECT_EQ(TpQScaleFactorChangedEvent::eventType(), TpQScaleFactorChangedEvent().type());
    EXPECT_GE(static_cast<int>(TpQScaleFactorChangedEvent::eventType()), static_cast<int>(QEvent::User));

    TestToolWindow window;
    window.open();
    auto* panel = new QWidget(&window);
    auto* layout = new QHBoxLayout(panel);
    auto* label = new QLabel("x", panel);
    layout->addWidget(label);
    auto* timer = new QTimer(&window);
    auto* button = new TpQIconButton(panel);
    om::RefPtr<MemoryRep> rep(new MemoryRep);
    // MemoryRep reads the current resource manager as soon as setRep builds the icon, so the
    // manager is asked for first.
    omResourceManager::instance();
    button->setRep(rep.get());
    EXPECT_FALSE(rep->needsUpdate()) << "the icon was built";
    EventCounter counter;
    // The layout and the timer are no widgets; they are watched to show that the event reaches
    // plain child objects of the tree too.
    for (QObject* o : std::initializer_list<QObject*>{&window, panel, layout, label, timer, button, window.grip}) {
        o->installEventFilter(&counter);
    }
    QSignalSpy scaled(&window, &TpQWindow::scaleFactorChanged);
    // Updates are switched off so that the check further down can see the window's reaction to the
    // event switch them on again.
    window.setUpdatesEnabled(false);
    postScaleFactorChanged(&window);
    // This child exists before the events are delivered but after they were posted. Its count of 0
    // shows that the receivers are settled at posting time.
    auto* late = new QWidget(&window);
    late->installEventFilter(&counter);
    // The events are queued, not sent, so nothing has reached the objects until the queue is run
    // here.
    QCoreApplication::processEvents();
    for (QObject* o : std::initializer_list<QObject*>{&window, panel, layout, label, timer, button, window.grip}) {
        EXPECT_EQ(counter.counts[o], 1) << o->metaObject()->className();
    }
    EXPECT_EQ(counter.counts[late], 0) << "made after the posting";
    EXPECT_TRUE(window.updatesEnabled());
    EXPECT_EQ(scaled.count(), 1);
    EXPECT_TRUE(rep->needsUpdate()) << "the button dropped its images";
}

TEST(QtScaleChange, TheNativeFilterPathRescalesAToolWindowsProxy) {
    MainFrame frame(0, 0, 500, 400);
    TestToolWindow window;
    window.open();
    window.setUpdatesEnabled(false);
    window.updateProxyScaleFactor();
    // The proxy takes its scale from the window's device pixel ratio, without any scale-change
    // event being posted here.
    EXPECT_FLOAT_EQ(window.proxy()->scaleFactor(), static_cast<float>(window.devicePixelRatioF()));
    QSignalSpy ratio(&window, &TpQWindow::devicePixelRatioChanged);
    // The screen handed over is the one the window is already on, and the signal still comes once:
    // it follows the notice, not an actual change of ratio.
    window.screenChanged(window.screen());
    EXPECT_EQ(ratio.count(), 1);
}

TEST(QtStateImages, IconsTakeTheScaleAndGiveItBack) {
    omResourceManager::instance();
    omResourceManager* resources = omResourceManager::current;
    ASSERT_NE(resources, nullptr);
    // The manager is shared by the tests, so the scale is set to a known 1 first. Only then does
    // finding 1 again after stateIcon was given 2 prove that the old value came back.
    resources->scaleFactor = 1.0f;
    om::RefPtr<MemoryRep> rep(new MemoryRep);
    const QIcon icon = stateIcon(rep.get(), 2.0f);
    EXPECT_EQ(resources->scaleFactor, 1.0f);
    // A QIcon does not enlarge its pixmaps, so asking for 100 by 100 returns the real size. Here
    // that is 10 * 2 = 20, which shows that the image was made at the scale passed in.
    EXPECT_EQ(icon.pixmap(QSize(100, 100), QIcon::Normal).size(), QSize(20, 20));
    EXPECT_EQ(stateImagePixmap(rep.get(), 0).size(), QSize(20, 20)) << "cached until reset";
    rep->resetImages();
    // After the reset the image is made afresh, now at the manager's own scale of 1, and so
    // measures 10 pixels.
    EXPECT_EQ(stateImagePixmap(rep.get(), 1).size(), QSize(10, 10));

    // Hover and pressed without names fall back to the normal image; a missing image fails quietly.
    om::RefPtr<TpQIconRep> named(new TpQIconRep(omString::CString(""), omString::IString(u"no-such-image.png"),
                                                omString::IString(), omString::IString(), omString::IString()));
    EXPECT_TRUE(named->needsUpdate());
    const QIcon missing = stateIcon(named.get(), 2.0f);
    EXPECT_EQ(resources->scaleFactor, 1.0f);
    // A file that is not found leaves a null pixmap and throws nothing, and the scale has been
    // given back on this path as well.
    EXPECT_TRUE(stateImagePixmap(named.get(), 1).isNull());
    om::RefPtr<ThrowingRep> throwing(new ThrowingRep);
    // The exception is passed on to the caller, not swallowed, so the scale has to be restored
    // while the stack unwinds. If it were left at 2, images made later would come out twice as
    // large.
    EXPECT_THROW(stateIcon(throwing.get(), 2.0f), std::runtime_error);
    EXPECT_EQ(resources->scaleFactor, 1.0f) << "given back when loading fails";
}

// ---- image buttons -----------------------------------------------------------------------------------------

TEST(QtImageButtons, PressesTogglesHoverAndRescale) {
    omResourceManager::instance();
    omResourceManager::current->scaleFactor = 1.0f;
    QWidget parent;
    parent.resize(100, 100);
    parent.show();
    auto* icon = new TpQIconButton(&parent);
    om::RefPtr<MemoryRep> rep(new MemoryRep);
    // The icon button builds its images at once, because it takes its fixed size from them. The
    // toggle button below keeps its own size and can wait until it is painted.
    icon->setRep(rep.get());
    EXPECT_TRUE(icon->isFlat());
    EXPECT_EQ(icon->size(), QSize(10, 10)) << "fixed to the normal image";

    auto* toggle = new TpQToggleButton(&parent);
    toggle->resize(20, 20);
    toggle->grab();  // a button without a rep paints nothing and does not fail
    om::RefPtr<MemoryRep> toggleRep(new MemoryRep);
    toggle->setRep(toggleRep.get());
    EXPECT_TRUE(toggleRep->needsUpdate()) << "built at the next paint";
    // Three presses, the middle one with the right button, turn the state on, off and on. If only
    // left presses counted, there would be two of them and the state would end up off. Each
    // release lies at (50, 50), outside the 20 by 20 button.
    for (int i = 0; i < 3; ++i) {
        QTest::mousePress(toggle, i == 1 ? Qt::RightButton : Qt::LeftButton);
        QTest::mouseRelease(toggle, i == 1 ? Qt::RightButton : Qt::LeftButton, {}, QPoint(50, 50));
    }
    EXPECT_TRUE(toggle->isToggled()) << "odd presses, any button, released inside or not";
    // grab() paints the widget there and then, which triggers the delayed building without waiting
    // for the event loop.
    toggle->grab();
    EXPECT_FALSE(toggleRep->needsUpdate());
    toggle->setToggled(false);
    EXPECT_FALSE(toggle->isToggled());

    // Sent directly, the event reaches just the named button before sendEvent returns. Qt does not
    // take ownership of a sent event, so one object on the stack serves both.
    TpQScaleFactorChangedEvent scale;
    QCoreApplication::sendEvent(toggle, &scale);
    QCoreApplication::sendEvent(icon, &scale);
    EXPECT_TRUE(toggleRep->needsUpdate());
    EXPECT_TRUE(rep->needsUpdate());
    icon->grab();
    EXPECT_FALSE(rep->needsUpdate()) << "new images at the next paint";

    // A smaller pixmap keeps its size, a larger one is shrunk to fit with its aspect ratio.
    icon->setFixedSize(30, 30);
    // The grab covers the whole button, so 30 by 30 shows that painting the 10-pixel image does
    // not put the button back to the image's size.
    const QImage small = icon->grab().toImage();
    EXPECT_EQ(small.size(), QSize(30, 30));
}

// ---- message dialog ----------------------------------------------------------------------------------------

struct MenuBarController : TpMainWindowController {
    // Records each call in order, so {false, true} reads as greyed and then given back, and a
    // missing or doubled call would show.
    std::vector<bool> menuBar;
    bool createWindows() override { return true; }
    bool openPath(const omString::IString&) override { return false; }
    void enableMenuBar(bool enabled) override { menuBar.push_back(enabled); }
};

// Answers the next message dialog once it is shown: Escape for NoButton, else a click on the button.
void answerWith(QDialogButtonBox::StandardButton answer, std::vector<bool>* menuBarWhileShown = nullptr,
                MenuBarController* controller = nullptr) {
    // A dialog function blocks in its own event loop until it is answered, so the answer is queued
    // before the call and runs inside that loop. The lambda copies its arguments because it runs
    // after answerWith has returned.
    QTimer::singleShot(0, [=] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // The record is copied while the dialog is still open. Whoever passes a place for it must
        // pass a controller too.
        if (menuBarWhileShown != nullptr) {
            *menuBarWhileShown = controller->menuBar;
        }
        if (answer == QDialogButtonBox::NoButton) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            // The button must be one the dialog offers, since the box returns null for any other.
            dialog->findChild<QDialogButtonBox*>()->button(answer)->click();
        }
    });
}

TEST(QtMessageDialog, AsksAndInformsWithTheMenuBarGreyed) {
    MainFrame frame(0, 0, 500, 400);
    TpApplication* app = TpApplication::instance();
    // Only borrowed: the factory below fills it in while the application starts, and the
    // application owns the object.
    MenuBarController* controller = nullptr;
    TpApplication::steps().createWindowController = [&controller] {
        auto made = std::make_unique<MenuBarController>();
        controller = made.get();
        return made;
    };
    TpApplication::steps().fileNew = [] {};
    ASSERT_TRUE(app->startApplication());
    std::vector<bool> whileShown;

    answerWith(QDialogButtonBox::NoButton, &whileShown, controller);
    EXPECT_FALSE(MessageDialog::question(nullptr, "Title", "Escape answers no"));
    // While the dialog was up there was a single call, the greying; the second one follows when it
    // closes.
    EXPECT_EQ(whileShown, std::vector<bool>{false});
    EXPECT_EQ(controller->menuBar, (std::vector<bool>{false, true}));
    EXPECT_FALSE(omUI::WinFakeMainWindow::instance()->isModalActive());
    EXPECT_TRUE(native::IsWindowEnabled(frame.handle));

    answerWith(QDialogButtonBox::Yes);
    EXPECT_TRUE(MessageDialog::question(nullptr, "Title", "Yes"));
    answerWith(QDialogButtonBox::NoButton);
    // Escape gives 0, which differs from the value for No, so a caller can tell a refusal from a
    // dismissed question.
    EXPECT_EQ(MessageDialog::askYesNoCancel(nullptr, "Title", "Escape"), 0);
    answerWith(QDialogButtonBox::No);
    EXPECT_EQ(MessageDialog::askYesNoCancel(nullptr, "Title", "No"), static_cast<int>(QDialogButtonBox::No));
    answerWith(QDialogButtonBox::Ok);
    MessageDialog::information(nullptr, "Title", "Informs");

    // Installed, the libraries below reach it.
    installMessageDialog();
    EXPECT_TRUE(MessageDialogServices::installed());
    answerWith(QDialogButtonBox::Yes);
    EXPECT_TRUE(MessageDialogServices::question(nullptr, "Title", "Through the services"));
    // Null functions take the dialog out of the services again, so later tests do not open real
    // dialogs through them.
    MessageDialogServices::install({nullptr, nullptr});

    // Its sizes follow the display's scale when the scale-change event arrives.
    {
        MessageDialog dialog("t", "x", QDialogButtonBox::Ok, nullptr);
        // Asking for the window id makes Qt create the native window without showing the dialog.
        dialog.winId();
        EXPECT_EQ(dialog.minimumWidth(), 250);
        EXPECT_TRUE(dialog.styleSheet().contains("font-size: 11px;"));
        native::setDisplayDpiOverride(192);
        postScaleFactorChanged(&dialog);
        QCoreApplication::processEvents();
        // The override may go before the checks, because the sizes were worked out while the event
        // was handled. At 192 DPI the scale is 2, so 250 became 500 and 11px became 22px.
        native::setDisplayDpiOverride(0);
        EXPECT_EQ(dialog.minimumWidth(), 500);
        EXPECT_TRUE(dialog.styleSheet().contains("font-size: 22px;")) << dialog.styleSheet().toStdString();
    }

    // A dialog that never ran gives the menu bar back as well.
    controller->menuBar.clear();
    { MessageDialog unused("t", "x", QDialogButtonBox::Ok, nullptr); }
    EXPECT_EQ(controller->menuBar, (std::vector<bool>{false, true}));
    app->shutdownApplication();
    // The factory holds a reference to a local variable of this test, so it must not stay
    // installed once the test returns.
    TpApplication::steps().createWindowController = nullptr;
    TpApplication::steps().fileNew = nullptr;
}

// ---- style sheets ------------------------------------------------------------------------------------------

TEST(QtStyleSheets, TheTwoFilesJoinedAsLatin1) {
    const QString common = TpQssLoader::styleSheetPath(QString());
    const QString platform = TpQssLoader::styleSheetPath(QStringLiteral("_win"));
    EXPECT_EQ(common, omStringToQString(omOS::ProgramInfo::instance().executableDirectory()) +
                          "/StyleSheet.qt_stylesheet");
    EXPECT_TRUE(platform.endsWith("/StyleSheet_win.qt_stylesheet"));
    // The files lie beside the test program itself, so they must go even when an ASSERT leaves the
    // test early; the destructor sees to that.
    struct Remove {
        QString a, b;
        ~Remove() {
            QFile::remove(a);
            QFile::remove(b);
        }
    } cleanup{common, platform};
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Copies left by an earlier run would spoil the first load, which expects both files to be
    // absent and the text to be empty.
    QFile::remove(common);
    QFile::remove(platform);
    TpQssLoader& loader = TpQssLoader::instance();
    loader.loadStyleSheets();
    EXPECT_EQ(loader.styleSheetText(), QString());
    // One file is enough: with the common sheet absent, the platform's text is used alone and
    // reaches the application.
    write(platform, "QLabel { color: red; }");
    loader.loadStyleSheets();
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QLabel { color: red; }"));
    write(common, "QWidget { font: caf\xc3\xa9; }");
    applyStyleSheets();
    // The common text comes first and the platform's is joined on without a separator. Between
    // rules of equal weight a later one wins in Qt, so the platform's sheet can override. The
    // lengths are 24 and 22, together 46; decoded as UTF-8 it would be 45.
    EXPECT_EQ(loader.styleSheetText(), QString::fromLatin1("QWidget { font: caf\xc3\xa9; }QLabel { color: red; }"));
    EXPECT_EQ(loader.styleSheetText().size(), 46) << "two characters for the two UTF-8 bytes";
    EXPECT_EQ(TpQssLoader::readFile(common + ".missing"), QString());
    // The style sheet belongs to the whole application, so it is emptied for the tests that
    // follow.
    loader.setStyleSheet(QString());
    EXPECT_EQ(qApp->styleSheet(), QString());
}

TEST(QtWidgetStyle, ConstantsAsTheWidgetsUseThem) {
    EXPECT_EQ(TpQWidgetStyle::separatorColor, QColor(0xe5, 0xe5, 0xe5));
    EXPECT_EQ(TpQWidgetStyle::grooveGradientTemplate.arg("x"), "qlineargradient(x1 : 0, y1 : 0, x2 : 1, y2 : 0, x);");
    // arg() fills the lowest place marker left, so the ten values must come in reading order: the
    // first colour, four pairs of position and colour, the last colour. The outer positions 0.0
    // and 1.0 are fixed. Giving 0.5 twice makes a hard edge between c and d.
    EXPECT_EQ(TpQWidgetStyle::grooveSixStops.arg("a").arg(0.25).arg("b").arg(0.5).arg("c").arg(0.5).arg("d").arg(0.75)
                  .arg("e").arg("f"),
              "stop : 0.0 a, stop : 0.25 b, stop : 0.5 c, stop : 0.5 d, stop : 0.75 e, stop : 1.0 f");
    EXPECT_EQ(std::u16string(TpQWidgetStyle::closeButtonImages[2]), u"pane_close_over.png");
    EXPECT_EQ(std::u16string(TpQWidgetStyle::closeButtonImages[3]), u"");
}

}  // namespace
