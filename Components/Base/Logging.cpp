#include "Base/Logging.h"

#include <fcntl.h>
#include <unistd.h>

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <cstdio>

#include "Base/File.h"
#include "Base/LogServices.h"

namespace {

QMutex narrowWriteMutex;
QMutex wideWriteMutex;
QMutex qtHandlerMutex;

void writeBytes(std::FILE* stream, const char* bytes, std::size_t count) {
    std::fwrite(bytes, 1, count, stream);
    std::fflush(stream);
}

omString::CString categoryText(const char* category) {
    omString::CString text;
    text.sprintf("%s -", category);
    return text;
}

// Opens path truncated and puts it under the stream's descriptor; the stream is left as it was when
// the file cannot be opened.
void reopenOnto(std::FILE* stream, const omString::IString& path) {
    const int fd = ::open(path.asUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return;
    }
    std::fflush(stream);
    const int target = ::fileno(stream);
    if (fd != target) {
        ::dup2(fd, target);
        ::close(fd);
    }
    std::clearerr(stream);
}

}  // namespace

omString::CString logTimePrefix() {
    const QByteArray date = QDateTime::currentDateTime().toString(Qt::TextDate).toUtf8();
    omString::CString text("[");
    text.append(omString::CString(date.constData(), static_cast<unsigned>(date.size())));
    text.append("] ");
    return text;
}

void omLogWriterImpl::write(const char* category, const char* format, va_list args) {
    QMutexLocker lock(&narrowWriteMutex);
    omString::CString line = logTimePrefix();
    line.append(categoryText(category));
    omString::CString message;
    if (message.vsprintf(format, args) >= 0) {
        line.append(message);
    }
    writeBytes(stdout, line.c_str(), static_cast<std::size_t>(line.length()));
}

void omLogWriterImpl::write(const char* category, const char16_t* format, va_list args) {
    QMutexLocker lock(&wideWriteMutex);
    omString::CString line = logTimePrefix();
    line.append(categoryText(category));
    omString::IString message;
    if (message.vsprintf(format, args) >= 0) {
        line.append(message.asUTF8());
    }
    writeBytes(stdout, line.c_str(), static_cast<std::size_t>(line.length()));
}

void installLogging(std::unique_ptr<omLogWriter>& holder) {
    const omLogServices& services = omLogServicesTable();
    if (services.setEnabled) {
        services.setEnabled(true);
    }
    holder = std::make_unique<omLogWriterImpl>();
    if (services.setWriter) {
        services.setWriter(holder.get());
    }
    qSetMessagePattern(QString::fromLatin1(kLogMessagePattern));
    redirectStdStreams();
    qInstallMessageHandler(qtMessageHandler);
}

void uninstallLogging(std::unique_ptr<omLogWriter>& holder) {
    const omLogServices& services = omLogServicesTable();
    if (services.setEnabled) {
        services.setEnabled(false);
    }
    if (services.setWriter) {
        services.setWriter(nullptr);
    }
    holder.reset();
}

void redirectStdStreams() {
    const omLogServices& services = omLogServicesTable();
    const omString::IString folder = omPerUserDataFolder();
    if (services.placePreferenceFolder) {
        services.placePreferenceFolder(folder);
    }
    if (folder.isEmpty()) {
        return;
    }
    if (omOS::File(folder).makeDirectories().details()) {
        return;
    }
    reopenOnto(stdout, omString::IString(folder).append(u"/stdout.txt"));
    reopenOnto(stderr, omString::IString(folder).append(u"/stderr.txt"));
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QMutexLocker lock(&qtHandlerMutex);
    std::FILE* stream = (type == QtDebugMsg || type == QtInfoMsg) ? stdout : stderr;
    QByteArray line(logTimePrefix().c_str());
    line.append(qFormatLogMessage(type, context, message).toUtf8());
    line.append('\n');
    writeBytes(stream, line.constData(), static_cast<std::size_t>(line.size()));
}
