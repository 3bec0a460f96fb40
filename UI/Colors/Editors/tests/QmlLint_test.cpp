// qmllint passes on every QML file of the Controls and ColorEditor modules as the program embeds them.
// The native types the pages use (QmlWindow, ColorEditor and the history and gradient lists they hand
// out) are described to qmllint by a types file written here from their meta-objects, so that a page
// that reads a property, enumerator or method the window lacks fails the lint.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include "Colors/Model/ColorHistory.h"
#include "Colors/Model/UserGradients.h"
#include "UI/Colors/Editors/ColorEditorWindow.h"
#include "UI/Colors/Editors/CustomColorsEditorWindow.h"
#include "UI/Qt/QmlWindow.h"

namespace {

// One row of the table in writeLintTree. The prototype does more than name the base: with
// "QObject", writeType also writes the members inherited from the project's own bases, and with
// another name only the type's own.
struct NativeType {
    const QMetaObject* meta;
    const char* prototype;
    const char* exported;  // "Module/Name 1.0", or null for a type only reached through properties
};

// The C++ types QML may meet, by the names qmllint is given for them.
QString qmlTypeName(QByteArray cpp, const QMetaObject& owner) {
    // Stripped first, so that a parameter such as "const QList<QColor>&" meets the plain names
    // compared below.
    cpp.replace("const ", "").replace('&', "");
    if (cpp == "QList<QColor>") {
        return QStringLiteral("list<QColor>");
    }
    // A nested list must not come back with the "list<" prefix, which writeType takes apart as a
    // list of one named element type.
    if (cpp == "QList<QList<QColor>>") {
        return QStringLiteral("QVariantList");
    }
    if (cpp == "float") {
        return QStringLiteral("double");
    }
    // "TpQColorEditorWindow::EditorMode" is looked up as "EditorMode". If the owner has no such
    // enumeration, the name goes out with its scope still on it.
    const int scope = cpp.lastIndexOf("::");
    const QByteArray bare = scope >= 0 ? cpp.mid(scope + 2) : cpp;
    // An enumeration of the type itself goes by its own name.
    if (owner.indexOfEnumerator(bare.constData()) >= 0) {
        return QString::fromLatin1(bare);
    }
    return QString::fromLatin1(cpp);
}

// Nothing is escaped, so the text must hold no quote or backslash. The callers pass C++ names and
// the literals of the native table.
QString quoted(const QString& s) { return '"' + s + '"'; }

// Writes one Component block from the meta-object: enumerations, then properties, then signals and
// methods. The Module around the blocks comes from writeLintTree.
void writeType(QTextStream& out, const NativeType& type) {
    const QMetaObject& meta = *type.meta;
    // Members declared by the project's own classes; Qt's widget bases mean nothing to QML here.
    const QMetaObject* firstForeign = meta.superClass();
    // Stops at the nearest base whose name lacks the "Tp" prefix, or at null when the chain runs
    // out.
    while (firstForeign != nullptr && QByteArray(firstForeign->className()).startsWith("Tp")) {
        firstForeign = firstForeign->superClass();
    }
    const bool flatten = QByteArray(type.prototype) == "QObject";
    // A meta-object's count includes inherited members, so the foreign base's count is the index
    // of the first project member. If that base has 60 properties and the type 75 in all, 60 to 74
    // are written. Without flattening, the prototype's own block has to supply the inherited ones.
    const int propertyStart = flatten && firstForeign ? firstForeign->propertyCount() : meta.propertyOffset();
    const int methodStart = flatten && firstForeign ? firstForeign->methodCount() : meta.methodOffset();

    out << "    Component {\n        name: " << quoted(meta.className()) << "\n        prototype: "
        << quoted(type.prototype) << "\n        accessSemantics: \"reference\"\n";
    if (type.exported != nullptr) {
        out << "        exports: [" << quoted(type.exported) << "]\n        isCreatable: false\n"
            << "        exportMetaObjectRevisions: [256]\n";
    }
    for (int i = meta.enumeratorOffset(); i < meta.enumeratorCount(); ++i) {
        const QMetaEnum e = meta.enumerator(i);
        out << "        Enum {\n            name: " << quoted(e.name()) << "\n            values: [";
        for (int k = 0; k < e.keyCount(); ++k) {
            out << (k > 0 ? ", " : "") << quoted(e.key(k));
        }
        out << "]\n        }\n";
    }
    for (int i = propertyStart; i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        QString typeName = qmlTypeName(p.typeName(), meta);
        const bool list = typeName.startsWith("list<");
        if (list) {
            // Five characters for "list<" and one for ">": "list<QColor>" has 12, so mid(5, 6)
            // leaves "QColor".
            typeName = typeName.mid(5, typeName.size() - 6);
        }
        // The types file wants the bare class name and a separate isPointer flag, so
        // "TpColorHistory*" loses its star here.
        const bool pointer = typeName.endsWith('*');
        out << "        Property { name: " << quoted(p.name()) << "; type: "
            << quoted(pointer ? typeName.chopped(1) : typeName);
        if (pointer) {
            out << "; isPointer: true";
        }
        if (list) {
            out << "; isList: true";
        }
        if (!p.isWritable()) {
            out << "; isReadonly: true";
        }
        if (p.hasNotifySignal()) {
            out << "; notify: " << quoted(p.notifySignal().name());
        }
        // Counted from the first property written, so each block starts at 0 whatever the bases
        // hold: with propertyStart 60, property 62 gets index 2.
        out << "; index: " << i - propertyStart << " }\n";
    }
    for (int i = methodStart; i < meta.methodCount(); ++i) {
        const QMetaMethod m = meta.method(i);
        if (m.access() == QMetaMethod::Private) {
            continue;
        }
        const char* kind = m.methodType() == QMetaMethod::Signal ? "Signal" : "Method";
        out << "        " << kind << " {\n            name: " << quoted(m.name());
        // Signals and void methods get no type line, which the format reads as returning nothing.
        if (m.methodType() != QMetaMethod::Signal && QByteArray(m.typeName()) != "void") {
            QString result = qmlTypeName(m.typeName(), meta);
            if (result.endsWith('*')) {
                out << "\n            type: " << quoted(result.chopped(1)) << "\n            isPointer: true";
            } else {
                out << "\n            type: " << quoted(result);
            }
        }
        out << "\n";
        const QList<QByteArray> names = m.parameterNames();
        const QList<QByteArray> types = m.parameterTypes();
        for (int k = 0; k < types.size(); ++k) {
            QString t = qmlTypeName(types[k], meta);
            const bool pointer = t.endsWith('*');
            // The types drive the loop; value(k) gives an empty name, not an out-of-range access,
            // if there are fewer names.
            out << "            Parameter { name: " << quoted(QString::fromLatin1(names.value(k))) << "; type: "
                << quoted(pointer ? t.chopped(1) : t) << (pointer ? "; isPointer: true" : "") << " }\n";
        }
        out << "        }\n";
    }
    out << "    }\n";
}

// The embedded QML tree, copied out with the types file beside the Controls module's qmldir.
bool writeLintTree(const QString& root) {
    QDirIterator it(QStringLiteral(":/qml"), QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isDir()) {
            continue;
        }
        // ":/qml/Controls/qmldir" becomes root + "/Controls/qmldir". Directories were skipped
        // above because mkpath makes each file's parents. The root must start empty, since
        // QFile::copy refuses to overwrite.
        const QString target = root + path.mid(QStringLiteral(":/qml").size());
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(path, target)) {
            return false;
        }
        // Files copied out of the resources are read-only; without this the qmldir could not be
        // opened for appending below.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QFile qmldir(root + "/Controls/qmldir");
    if (!qmldir.open(QIODevice::Append | QIODevice::Text)) {
        return false;
    }
    // The file name is relative to the qmldir and must match the one opened next. The lines are
    // appended as they are, so the embedded qmldir has to end with a newline.
    qmldir.write("typeinfo native.qmltypes\ndepends QtQuick\n");
    QFile types(root + "/Controls/native.qmltypes");
    if (!types.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    // Declared after the file, so it is destroyed first and flushes its buffer while the file is
    // still open.
    QTextStream out(&types);
    out << "import QtQuick.tooling 1.2\n\nModule {\n";
    // A project class used as a prototype needs a row of its own, as TpQmlWindow and
    // TpPresetLocalization have, because the derived rows leave its members out.
    const NativeType native[] = {
        {&TpQmlWindow::staticMetaObject, "QObject", "Controls/QmlWindow 1.0"},
        {&TpQColorEditorWindow::staticMetaObject, "TpQmlWindow", "Controls/ColorEditor 1.0"},
        {&TpColorHistory::staticMetaObject, "QObject", nullptr},
        {&TpUserGradients::staticMetaObject, "QObject", nullptr},
        {&TpQCustomColorsEditorWindow::staticMetaObject, "TpQmlWindow", "Controls/CustomColorsEditor 1.0"},
        {&TpCustomColorImages::staticMetaObject, "QAbstractListModel", "Controls/TpCustomColorImages 1.0"},
        {&TpCustomColorImage::staticMetaObject, "TpPresetLocalization", "Controls/TpCustomColorImage 1.0"},
        {&TpPresetLocalization::staticMetaObject, "QObject", nullptr},
        {&TpCustomColorSets::staticMetaObject, "QObject", nullptr},
        {&TpCustomColorSet::staticMetaObject, "TpPresetLocalization", nullptr},
        {&TpCustomColorPalette::staticMetaObject, "TpPresetLocalization", nullptr},
    };
    for (const NativeType& type : native) {
        writeType(out, type);
    }
    out << "}\n";
    return true;
}

// Debian's Qt5Compat.GraphicalEffects names a types file for its private part that the package leaves
// out; qmllint's note on it is about the installation, not about these pages.
bool isInstallationNote(const QString& message) {
    // Both ends are compared, so a missing types file of another module still counts as a finding.
    return message.startsWith("QML types file does not exist:") &&
           message.endsWith("/Qt5Compat/GraphicalEffects/private/plugins.qmltypes");
}

TEST(QmlLint, EveryQmlFilePassesQmllint) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeLintTree(dir.path()));
    QStringList files;
    QDirIterator it(dir.path(), {"*.qml"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << it.next();
    }
    files.sort();
    // Keeps a partly copied tree from passing unnoticed; adding or removing a page means changing
    // these counts. The first two are also the ones QmlPages_test.cpp expects.
    ASSERT_EQ(files.size(), 20 + 21 + 13);
    QProcess lint;
    // "-" sends the JSON report to standard output, and -I lets the pages' imports resolve to the
    // copied modules.
    lint.start(QStringLiteral(QS_QMLLINT), QStringList{"--json", "-", "-I", dir.path()} + files);
    ASSERT_TRUE(lint.waitForFinished(120000)) << "qmllint did not finish";
    // The exit code is left unchecked, since findings filtered out below may affect it; the report
    // decides.
    ASSERT_EQ(lint.exitStatus(), QProcess::NormalExit);
    const QJsonDocument report = QJsonDocument::fromJson(lint.readAllStandardOutput());
    ASSERT_TRUE(report.isObject()) << lint.readAllStandardError().toStdString();
    const QJsonArray linted = report.object().value("files").toArray();
    // A file the report leaves out would otherwise look like one without findings.
    EXPECT_EQ(linted.size(), files.size());
    QStringList found;
    for (const QJsonValue& file : linted) {
        // Cuts the temporary directory and its slash: with "/tmp/x", "/tmp/x/Controls/A.qml"
        // becomes "Controls/A.qml".
        const QString name = file.toObject().value("filename").toString().mid(dir.path().size() + 1);
        for (const QJsonValue& warning : file.toObject().value("warnings").toArray()) {
            const QJsonObject w = warning.toObject();
            const QString message = w.value("message").toString();
            if (w.value("type").toString() != "info" && !isInstallationNote(message)) {
                found << QStringLiteral("%1:%2:%3: %4")
                             .arg(name)
                             .arg(w.value("line").toInt())
                             .arg(w.value("column").toInt())
                             .arg(message);
            }
        }
    }
    // Findings are gathered over all files first, so one failing run lists every one of them.
    EXPECT_TRUE(found.isEmpty()) << found.join("\n").toStdString();
}

}  // namespace
