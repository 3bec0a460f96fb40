#pragma once
// The program's log: everything ends up in "stdout.txt" and "stderr.txt" in the per-user data
// folder, rewritten at every start. Three writers feed them: the log writer that the settings
// layer's category-filtered log calls reach, the handler of Qt's own messages, and plain printf
// diagnostics, which simply go to the standard output.
//
// Every write is byte-oriented: wide text is formatted to UTF-16 and written as UTF-8, so the
// standard streams never take a wide orientation (a glibc stream keeps its first orientation and
// silently drops writes of the other kind).

#include <QtCore/qlogging.h>

#include <cstdarg>
#include <memory>

#include "Base/String.h"

class QString;

// The interface the log front end writes through. The format supplies the line end: none is added.
class omLogWriter {
public:
    virtual ~omLogWriter() = default;
    // Writes one message of a category with an 8-bit format (om conventions, Base/StringFormat.h).
    virtual void write(const char* category, const char* format, va_list args) = 0;
    // The same with a UTF-16 format.
    virtual void write(const char* category, const char16_t* format, va_list args) = 0;
};

// Writes to the standard output: the date prefix, the category followed by " -", then the message,
// and flushes. The narrow and the wide write each serialise on their own mutex.
class omLogWriterImpl final : public omLogWriter {
public:
    void write(const char* category, const char* format, va_list args) override;
    void write(const char* category, const char16_t* format, va_list args) override;
};

// The pattern Qt formats its messages with.
inline constexpr const char* kLogMessagePattern = "[%{time process}] %{threadid} %{category} %{message}";

// Switches the log front end on, creates the writer into holder and installs it, sets Qt's message
// pattern, redirects the standard streams and installs qtMessageHandler, in that order.
void installLogging(std::unique_ptr<omLogWriter>& holder);
// Switches the front end off, installs no writer and deletes the one in holder. The Qt handler and
// the redirection stay.
void uninstallLogging(std::unique_ptr<omLogWriter>& holder);
// Rewrites "stdout.txt" and "stderr.txt" in the per-user data folder and makes them the standard
// output and error. When the folder cannot be made, or a file cannot be opened, that stream stays
// where it was.
void redirectStdStreams();
// Debug and info messages go to the standard output, the others to the standard error: the date
// prefix, Qt's formatting with the installed pattern and a line feed, flushed at once.
void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
// "[" + the local date and time in Qt's text date form + "] ", as UTF-8.
omString::CString logTimePrefix();
