#pragma once
// The text editor's document as the text layers' RTF and back. One converter serves one conversion on a
// document it does not own. Reading stops at the first fault with a warning and false, keeping what was
// inserted; input over the size limit is refused. Main thread only.

#include <QByteArray>
#include <QList>
#include <QStringList>

#include "Base/String.h"

class QTextDocument;

class RtfDocumentConverter {
public:
    explicit RtfDocumentConverter(QTextDocument* document);

    bool fromRtf(const omString::IString& rtf);
    // Always true.
    bool toRtf(omString::IString& rtf);
    QStringList missingFonts() const { return missing; }

    static constexpr int kMaxRtfBytes = 4 << 20;

private:
    struct Rgb {
        int red, green, blue;
    };

    char at(qsizetype i) const { return i < data.size() ? data[i] : '\0'; }
    bool atEnd() const { return position >= data.size(); }
    void skipSpace();
    bool skipPast(char c, const char* what);
    bool readControlWord(QByteArray& word);
    bool readFontTable();
    bool readFontEntry();
    bool readFontName(QByteArray& bytes);
    bool readColorTable();
    bool readBody();
    bool readEncodedChar(class QTextCursor& cursor);

    QTextDocument* document;
    QByteArray data;
    qsizetype position = 0;
    QStringList fontNames;
    QList<Rgb> colors;
    QStringList missing;
};
