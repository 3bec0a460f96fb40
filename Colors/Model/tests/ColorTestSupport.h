#pragma once
// What the colour-model tests share: a data folder of their own, the Qt warnings of the colour
// categories, files written and read as bytes, and the outside tools the files are checked with.

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Base/LogServices.h"

// Qt texts in test failures as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << '"' << bytes.toStdString() << '"'; }

namespace colortest {

inline QString& configuredDataFolder() {
    static QString folder;
    return folder;
}

inline omString::IString dataFolderSetting() {
    const QString& folder = configuredDataFolder();
    return omString::IString(reinterpret_cast<const char16_t*>(folder.utf16()), static_cast<unsigned>(folder.size()));
}

// A new empty per-user data folder for the life of the object: a temporary folder, or a sub-folder of
// one (as "Quillstead/9.0", the data folder's usual last names).
class DataFolder {
public:
    explicit DataFolder(const QString& below = QString()) {
        m_path = below.isEmpty() ? m_dir.path() : m_dir.filePath(below);
        QDir().mkpath(m_path);
        configuredDataFolder() = m_path;
        omLogServicesTable().perUserDataFolder = dataFolderSetting;
    }
    ~DataFolder() {
        omLogServicesTable().perUserDataFolder = nullptr;
        configuredDataFolder().clear();
    }
    QString path() const { return m_path; }
    QString file(const QString& name) const { return m_path + QLatin1Char('/') + name; }
    // The temporary folder that holds it all.
    QString root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The Qt messages of categories whose name starts with a prefix, as "category: text", while the
// object lives.
class Messages {
public:
    explicit Messages(const char* prefix = "colo") {
        s_prefix = prefix;
        s_lines.clear();
        m_previous = qInstallMessageHandler(&collect);
    }
    ~Messages() { qInstallMessageHandler(m_previous); }

    const QStringList& lines() const { return s_lines; }
    // The lines holding every one of the fragments.
    int count(std::initializer_list<const char*> fragments) const {
        int n = 0;
        for (const QString& line : s_lines) {
            bool all = true;
            for (const char* fragment : fragments) {
                all = all && line.contains(QString::fromUtf8(fragment));
            }
            n += all ? 1 : 0;
        }
        return n;
    }
    void clear() { s_lines.clear(); }
    std::string text() const { return s_lines.join('\n').toStdString(); }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        const QString category = QString::fromUtf8(context.category ? context.category : "");
        if (category.startsWith(QString::fromUtf8(s_prefix))) {
            s_lines << QStringLiteral("%1 %2: %3").arg(type == QtWarningMsg ? "warning" : "debug", category, message);
        }
    }

    static inline const char* s_prefix = "colo";
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Runs a tool on arguments: its exit code (-1 when it could not run), its output in *output.
inline int runTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output != nullptr) {
        *output = process.readAll();
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// `jq -e <filter> <file>`: true when the filter's last output is neither false nor null.
inline bool jqHolds(const QString& file, const QString& filter, QByteArray* output = nullptr) {
    return runTool(QStringLiteral("jq"), {QStringLiteral("-e"), filter, file}, output) == 0;
}

// The files a writer leaves beside its target, other than the ones listed.
inline QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// While it lives, a write that takes a file past `bytes` fails as on a full disk (the process's file
// size limit; the signal that limit raises is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    bool active() const { return m_set; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_set = false;
};

// Hostile stand-ins for a data file at path: a FIFO, a link to a device, a folder.
inline bool makeFifo(const QString& path) { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }
inline bool makeLink(const QString& path, const char* target) {
    return symlink(target, QFile::encodeName(path).constData()) == 0;
}

}  // namespace colortest
