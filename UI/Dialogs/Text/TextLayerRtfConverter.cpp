// The text-layer side of the text layers' RTF.
#include "UI/Dialogs/Text/TextLayerRtfConverter.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "Commands/Actions/TextLayerRtf.h"
#include "Engine/Layers/Text/LayerTextObj.h"
#include "UI/Dialogs/Text/RtfCharsets.h"
#include "UI/Dialogs/Text/RtfTokenReader.h"

namespace {

// Sizes the reader accepts; anything else keeps the previous run's size (36 for the first run).
constexpr int kMaxPointSize = 2000;
constexpr int kDefaultPointSize = 36;

// The length is passed explicitly, so the conversion does not depend on a terminator in the source
// string.
QString fromIString(const omString::IString& text) {
    return QString::fromUtf16(text.c_str(), text.length());
}

// The size counts UTF-16 units, not characters, so a character outside the BMP contributes two.
omString::IString toIString(const QString& text) {
    return omString::IString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<unsigned>(text.size()));
}

// The cast truncates rather than rounds: 0.5 gives 127.5 and so 127. A component that went through
// a division by 255 can therefore land one step low, which is the kind of difference colorIndexOf
// tolerates.
int32_t component(float value) {
    return static_cast<int32_t>(value * 255.0f);
}

// Lone surrogates become U+FFFD, so that the UTF-8 of a run is always well formed.
QString withPairedSurrogates(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The bounds test comes before the look at the next unit, so a high surrogate at the very
        // end falls through to the replacement branch.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            // The extra increment consumes the low half here; otherwise the next pass would see it
            // alone and replace it.
            out += text[++i];
        } else if (c.isSurrogate()) {
            out += QChar(0xFFFD);
        } else {
            out += c;
        }
    }
    return out;
}

// The first bytes of a UTF-8 text that fit in limit bytes, never cutting a character.
QByteArray cutUtf8(const QByteArray& bytes, qsizetype limit) {
    if (bytes.size() <= limit) {
        return bytes;
    }
    // The byte at end is the first one to be dropped. If it is a continuation byte (10xxxxxx), the
    // character began earlier, so the cut moves back to its lead byte. With a limit of 99 and a
    // three-byte character at 98 to 100, byte 99 is a continuation, byte 98 is the lead, and 98
    // bytes are kept.
    qsizetype end = limit;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) {
        --end;
    }
    return bytes.left(end);
}

void appendNumber(QByteArray& out, const char* word, long long value) {
    out += word;
    out += QByteArray::number(value);
}

}  // namespace

// One shared converter, built on first use. Its tables are members that hold the state of the
// conversion under way, so a second conversion must not start before the first has finished.
TextLayerRtfConverter& TextLayerRtfConverter::instance() {
    static TextLayerRtfConverter converter;
    return converter;
}

// Both directions call this before anything else, because the shared instance still holds the
// fonts, colours and runs of the previous conversion.
void TextLayerRtfConverter::clearTables() {
    fonts.clear();
    runs.clear();
    colors.clear();
    currentFontNumber = 0;
    runStarted = false;
    characterCount = 0;
}

// ---- writing ------------------------------------------------------------------------------------------

omString::IString TextLayerRtfConverter::toRtf(const LayerTextObj& text) {
    clearTables();
    // The first pass only fills the font and colour tables. The second can then refer to them by
    // number, and every family it looks up is already there.
    for (int i = 0; i < text.runCount; ++i) {
        const TextRunStyle& style = text.GetRunStyle(i);
        // The character set travels in the style's float field, where buildTextObject puts it, and
        // is rounded back to an integer here.
        addFont(QString::fromUtf8(style.fontName), static_cast<int32_t>(std::lround(style.styleValue)));
        addColor(component(style.color.red), component(style.color.green), component(style.color.blue));
    }
    for (int i = 0; i < text.runCount; ++i) {
        const TextRunStyle& style = text.GetRunStyle(i);
        const char* runText = text.GetRunText(i);
        // Converting a non-finite or out-of-range float to an integer is undefined, so such sizes
        // become 0, which buildTextObject later replaces with the preceding size. Ordinary sizes
        // lose their fraction: 12.7 becomes 12.
        const int32_t size = std::isfinite(style.fontSize) && std::fabs(style.fontSize) < 1e6f
                                 ? static_cast<int32_t>(style.fontSize)
                                 : 0;
        addRun(QString::fromUtf8(runText != nullptr ? runText : ""), fontNumberOf(QString::fromUtf8(style.fontName)),
               size,
               colorIndexOf(component(style.color.red), component(style.color.green), component(style.color.blue)),
               style.styleFlags);
    }
    const QByteArray bytes = writeRtf();
    // The writer emits only ASCII, since name bytes from 0x80 up are escaped and text is written
    // as decimal numbers. Latin-1 therefore widens it byte for byte.
    return toIString(QString::fromLatin1(bytes));
}

