#pragma once
// Character sets of the text layers' rich text and the font names that travel in it: the character set
// chosen for a family, the encodings behind each character set number, the escaping of font-name bytes,
// text as "\u" words, and the small font service of the text editor. Main thread only.
//
// Font names use one encoding per character set on every side (the codec table below), so that a name
// written by either writer reads back as itself. Literal text bytes of foreign RTF are converted with the
// code page of their font's character set through iconv, per call; nothing here changes the C locale.

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QLocale>
#include <QLoggingCategory>
#include <QMap>
#include <QString>

// "rtf.converter", every level enabled.
const QLoggingCategory& rtfConverterLog();

int charsetForFontFamily(const QString& family);
QFontDatabase::WritingSystem fontWritingSystem(const QFont& font);
QFontDatabase::WritingSystem localeWritingSystem();
QFontDatabase::WritingSystem writingSystemForScript(QLocale::Script script);

// The code page of a character set as the C runtime names it (".1252"), null for numbers without one.
const char* codePageLocaleForCharset(int charset);
// The same code page as glibc's iconv names it ("CP1252"); null for numbers without one.
const char* iconvNameForCharset(int charset);
// Code-page bytes as text; bytes that do not convert become U+FFFD. Without a code page only ASCII
// converts.
QString decodeCodePageBytes(const QByteArray& bytes, int charset);

// The codec that carries font names of the character set ("windows-949" for numbers not listed).
QString codecNameForCharset(int charset);
// The name in the character set's codec; a codec the registry lacks is logged and UTF-8 is used.
QByteArray encodeCharsetText(const QString& text, int charset);
QString decodeCharsetBytes(const QByteArray& bytes, int charset);

// Every byte of the encoded name as "\'" and two lowercase hex digits.
void appendEncodedFontName(QByteArray& out, const QString& name, int charset);
// Unescapes "\'xx" (an incomplete escape at the end is dropped) and decodes with the character set.
QString decodeFontName(const QByteArray& bytes, int charset);
// "\u" number "?" for each UTF-16 unit, so that characters outside the BMP travel as their two
// surrogates, which every reader joins again.
void appendUnicodeText(QByteArray& out, const QString& text);

struct FontStyleEntry {
    QString text;
    QString second;
};

class FontCatalog {
public:
    static FontCatalog& instance();

    QMap<QString, FontStyleEntry> styles(const QString& family) const;
    QString fontKey(const QString& family, const QString& style) const;
    // Sets the family; always succeeds.
    bool resolve(QFont& font, const QString& name) const;

private:
    FontCatalog() = default;
};
