// The text editor's side of the text layers' RTF.
#include "UI/Dialogs/Text/RtfDocumentConverter.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QtDebug>

#include "UI/Dialogs/Text/RtfCharsets.h"

namespace {

// Reads RTF into a QTextDocument and writes the document back as RTF, for the limited form that
// toRtf produces. Reading works on a UTF-8 copy in data with one shared cursor, position: the font
// table and the colour table fill their lists, and the body then uses those lists by index.
// Writing goes over the document twice, first collecting fragments with a font and a colour for
// each, then emitting tables and text. Both directions use data, so a converter does one
// conversion at a time. Parse failures are logged and returned as false.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number the word carries from offset on; 0 when that is not a number.
int numberAfter(const QByteArray& word, qsizetype offset) {
    bool ok = false;
    const int value = word.mid(offset).toInt(&ok, 10);
    return ok ? value : 0;
}

}  // namespace

RtfDocumentConverter::RtfDocumentConverter(QTextDocument* document) : document(document) {}

bool RtfDocumentConverter::fromRtf(const omString::IString& rtf) {
    missing.clear();
    if (rtf.length() > kMaxRtfBytes) {
        qWarning() << "RTF too large";
        return false;
    }
    data = QString::fromUtf16(rtf.c_str(), rtf.length()).toUtf8();
    position = 0;
    if (!data.contains("{\\rtf1\\ansi")) {
        qWarning() << "invalid RTF header";
        return false;
    }
    // The order matters: each table is searched for from the start of data, but readBody starts
    // wherever position stands, which must be just behind the colour table. The && stops at the
    // first failure, so no text is inserted unless both tables were read.
    return readFontTable() && readColorTable() && readBody();
}

void RtfDocumentConverter::skipSpace() {
    while (!atEnd() && isSpace(data[position])) {
        ++position;
    }
}

bool RtfDocumentConverter::skipPast(char c, const char* what) {
    while (!atEnd()) {
        if (data[position++] == c) {
            return true;
        }
    }
    qWarning() << "unexpected end in" << what;
    return false;
}

// Appends the word without its backslash and leaves position on the character that ended it, which
// the caller must deal with. At least the backslash is consumed on success, so a caller's loop
// always moves on.
bool RtfDocumentConverter::readControlWord(QByteArray& word) {
    if (atEnd()) {
        qWarning() << "unexpected end at beginning of control";
        return false;
    }
    if (data[position] != '\\') {
        qWarning() << "invalid control word start";
        return false;
    }
    ++position;
    while (!atEnd()) {
        const char c = data[position];
        if (c == '\\' || c == '}' || c == ';' || isSpace(c)) {
            return true;
        }
        word += c;
        ++position;
    }
    qWarning() << "unexpected end in control word";
    return false;
}

bool RtfDocumentConverter::readFontTable() {
    const qsizetype found = data.indexOf("{\\fonttbl");
    if (found < 0) {
        qWarning() << "cannot find RTF font table";
        return false;
    }
    // 9 is the length of "{\fonttbl", so reading goes on at the first entry.
    position = found + 9;
    for (;;) {
        skipSpace();
        if (atEnd()) {
            qWarning() << "unexpected end in RTF font entry";
            return false;
        }
        if (data[position] == '}') {
            break;
        }
        if (!readFontEntry()) {
            return false;
        }
        // readFontEntry stops on the entry's closing brace without consuming it; this steps over
        // it. The brace that closes the table is consumed after the loop.
        ++position;
    }
    ++position;
    return true;
}

// A font's index is its place in the table; the \f word inside the entry is read and dropped. That
// agrees with toRtf, which writes entry i as \fi. The \fcharset word has to come before the name,
// because the name is decoded with it.
bool RtfDocumentConverter::readFontEntry() {
    if (at(position) != '{') {
        qWarning() << "invalid font entry start";
        return false;
    }
    ++position;
    int charset = 0;
    bool spaceSeen = false;
    while (!atEnd()) {
        const char c = data[position];
        if (c == '}') {
            return true;
        }
        if (c == ' ') {
            spaceSeen = true;
            ++position;
            continue;
        }
        // The first space ends the control words. In "{\f0\fnil\fcharset0 \'41;}" everything from
        // \'41 to the brace is the name, without the semicolon.
        if (spaceSeen) {
            QByteArray bytes;
            if (!readFontName(bytes)) {
                return false;
            }
            fontNames.append(decodeFontName(bytes, charset));
            return true;
        }
        if (c != '\\') {
            // A name must follow its control words after a space; anything else would never advance.
            qWarning() << "invalid font entry start";
            return false;
        }
        QByteArray word;
        if (!readControlWord(word)) {
            return false;
        }
        if (word.startsWith("fcharset")) {
            charset = numberAfter(word, 8);
        }
    }
    qWarning() << "unexpected end in RTF font entry";
    return false;
}