// The family alone is the key, so a family used with two character sets keeps the first. The
// number equals the position in the table. Both spellings are stored: the encoded bytes for the
// output and the family for fontNumberOf.
void TextLayerRtfConverter::addFont(const QString& name, int32_t charset) {
    for (const RtfFontEntry& entry : fonts) {
        if (entry.family == name) {
            return;
        }
    }
    RtfFontEntry entry;
    entry.number = static_cast<int32_t>(fonts.size());
    entry.charset = charset;
    entry.name = encodeCharsetText(name, charset);
    entry.family = name;
    fonts.push_back(entry);
}

void TextLayerRtfConverter::addColor(int32_t red, int32_t green, int32_t blue) {
    for (const RtfColorEntry& c : colors) {
        if (c.red == red && c.green == green && c.blue == blue) {
            return;
        }
    }
    colors.push_back({red, green, blue});
}

int32_t TextLayerRtfConverter::fontNumberOf(const QString& family) const {
    for (const RtfFontEntry& entry : fonts) {
        if (entry.family == family) {
            return entry.number;
        }
    }
    return -1;
}

// Returns a one-based index, because the written table starts with an empty entry that owns index
// 0. The first entry within one step on each channel wins: after (10,10,10), the colour (11,10,10)
// also resolves to index 1.
int32_t TextLayerRtfConverter::colorIndexOf(int32_t red, int32_t green, int32_t blue) const {
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const RtfColorEntry& c = colors[i];
        if (std::abs(c.red - red) <= 1 && std::abs(c.green - green) <= 1 && std::abs(c.blue - blue) <= 1) {
            return static_cast<int32_t>(i + 1);
        }
    }
    return 0;
}

void TextLayerRtfConverter::addRun(const QString& text, int32_t fontNumber, int32_t size, int32_t colorIndex,
                                   const uint8_t styles[4]) {
    StringInfo run;
    run.fontNumber = fontNumber;
    // UTF-16 units: a character outside the BMP is written as its two surrogates.
    for (const QChar unit : text) {
        run.characters.push_back(unit.unicode());
    }
    // Marks the characters as UTF-16 units rather than code page bytes, the distinction runText
    // decodes by.
    run.wide = true;
    run.size = size;
    run.colorIndex = colorIndex;
    run.bold = styles[0] != 0;
    run.italic = styles[1] != 0;
    run.underline = styles[2] != 0;
    run.strike = styles[3] != 0;
    runs.push_back(run);
}

QByteArray TextLayerRtfConverter::writeRtf() const {
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl";
    for (const RtfFontEntry& entry : fonts) {
        appendNumber(out, "{\\f", entry.number);
        appendNumber(out, "\\fnil\\fcharset", entry.charset);
        out += ' ';
        for (const char c : entry.name) {
            const auto b = static_cast<unsigned char>(c);
            // RTF's own characters are escaped too, so that any name keeps the groups intact.
            if (b >= 0x80 || b == '\\' || b == '{' || b == '}' || b == ';') {
                out += "\\'";
                out += kHex[b >> 4];
                out += kHex[b & 15];
            } else {
                out += c;
            }
        }
        out += '}';
    }
    // The lone semicolon is the empty entry 0, which makes the first stored colour number 1, as
    // colorIndexOf counts.
    out += "}\n{\\colortbl ;";
    for (const RtfColorEntry& c : colors) {
        appendNumber(out, "\\red", c.red);
        appendNumber(out, "\\green", c.green);
        appendNumber(out, "\\blue", c.blue);
        out += ';';
    }
    out += "}\n\\viewkind4\\uc1\\pard";
    // The first run states its whole format; each later run writes only what differs from the one
    // before, since RTF properties stay in force until changed.
    const StringInfo* previous = nullptr;
    for (const StringInfo& run : runs) {
        if (previous == nullptr) {
            appendNumber(out, "\\cf", run.colorIndex);
            if (run.underline) out += "\\ul";
            if (run.bold) out += "\\b";
            if (run.italic) out += "\\i";
            if (run.strike) out += "\\strike";
            appendNumber(out, "\\f", run.fontNumber);
            // RTF measures sizes in half points, so 36 is written as 72. The 64-bit factor keeps
            // the doubling from overflowing.
            appendNumber(out, "\\fs", 2LL * run.size);
        } else {
            if (run.colorIndex != previous->colorIndex) appendNumber(out, "\\cf", run.colorIndex);
            if (run.underline != previous->underline) out += run.underline ? "\\ul" : "\\ulnone";
            if (run.bold != previous->bold) out += run.bold ? "\\b" : "\\b0";
            if (run.italic != previous->italic) out += run.italic ? "\\i" : "\\i0";
            if (run.strike != previous->strike) out += run.strike ? "\\strike" : "\\strike0";
            if (run.fontNumber != previous->fontNumber) appendNumber(out, "\\f", run.fontNumber);
            if (run.size != previous->size) appendNumber(out, "\\fs", 2LL * run.size);
        }
        for (const uint32_t c : run.characters) {
            if (c == 10) {
                out += "\\par";
            } else {
                appendNumber(out, "\\u", c);
                out += '?';
            }
        }
        // The pointer stays valid because this const method never changes the run list.
        previous = &run;
    }
    if (previous != nullptr) {
        if (previous->underline) out += "\\ulnone";
        if (previous->bold) out += "\\b0";
        if (previous->italic) out += "\\i0";
        if (previous->strike) out += "\\strike0";
    }
    out += "}\n";
    return out;
}

