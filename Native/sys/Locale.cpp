// The layer's table of languages: identifier, tag and the Qt locale that gives its names.
#include <QLocale>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>

#include "Native/core/QtText.h"
#include "native/Locale.h"

namespace native {

namespace {

struct LanguageRecord {
    LANGID id;
    const char* tag;  // ISO 639 language "-" ISO 3166 country
    QLocale::Language language;
    QLocale::Script script;
    QLocale::Territory territory;
};

// The first record of each primary language is its main variant (sublanguage 1).
constexpr LanguageRecord kLanguages[] = {
    {0x0404, "zh-TW", QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan},
    {0x0804, "zh-CN", QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China},
    {0x0C04, "zh-HK", QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong},
    {0x0407, "de-DE", QLocale::German, QLocale::LatinScript, QLocale::Germany},
    {0x0807, "de-CH", QLocale::German, QLocale::LatinScript, QLocale::Switzerland},
    {0x0C07, "de-AT", QLocale::German, QLocale::LatinScript, QLocale::Austria},
    {0x0409, "en-US", QLocale::English, QLocale::LatinScript, QLocale::UnitedStates},
    {0x0809, "en-GB", QLocale::English, QLocale::LatinScript, QLocale::UnitedKingdom},
    {0x0C09, "en-AU", QLocale::English, QLocale::LatinScript, QLocale::Australia},
    {0x1009, "en-CA", QLocale::English, QLocale::LatinScript, QLocale::Canada},
    {0x040A, "es-ES", QLocale::Spanish, QLocale::LatinScript, QLocale::Spain},
    {0x080A, "es-MX", QLocale::Spanish, QLocale::LatinScript, QLocale::Mexico},
    {0x040C, "fr-FR", QLocale::French, QLocale::LatinScript, QLocale::France},
    {0x080C, "fr-BE", QLocale::French, QLocale::LatinScript, QLocale::Belgium},
    {0x0C0C, "fr-CA", QLocale::French, QLocale::LatinScript, QLocale::Canada},
    {0x100C, "fr-CH", QLocale::French, QLocale::LatinScript, QLocale::Switzerland},
    {0x0410, "it-IT", QLocale::Italian, QLocale::LatinScript, QLocale::Italy},
    {0x0810, "it-CH", QLocale::Italian, QLocale::LatinScript, QLocale::Switzerland},
    {0x0411, "ja-JP", QLocale::Japanese, QLocale::JapaneseScript, QLocale::Japan},
    {0x0412, "ko-KR", QLocale::Korean, QLocale::KoreanScript, QLocale::SouthKorea},
    {0x0413, "nl-NL", QLocale::Dutch, QLocale::LatinScript, QLocale::Netherlands},
    {0x0813, "nl-BE", QLocale::Dutch, QLocale::LatinScript, QLocale::Belgium},
    {0x0416, "pt-BR", QLocale::Portuguese, QLocale::LatinScript, QLocale::Brazil},
    {0x0816, "pt-PT", QLocale::Portuguese, QLocale::LatinScript, QLocale::Portugal},
    {0x0419, "ru-RU", QLocale::Russian, QLocale::CyrillicScript, QLocale::Russia},
};

constexpr LANGID kEnglishUnitedStates = 0x0409;

const LanguageRecord* recordOf(LANGID id) {
    const auto it = std::find_if(std::begin(kLanguages), std::end(kLanguages),
                                 [id](const LanguageRecord& r) { return r.id == id; });
    return it == std::end(kLanguages) ? nullptr : it;
}

QString information(const LanguageRecord& record, LCTYPE type) {
    const QString tag = QString::fromLatin1(record.tag);
    switch (type) {
        case LOCALE_SLANGUAGE:
            return QLocale(record.language, record.script, record.territory).nativeLanguageName();
        case LOCALE_SENGLANGUAGE:
            return QLocale::languageToString(record.language);
        case LOCALE_SENGCOUNTRY:
            return QLocale::territoryToString(record.territory);
        case LOCALE_SISO639LANGNAME:
            return tag.section(u'-', 0, 0);
        case LOCALE_SISO3166CTRYNAME:
            return tag.section(u'-', 1, 1);
        default:
            return QString();
    }
}

}  // namespace

LANGID languageIdForTags(const std::vector<std::string>& tags) {
    std::vector<QLocale> locales;
    for (const std::string& tag : tags) {
        // Qt completes a bare language or script with its likely country: "fr" is fr-FR.
        const QLocale locale(QString::fromStdString(tag));
        if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage) {
            locales.push_back(locale);
        }
    }
    for (const QLocale& locale : locales) {
        for (const LanguageRecord& r : kLanguages) {
            if (r.language == locale.language() && r.territory == locale.territory()) {
                return r.id;
            }
        }
    }
    for (const QLocale& locale : locales) {
        for (const LanguageRecord& r : kLanguages) {
            if (r.language == locale.language()) {
                return r.id;
            }
        }
    }
    return 0;
}

LANGID GetUserDefaultUILanguage() {
    std::vector<std::string> tags;
    for (const QString& tag : QLocale::system().uiLanguages()) {
        tags.push_back(tag.toStdString());
    }
    const LANGID id = languageIdForTags(tags);
    return id ? id : kEnglishUnitedStates;
}

int GetLocaleInfo(LCID locale, LCTYPE type, char16_t* buffer, int size) {
    const LanguageRecord* record = (locale >> 16) == 0 ? recordOf(static_cast<LANGID>(locale)) : nullptr;
    if (!record || size < 0) {
        return 0;
    }
    const QString text = information(*record, type);
    if (text.isEmpty()) {
        return 0;
    }
    const int needed = static_cast<int>(text.size()) + 1;
    if (size == 0) {
        return needed;
    }
    return copyToBuffer(text, buffer, static_cast<std::size_t>(size)) ? needed : 0;
}

}  // namespace native
