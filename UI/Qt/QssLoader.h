#pragma once
// TpQssLoader: the application-wide Qt style sheet, read at start-up from plain-text files beside the
// executable ("StyleSheet.qt_stylesheet" and the platform part "StyleSheet_win.qt_stylesheet"),
// decoded as Latin-1, joined and handed to the QApplication as read. A missing file counts as empty.
// Main thread.

#include <QObject>
#include <QString>

class TpQssLoader : public QObject {
    Q_OBJECT
public:
    static TpQssLoader& instance();

    // The executable's folder joined with "StyleSheet", then the suffix and ".qt_stylesheet".
    static QString styleSheetPath(const QString& suffix);
    // The whole file as Latin-1; empty when it cannot be opened.
    static QString readFile(const QString& path);

    // The common file, then the "_win" one, with nothing between them.
    void loadStyleSheets();
    void setStyleSheet(const QString& text);
    // Applies the stored text to the running application.
    void apply();
    const QString& styleSheetText() const { return m_styleSheetText; }

private:
    TpQssLoader() = default;
    QString m_styleSheetText;
};
