/*
 * Keeps a preset's default name and its translations, and picks the name to show. Adding and
 * looking up both turn the language argument into a map key with presetLanguageKey, so a name
 * stored without a language is found again while the default locale stays the same. The overloads
 * without a language pass an empty one on. readPresetLocalization fills an object through the same
 * setters, so the signals fire while it loads.
 */
#include "Brushes/Presets/TpPresetLocalization.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QLocale>

QString presetLanguageKey(const QString& language) {
    if (!language.isEmpty()) {
        return language;
    }
    const QLocale locale;
    if (locale.language() == QLocale::Chinese) {
        if (locale.script() == QLocale::SimplifiedHanScript) {
            return QStringLiteral("zh-Hans");
        }
        if (locale.script() == QLocale::TraditionalHanScript) {
            return QStringLiteral("zh-Hant");
        }
    }
    // Chinese in a script other than the two above ends up here too, under the plain key "zh".
    return locale.name().left(2);
}

TpPresetLocalization::TpPresetLocalization(QObject* parent) : QObject(parent) {}

void TpPresetLocalization::setName(const QString& name) {
    m_name = name;
    emit nameChanged();
}

void TpPresetLocalization::setLocalizedNames(const Translations& names) {
    m_localizedNames = names;
    emit localizedNameChanged();
}

QString TpPresetLocalization::localizedName(const QString& language) const {
    auto found = m_localizedNames.constFind(presetLanguageKey(language));
    if (found != m_localizedNames.constEnd()) {
        return *found;
    }
    found = m_localizedNames.constFind(QStringLiteral("en"));
    if (found != m_localizedNames.constEnd()) {
        return *found;
    }
    return m_name;
}

QString TpPresetLocalization::localizedName() const {
    return localizedName(QString());
}

void TpPresetLocalization::addLocalizedName(const QString& name, const QString& language) {
    m_localizedNames.insert(presetLanguageKey(language), name);
    emit localizedNameChanged();
}

void TpPresetLocalization::addLocalizedName(const QString& name) {
    addLocalizedName(name, QString());
}

void TpPresetLocalization::setLocalizedName(const QString& name, const QString& language) {
    // nameChanged goes out here, before the map is replaced, so a directly connected slot that
    // reads localizedName still gets the old translations.
    setName(name);
    m_localizedNames.clear();
    m_localizedNames.insert(presetLanguageKey(language), name);
    emit localizedNameChanged();
}

void TpPresetLocalization::setLocalizedName(const QString& name) {
    setLocalizedName(name, QString());
}

bool readPresetLocalization(TpPresetLocalization& localization, const QJsonObject& object) {
    localization.setName(object.value(QLatin1String("name")).toString());
    const QJsonObject translations = object.value(QLatin1String("localizations")).toObject();
    for (auto member = translations.constBegin(); member != translations.constEnd(); ++member) {
        // Nothing clears the map first, so translations under other keys stay; each member emits
        // localizedNameChanged.
        localization.addLocalizedName(member.value().toString(), member.key());
    }
    return true;
}
