// One QApplication for the text tests (offscreen), over a fontconfig configuration of their own: two
// outline families, one bitmap family and "Arial" only as an alias (of the family listed second), so that
// the font list is the same on every machine.
#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A complete BDF font with one glyph, code 65. The 6 by 10 cell starts 2 pixels below the
// baseline, which agrees with the ascent of 8 plus the descent of 2.
const char kBitmapFont[] =
    "STARTFONT 2.1\nFONT -test-Bitmapped Test-medium-r-normal--10-100-75-75-c-60-iso10646-1\nSIZE 10 75 75\n"
    "FONTBOUNDINGBOX 6 10 0 -2\nSTARTPROPERTIES 4\nFAMILY_NAME \"Bitmapped Test\"\nFONT_ASCENT 8\nFONT_DESCENT 2\n"
    "DEFAULT_CHAR 65\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 6 10 0 -2\n"
    "BITMAP\n00\n30\n48\n84\n84\nFC\n84\n84\n00\n00\nENDCHAR\nENDFONT\n";

class TextTestApplication : public ::testing::Environment {
public:
    void SetUp() override {
        const QString root = QDir::temp().filePath(QStringLiteral("text-test-fonts"));
        // QFile::link does not replace an existing name, so links left by an earlier run have to
        // go first.
        QDir(root).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/fonts"));
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"}) {
            QFile::link(QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QLatin1String(name),
                        root + QStringLiteral("/fonts/") + QLatin1String(name));
        }
        QFile bitmap(root + QStringLiteral("/fonts/bitmapped.bdf"));
        if (bitmap.open(QIODevice::WriteOnly)) {
            bitmap.write(kBitmapFont);
        }
        QFile config(root + QStringLiteral("/fonts.conf"));
        if (config.open(QIODevice::WriteOnly)) {
            config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>%1/fonts</dir>\n"
                                        "<cachedir>%1/cache</cachedir>\n<alias><family>Arial</family>"
                                        "<prefer><family>DejaVu Serif</family></prefer></alias>\n</fontconfig>\n")
                             .arg(root)
                             .toUtf8());
        }
        qputenv("FONTCONFIG_FILE", (root + QStringLiteral("/fonts.conf")).toUtf8());
        // Qt picks its platform plugin while the application object is constructed, so this has to
        // be set before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = new QApplication(m_argc, m_argv);
    }
    void TearDown() override { delete m_app; }

private:
    // QApplication keeps a reference to the count and uses the argument array for its whole life,
    // so these are members and not locals of SetUp. The array ends with a null pointer, as argv
    // does in main.
    int m_argc = 1;
    char m_name[16] = "qs-text-tests";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
};

// The variable exists for its initializer, which registers the environment before main runs.
// GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new TextTestApplication);

}  // namespace
