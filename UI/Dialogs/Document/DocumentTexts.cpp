/*
 * Looks texts up through the current resource manager, giving the key itself back while there is
 * none, and fills values into them.
 */
#include "UI/Dialogs/Document/DocumentTexts.h"

#include "Platform/ResourceManager.h"

omString::IString localizedText(const omString::IString& key) {
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}

QString localizedQString(const char* key) {
    return QString::fromUtf8(localizedText(omString::IString(key, omString::kUTF8Encoding)).asUTF8());
}

omString::IString fillPlaceholders(const omString::IString& text, const omString::IString& first,
                                   const omString::IString& second) {
    QString filled = QString::fromUtf8(text.asUTF8());
    for (const omString::IString* value : {&first, &second}) {
        const qsizetype at = filled.indexOf(QStringLiteral("%S"));
        // A text with fewer markers leaves the remaining values unused. "%S of %S" with 3 and 5
        // becomes "3 of 5".
        if (at >= 0)
            filled.replace(at, 2, QString::fromUtf8(value->asUTF8()));
    }
    return omString::IString(filled.toUtf8().constData(), omString::kUTF8Encoding);
}
