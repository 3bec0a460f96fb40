#pragma once
// The colour editor's four user-defined two-colour gradients, kept in "userGradients.json" in Qt's
// writable application-data location below a folder named after the application's version.
//
// Main thread only. Warnings go to the logging category "colors.gradients.io".

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>

class TpUserGradients : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QList<QColor>> colors READ colors NOTIFY colorsChanged)

public:
    // The factory list: red to blue, blue to yellow, yellow to red, white to black; emits
    // colorsChanged.
    explicit TpUserGradients(QObject* parent = nullptr);

    // The start and end colour of the gradient at index, then colorsChanged and save(); nothing for
    // an index outside the list.
    Q_INVOKABLE void updateColors(int index, QColor from, QColor to);

    QList<QList<QColor>> colors() const { return m_colors; }
    // Replaces the whole list, emits colorsChanged and saves.
    void setColors(const QList<QList<QColor>>& colors);
    // writeUserGradientsFile on userGradientsFilePath().
    void save();

signals:
    void colorsChanged();

private:
    QList<QList<QColor>> m_colors;
};

// The application-data location, "/", the application's version, "/userGradients.json"; the version
// folder is made (with its parents) each time.
QString userGradientsFilePath();

// Replaces the list with the file's through setColors (which writes the file again) and answers
// true; false with one warning, the list as it was, when the file is missing, not a regular file,
// larger than 1 MiB, not JSON, not an array, holds more than 64 gradients or an element that is not
// an array of two.
bool readUserGradientsFile(TpUserGradients& gradients, const QString& path);
// The list as an array of two "#aarrggbb" names each, in Qt's indented layout; the file is replaced
// only when the whole text was written.
bool writeUserGradientsFile(const TpUserGradients& gradients, const QString& path);
