#pragma once
// The recently used painting colours, newest first: the painting tools add the brush colour at the
// start of every recorded stroke, and the colour editor shows the list. At most nine entries after an
// addition. The list survives between runs in "colorHistory.json" in the per-user data folder.
//
// Main thread only.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>

class TpColorHistory : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QColor> colors READ colors NOTIFY colorsChanged)

public:
    static constexpr int kMaxColors = 9;

    // The one history, made on the first call with nine opaque white entries; it lives until exit.
    static TpColorHistory* instance();

    // Puts color at the front, unless it equals the newest entry (8-bit red, green, blue and alpha)
    // or its 8-bit alpha is 0; then cuts the list to nine. Emits colorsChanged when it added.
    void addColor(const QColor& color);

    QList<QColor> colors() const { return m_colors; }
    // The whole list replaced as it is (no limit, no filter); emits colorsChanged, also when nothing
    // changed.
    void setColors(const QList<QColor>& colors);
    // Nine opaque white entries; emits colorsChanged.
    void resetColors();

    // readColorHistoryFile and writeColorHistoryFile on colorHistoryFilePath(); the results are of
    // no use to callers.
    void load();
    void save();

signals:
    void colorsChanged();

private:
    TpColorHistory();

    QList<QColor> m_colors;
};

// The per-user data folder, "/", "colorHistory.json".
QString colorHistoryFilePath();

// Replaces the history's list with the file's (one colorsChanged) and answers true; answers false
// with one warning in "colors.history.io" and leaves the list as it was when the file is missing,
// not a regular file, larger than 1 MiB, not JSON, not an array, or holds more than 1000 entries.
// Entries that are no colour name stay as invalid colours.
bool readColorHistoryFile(TpColorHistory* history, const QString& path);
// The list as a JSON array of "#aarrggbb" names in Qt's indented layout. The file is replaced only
// when the whole text was written; false (one warning) otherwise.
bool writeColorHistoryFile(const TpColorHistory* history, const QString& path);
