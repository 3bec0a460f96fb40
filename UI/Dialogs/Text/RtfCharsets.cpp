// Character sets, their encodings and the font names of the text layers' rich text.
#include "UI/Dialogs/Text/RtfCharsets.h"

#include <QMetaEnum>
#include <QStringList>
#include <QTextCodec>

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <string>

namespace {

// Ties font families, character set numbers and text encodings together for the RTF reader and
// writer. There are two separate mappings: literal text bytes go through the code page table and
// iconv, font names through a Qt codec picked by codecNameForCharset. The same number can
// therefore mean two encodings: 0 is CP1252 for text bytes but UTF-8 for font names. A writer gets
// the number from charsetForFontFamily and escapes the name with it, and a reader must know that
// number before it can decode the name.
struct CodePage {
    int charset;
    const char* locale;
    const char* iconvName;
};

// Code pages glibc lacks take the Windows code page of the same script; Symbol bytes read as Latin-1.
constexpr CodePage kCodePages[] = {
    {0, ".1252", "CP1252"},         {2, ".42", "ISO-8859-1"},        {77, ".10000", "MACINTOSH"},
    {78, ".10001", "CP932"},        {79, ".10003", "CP949"},         {80, ".10008", "CP936"},
    {81, ".10002", "CP950"},        {83, ".10005", "CP1255"},        {84, ".10004", "CP1256"},
    {85, ".10006", "CP1253"},       {86, ".10081", "CP1254"},        {87, ".10021", "CP874"},
    {88, ".10029", "MAC-CENTRALEUROPE"}, {89, ".10007", "MAC-CYRILLIC"}, {128, ".932", "CP932"},
    {129, ".949", "CP949"},         {130, ".1361", "CP1361"},        {134, ".936", "CP936"},
    {136, ".950", "CP950"},         {161, ".1253", "CP1253"},        {162, ".1254", "CP1254"},
    {163, ".1258", "CP1258"},       {177, ".1255", "CP1255"},        {178, ".1256", "CP1256"},
    {186, ".1257", "CP1257"},       {204, ".1251", "CP1251"},        {222, ".874", "CP874"},
    {238, ".1250", "CP1250"},       {254, ".437", "CP437"},          {255, ".850", "CP850"},
};

const CodePage* codePageOf(int charset) {
    for (const CodePage& page : kCodePages) {
        if (page.charset == charset) {
            return &page;
        }
    }
    return nullptr;
}

// The returned codec belongs to Qt and must not be deleted. Encoding and decoding both come
// through here, so a name written with the UTF-8 fallback is also read with it while the same
// codecs are registered.
QTextCodec* codecOf(int charset) {
    const QString name = codecNameForCharset(charset);
    QTextCodec* codec = QTextCodec::codecForName(name.toUtf8());
    if (codec == nullptr) {
        qCWarning(rtfConverterLog) << "no codec" << name << "using UTF-8";
        codec = QTextCodec::codecForName("UTF-8");
    }
    return codec;
}

constexpr char16_t kReplacement = 0xFFFD;

}  // namespace

const QLoggingCategory& rtfConverterLog() {
    static const QLoggingCategory category("rtf.converter", QtDebugMsg);
    return category;
}

// A script without a case gives Any, which matches none of a font's listed systems, so the
// remaining rules of fontWritingSystem decide.
QFontDatabase::WritingSystem writingSystemForScript(QLocale::Script script) {
    using W = QFontDatabase;
    switch (script) {
        case QLocale::ArabicScript: return W::Arabic;
        case QLocale::ArmenianScript: return W::Armenian;
        case QLocale::BanglaScript: return W::Bengali;
        case QLocale::CyrillicScript: return W::Cyrillic;
        case QLocale::DevanagariScript: return W::Devanagari;
        case QLocale::GeorgianScript: return W::Georgian;
        case QLocale::GreekScript: return W::Greek;
        case QLocale::GujaratiScript: return W::Gujarati;
        case QLocale::GurmukhiScript: return W::Gurmukhi;
        case QLocale::HebrewScript: return W::Hebrew;
        case QLocale::JapaneseScript: return W::Japanese;
        case QLocale::KannadaScript: return W::Kannada;
        case QLocale::KhmerScript: return W::Khmer;
        case QLocale::KoreanScript: return W::Korean;
        case QLocale::LaoScript: return W::Lao;
        case QLocale::LatinScript: return W::Latin;
        case QLocale::MalayalamScript: return W::Malayalam;
        case QLocale::MyanmarScript: return W::Myanmar;
        case QLocale::NkoScript: return W::Nko;
        case QLocale::OdiaScript: return W::Oriya;
        case QLocale::OghamScript: return W::Ogham;
        case QLocale::RunicScript: return W::Runic;
        case QLocale::SimplifiedHanScript: return W::SimplifiedChinese;
        case QLocale::SinhalaScript: return W::Sinhala;
        case QLocale::SyriacScript: return W::Syriac;
        case QLocale::TamilScript: return W::Tamil;
        case QLocale::TeluguScript: return W::Telugu;
        case QLocale::ThaanaScript: return W::Thaana;
        case QLocale::ThaiScript: return W::Thai;
        case QLocale::TibetanScript: return W::Tibetan;
        case QLocale::TraditionalHanScript: return W::TraditionalChinese;
        default: return W::Any;
    }
}

