#pragma once
// Internal to the colour data: reading and writing the small files the colour code keeps in the
// per-user data folder.
//
// Readers take a file only when it is a regular file (a FIFO would block the program, a link to a
// device would never end) no larger than the caller's cap, so that a hostile file is refused before
// anything is parsed. Writers replace a file only when the whole new text was written (the old file
// stays as it was otherwise).

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QLoggingCategory;

namespace colorfiles {

enum class ReadResult {
    ok,
    cannotOpen,   // missing, not permitted, or unreadable
    notRegular,   // a folder, FIFO, device, socket, or a link to one
    tooLarge,     // above the cap
};

// The whole file into bytes. Qt resource paths (":/..." and "qrc:/...") are read from the resource
// tree, with the same cap.
ReadResult readSmallFile(const QString& path, qint64 maxBytes, QByteArray& bytes);

// Logs the refusal of a read that did not give ok in the reader's category, one warning:
// "could not open file" <path> "for reading", "file" <path> "is not a regular file", or "file" <path>
// "is larger than" <cap> "bytes".
void warnRefusedRead(const QLoggingCategory& category, ReadResult result, const QString& path, qint64 maxBytes);

enum class WriteResult {
    ok,
    cannotOpen,   // the new file beside the target could not be made
    writeFailed,  // a short write, or the replacement of the target failed
};

// Writes bytes into a new file beside path ("." name ".XXXXXX", with the old file's permissions) and
// renames it over path once every byte is on the disk; a link keeps pointing at the new file. On any
// failure the new file is removed and path is left as it was.
WriteResult replaceFile(const QString& path, const QByteArray& bytes);

}  // namespace colorfiles
