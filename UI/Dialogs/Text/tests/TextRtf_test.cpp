// The text layers' RTF: the exact bytes of both writers, the cross table through both converters, the
// token reader's rules, the document reader's faults, the character sets, and hostile input.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Layers/Text/LayerTextObj.h"
#include "UI/Dialogs/Text/RtfCharsets.h"
#include "UI/Dialogs/Text/RtfDocumentConverter.h"
#include "UI/Dialogs/Text/RtfTokenReader.h"
#include "UI/Dialogs/Text/TextLayerRtfConverter.h"

namespace {

// Runs text-layer runs and hand-written RTF through the shared TextLayerRtfConverter and through
// RtfDocumentConverter over a QTextDocument, then checks bytes, error codes, text and styles.
// makeText builds the layer objects, readLayer and parseCode feed raw RTF to the token reader, and
// flatten and plainText turn results into something comparable. The converter is one instance used
// by all tests, so several of them also check that one conversion leaves nothing behind for the
// next. The fixture redirects Qt warnings into the list returned here. That list is the sole trace
// of why the document reader refused an input, and it must be emptied before a case that looks at
// its first entry.
QStringList& warnings() {
    static QStringList list;
    return list;
}

// qInstallMessageHandler takes a plain function pointer with no context argument, which is why the
// list is a function-local static and not a fixture member. Messages of other levels are swallowed
// while a test runs, since nothing is passed on to the earlier handler.
void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) {
        warnings().append(message);
    }
}

class TextRtf : public ::testing::Test {
protected:
    void SetUp() override {
        warnings().clear();
        // The returned handler is kept so that TearDown can put it back; otherwise later tests in
        // the same binary would go on writing into this list.
        previous = qInstallMessageHandler(collect);
    }
    void TearDown() override { qInstallMessageHandler(previous); }
    QtMessageHandler previous = nullptr;
};

std::string str(const omString::IString& s) {
    return QString::fromUtf16(s.c_str(), s.length()).toStdString();
}

// The constructor gets a bare pointer, so the string ends at its first null byte. RTF with
// embedded nulls has to go through readLayer or parseCode, which pass the length.
omString::IString istr(const std::string& s) {
    return omString::IString(s.c_str(), omString::kUTF8Encoding);
}

struct TextRun {
    std::string text;
    std::string font = "Arial";
    // In points, while RTF counts half points: the default 36 is written as \fs72.
    float size = 36;
    int charset = 0;
    // Channels run from 0 to 1, so 1.0f / 255 is one step of an 8-bit RTF colour.
    float rgb[3] = {0, 0, 0};
    bool bold = false, italic = false, underline = false, strike = false;
};

// The text pointers are borrowed from the strings in runs, so runs must stay alive and unchanged
// until the constructor has returned.
om::RefPtr<LayerTextObj> makeText(const std::vector<TextRun>& runs) {
    std::vector<const char*> texts;
    std::vector<TextRunStyle> styles(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        texts.push_back(runs[i].text.c_str());
        TextRunStyle& s = styles[i];
        // strncpy writes no terminator when the name has 99 bytes or more; the zero fill leaves
        // one behind the copied part.
        std::memset(s.fontName, 0, sizeof s.fontName);
        std::strncpy(s.fontName, runs[i].font.c_str(), 99);
        s.fontSize = runs[i].size;
        s.color = PaintColor{runs[i].rgb[0], runs[i].rgb[1], runs[i].rgb[2], 1};
        s.styleFlags[0] = runs[i].bold;
        s.styleFlags[1] = runs[i].italic;
        s.styleFlags[2] = runs[i].underline;
        s.styleFlags[3] = runs[i].strike;
        // The RTF character set number travels in styleValue as a float, which holds these small
        // integers exactly.
        s.styleValue = static_cast<float>(runs[i].charset);
    }
    const float position[2] = {0, 0};
    return om::RefPtr<LayerTextObj>(new LayerTextObj(texts.data(), styles.data(), static_cast<int>(runs.size()), 1,
                                                     1, 0, position));
}

// One character of a text with its style, so that run boundaries do not matter in comparisons.
struct StyledChar {
    // One UTF-16 unit, so a character outside the BMP becomes two entries that carry the same
    // style.
    QChar c;
    std::string font;
    float size;
    int rgb[3];
    bool flags[4];
    // The character set is not part of the comparison: a run that comes back with another charset
    // still matches as long as its font name decodes to the same text. Sizes are compared exactly.
    bool operator==(const StyledChar& o) const {
        return c == o.c && font == o.font && size == o.size && std::memcmp(rgb, o.rgb, sizeof rgb) == 0 &&
               std::memcmp(flags, o.flags, sizeof flags) == 0;
    }
};

