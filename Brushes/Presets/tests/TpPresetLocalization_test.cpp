/*
 * Checks a preset's display name and its translations. localizedName() looks for the asked
 * language, then for English, then falls back to the plain name; presetLanguageKey() supplies the
 * key, from the default locale when no language is given. Because that locale is global to the
 * process, tests set it through DefaultLocale, which restores it. SignalCounts counts the change
 * signals, and the last tests pin the meta-object interface and the reading from JSON.
 */
#include "Brushes/Presets/TpPresetLocalization.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QMetaMethod>
#include <QtCore/QMetaObject>
#include <QtCore/QMetaProperty>

#include <vector>

namespace {

// Sets the default locale for one test and puts the previous one back.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }

private:
    // A default-constructed QLocale is the current default. Members are initialised before the
    // constructor body runs, so this holds the old locale by the time setDefault() replaces it.
    QLocale m_previous;
};

// The lambdas capture this object's address and no receiver ends the connections, so it must not
// be moved or copied, and the tested object must not signal after it is gone. It counts from its
// construction on, which lets a test do its set-up first.
struct SignalCounts {
    explicit SignalCounts(TpPresetLocalization& object) {
        QObject::connect(&object, &TpPresetLocalization::nameChanged, [this] { ++name; });
        QObject::connect(&object, &TpPresetLocalization::localizedNameChanged, [this] { ++localized; });
    }
    int name = 0;
    int localized = 0;
};

}  // namespace

TEST(TpPresetLocalization, LanguageKeys) {
    struct Case {
        QLocale locale;
        QString argument;
        QString key;
    };
    // The region is dropped, so en_US gives en and pt_BR gives pt. Chinese goes by script: Taiwan
    // and Hong Kong share zh-Hant, while China with the simplified script gives zh-Hans.
    const Case cases[] = {
        {QLocale(QStringLiteral("en_US")), QString(), QStringLiteral("en")},
        {QLocale(QStringLiteral("pt_BR")), QString(), QStringLiteral("pt")},
        {QLocale(QStringLiteral("de_DE")), QString(), QStringLiteral("de")},
        {QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China), QString(), QStringLiteral("zh-Hans")},
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan), QString(), QStringLiteral("zh-Hant")},
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong), QString(), QStringLiteral("zh-Hant")},
        // An explicit language is the key whatever the locale.
        {QLocale(QStringLiteral("en_US")), QStringLiteral("zh-Hant"), QStringLiteral("zh-Hant")},
        {QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China), QStringLiteral("fr"),
         QStringLiteral("fr")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " / " + c.argument.toStdString());
        DefaultLocale scope(c.locale);
        EXPECT_EQ(presetLanguageKey(c.argument), c.key);
    }
}

TEST(TpPresetLocalization, LocalizedNameFallsBackToEnglishThenTheName) {
    struct Case {
        std::vector<std::pair<QString, QString>> translations;  // language, text
        QString language;
        QString expected;
    };
    // With en and de stored, fr finds nothing and takes the English text; with de alone it reaches
    // the name set below.
    const Case cases[] = {
        {{{"en", "Ocean"}, {"de", "Ozean"}}, "de", "Ozean"},
        {{{"en", "Ocean"}, {"de", "Ozean"}}, "fr", "Ocean"},
        {{{"de", "Ozean"}}, "fr", "Default"},
        {{}, "fr", "Default"},
        {{{"zh-Hans", "Simplified"}, {"zh-Hant", "Traditional"}}, "zh-Hant", "Traditional"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        TpPresetLocalization object;
        object.setName(QStringLiteral("Default"));
        for (const auto& [language, text] : c.translations) {
            // The text comes before the language, the reverse of the pairs above.
            object.addLocalizedName(text, language);
        }
        EXPECT_EQ(object.localizedName(c.language), c.expected);
    }
}

TEST(TpPresetLocalization, EmptyLanguageUsesTheDefaultLocale) {
    TpPresetLocalization object;
    object.setName(QStringLiteral("Default"));
    object.addLocalizedName(QStringLiteral("Ocean"), QStringLiteral("en"));
    object.addLocalizedName(QStringLiteral("Oceano"), QStringLiteral("pt"));
    object.addLocalizedName(QStringLiteral("Traditional"), QStringLiteral("zh-Hant"));
    {
        // The block ends the scope, so the old locale is back before the next block sets its own.
        DefaultLocale scope(QLocale(QStringLiteral("pt_BR")));
        EXPECT_EQ(object.localizedName(), QStringLiteral("Oceano"));
        // A property read has no language to pass, so it must match the call with an empty one.
        EXPECT_EQ(object.property("localizedName").toString(), QStringLiteral("Oceano"));
    }
    {
        DefaultLocale scope(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan));
        EXPECT_EQ(object.localizedName(), QStringLiteral("Traditional"));
    }
    {
        DefaultLocale scope(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China));
        // Just the traditional text is stored for Chinese, and a simplified locale does not borrow
        // it; English comes next.
        EXPECT_EQ(object.localizedName(), QStringLiteral("Ocean"));
    }
}

TEST(TpPresetLocalization, AddReplacesOneTranslationAndSignals) {
    TpPresetLocalization object;
    SignalCounts counts(object);
    object.addLocalizedName(QStringLiteral("Meer"), QStringLiteral("de"));
    // Same key, so the first German text is replaced; the replacement signals like a new entry,
    // which makes three signals for two stored texts.
    object.addLocalizedName(QStringLiteral("Ozean"), QStringLiteral("de"));
    object.addLocalizedName(QStringLiteral("Ocean"), QStringLiteral("en"));
    EXPECT_EQ(object.localizedNames(),
              (TpPresetLocalization::Translations{{"de", "Ozean"}, {"en", "Ocean"}}));
    // Adding a translation, the English one included, leaves the name alone.
    EXPECT_TRUE(object.name().isEmpty());
    EXPECT_EQ(counts.name, 0);
    EXPECT_EQ(counts.localized, 3);

    object.setName(QStringLiteral("Sea"));
    object.setName(QStringLiteral("Sea"));
    EXPECT_EQ(counts.name, 2);  // also for an unchanged name
}