// ---- reading ------------------------------------------------------------------------------------------

om::RefPtr<LayerTextObj> TextLayerRtfConverter::fromRtf(const omString::IString& rtf) {
    // A cheap early test: UTF-8 needs at least one byte for each UTF-16 unit, so too many units
    // means too many bytes. Text that only grows past the limit in UTF-8 is caught in
    // fromRtfBytes.
    if (rtf.length() > kMaxRtfBytes) {
        std::printf("rtf too large: %d units\n", rtf.length());
        return {};
    }
    return fromRtfBytes(fromIString(rtf).toUtf8());
}

om::RefPtr<LayerTextObj> TextLayerRtfConverter::fromRtfBytes(const QByteArray& bytes) {
    if (bytes.size() > kMaxRtfBytes) {
        std::printf("rtf too large: %lld bytes\n", static_cast<long long>(bytes.size()));
        return {};
    }
    clearTables();
    // fmemopen refuses a zero size; an empty text reads as an empty stream.
    static char empty = 0;
    // The stream reads straight from the caller's buffer, so bytes must outlive it, and it does,
    // as the stream is closed before returning. Read-only mode is what makes the const_cast
    // acceptable.
    std::FILE* stream = bytes.isEmpty() ? fmemopen(&empty, 1, "r")
                                        : fmemopen(const_cast<char*>(bytes.constData()),
                                                   static_cast<size_t>(bytes.size()), "r");
    if (stream == nullptr) {
        std::printf("Can't open RTF stream: errno=%d (%s)\n", errno, std::strerror(errno));
        return {};
    }
    if (bytes.isEmpty()) {
        std::fgetc(stream);  // consume the terminator that stands in for the empty text
    }
    const int error = RtfTokenReader::parse(stream, *this);
    // A parse error is only logged, and whatever was gathered up to that point still becomes a
    // text object. A null result thus means that the input was too large or the stream could not
    // be opened.
    if (error != 0) {
        std::printf("error %d parsing rtf\n", error);
    } else {
        std::printf("Parsed RTF file OK\n");
    }
    std::fclose(stream);
    return buildTextObject();
}

// Copies the last run's format but neither its characters nor its wide flag, so formatting carries
// on until a property changes it.
TextLayerRtfConverter::StringInfo TextLayerRtfConverter::newRun() const {
    StringInfo run;
    if (!runs.empty()) {
        const StringInfo& last = runs.back();
        run.fontNumber = last.fontNumber;
        run.size = last.size;
        run.colorIndex = last.colorIndex;
        run.bold = last.bold;
        run.italic = last.italic;
        run.underline = last.underline;
        run.strike = last.strike;
    }
    return run;
}

void TextLayerRtfConverter::appendCharacter(int32_t value, bool wide) {
    if (characterCount >= kMaxCharacters) {
        return;
    }
    // Tells runForProperty that the current run now has text, so the next property change must not
    // alter it in place.
    runStarted = true;
    if (runs.empty()) {
        runs.push_back(newRun());
        runs.back().wide = wide;
    } else if (runs.back().wide != wide) {
        // runText decodes a run in one way throughout, so switching between bytes and UTF-16 units
        // opens a new run with the same format. A run still without characters is simply
        // relabelled.
        if (!runs.back().characters.empty() && static_cast<int>(runs.size()) < kMaxRuns) {
            runs.push_back(newRun());
        }
        runs.back().wide = wide;
    }
    runs.back().characters.push_back(static_cast<uint32_t>(value));
    ++characterCount;
}