bool RtfDocumentConverter::readFontName(QByteArray& bytes) {
    skipSpace();
    while (!atEnd()) {
        const char c = data[position];
        if (c == '}') {
            return true;
        }
        if (c != ';') {
            bytes += c;
        }
        ++position;
    }
    qWarning() << "unexpected end in font name";
    return false;
}

bool RtfDocumentConverter::readColorTable() {
    const qsizetype found = data.indexOf("{\\colortbl");
    if (found < 0) {
        qWarning() << "cannot find RTF color table";
        return false;
    }
    position = found + 10;
    // The table opens with an empty entry, the default colour, which is skipped here and gets no
    // place in colors. Colour 1 of the RTF is therefore colors[0].
    if (!skipPast(';', "color table entries start")) {
        return false;
    }
    for (;;) {
        if (atEnd()) {
            qWarning() << "unexpected end in RTF color table";
            return false;
        }
        if (data[position] == '}') {
            ++position;
            return true;
        }
        QByteArray red, green, blue;
        if (!readControlWord(red) || !readControlWord(green) || !readControlWord(blue)) {
            return false;
        }
        // The offsets are the lengths of "red", "green" and "blue": "green128" gives 128. A word
        // without a valid number counts as 0.
        colors.append({numberAfter(red, 3), numberAfter(green, 5), numberAfter(blue, 4)});
        if (!skipPast(';', "color entry")) {
            return false;
        }
    }
}

// Goes through the body one token at a time. Control words only change format, which then applies
// to all text inserted until the next change; unknown words are ignored. The first closing brace
// ends the body. On failure the text inserted so far stays in the document.
bool RtfDocumentConverter::readBody() {
    QTextCursor cursor(document);
    QTextCharFormat format;
    skipSpace();
    while (!atEnd()) {
        const char c = data[position];
        if (c != '\\') {
            if (c == '}') {
                return true;
            }
            cursor.insertText(QString::fromUtf8(&c, 1), format);
            ++position;
        } else if (position + 1 >= data.size()) {
            qWarning() << "unexpected end in RTF text";
            return false;
        } else if (data[position + 1] == '\'') {
            if (!readEncodedChar(cursor)) {
                return false;
            }
        } else {
            QByteArray word;
            if (!readControlWord(word)) {
                return false;
            }
            // The digit test keeps "fs24" out of this branch, so the size branch below can take
            // it.
            if (word.startsWith('f') && word.size() > 1 && isDigit(word[1])) {
                const int n = numberAfter(word, 1);
                if (n < 0 || n >= fontNames.size()) {
                    qWarning() << " invalid font index " << n;
                    return false;
                }
                QFont font;
                if (!FontCatalog::instance().resolve(font, fontNames[n]) && !missing.contains(fontNames[n])) {
                    missing.append(fontNames[n]);
                }
                format.setFontFamilies({font.family()});
                format.setProperty(QTextFormat::FontStyleName, font.styleName());
            } else if (word.startsWith("fs") && word.size() > 2 && isDigit(word[2])) {
                // RTF sizes are in half points: \fs24 is 12 points and \fs25 is 12.5.
                format.setProperty(QTextFormat::FontPointSize, numberAfter(word, 2) * 0.5);
            } else if (word.startsWith("cf")) {
                const int k = numberAfter(word, 2);
                // Undoes the shift by one of the empty first entry: \cf2 is colors[1]. \cf0 also
                // uses colors[0], so an empty colour list makes any \cf word fail.
                const int index = k > 0 ? k - 1 : k;
                if (index < 0 || index >= colors.size()) {
                    qWarning() << " invalid color index " << index;
                    return false;
                }
                const Rgb& rgb = colors[index];
                format.setProperty(QTextFormat::ForegroundBrush,
                                   QBrush(QColor(qBound(0, rgb.red, 255), qBound(0, rgb.green, 255),
                                                 qBound(0, rgb.blue, 255), 255)));
            } else if (word == "par") {
                // The cursor turns the line feed into a new paragraph, so this also ends the
                // current block.
                cursor.insertText(QStringLiteral("\n"), format);
            } else if (word == "strike" || word == "strike0") {
                format.setProperty(QTextFormat::FontStrikeOut, word == "strike");
            } else if (word == "i" || word == "i0") {
                format.setProperty(QTextFormat::FontItalic, word == "i");
            } else if (word == "b" || word == "b0") {
                format.setProperty(QTextFormat::FontWeight, word == "b" ? 700 : 400);
            } else if (word == "ul" || word == "ulnone") {
                format.setProperty(QTextFormat::TextUnderlineStyle, word == "ul" ? QTextCharFormat::SingleUnderline
                                                                                  : QTextCharFormat::NoUnderline);
            } else if (word.startsWith('u') && word.endsWith('?')) {
                // For "u65?" the mark is at 3, so two characters from offset 1 are taken: "65".
                const QByteArray digits = word.mid(1, word.indexOf('?') - 1);
                bool ok = false;
                // Signed values as some writers produce them keep their low 16 bits too.
                const long long value = digits.toLongLong(&ok, 10);
                const char16_t unit = static_cast<char16_t>(ok ? static_cast<unsigned long long>(value) & 0xFFFF : 0);
                cursor.insertText(QString(QChar(unit)), format);
            }
        }
        skipSpace();
    }
    return true;
}

