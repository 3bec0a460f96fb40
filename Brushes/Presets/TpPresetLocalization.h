#pragma once
// The default name of a built-in preset that the user sees by name (colour sets, palettes, colour
// images) with its translations, and the name in the user's language for Qt Quick views and other
// callers.
//
// Translations are keyed by two-letter language codes ("en", "fr", "ja"), except Chinese: "zh-Hans"
// for the simplified script and "zh-Hant" for the traditional one. Main thread only.

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

class QJsonObject;

class TpPresetLocalization : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString localizedName READ localizedName WRITE setLocalizedName NOTIFY localizedNameChanged)

public:
    using Translations = QMap<QString, QString>;

    explicit TpPresetLocalization(QObject* parent = nullptr);

    const QString& name() const { return m_name; }
    // Stores the default name and emits nameChanged, also when it is unchanged.
    void setName(const QString& name);

    const Translations& localizedNames() const { return m_localizedNames; }
    // Takes over another object's translations (shared until either side changes them) and emits
    // localizedNameChanged.
    void setLocalizedNames(const Translations& names);

    // The translation for the key of language (presetLanguageKey), else the English one, else the
    // default name.
    Q_INVOKABLE QString localizedName(const QString& language) const;
    Q_INVOKABLE QString localizedName() const;
    // Stores name under the key of language, replacing an earlier one; emits localizedNameChanged.
    Q_INVOKABLE void addLocalizedName(const QString& name, const QString& language);
    Q_INVOKABLE void addLocalizedName(const QString& name);
    // Makes name the default name and the only translation, under the key of language; emits
    // nameChanged and localizedNameChanged.
    Q_INVOKABLE void setLocalizedName(const QString& name, const QString& language);
    Q_INVOKABLE void setLocalizedName(const QString& name);

signals:
    void nameChanged();
    void localizedNameChanged();

private:
    QString m_name;
    Translations m_localizedNames;
};

// The translation key of a language argument: a non-empty argument is the key itself; an empty one
// takes the default QLocale's: "zh-Hans" or "zh-Hant" for Chinese in the simplified or traditional
// Han script, otherwise the first two characters of the locale's name ("pt" for "pt_BR").
QString presetLanguageKey(const QString& language);

// Fills localization from a JSON object {"name": "...", "localizations": {"de": "...", ...}}: the
// default name from "name" (empty when absent or not text), then each member of "localizations" in
// key order as a translation. Returns true.
bool readPresetLocalization(TpPresetLocalization& localization, const QJsonObject& object);