// Gives the run that a property change applies to. Several changes in a row share one run, and the
// first change after text opens another. Bold, A, italic, B yields two runs: A in bold, then B in
// bold italic, as the second inherits from the first.
TextLayerRtfConverter::StringInfo& TextLayerRtfConverter::runForProperty() {
    if (runs.empty() || (runStarted && static_cast<int>(runs.size()) < kMaxRuns)) {
        runs.push_back(newRun());
    }
    runStarted = false;
    return runs.back();
}

void TextLayerRtfConverter::setRunBold(int32_t value) { runForProperty().bold = value != 0; }
void TextLayerRtfConverter::setRunItalic(int32_t value) { runForProperty().italic = value != 0; }
void TextLayerRtfConverter::setRunUnderline(int32_t value) { runForProperty().underline = value != 0; }
void TextLayerRtfConverter::setRunStrike(int32_t value) { runForProperty().strike = value != 0; }
void TextLayerRtfConverter::setRunFont(int32_t number) { runForProperty().fontNumber = number; }
// The inverse of the doubling in writeRtf: 72 gives 36. An odd value loses its half point, so 25
// gives 12.
void TextLayerRtfConverter::setRunSize(int32_t halfPoints) { runForProperty().size = halfPoints / 2; }
void TextLayerRtfConverter::setRunColor(int32_t index) { runForProperty().colorIndex = index; }

// A number already in the table, or a full table, adds no entry, so numbers stay unique and
// fontEntry has one match at most.
void TextLayerRtfConverter::beginFont(int32_t number) {
    if (fontEntry(number) != nullptr || static_cast<int>(fonts.size()) >= kMaxRuns) {
        return;
    }
    currentFontNumber = number;
    RtfFontEntry entry;
    entry.number = number;
    fonts.push_back(entry);
}

void TextLayerRtfConverter::setFontCharset(int32_t charset) {
    for (RtfFontEntry& entry : fonts) {
        if (entry.number == currentFontNumber) {
            entry.charset = charset;
            return;
        }
    }
}

// The name is kept as raw bytes and decoded only in fontName, so the character set may arrive
// after some or all of it.
void TextLayerRtfConverter::appendFontNameByte(int32_t byte) {
    for (RtfFontEntry& entry : fonts) {
        if (entry.number == currentFontNumber) {
            // Names longer than a text record can hold are of no use; the cap bounds hostile tables.
            if (entry.name.size() < 1024) {
                entry.name += static_cast<char>(byte & 0xFF);
            }
            return;
        }
    }
}

// Red opens a new colour, and green and blue fill in the last one, so red has to come first. The
// empty leading entry of a table has no red and takes no slot here, which is why index 1 means the
// first element.
void TextLayerRtfConverter::addColorRed(int32_t value) {
    if (static_cast<int>(colors.size()) < kMaxRuns) {
        colors.push_back({value, 0, 0});
    }
}

void TextLayerRtfConverter::setColorGreen(int32_t value) {
    // Calling back() on an empty vector is undefined, so a green without a preceding red is
    // ignored.
    if (!colors.empty()) colors.back().green = value;
}

void TextLayerRtfConverter::setColorBlue(int32_t value) {
    if (!colors.empty()) colors.back().blue = value;
}

// The result points into the font vector and is valid only until an entry is added or the tables
// are cleared.
const TextLayerRtfConverter::RtfFontEntry* TextLayerRtfConverter::fontEntry(int32_t number) const {
    for (const RtfFontEntry& entry : fonts) {
        if (entry.number == number) {
            return &entry;
        }
    }
    return nullptr;
}

QString TextLayerRtfConverter::fontName(const RtfFontEntry& entry) const {
    QString name = decodeCharsetBytes(entry.name, entry.charset);
    // In RTF a semicolon ends a font table entry and can arrive among the name's bytes. One is
    // removed at most, and names without it pass unchanged.
    if (name.endsWith(u';')) {
        name.chop(1);
    }
    return name;
}