std::vector<StyledChar> flatten(const LayerTextObj& text) {
    std::vector<StyledChar> out;
    for (int i = 0; i < text.runCount; ++i) {
        const TextRunStyle& s = text.GetRunStyle(i);
        const QString t = QString::fromUtf8(text.GetRunText(i));
        for (const QChar c : t) {
            // Adding 0.5 before the cast rounds to the nearest step. Without it a channel such as
            // 128 / 255 could come out as 127.999 and be cut to 127.
            StyledChar sc{c, s.fontName, s.fontSize,
                          {int(s.color.red * 255 + 0.5f), int(s.color.green * 255 + 0.5f), int(s.color.blue * 255 + 0.5f)},
                          {s.styleFlags[0] != 0, s.styleFlags[1] != 0, s.styleFlags[2] != 0, s.styleFlags[3] != 0}};
            out.push_back(sc);
        }
    }
    return out;
}

// The characters of unrtf's HTML body: tags and line breaks dropped, character references decoded.
QString htmlText(const QString& html) {
    QString body = html.mid(html.indexOf(QStringLiteral("<body>")));
    // Tags go before the references are decoded, so that a decoded "<" is not mistaken for the
    // start of a tag.
    body.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    // Line breaks in the HTML source cannot be told from those of the text, so all are dropped,
    // and the caller removes them from the expected text too.
    body.remove(u'\n');
    QString out;
    static const QRegularExpression reference(QStringLiteral("&#(\\d+);"));
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = reference.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += body.mid(at, m.capturedStart() - at);
        out += QChar(static_cast<char16_t>(m.captured(1).toUInt()));
        at = m.capturedEnd();
    }
    // Adds what follows the last reference, or the whole body if there was none.
    out += body.mid(at);
    return out;
}

QString plainText(const LayerTextObj& text) {
    QString out;
    for (int i = 0; i < text.runCount; ++i) {
        out += QString::fromUtf8(text.GetRunText(i));
    }
    return out;
}

// A body behind a one-font table, as the token reader sees it from the writers.
std::string inDocument(const std::string& body) {
    // The empty entry before the first ";" is colour 0, so \cf1 selects red. The font table
    // defines number 0 alone, which makes any other \f number unknown.
    return "{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}" + body + "}";
}

int parseCode(const std::string& rtf) {
    // The reader takes a FILE, so the string is opened as a stream in memory. Mode "r" never
    // writes to it, which makes the const_cast harmless, and passing the size lets null bytes
    // reach the reader.
    std::FILE* in = fmemopen(const_cast<char*>(rtf.data()), rtf.size(), "r");
    // The parse fills the shared converter directly and bypasses fromRtfBytes, so just the return
    // code is of use here; 0 means success.
    const int code = RtfTokenReader::parse(in, TextLayerRtfConverter::instance());
    std::fclose(in);
    return code;
}

om::RefPtr<LayerTextObj> readLayer(const std::string& rtf) {
    return TextLayerRtfConverter::instance().fromRtfBytes(QByteArray::fromStdString(rtf));
}

}  // namespace

TEST_F(TextRtf, BothWritersGiveTheExactBytes) {
    TextRun hi;
    hi.text = "Hi";
    hi.bold = true;
    EXPECT_EQ(str(TextLayerRtfConverter::instance().toRtf(*makeText({hi}))),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Arial}}\n"
              "{\\colortbl ;\\red0\\green0\\blue0;}\n"
              "\\viewkind4\\uc1\\pard\\cf1\\b\\f0\\fs72\\u72?\\u105?\\b0}\n");

    QTextDocument document;
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Arial")});
    format.setFontPointSize(36);
    format.setFontWeight(700);
    format.setForeground(QColor(0, 0, 0));
    QTextCursor(&document).insertText(QStringLiteral("Hi"), format);
    omString::IString rtf;
    ASSERT_TRUE(RtfDocumentConverter(&document).toRtf(rtf));
    EXPECT_EQ(str(rtf),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 "
              "\\'41\\'72\\'69\\'61\\'6c;}}{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard"
              "\\cf1\\f0\\fs72\\strike0\\i0\\b\\ulnone\\u72?\\u105?\\par}");

    // Either output read by the other side's reader gives the same text and style.
    const om::RefPtr<LayerTextObj> back = TextLayerRtfConverter::instance().fromRtf(rtf);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->runCount, 1);
    // The text is "Hi" and not "Hi" with a line feed, because the reader drops the paragraph end
    // that closes the document.
    EXPECT_STREQ(back->GetRunText(0), "Hi");
    EXPECT_STREQ(back->GetRunStyle(0).fontName, "Arial");
    EXPECT_EQ(back->GetRunStyle(0).fontSize, 36.0f);
    EXPECT_EQ(back->GetRunStyle(0).styleFlags[0], 1);
}

