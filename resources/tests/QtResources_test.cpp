// The Qt resource trees as the program sees them: every path the Qt windows, style sheets and QML name,
// the pictures' resolution twins, and the files the translation loader and the What's New page read.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRawFont>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Session/Application/LocaleManager.h"

namespace {

QStringList withTwins(const QStringList& names, const QStringList& suffixes) {
    QStringList files;
    for (const QString& name : names) {
        for (const QString& suffix : suffixes) {
            files << name + suffix + QStringLiteral(".png");
        }
    }
    return files;
}

QStringList oneAndTwo(const QStringList& names) { return withTwins(names, {QString(), QStringLiteral("@2x")}); }

// Takes the list by value, so the caller's list keeps its order. Sorting both sides makes a
// comparison independent of order, but duplicates stay: a name listed twice does not equal a
// folder that holds it once.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// The folder is relative to the resource root, and an empty name lists the root itself. Subfolders
// are left out, hidden files are not, and a folder that does not exist gives an empty list, which
// then differs from the expected names.
QStringList filesOf(const QString& folder) {
    return sorted(QDir(QStringLiteral(":/") + folder).entryList(QDir::Files | QDir::Hidden));
}

// A file that cannot be opened gives the same empty array as an empty file. The callers notice it
// through their next check: an invalid font, a missing tag or a JSON parse error.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pattern holds one %1 for the language code: "qtbase_%1.qm" becomes qtbase_de.qm,
// qtbase_en.qm and so on. Only Portuguese and Chinese carry a territory here, unlike the content
// locales below.
QStringList languageFiles(const char* pattern) {
    QStringList files;
    for (const char* language : {"de", "en", "es", "fr", "it", "ja", "ko", "pt_BR", "ru", "zh_CN", "zh_TW"}) {
        files << QString::fromLatin1(pattern).arg(QLatin1String(language));
    }
    return files;
}

// Full language and territory names in the form QLocale::name() returns, because the page's file
// name is built from that call.
const QStringList kContentLocales = {"de_DE", "en_US", "es_ES", "fr_FR", "it_IT", "ja_JP",
                                     "ko_KR", "pt_BR", "ru_RU", "zh_CN", "zh_TW"};

// Compares whole listings, so a stray file fails the test just as a missing one does. Adding or
// removing a resource in one of the listed folders means changing its entry here too.
TEST(QtResources, EveryFolderHoldsExactlyItsFiles) {
    QStringList textEditor;
    for (const char* style : {"boldtext", "italictext", "underlinetext", "striketext"}) {
        for (const char* state : {"", "_over", "_down"}) {
            textEditor << QStringLiteral("tool_%1%2").arg(QLatin1String(style), QLatin1String(state));
        }
    }
    // The delete button has no "_down" picture, so it stands outside the loops: 4 styles times 3
    // states plus these 2 make 14 names, and three suffixes make 42 files.
    textEditor << QStringLiteral("tool_deletetext") << QStringLiteral("tool_deletetext_over");

    QStringList whatsNew = {"Header.html", "Footer.html", "Whats_New_Banner_9.0.png"};
    for (const QString& locale : kContentLocales) {
        whatsNew << QStringLiteral("Content-%1.html").arg(locale);
    }

    const struct {
        QString folder;
        QStringList files;
    } cases[] = {
        {"Fonts", {"OpenSans-Regular.ttf", "OpenSans-SemiBold.ttf"}},
        {"colors", {"Preset_Basic.qecolors", "Preset_Greys.qecolors", "Preset_Variety.qecolors"}},
        {"ImageSets", {"image_00.png", "image_01.png", "image_02.png", "image_00.json", "image_01.json", "image_02.json"}},
        {"WhatsNew", whatsNew},
        {"i18n", languageFiles("qtbase_%1.qm") + languageFiles("quillstead.%1.qm")},
        {"Images/TextEditor", withTwins(textEditor, {QString(), QStringLiteral("@2x"), QStringLiteral("@3x")})},
        {"Images/BrushProperty",
         oneAndTwo({"BrushProperty_dropdown_arrow", "BrushProperty_icon_corner", "BrushProperty_indexup",
                    "BrushProperty_indexup_hover", "BrushProperty_indexup_pressed", "BrushProperty_indexdown",
                    "BrushProperty_indexdown_hover", "BrushProperty_indexdown_pressed"})},
        {"Images/Pane", oneAndTwo({"window_collapse", "window_expand", "window_resize", "window_resize_hv"})},
        {"Images/Menu", oneAndTwo({"menu_selected_blank", "menu_selected_hover", "menu_selected_normal"})},
        {"Images/BrushPalette", oneAndTwo({"brushset_randomize", "brushset_randomize_active"})},
        {"Images/ButtonBackground", oneAndTwo({"bk_tool_proportion_free", "bk_tool_proportion_lock"})},
        {"Images/Preferences", oneAndTwo({"preference_warning"})},
        {"Images/widget",
         withTwins({"checkbox", "checkbox_hover", "checkbox_small", "checkbox_small_hover", "checkmark",
                    "checkmark_hover", "checkmark_small", "checkmark_small_hover"},
                   {QString()})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(filesOf(c.folder), sorted(c.files));
    }

    // Named by no code: only its size and the two names the table gives.
    const QStringList palette = filesOf(QStringLiteral("Images/ColorPalette"));
    EXPECT_EQ(palette.size(), 54);
    EXPECT_TRUE(palette.contains(QStringLiteral("colorChip_active_mask.png")));
    EXPECT_TRUE(palette.contains(QStringLiteral("color_palette_hue_new.png")));

    // The filter works on the root's file names by substring, so other files at the root are
    // ignored but a second .conf file fails.
    EXPECT_EQ(filesOf(QString()).filter(QStringLiteral(".conf")), QStringList{"qtquickcontrols2.conf"});
    // Reached by the path without its suffix, through the image reader's search.
    EXPECT_FALSE(QImage(QStringLiteral(":/Images/Preferences/preference_warning")).isNull());
}

// Each picture is a sound PNG, and a high-resolution twin is exactly two or three times its 1x picture:
// code that sets a twin's device-pixel ratio to the scale relies on it. Only the text editor's pictures
// come at three times.
TEST(QtResources, PicturesAreSoundAndTheirTwinsScaleExactly) {
    // pngcheck is a separate process and cannot open ":/" paths, so each picture is first copied
    // to a real folder, which must outlive the process run below.
    QTemporaryDir copies;
    ASSERT_TRUE(copies.isValid());
    QStringList copied;
    QStringList dirs = {QStringLiteral(":/ImageSets"), QStringLiteral(":/WhatsNew")};
    const QStringList imageFolders = QDir(QStringLiteral(":/Images")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // A fixed count makes a new picture folder show up here, before the total further down is
    // compared.
    ASSERT_EQ(imageFolders.size(), 10);
    for (const QString& folder : imageFolders) {
        dirs << QStringLiteral(":/Images/") + folder;
    }
    for (const QString& dir : dirs) {
        const bool imageFolder = dir.startsWith(QStringLiteral(":/Images/"));
        for (const QString& name : QDir(dir).entryList({QStringLiteral("*.png")}, QDir::Files)) {
            const QString path = dir + '/' + name;
            SCOPED_TRACE(path.toStdString());
            // Copies are numbered by their position in the list (0.png, 1.png, ...), because two
            // folders may hold pictures of the same name and QFile::copy does not overwrite.
            const QString copy = copies.filePath(QString::number(copied.size()) + QStringLiteral(".png"));
            ASSERT_TRUE(QFile::copy(path, copy));
            copied << copy;

            const QImage image(path);
            ASSERT_FALSE(image.isNull());
            for (int scale : {2, 3}) {
                const QString suffix = QStringLiteral("@%1x.png").arg(scale);
                // A 1x picture matches neither suffix and passes through both rounds without a
                // size comparison.
                if (!name.endsWith(suffix)) {
                    continue;
                }
                EXPECT_TRUE(scale == 2 || dir.endsWith(QStringLiteral("/TextEditor")));
                const QImage base(dir + '/' + name.chopped(suffix.size()) + QStringLiteral(".png"));
                ASSERT_FALSE(base.isNull()) << "twin without its 1x picture";
                EXPECT_EQ(image.size(), base.size() * scale);
            }
            // The opposite direction: a 1x picture below Images must have a double-size twin. The
            // widget folder is exempt because it holds 1x pictures only, and ImageSets and
            // WhatsNew because they lie outside Images.
            if (imageFolder && !name.contains('@') && !dir.endsWith(QStringLiteral("/widget"))) {
                EXPECT_TRUE(QFile::exists(dir + '/' + name.chopped(4) + QStringLiteral("@2x.png")));
            }
        }
    }
    // Every picture of the trees was seen; 40 of them are the custom colours window's.
    ASSERT_EQ(copied.size(), 192 + 40);
    QProcess pngcheck;
    // One call checks all copies; -q limits the output to errors, which the last expectation
    // prints.
    pngcheck.start(QStringLiteral("pngcheck"), QStringList{QStringLiteral("-q")} + copied);
    ASSERT_TRUE(pngcheck.waitForFinished(60000)) << "pngcheck (scripts/setup installs it) did not run";
    // The exit code means something only after a normal exit, so a crash is checked for
    // separately.
    EXPECT_EQ(pngcheck.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pngcheck.exitCode(), 0) << pngcheck.readAllStandardOutput().toStdString();
}

TEST(QtResources, TheControlsConfigurationPicksFusion) {
    QSettings conf(QStringLiteral(":/qtquickcontrols2.conf"), QSettings::IniFormat);
    EXPECT_EQ(conf.status(), QSettings::NoError);
    // The key set is compared whole, so an added setting fails too. QSettings joins section and
    // key with a slash: Style under [Controls] reads as Controls/Style.
    EXPECT_EQ(sorted(conf.allKeys()),
              sorted({"Controls/Style", "Material/Theme", "Material/Accent", "Material/Primary"}));
    EXPECT_EQ(conf.value("Controls/Style").toString(), QStringLiteral("Fusion"));
    EXPECT_EQ(conf.value("Material/Theme").toString(), QStringLiteral("Dark"));
    EXPECT_EQ(conf.value("Material/Accent").toString(), QStringLiteral("Orange"));
    EXPECT_EQ(conf.value("Material/Primary").toString(), QStringLiteral("White"));
}

// Reads the names stored inside the fonts, so a wrong face under the right file name is caught.
// The pixel size of 12 has no bearing on these names.
TEST(QtResources, TheFontsAreTheRegularAndSemiBoldFaces) {
    const QRawFont regular(contents(QStringLiteral(":/Fonts/OpenSans-Regular.ttf")), 12);
    const QRawFont semiBold(contents(QStringLiteral(":/Fonts/OpenSans-SemiBold.ttf")), 12);
    ASSERT_TRUE(regular.isValid());
    ASSERT_TRUE(semiBold.isValid());
    EXPECT_EQ(regular.familyName(), QStringLiteral("Open Sans"));
    // Only the start is compared, which also accepts a family name that includes the weight.
    EXPECT_TRUE(semiBold.familyName().startsWith(QStringLiteral("Open Sans")));
    EXPECT_EQ(regular.styleName(), QStringLiteral("Regular"));
    EXPECT_EQ(semiBold.styleName().toLower(), QStringLiteral("semibold"));
}

// The What's New page is the header, a content page and the footer joined; the page replaces the
// header's placeholder line inside its style block by the scaled font size.
TEST(QtResources, TheWhatsNewPagesFitTogether) {
    const QString header = QString::fromUtf8(contents(QStringLiteral(":/WhatsNew/Header.html")));
    const QString footer = QString::fromUtf8(contents(QStringLiteral(":/WhatsNew/Footer.html")));
    const QString placeholder = QStringLiteral("/* FONT SIZE PLACEHOLDER */");
    EXPECT_EQ(header.count(placeholder), 1);
    // The line must match in full: indentation or a carriage return before the line feed would
    // fail it.
    EXPECT_TRUE(header.split('\n').contains(placeholder)) << "the placeholder is a line of its own";
    const qsizetype at = header.indexOf(placeholder);
    EXPECT_GT(at, header.indexOf(QStringLiteral("<style")));
    EXPECT_LT(at, header.indexOf(QStringLiteral("</style>")));
    EXPECT_TRUE(header.contains(QStringLiteral("<body>")));
    EXPECT_TRUE(footer.contains(QStringLiteral("</body>")));

    for (const QString& locale : kContentLocales) {
        SCOPED_TRACE(locale.toStdString());
        const QByteArray bytes = contents(QStringLiteral(":/WhatsNew/Content-%1.html").arg(locale));
        // A new decoder for each page, since it keeps state and its error flag between calls.
        QStringDecoder utf8(QStringDecoder::Utf8);
        // Decoding happens on the conversion to QString, so hasError() tells something only after
        // this line.
        const QString text = utf8(bytes);
        EXPECT_FALSE(utf8.hasError());
        EXPECT_TRUE(text.contains(QStringLiteral("<img class=\"banner\" src=\":/WhatsNew/Whats_New_Banner_9.0.png\"")));
        EXPECT_TRUE(text.contains(QStringLiteral("<h1>")));
        // The header already opens the body and the footer closes it, so a content page must not
        // open another.
        EXPECT_FALSE(text.contains(QStringLiteral("<body")));
    }
}

// With the default locale set as start-up sets it, the translation loader and the What's New page find
// their files; a locale without a page finds none.
TEST(QtResources, TheDefaultLocalePicksTranslationsAndContent) {
    const struct {
        const char* locale;
        QStringList translations;
        bool content;
    } cases[] = {
        {"pt_BR", {"qtbase_pt_BR.qm", "quillstead.pt_BR.qm"}, true},
        // qtbase_en.qm is an empty catalogue and still loads.
        {"en_US", {"qtbase_en.qm", "quillstead.en.qm"}, true},
        {"zh_TW", {"qtbase_zh_TW.qm", "quillstead.zh_TW.qm"}, true},
        {"nl_NL", {}, false},
    };
    // The default locale belongs to the whole process; it is kept here and put back after the loop
    // so that later tests do not run under the last case's locale.
    const QLocale before;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        QObject parent;
        QStringList installed;
        // Both the language list and the page name below come from a default-constructed QLocale,
        // that is, from the default just set. Only file names are compared, not folders.
        for (const QString& path : installTranslations(&parent, QLocale().uiLanguages())) {
            installed << QFileInfo(path).fileName();
        }
        EXPECT_EQ(sorted(installed), sorted(c.translations));
        const QString content = QStringLiteral(":/WhatsNew/Content-%1.html").arg(QLocale().name());
        EXPECT_EQ(QFile::exists(content), c.content) << content.toStdString();
    }
    QLocale::setDefault(before);
}

TEST(QtResources, ColourSourcePicturesAreDescribed) {
    const struct {
        int slot;
        const char* name;
        QSize size;
    } cases[] = {
        {0, "Sunsets", {1024, 2934}},
        {1, "Pigments in Water", {1024, 2056}},
        {2, "Sample Color Study", {1024, 2048}},
    };
    const QStringList languages = {"de", "en", "es", "fr", "it", "ja", "ko", "pt", "ru", "zh-Hans", "zh-Hant"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Pads the slot to two digits with zeros: slot 1 gives ":/ImageSets/image_01".
        const QString stem = QStringLiteral(":/ImageSets/image_%1").arg(c.slot, 2, 10, QChar(u'0'));
        const QByteArray text = contents(stem + QStringLiteral(".json"));
        // Checked on the raw text because parsing drops the layout and the order of the members.
        EXPECT_TRUE(text.startsWith("{\n\t\"image\": ")) << "tab-indented, members by key";
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(text, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        EXPECT_EQ(sorted(object.keys()), sorted({"image", "localizations", "name", "slot"}));
        // The fallback of -1 keeps a missing or non-numeric slot from passing as slot 0.
        EXPECT_EQ(object.value("slot").toInt(-1), c.slot);
        EXPECT_EQ(object.value("name").toString(), QString::fromUtf8(c.name));
        // Skips the 12 characters of ":/ImageSets/", so the description must name its picture
        // without a folder, such as image_01.png.
        EXPECT_EQ(object.value("image").toString(), stem.mid(12) + QStringLiteral(".png"));
        const QJsonObject names = object.value("localizations").toObject();
        EXPECT_EQ(sorted(names.keys()), sorted(languages));
        for (const QString& language : languages) {
            // A value that is not a string also reads as empty and fails here.
            EXPECT_FALSE(names.value(language).toString().isEmpty()) << language.toStdString();
        }
        EXPECT_EQ(names.value("en").toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(QImage(stem + QStringLiteral(".png")).size(), c.size);
    }
}

}  // namespace