QFontDatabase::WritingSystem localeWritingSystem() {
    // The first user interface language decides; the system locale itself is consulted only when
    // that list is empty.
    const QStringList languages = QLocale::system().uiLanguages();
    const QLocale locale = languages.isEmpty() ? QLocale::system() : QLocale(languages.first());
    return writingSystemForScript(locale.script());
}

// Picks the one script a font seems made for from all those it supports. A match with the
// interface language wins, then the other Chinese form, then the last listed script if the list is
// short enough to be telling. Any means no clear choice.
QFontDatabase::WritingSystem fontWritingSystem(const QFont& font) {
    using W = QFontDatabase;
    QList<W::WritingSystem> systems = W::writingSystems(font.family());
    // Latin and Vietnamese are left out of the choice because fonts made for other scripts often
    // cover them too. A font with nothing else leaves an empty list and gives Any.
    systems.removeOne(W::Vietnamese);
    const bool hadLatin = systems.removeOne(W::Latin);
    if (systems.isEmpty()) {
        return W::Any;
    }
    W::WritingSystem s = localeWritingSystem();
    if (systems.contains(s)) {
        return s;
    }
    if (s == W::TraditionalChinese && systems.contains(W::SimplifiedChinese)) {
        return W::SimplifiedChinese;
    }
    if (s == W::SimplifiedChinese && systems.contains(W::TraditionalChinese)) {
        return W::TraditionalChinese;
    }
    // The comparisons below depend on the order of Qt's enum: Latin, Greek, Cyrillic, Armenian,
    // Hebrew and so on, with the two Chinese values, Japanese and Korean just before Vietnamese.
    s = systems.last();
    if (!hadLatin) {
        return s;
    }
    // The counts no longer include Latin. If Hebrew is the only script left it is returned, while
    // Greek or Cyrillic alone passes all three tests and ends as Any.
    if (systems.size() == 1 && s > W::Cyrillic) {
        return s;
    }
    if (systems.size() <= 2 && s > W::Armenian && s < W::Vietnamese) {
        return s;
    }
    // With Greek, Cyrillic and Japanese left, in that order, the size is 3 and the last is
    // Japanese, so a broad East Asian font is still recognised.
    if (systems.size() <= 5 && s >= W::SimplifiedChinese && s <= W::Korean) {
        return s;
    }
    return W::Any;
}

int charsetForFontFamily(const QString& family) {
    QFont font(family, -1, -1, false);
    const QFontDatabase::WritingSystem system = fontWritingSystem(font);
    switch (system) {
        case QFontDatabase::Latin: return 0;
        case QFontDatabase::Cyrillic: return 204;
        case QFontDatabase::SimplifiedChinese: return 134;
        case QFontDatabase::TraditionalChinese: return 136;
        case QFontDatabase::Japanese: return 128;
        case QFontDatabase::Korean: return 129;
        case QFontDatabase::Symbol: return 2;
        default:
            // A Latin-only font arrives here as Any, since fontWritingSystem removes Latin before
            // choosing, so this branch with its log line is its usual way to 0.
            qCWarning(rtfConverterLog) << "unsupported writing system" << system << "returning latin";
            return 0;
    }
}

const char* codePageLocaleForCharset(int charset) {
    const CodePage* page = codePageOf(charset);
    return page != nullptr ? page->locale : nullptr;
}

const char* iconvNameForCharset(int charset) {
    const CodePage* page = codePageOf(charset);
    return page != nullptr ? page->iconvName : nullptr;
}