TEST_F(TextRtf, EmptyTextAndEmptyDocument) {
    // Without runs both tables are still written, but empty, so the output keeps the frame that a
    // reader looks for.
    const om::RefPtr<LayerTextObj> none(new LayerTextObj());
    const omString::IString rtf = TextLayerRtfConverter::instance().toRtf(*none);
    EXPECT_EQ(str(rtf), "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl}\n{\\colortbl ;}\n"
                        "\\viewkind4\\uc1\\pard}\n");
    const om::RefPtr<LayerTextObj> back = TextLayerRtfConverter::instance().fromRtf(rtf);
    ASSERT_TRUE(back);
    // Empty text gives an object with no runs, not null; null is kept for input over the size
    // limit.
    EXPECT_EQ(back->runCount, 0);

    QTextDocument document;
    omString::IString written;
    // An empty QTextDocument still has one block, hence the single \par, which must not turn into
    // a run holding a line feed when read back.
    RtfDocumentConverter(&document).toRtf(written);
    EXPECT_EQ(str(written), "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl}{\\colortbl ;}"
                            "\\viewkind4\\uc1\\pard\\par}");
    const om::RefPtr<LayerTextObj> empty = TextLayerRtfConverter::instance().fromRtf(written);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->runCount, 0);
}

TEST_F(TextRtf, TablesHoldOnlyTheirOwnFontsAndColours) {
    TextRun a, b, c;
    a.text = "a";
    b.text = "b";
    b.rgb[0] = 1.0f / 255;  // within 1 of black: shares its entry
    c.text = "c";
    c.rgb[0] = 2.0f / 255;
    c.font = "Other";
    const std::string first = str(TextLayerRtfConverter::instance().toRtf(*makeText({a, b, c})));
    // The brace right after the second entry closes the font table, which shows that runs a and b
    // share the Arial entry.
    EXPECT_NE(first.find("{\\f0\\fnil\\fcharset0 Arial}{\\f1\\fnil\\fcharset0 Other}}"), std::string::npos) << first;
    EXPECT_NE(first.find("{\\colortbl ;\\red0\\green0\\blue0;\\red1\\green0\\blue0;\\red2\\green0\\blue0;}"),
              std::string::npos) << first;
    // A run refers to the first entry within 1 of its colour in every channel. For b, red 1 is
    // within 1 of red 0, giving \cf1; for c, red 2 is 2 away from red 0 but 1 away from red 1,
    // giving \cf2. Words are written when a value changes: b repeats nothing, and c gives colour
    // and font but no \fs.
    EXPECT_NE(first.find("\\cf1\\f0\\fs72\\u97?\\u98?\\cf2\\f1\\u99?}"), std::string::npos) << first;

    TextRun d;
    d.text = "d";
    d.font = "Third";
    d.rgb[2] = 1.0f;
    // Second conversion on the same instance: "Third" gets number 0 and blue is the first colour,
    // so nothing from the tables of the first conversion may remain.
    const std::string second = str(TextLayerRtfConverter::instance().toRtf(*makeText({d})));
    EXPECT_NE(second.find("{\\fonttbl{\\f0\\fnil\\fcharset0 Third}}\n{\\colortbl ;\\red0\\green0\\blue255;}"),
              std::string::npos) << second;
    const om::RefPtr<LayerTextObj> back = TextLayerRtfConverter::instance().fromRtf(istr(second));
    EXPECT_EQ(back->GetRunStyle(0).color.blue, 1.0f);
}

