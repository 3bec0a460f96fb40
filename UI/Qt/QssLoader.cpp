/*
 * Reads the style sheet text from two files and sets it on the running QApplication. The text is
 * stored first and applied from the stored copy, so apply() can be called again without reading
 * the files.
 */
#include "UI/Qt/QssLoader.h"

#include <QApplication>
#include <QFile>

#include "Base/Filename.h"
#include "Base/ProgramInfo.h"
#include "Base/QtText.h"

TpQssLoader& TpQssLoader::instance() {
    static TpQssLoader loader;
    return loader;
}

QString TpQssLoader::styleSheetPath(const QString& suffix) {
    const omString::IString base =
        omOS::joinPath(omOS::ProgramInfo::instance().executableDirectory(), omString::IString(u"StyleSheet"));
    return omStringToQString(base) + suffix + QStringLiteral(".qt_stylesheet");
}

QString TpQssLoader::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromLatin1(file.readAll());
}

void TpQssLoader::loadStyleSheets() {
    const QString common = readFile(styleSheetPath(QString()));
    const QString platform = readFile(styleSheetPath(QStringLiteral("_win")));
    // The platform text comes second, so where two rules have equal specificity its rule wins over
    // the common one.
    setStyleSheet(common + platform);
}

void TpQssLoader::setStyleSheet(const QString& text) {
    m_styleSheetText = text;
    apply();
}

void TpQssLoader::apply() {
    // With no application object, or one that is only a QCoreApplication, the cast gives null and
    // the text just stays stored.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->setStyleSheet(QString(m_styleSheetText));
    }
}