QString decodeCodePageBytes(const QByteArray& bytes, int charset) {
    const char* name = iconvNameForCharset(charset);
    // A number without a table entry and a failed iconv_open both end as the same -1 handle. The
    // explicit LE form writes no byte order mark, which would otherwise show up in the text.
    iconv_t cd = name != nullptr ? iconv_open("UTF-16LE", name) : reinterpret_cast<iconv_t>(-1);
    QString out;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter: the C locale's conversion, ASCII only.
        for (const char c : bytes) {
            out += static_cast<unsigned char>(c) < 0x80 ? QChar(c) : QChar(kReplacement);
        }
        return out;
    }
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    std::u16string buffer(64, u'\0');
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(buffer.data());
        size_t outLeft = buffer.size() * sizeof(char16_t);
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // Saved at once, because later calls may overwrite errno. The units already written are
        // appended whatever the result was, so text before a bad byte is kept.
        const int error = errno;
        const size_t units = (buffer.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t);
        out.append(QStringView(buffer.data(), static_cast<qsizetype>(units)));
        if (result != static_cast<size_t>(-1)) {
            break;
        }
        // The buffer was full. iconv has moved in and inLeft past what it converted, so the next
        // round goes on from there: 100 ASCII bytes come out as 64 units, then 36.
        if (error == E2BIG) {
            continue;
        }
        // An invalid byte or an incomplete sequence at the end: one replacement, then the next byte.
        out += QChar(kReplacement);
        // The input ends inside a character: in CP932 the bytes 41 81 give "A" and one U+FFFD,
        // with nothing left to try.
        if (error == EINVAL) {
            break;
        }
        ++in;
        --inLeft;
        // Puts the converter back in its initial state, so the rejected byte does not affect how
        // the next one is read.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

QString codecNameForCharset(int charset) {
    switch (charset) {
        case 0: return QStringLiteral("UTF-8");
        case 128: return QStringLiteral("Shift_JIS");
        case 129: return QStringLiteral("windows-949");
        case 134: return QStringLiteral("GB2312");
        case 136: return QStringLiteral("windows-936");
        default: return QStringLiteral("windows-949");
    }
}

QByteArray encodeCharsetText(const QString& text, int charset) {
    // IgnoreHeader keeps a byte order mark out of the result. The encoder belongs to the caller,
    // unlike the codec, hence the unique_ptr.
    std::unique_ptr<QTextEncoder> encoder(codecOf(charset)->makeEncoder(QTextCodec::IgnoreHeader));
    return encoder->fromUnicode(text);
}

QString decodeCharsetBytes(const QByteArray& bytes, int charset) {
    std::unique_ptr<QTextDecoder> decoder(codecOf(charset)->makeDecoder());
    return decoder->toUnicode(bytes);
}

void appendEncodedFontName(QByteArray& out, const QString& name, int charset) {
    qCDebug(rtfConverterLog) << "encode font name" << name;
    std::unique_ptr<QTextEncoder> encoder(codecOf(charset)->makeEncoder(QTextCodec::IgnoreHeader));
    const QByteArray bytes = encoder->fromUnicode(name);
    static const char kHex[] = "0123456789abcdef";
    for (const char c : bytes) {
        // Unsigned before the shift: a byte such as 0xC3 in a signed char would give a negative
        // index into kHex.
        const auto b = static_cast<unsigned char>(c);
        out += "\\'";
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    // Each encoded byte became four characters, so the last size * 4 of out are exactly this name:
    // "Arial" with charset 0 is 5 bytes and 20 characters. The read-back is for the log only.
    qCDebug(rtfConverterLog) << "decoded font name" << decodeFontName(out.right(bytes.size() * 4), charset);
}

// Collects raw bytes first and decodes them in one go, so a multi-byte character spread over
// several escapes is joined. Escaped and plain bytes may be mixed: \'41b gives "Ab".
QString decodeFontName(const QByteArray& bytes, int charset) {
    QByteArray raw;
    const qsizetype n = bytes.size();
    for (qsizetype o = 0; o < n;) {
        if (n - o >= 2 && bytes[o] == '\\' && bytes[o + 1] == '\'') {
            if (n - o < 4) {
                break;
            }
            bool ok = false;
            const int value = bytes.mid(o + 2, 2).toInt(&ok, 16);
            // Two bytes that are not hex digits give no byte.
            if (ok) {
                raw += static_cast<char>(value);
            }
            o += 4;
        } else {
            raw += bytes[o];
            ++o;
        }
    }
    return decodeCharsetBytes(raw, charset);
}

void appendUnicodeText(QByteArray& out, const QString& text) {
    for (const QChar unit : text) {
        out += "\\u";
        out += QByteArray::number(unit.unicode());
        out += '?';
    }
}

FontCatalog& FontCatalog::instance() {
    static FontCatalog catalog;
    return catalog;
}

QMap<QString, FontStyleEntry> FontCatalog::styles(const QString& family) const {
    QMap<QString, FontStyleEntry> map;
    for (const QString& style : QFontDatabase::styles(family)) {
        // Keyed by style name, so repeated names collapse into one entry and the result is sorted.
        // The field second stays empty.
        map[style].text = style;
    }
    return map;
}

QString FontCatalog::fontKey(const QString& family, const QString& style) const {
    (void)style;
    // The style plays no part in the key, so two styles of one family get the same font name in
    // the RTF.
    return family;
}

bool FontCatalog::resolve(QFont& font, const QString& name) const {
    font.setFamily(name);
    return true;
}