// Text-layer writer, document reader, document writer, text-layer reader: the same characters in the same
// styles come back; the text-layer writer's own output reads back the same too, and unrtf reads its text.
TEST_F(TextRtf, CrossTableThroughBothConverters) {
    auto run = [](std::string text, std::string font = "Arial", int charset = 0) {
        TextRun r;
        r.text = std::move(text);
        r.font = std::move(font);
        r.charset = charset;
        return r;
    };
    TextRun styled = run("styled");
    styled.bold = styled.italic = styled.underline = styled.strike = true;
    TextRun red = run("red");
    red.rgb[0] = 1.0f;
    TextRun green = run(" green");
    // A channel between the extremes: 128 / 255 has to survive the trip to \green128 and back,
    // which 0 and 1 would not prove.
    green.rgb[1] = 128.0f / 255;
    green.size = 12;
    TextRun big = run("big");
    big.size = 288;
    TextRun italicOnly = run("i");
    italicOnly.italic = true;
    // unrtfReadable controls just the last check of a case, the one with the external program;
    // both converters are tested on every row. The rows with foreign names use a charset whose
    // codec must turn the name into bytes and back.
    const struct {
        const char* name;
        std::vector<TextRun> runs;
        bool unrtfReadable;
    } cases[] = {
        {"styles", {styled, run(" plain")}, true},
        {"colours and sizes", {red, green, big}, true},
        {"several runs", {run("one "), italicOnly, run(" three", "Serif")}, true},
        {"line feeds", {run("first\nsecond\n\nfourth")}, true},
        {"ends with a line feed", {run("line"), run("\n")}, true},
        {"non-ASCII text", {run("caf\xC3\xA9 \xE2\x82\xAC \xD0\x96")}, false},
        {"outside the BMP", {run("a\xF0\x9F\x98\x80z")}, true},
        {"latin name", {run("x", "Caf\xC3\xA9 Sans", 0)}, true},
        {"japanese name", {run("x", "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", 128)}, true},
        {"korean name", {run("x", "\xEB\xA7\x91\xEC\x9D\x80 \xEA\xB3\xA0\xEB\x94\x95", 129)}, true},
        {"simplified chinese name", {run("x", "\xE5\xAE\x8B\xE4\xBD\x93", 134)}, true},
        {"traditional chinese name", {run("x", "\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94", 136)}, true},
        {"cyrillic name", {run("x", "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82", 204)}, true},
        {"name with braces", {run("x", "We{ir}d\\Na;me")}, true},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const om::RefPtr<LayerTextObj> original = makeText(c.runs);
        const omString::IString layerRtf = TextLayerRtfConverter::instance().toRtf(*original);
        const std::string bytes = str(layerRtf);
        for (const char ch : bytes) {
            ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << "the RTF is 7-bit";
        }
        const om::RefPtr<LayerTextObj> direct = TextLayerRtfConverter::instance().fromRtf(layerRtf);
        ASSERT_TRUE(direct);
        // The writer's closing line feed is taken for the document writer's final paragraph end and dropped.
        std::vector<StyledChar> expected = flatten(*original);
        // One line feed at most is taken off: "line" plus "\n" is expected back as "line", while
        // the breaks inside "first\nsecond\n\nfourth" stay.
        if (!expected.empty() && expected.back().c == u'\n') {
            expected.pop_back();
        }
        EXPECT_TRUE(flatten(*direct) == expected) << plainText(*direct).toStdString();

        QTextDocument document;
        RtfDocumentConverter reader(&document);
        // On failure the collected warnings are printed, as the returned bool does not say what
        // was wrong.
        ASSERT_TRUE(reader.fromRtf(layerRtf)) << warnings().join(u'|').toStdString();
        omString::IString documentRtf;
        RtfDocumentConverter(&document).toRtf(documentRtf);
        const om::RefPtr<LayerTextObj> back = TextLayerRtfConverter::instance().fromRtf(documentRtf);
        ASSERT_TRUE(back);
        // Compared with the whole original, closing line feed included: the document writer adds a
        // paragraph end of its own, and that is the one the reader drops.
        EXPECT_EQ(plainText(*back), plainText(*original));
        EXPECT_TRUE(flatten(*back) == flatten(*original)) << str(documentRtf);

        if (c.unrtfReadable) {
            const QString path = dir.filePath(QStringLiteral("case.rtf"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes.c_str());
            // Closing flushes the buffered bytes to disk before the other process opens the file.
            // The path is reused, and opening with WriteOnly truncates what the previous case
            // left.
            file.close();
            QProcess unrtf;
            // Its text mode prints "?" for every "\\u" character; its HTML keeps them as character references.
            unrtf.start(QStringLiteral("/usr/bin/unrtf"), {QStringLiteral("--html"), path});
            // Also false when the program could not be started, so the test needs unrtf installed
            // at this path.
            ASSERT_TRUE(unrtf.waitForFinished(20000));
            const QString out = htmlText(QString::fromUtf8(unrtf.readAllStandardOutput()));
            EXPECT_EQ(out, QString(plainText(*original)).remove(u'\n')) << out.toStdString();
        }
    }
}

TEST_F(TextRtf, TokenReaderRules) {
    const struct {
        const char* body;
        const char* text;
        // Expected for the last run. In "{\b bold} plain" it is true although the group has
        // closed, because a closing brace does not restore the style.
        bool bold;
        // In points, 36 when no \fs applies. Halving drops the fraction, so \fs25 gives 12, and a
        // negative size such as \fs-24 is ignored.
        float size;
    } cases[] = {
        {"{\\b bold} plain", "bold plain", true, 36},
        {"\\f0\\u8364?x", "\xE2\x82\xACx", false, 36},
        {"\\f0\\u8364? x", "\xE2\x82\xACx", false, 36},
        {"\\f0\\u8364 x", "\xE2\x82\xAC x", false, 36},
        {"\\f0\\'e9", "\xC3\xA9", false, 36},
        {"\\f0{\\*\\unknownword skipped}kept", "kept", false, 36},
        {"\\f0{\\*\\b text}", "text", true, 36},
        {"\\fs25 twelve", "twelve", false, 12},
        {"\\fs-24 keeps", "keeps", false, 36},
        {"\\f0\\tab\\{\\}\\\\\\ldblquote", "\t{}\\\"", false, 36},
        {"\\f0 a\\\nb\\par", "a\nb", false, 36},
        {"\\f7 dropped", "", false, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const om::RefPtr<LayerTextObj> text = readLayer(inDocument(c.body));
        ASSERT_TRUE(text);
        EXPECT_EQ(plainText(*text).toStdString(), c.text);
        // The case with the unknown font yields no runs, so there is no last style to look at.
        if (text->runCount > 0) {
            EXPECT_EQ(text->GetRunStyle(text->runCount - 1).styleFlags[0] != 0, c.bold);
            EXPECT_EQ(text->GetRunStyle(text->runCount - 1).fontSize, c.size);
        }
    }
    // A property in the middle of a run starts a new run with the same font, size and colour.
    const om::RefPtr<LayerTextObj> split = readLayer(inDocument("\\cf1\\fs20 ab\\b cd"));
    ASSERT_EQ(split->runCount, 2);
    EXPECT_STREQ(split->GetRunText(1), "cd");
    // \fs20 is 10 points, carried over to the run that \b starts; the same goes for the red of
    // \cf1.
    EXPECT_EQ(split->GetRunStyle(1).fontSize, 10.0f);
    EXPECT_EQ(split->GetRunStyle(1).color.red, 1.0f);
    EXPECT_EQ(split->GetRunStyle(1).styleFlags[0], 1);
    // A colour index beyond the table is black.
    const om::RefPtr<LayerTextObj> beyond = readLayer(inDocument("\\cf9 x"));
    EXPECT_EQ(beyond->GetRunStyle(0).color.red, 0.0f);
}

TEST_F(TextRtf, TokenReaderErrors) {
    const struct {
        std::string rtf;
        // As the rows show: 1 is a closing brace without an opening one, 2 groups nested too deep,
        // 3 input ending with a group open, 4 a bad hex digit, 7 input ending inside a control.
        // \bin999999999 gives 3 because the byte count swallows the closing brace too. Oversized
        // numbers and overlong words are no error.
        int code;
    } cases[] = {
        {"{\\rtf1", 3},
        {"}", 1},
        {"{\\rtf1 x}\\", 7},
        {"{\\rtf1 \\'g0}", 4},
        {"{\\rtf1 \\b-", 7},
        {std::string(100000, '{') + std::string(100000, '}'), 2},
        {"{\\rtf1 \\bin-5 x}", 0},
        {"{\\rtf1 \\bin999999999 ab}", 3},
        {"{\\rtf1 \\fs123456789012345678901234567890 \\f-123456789012345678901234567890 x}", 0},
        {"{\\rtf1 \\" + std::string(200, 'a') + "1 x}", 0},
        {"{\\rtf1{\\fonttbl{\\f0\\fnil;Arial}}x}", 0},
        {std::string("{\\rtf1 \0\xff\\'00}", 14), 0},
    };
    for (const auto& c : cases) {
        // Cut to 60 characters, since one case is 200000 braces long.
        SCOPED_TRACE(c.rtf.substr(0, 60));
        EXPECT_EQ(parseCode(c.rtf), c.code);
        const om::RefPtr<LayerTextObj> text = readLayer(c.rtf);
        // Even a failed parse yields an object with whatever was read up to the error, so callers
        // cannot take a non-null result as proof of well-formed RTF.
        ASSERT_TRUE(text);
        for (int i = 0; i < text->runCount; ++i) {
            EXPECT_GT(text->GetRunStyle(i).fontSize, 0.0f);
        }
    }
    // Character sets without a code page or codec: names and bytes still read, unconvertible bytes as U+FFFD.
    for (const char* charset : {"77777", "-5", "2147483647999"}) {
        SCOPED_TRACE(charset);
        const std::string rtf = std::string("{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset") + charset +
                                " \\'ff\\'fe;}}\\f0 a\\'ff}";
        EXPECT_EQ(parseCode(rtf), 0);
        const om::RefPtr<LayerTextObj> text = readLayer(rtf);
        ASSERT_EQ(text->runCount, 1);
        EXPECT_EQ(QString::fromUtf8(text->GetRunText(0)), QStringLiteral("a") + QChar(0xFFFD));
        QTextDocument document;
        // Position 6 is just behind "{\rtf1". The document reader insists on \ansi and a colour
        // table, which the token reader does without; the copy leaves rtf itself unchanged.
        EXPECT_TRUE(RtfDocumentConverter(&document).fromRtf(istr(std::string(rtf).insert(6, "\\ansi{\\colortbl ;}"))));
    }
    // A parse after one that failed starts again at depth 0 in the normal destination.
    EXPECT_EQ(parseCode("{\\rtf1{\\fonttbl"), 3);
    const om::RefPtr<LayerTextObj> next = readLayer(inDocument("\\f0 fresh"));
    EXPECT_EQ(plainText(*next), QStringLiteral("fresh"));
    // Input over the limit is refused.
    EXPECT_FALSE(readLayer(std::string(TextLayerRtfConverter::kMaxRtfBytes + 1, 'x')));
}

TEST_F(TextRtf, DocumentReaderFaults) {
    // Leaves the outermost group open, so each case adds its colour table, its body and, where
    // wanted, the closing brace.
    const std::string head = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset0 A;}{\\f1\\fnil\\fcharset0 B;}}";
    const struct {
        std::string rtf;
        bool ok;
        // Compared in full with the first warning, spaces included; null means that the warnings
        // are not looked at.
        const char* warning;
        const char* text;
    } cases[] = {
        {"no header", false, "invalid RTF header", ""},
        {"{\\rtf1\\ansi{\\fonttbl}\\u65?}", false, "cannot find RTF color table", ""},
        {"{\\rtf1\\ansi}", false, "cannot find RTF font table", ""},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil;Arial}}{\\colortbl ;}}", false, "invalid font entry start", ""},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial", false, "unexpected end in font name", ""},
        {head + "{\\colortbl ;\\red1\\green2\\blue3;}\\f0 a\\f2 b}", false, " invalid font index  2", "a"},
        {head + "{\\colortbl ;}\\cf0 x}", false, " invalid color index  0", ""},
        {head + "{\\colortbl ;\\red1\\green2\\blue3;}\\cf0 a\\cf1 b}", true, nullptr, "ab"},
        {head + "{\\colortbl ;}a b\\u32? c{d}e}", true, nullptr, "ab c{d"},
        {head + "{\\colortbl ;}x\\'4", false, "unexpected end in RTF char", "x"},
        {head + "{\\colortbl ;}x\\'zz}", false, "invalid encoded RTF char", "x"},
        {head + "{\\colortbl ;}x\\", false, "unexpected end in RTF text", "x"},
        {head + "{\\colortbl ;\\red1", false, "unexpected end in control word", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rtf);
        // SetUp clears the list once per test, so without this a case would see the first warning
        // of an earlier one.
        warnings().clear();
        QTextDocument document;
        EXPECT_EQ(RtfDocumentConverter(&document).fromRtf(istr(c.rtf)), c.ok);
        if (c.warning != nullptr) {
            ASSERT_FALSE(warnings().isEmpty());
            EXPECT_EQ(warnings().first().toStdString(), c.warning);
        }
        EXPECT_EQ(document.toPlainText().toStdString(), c.text);
    }
    // A Shift_JIS name in the font table.
    QTextDocument document;
    // The bytes 82 6c form a single double-byte character, U+FF2D, so the name must be decoded as
    // a whole and not escape by escape.
    RtfDocumentConverter japanese(&document);
    ASSERT_TRUE(japanese.fromRtf(istr("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c;}}{\\colortbl ;}"
                                      "\\f0 x}")));
    EXPECT_EQ(QTextCursor(&document).block().begin().fragment().charFormat().fontFamilies().toStringList().value(0),
              QString(QChar(0xFF2D)));
}