bool RtfDocumentConverter::readEncodedChar(QTextCursor& cursor) {
    // The escape takes four bytes: with position at 10 the hex digits are at 12 and 13, and
    // reading goes on at 14.
    if (position + 3 >= data.size()) {
        qWarning() << "unexpected end in RTF char";
        return false;
    }
    bool ok = false;
    const int value = data.mid(position + 2, 2).toInt(&ok, 16);
    if (!ok) {
        qWarning() << "invalid encoded RTF char";
        return false;
    }
    const char byte = static_cast<char>(value);
    cursor.insertText(QString::fromUtf8(&byte, 1), cursor.charFormat());
    position += 4;
    return true;
}

// Each valid fragment gets its own font and colour entry, even if it looks like the one before, so
// one running number serves as index into both tables.
bool RtfDocumentConverter::toRtf(omString::IString& rtf) {
    data.clear();
    fontNames.clear();
    colors.clear();
    QList<QTextFragment> fragments;
    QList<bool> lastOfBlock;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        qsizetype before = fragments.size();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) {
                continue;
            }
            const QTextCharFormat format = fragment.charFormat();
            fontNames.append(FontCatalog::instance().fontKey(format.font().family(),
                                                             format.property(QTextFormat::FontStyleName).toString()));
            const QColor color = format.foreground().color();
            colors.append({color.red(), color.green(), color.blue()});
            fragments.append(fragment);
            lastOfBlock.append(false);
        }
        // fragments and lastOfBlock grow together, but an empty block adds nothing to fontNames
        // and colors. That is why the emitting loop needs k besides i.
        if (fragments.size() > before) {
            lastOfBlock.back() = true;
        } else {
            // An empty paragraph still ends with "\par".
            fragments.append(QTextFragment());
            lastOfBlock.append(true);
        }
    }
    data += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{";
    data += "\\fonttbl";
    for (qsizetype i = 0; i < fontNames.size(); ++i) {
        const int charset = charsetForFontFamily(fontNames[i]);
        // The charset written here must be the one the name is escaped with, since the reader
        // decodes the name by it.
        data += "{\\f" + QByteArray::number(i) + "\\fnil" + "\\fcharset" + QByteArray::number(charset) + ' ';
        appendEncodedFontName(data, fontNames[i], charset);
        data += ";}";
    }
    data += "}";
    data += "{\\colortbl ;";
    for (const Rgb& c : colors) {
        data += "\\red" + QByteArray::number(c.red) + "\\green" + QByteArray::number(c.green) + "\\blue" +
                QByteArray::number(c.blue) + ';';
    }
    data += "}";
    data += "\\viewkind4\\uc1\\pard";
    // Counts valid fragments only. For the paragraphs "a", "" and "b" there are three fragments
    // but two fonts, and "b" is written with \cf2\f1.
    int k = 0;
    for (qsizetype i = 0; i < fragments.size(); ++i) {
        const QTextFragment& fragment = fragments[i];
        if (fragment.isValid()) {
            const QFont font = fragment.charFormat().font();
            int halfPoints = 2 * font.pointSize();
            // pointSize() is -1 for a font sized in pixels, which gives -2 here; the document's
            // default font then supplies the size.
            if (halfPoints <= 0) {
                halfPoints = 2 * document->defaultFont().pointSize();
            }
            data += "\\cf" + QByteArray::number(k + 1) + "\\f" + QByteArray::number(k) + "\\fs" +
                    QByteArray::number(halfPoints);
            // The off forms are written out too, because the reader carries its format from one
            // fragment to the next and would otherwise keep an earlier setting.
            data += font.strikeOut() ? "\\strike" : "\\strike0";
            data += font.style() != QFont::StyleNormal ? "\\i" : "\\i0";
            // Weights above 500 count as bold, so a 600 weight is read back as 700.
            data += font.weight() > 500 ? "\\b" : "\\b0";
            data += font.underline() ? "\\ul" : "\\ulnone";
            appendUnicodeText(data, fragment.text());
            ++k;
        }
        if (lastOfBlock[i]) {
            data += "\\par";
        }
    }
    data += "}";
    rtf = omString::IString(data.constData(), omString::kUTF8Encoding);
    return true;
}