QByteArray TextLayerRtfConverter::runText(const StringInfo& run) const {
    const RtfFontEntry* entry = fontEntry(run.fontNumber);
    // A run whose font number is not in the table yields no text.
    if (entry == nullptr) {
        return {};
    }
    if (run.wide) {
        QString text;
        text.reserve(static_cast<qsizetype>(run.characters.size()));
        for (const uint32_t c : run.characters) {
            // The mask keeps the low 16 bits, so a negative value turns into its unit: -10179
            // becomes 0xD83D. Surrogate halves arrive as separate values, so the run is assembled
            // in full before it is converted to UTF-8.
            text += QChar(static_cast<char16_t>(c & 0xFFFF));
        }
        return withPairedSurrogates(text).toUtf8();
    }
    // All bytes are collected before decoding because in some character sets one character takes
    // several bytes.
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(run.characters.size()));
    for (const uint32_t c : run.characters) {
        bytes += static_cast<char>(c & 0xFF);
    }
    return decodeCodePageBytes(bytes, entry->charset).toUtf8();
}

om::RefPtr<LayerTextObj> TextLayerRtfConverter::buildTextObject() {
    // The document writer ends every paragraph, the last one too, with a line feed: one line feed at the
    // very end is that closing mark, whether it stands alone or ends a longer run, so that an empty last
    // paragraph does not grow by one line on every edit.
    if (!runs.empty()) {
        std::vector<uint32_t>& last = runs.back().characters;
        if (!last.empty() && (last.back() == 13 || last.back() == 10)) {
            last.pop_back();
        }
        // Also drops a last run that picked up formatting but no characters.
        if (last.empty()) {
            runs.pop_back();
        }
    }
    if (runs.empty()) {
        // Text without runs gives an empty object, not null, which keeps null for failure.
        return om::RefPtr<LayerTextObj>(new LayerTextObj());
    }
    std::vector<QByteArray> texts;
    std::vector<const char*> textPointers;
    std::vector<TextRunStyle> styles(runs.size());
    texts.reserve(runs.size());
    int32_t previousSize = kDefaultPointSize;
    for (std::size_t j = 0; j < runs.size(); ++j) {
        const StringInfo& run = runs[j];
        texts.push_back(runText(run));
        TextRunStyle& style = styles[j];
        const RtfFontEntry* entry = fontEntry(run.fontNumber);
        const QByteArray family = entry != nullptr ? cutUtf8(fontName(*entry).toUtf8(), 99) : QByteArray();
        // The whole field is zeroed first, since toRtf reads the name up to its terminator and the
        // copy below brings none.
        std::memset(style.fontName, 0, sizeof style.fontName);
        std::memcpy(style.fontName, family.constData(), static_cast<size_t>(family.size()));
        // Sizes no renderer draws (none, negative, absurd) keep the size before them.
        const int32_t size = run.size > 0 && run.size <= kMaxPointSize ? run.size : previousSize;
        // Remembers the size actually used, not the one read: sizes 0, 24, 0 come out as 36, 24,
        // 24.
        previousSize = size;
        style.fontSize = static_cast<float>(size);
        // Index 0, a negative index or one beyond the table means black; index 1 is the first
        // stored colour.
        if (run.colorIndex > 0 && run.colorIndex <= static_cast<int32_t>(colors.size())) {
            const RtfColorEntry& c = colors[static_cast<std::size_t>(run.colorIndex - 1)];
            style.color = PaintColor{c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 1.0f};
        } else {
            style.color = PaintColor{0, 0, 0, 1};
        }
        // Components come from the table without a range check, so a 300 stands at about 1.18
        // before this call.
        style.color.clamp();
        style.styleFlags[0] = run.bold ? 1 : 0;
        style.styleFlags[1] = run.italic ? 1 : 0;
        style.styleFlags[2] = run.underline ? 1 : 0;
        style.styleFlags[3] = run.strike ? 1 : 0;
        style.styleValue = static_cast<float>(entry != nullptr ? entry->charset : 0);
    }
    // Pointers are taken only once the list of texts is complete, and texts has to stay alive
    // until the constructor below has run.
    for (const QByteArray& t : texts) {
        textPointers.push_back(t.constData());
    }
    const float position[2] = {0, 0};
    return om::RefPtr<LayerTextObj>(new LayerTextObj(textPointers.data(), styles.data(),
                                                     static_cast<int>(runs.size()), 1, 1, 0, position));
}

// ---- the action's seam ---------------------------------------------------------------------------------

namespace {

// Plain functions, because the seam is given their addresses; the state lives in the shared
// converter, which is not built until the first conversion.
omString::IString seamToRtf(const LayerTextObj& text) {
    return TextLayerRtfConverter::instance().toRtf(text);
}

om::RefPtr<LayerTextObj> seamFromRtf(const omString::IString& rtf) {
    return TextLayerRtfConverter::instance().fromRtf(rtf);
}

}  // namespace

void installTextLayerRtf() {
    TpTextLayerRtf::install(&seamToRtf, &seamFromRtf);
}