TEST_F(TextRtf, CharsetsAndFontNames) {
    for (const char* name : {"UTF-8", "Shift_JIS", "windows-949", "GB2312", "windows-936"}) {
        // The codecs come with the Qt build in use; a missing one shows up here by name before it
        // garbles font names elsewhere.
        EXPECT_NE(QTextCodec::codecForName(name), nullptr) << name;
    }
    for (const int charset : {0, 2, 77, 78, 79, 80, 81, 83, 84, 85, 86, 87, 88, 89, 128, 129, 130, 134, 136, 161, 162,
                              163, 177, 178, 186, 204, 222, 238, 254, 255}) {
        // Has to stop the test when the name is null, because the next line prints that name.
        ASSERT_NE(iconvNameForCharset(charset), nullptr) << charset;
        EXPECT_FALSE(decodeCodePageBytes("abc", charset).isEmpty()) << iconvNameForCharset(charset);
    }
    EXPECT_EQ(codePageLocaleForCharset(128), std::string(".932"));
    EXPECT_EQ(codePageLocaleForCharset(3), nullptr);
    EXPECT_EQ(decodeCodePageBytes("\xe9", 0), QString(QChar(0xE9)));
    // Charset 3 has no code page, so the byte turns into U+FFFD instead of vanishing or passing
    // through as Latin-1.
    EXPECT_EQ(decodeCodePageBytes("\xe9", 3), QString(QChar(0xFFFD)));
    // 0x82 opens a double-byte character that never ends; the cut-off lead byte becomes one U+FFFD
    // and the "a" before it is kept.
    EXPECT_EQ(decodeCodePageBytes("a\x82", 128), QStringLiteral("a") + QChar(0xFFFD));
    EXPECT_EQ(decodeCodePageBytes("\x82\x6c", 128), QString(QChar(0xFF2D)));
    // Bad bytes are replaced one for one, and decoding resumes at the "b". The literal is split
    // because "b" is a hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(decodeCodePageBytes("\xff\xff" "b", 128), QString(QChar(0xFFFD)) + QChar(0xFFFD) + u'b');

    QByteArray out;
    appendEncodedFontName(out, QStringLiteral("Arial"), 0);
    EXPECT_EQ(out, QByteArray("\\'41\\'72\\'69\\'61\\'6c"));
    EXPECT_EQ(decodeFontName(out, 0), QStringLiteral("Arial"));
    // An escape cut off after one digit is dropped without affecting the characters before it.
    EXPECT_EQ(decodeFontName("ab\\'4", 0), QStringLiteral("ab"));
    EXPECT_EQ(codecNameForCharset(77), QStringLiteral("windows-949"));

    QByteArray unicode;
    appendUnicodeText(unicode, QString::fromUtf8("A\xE2\x82\xAC\xF0\x9F\x98\x80"));
    // U+1F600 lies outside the BMP and is written as its surrogates 0xD83D and 0xDE00, that is
    // 55357 and 56832. Values above 32767 stay positive here and are not written as negative
    // 16-bit numbers.
    EXPECT_EQ(unicode, QByteArray("\\u65?\\u8364?\\u55357?\\u56832?"));

    EXPECT_EQ(writingSystemForScript(QLocale::SimplifiedHanScript), QFontDatabase::SimplifiedChinese);
    // A script without a matching writing system gives Any, not an error.
    EXPECT_EQ(writingSystemForScript(QLocale::BrailleScript), QFontDatabase::Any);
    warnings().clear();
    // An unknown family falls back to charset 0, so a writer still gets a usable number for a font
    // that is not installed.
    EXPECT_EQ(charsetForFontFamily(QStringLiteral("No Such Family Anywhere")), 0);
}
