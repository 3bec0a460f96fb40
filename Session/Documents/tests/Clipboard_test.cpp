// The clipboard against another program on a real X server: what the program copies is read by xclip as
// PNG (transparency kept), TIFF (kept) and BMP (over white); what xclip offers as PNG or TIFF is pasted.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "FileFormats/Framework/GdiPlusStartup.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Session/Documents/SnapshotImage.h"

namespace {

class XApplication : public ::testing::Environment {
public:
    void SetUp() override { m_app = new QApplication(m_argc, m_argv); }
    // The application stays to the process's end: the application's destructor crashes once the
    // clipboard's pictures went through Qt's image plug-ins (its allocations are kept by the suppressions
    // of the sanitizer build).
    void TearDown() override {}

private:
    int m_argc = 1;
    char m_name[24] = "qs-clipboard-tests";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new XApplication);

// Runs xclip while this program keeps serving its selection; its standard output.
QByteArray xclip(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(QStringLiteral("xclip"), arguments);
    if (!process.waitForStarted(5000))
        return {};
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(10);
    }
    return process.readAllStandardOutput();
}

// Waits until the desktop's clipboard offers the format, as another program put it there.
bool offered(const QString& mime) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (data != nullptr && data->hasFormat(mime) && !data->hasFormat(QStringLiteral("image/bmp")))
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

// Transparent on the left half, opaque red on the right (the same in every row).
om::RefPtr<ilImage> halfRed(int32_t width, int32_t height) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    auto* pixels = static_cast<uint8_t*>(image->pixelData);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            const bool red = x >= width / 2;
            p[0] = red ? 255 : 0, p[1] = 0, p[2] = 0, p[3] = red ? 255 : 0;
        }
    }
    return om::RefPtr<ilImage>(image.get());
}

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty() ||
            QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs xclip and an X server";
        acquireGdiPlus();
    }
};

TEST_F(ClipboardTest, CopiedImageReadsAsPngTiffAndBitmapInAnotherProgram) {
    om::RefPtr<ilImage> image = halfRed(16, 8);
    const int32_t size[2] = {16, 8};
    ASSERT_TRUE(TpWinClipboard::instance().copyImage(image.get(), size));
    const QByteArray targets = xclip({"-selection", "clipboard", "-t", "TARGETS", "-o"});
    EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("image/tiff")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("image/bmp")) << targets.toStdString();

    struct Read {
        const char* mime;
        const char* format;
        bool keepsTransparency;
    };
    for (const Read read : {Read{"image/png", "PNG", true}, Read{"image/tiff", "TIFF", true}, Read{"image/bmp", "BMP", false}}) {
        SCOPED_TRACE(read.mime);
        const QImage got = QImage::fromData(xclip({"-selection", "clipboard", "-t", read.mime, "-o"}), read.format);
        ASSERT_EQ(got.size(), QSize(16, 8));
        EXPECT_EQ(got.pixelColor(12, 3).rgba(), qRgba(255, 0, 0, 255));
        if (read.keepsTransparency)
            EXPECT_EQ(qAlpha(got.pixel(2, 3)), 0);
        else
            EXPECT_EQ(got.pixelColor(2, 3).rgba(), qRgba(255, 255, 255, 255));
    }
}

TEST_F(ClipboardTest, PastesWhatAnotherProgramOffersAsPngOrTiffWithItsTransparency) {
    QImage picture(10, 6, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 255, 255));
    for (int y = 0; y < 6; ++y)
        picture.setPixel(0, y, qRgba(0, 0, 0, 0));
    for (const char* format : {"PNG", "TIFF"}) {
        SCOPED_TRACE(format);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, format));
        const QString mime = QStringLiteral("image/") + QString::fromLatin1(format).toLower();
        // xclip keeps serving in the background until another program takes the selection.
        xclip({"-selection", "clipboard", "-t", mime, "-i"}, bytes);
        ASSERT_TRUE(offered(mime));
        ASSERT_TRUE(TpWinClipboard::instance().hasImage());
        om::RefPtr<ilImage> pasted = TpWinClipboard::instance().pasteImage();
        ASSERT_NE(pasted, nullptr);
        pasted->validate();
        EXPECT_EQ(pasted->getWidth(), 10);
        EXPECT_EQ(pasted->getHeight(), 6);
        EXPECT_EQ(pasted->size.c, 4);
        uint8_t pixels[4] = {};
        pasted->getTile(4, 3, 0, 1, 1, 1, pixels, 4, 3, 0, 1, 1, 1, nullptr);
        EXPECT_EQ(pixels[2], 255);  // blue
        EXPECT_EQ(pixels[3], 255);
        pasted->getTile(0, 3, 0, 1, 1, 1, pixels, 0, 3, 0, 1, 1, 1, nullptr);
        EXPECT_EQ(pixels[3], 0);  // the transparent column stays transparent
    }
}

}  // namespace