TEST(TpPresetLocalization, SetLocalizedNameLeavesOneTranslation) {
    DefaultLocale scope(QLocale(QStringLiteral("en_GB")));
    TpPresetLocalization object;
    object.setName(QStringLiteral("Default"));
    object.addLocalizedName(QStringLiteral("Ozean"), QStringLiteral("de"));
    object.addLocalizedName(QStringLiteral("Océan"), QStringLiteral("fr"));
    SignalCounts counts(object);

    // With en_GB as default the empty language becomes en. The call sets the name as well and
    // drops de and fr, yet both signals come just once.
    object.setLocalizedName(QStringLiteral("Ocean"));
    EXPECT_EQ(object.name(), QStringLiteral("Ocean"));
    EXPECT_EQ(object.localizedNames(), (TpPresetLocalization::Translations{{"en", "Ocean"}}));
    EXPECT_EQ(counts.name, 1);
    EXPECT_EQ(counts.localized, 1);

    // Writing the property is the same call with an empty language.
    EXPECT_TRUE(object.setProperty("localizedName", QStringLiteral("Sea")));
    EXPECT_EQ(object.name(), QStringLiteral("Sea"));
    EXPECT_EQ(object.localizedNames(), (TpPresetLocalization::Translations{{"en", "Sea"}}));
    EXPECT_EQ(counts.name, 2);
    EXPECT_EQ(counts.localized, 2);
}

TEST(TpPresetLocalization, SharedTranslationsStayApartAfterAChange) {
    TpPresetLocalization source;
    source.addLocalizedName(QStringLiteral("Ozean"), QStringLiteral("de"));
    TpPresetLocalization copy;
    SignalCounts counts(copy);
    copy.setLocalizedNames(source.localizedNames());
    EXPECT_EQ(counts.localized, 1);
    EXPECT_EQ(copy.localizedName(QStringLiteral("de")), QStringLiteral("Ozean"));

    // Qt containers share their data until one side writes. This write must detach the copy,
    // leaving the source with its one German entry.
    copy.addLocalizedName(QStringLiteral("Ocean"), QStringLiteral("en"));
    EXPECT_EQ(source.localizedNames().size(), 1);
    EXPECT_EQ(copy.localizedNames().size(), 2);
}

TEST(TpPresetLocalization, MetaObjectInterfaceInDeclarationOrder) {
    const QMetaObject& meta = TpPresetLocalization::staticMetaObject;
    std::vector<QByteArray> methods;
    // Starting at methodOffset() leaves out what QObject declares.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        methods.push_back(meta.method(i).methodSignature());
    }
    // A method with a default argument is listed twice, in full and without that argument. Adding,
    // removing or reordering a method changes this list and the method indexes with it.
    const std::vector<QByteArray> expected = {
        "nameChanged()",
        "localizedNameChanged()",
        "localizedName(QString)",
        "localizedName()",
        "addLocalizedName(QString,QString)",
        "addLocalizedName(QString)",
        "setLocalizedName(QString,QString)",
        "setLocalizedName(QString)",
    };
    EXPECT_EQ(methods, expected);

    ASSERT_EQ(meta.propertyCount() - meta.propertyOffset(), 1);
    const QMetaProperty property = meta.property(meta.propertyOffset());
    EXPECT_STREQ(property.name(), "localizedName");
    EXPECT_TRUE(property.isWritable());
    EXPECT_EQ(property.notifySignal().methodSignature(), QByteArray("localizedNameChanged()"));
}

TEST(TpPresetLocalization, ReadFromJson) {
    struct Case {
        const char* json;
        QString name;
        TpPresetLocalization::Translations translations;
    };
    const Case cases[] = {
        {R"({"name": "Ocean"})", "Ocean", {}},
        {R"({"name": "Ocean", "localizations": {"zh-Hans": "Han", "de": "Ozean"}})", "Ocean",
         {{"de", "Ozean"}, {"zh-Hans", "Han"}}},
        {R"({"localizations": {"fr": "Océan"}})", "", {{"fr", "Océan"}}},
        // Wrong kinds: a non-text name is empty, a non-object list holds nothing, a non-text value is empty.
        {R"({"name": 7, "localizations": ["de", "Ozean"]})", "", {}},
        {R"({"name": "Ocean", "localizations": {"de": 3}})", "Ocean", {{"de", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray(c.json), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        TpPresetLocalization object;
        // Added before the counter is connected, so it does not show in the counts.
        object.addLocalizedName(QStringLiteral("kept"), QStringLiteral("it"));
        SignalCounts counts(object);
        // True for the wrong kinds as well: they are read as empty, not refused.
        EXPECT_TRUE(readPresetLocalization(object, document.object()));
        EXPECT_EQ(object.name(), c.name);
        TpPresetLocalization::Translations expected = c.translations;
        expected.insert(QStringLiteral("it"), QStringLiteral("kept"));  // reading adds, never clears
        EXPECT_EQ(object.localizedNames(), expected);
        // One name signal even when the JSON has no name, as in the fr row, where the name is
        // empty afterwards.
        EXPECT_EQ(counts.name, 1);
        // One signal per translation read, so none for a missing or non-object list.
        EXPECT_EQ(counts.localized, c.translations.size());
    }
}
