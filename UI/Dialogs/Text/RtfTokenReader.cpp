// The token reader of the text layers' RTF.
#include "UI/Dialogs/Text/RtfTokenReader.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "UI/Dialogs/Text/TextLayerRtfConverter.h"

namespace {

// Tells how a keyword row's index is read: as the byte to emit, as a Destination, as a row number
// in kProperties, or as a case of applySpecialKeyword.
enum class Kind { Character, Destination, Property, Special };
enum Destination { kNormal = 0, kSkip = 1, kFontTable = 2, kColorTable = 3 };
enum InputState { kInputNormal = 0, kInputRaw = 1, kInputHex = 2 };

// One control word and its effect. With useDefault set the default value wins even over a written
// number, so "\qc5" still gives 2; otherwise the default stands in only for a missing number, so
// "\b" gives 1 and "\b0" gives 0.
struct Keyword {
    const char* text;
    int defaultValue;
    bool useDefault;
    Kind kind;
    int index;
};

// Property numbers: 0 bold, 1 italic, 2 underline, 3-20 layout values, 24 font, 25 size, 26 charset,
// 27 underline off, 28 strike, 29-31 red, green, blue, 32 colour.
constexpr Keyword kKeywords[] = {
    {"b", 1, false, Kind::Property, 0},
    {"cf", 0, false, Kind::Property, 32},
    {"f", 0, false, Kind::Property, 24},
    {"fs", 0, false, Kind::Property, 25},
    {"fcharset", 0, false, Kind::Property, 26},
    {"ul", 1, false, Kind::Property, 2},
    {"ulnone", 0, false, Kind::Property, 27},
    {"i", 1, false, Kind::Property, 1},
    {"strike", 1, false, Kind::Property, 28},
    {"red", 0, false, Kind::Property, 29},
    {"green", 0, false, Kind::Property, 30},
    {"blue", 0, false, Kind::Property, 31},
    {"li", 0, false, Kind::Property, 3},
    {"ri", 0, false, Kind::Property, 4},
    {"fi", 0, false, Kind::Property, 5},
    {"cols", 1, false, Kind::Property, 6},
    {"sbknone", 0, true, Kind::Property, 16},
    {"sbkcol", 1, true, Kind::Property, 16},
    {"sbkeven", 2, true, Kind::Property, 16},
    {"sbkodd", 3, true, Kind::Property, 16},
    {"sbkpage", 4, true, Kind::Property, 16},
    {"pgnx", 0, false, Kind::Property, 7},
    {"pgny", 0, false, Kind::Property, 8},
    {"pgndec", 0, true, Kind::Property, 17},
    {"pgnucrm", 1, true, Kind::Property, 17},
    {"pgnlcrm", 2, true, Kind::Property, 17},
    {"pgnucltr", 3, true, Kind::Property, 17},
    {"pgnlcltr", 4, true, Kind::Property, 17},
    {"qc", 2, true, Kind::Property, 20},
    {"ql", 0, true, Kind::Property, 20},
    {"qr", 1, true, Kind::Property, 20},
    {"qj", 3, true, Kind::Property, 20},
    {"paperw", 12240, false, Kind::Property, 9},
    {"paperh", 15480, false, Kind::Property, 10},
    {"margl", 1800, false, Kind::Property, 11},
    {"margr", 1800, false, Kind::Property, 12},
    {"margt", 1440, false, Kind::Property, 13},
    {"margb", 1440, false, Kind::Property, 14},
    {"pgnstart", 1, true, Kind::Property, 15},
    {"facingp", 1, true, Kind::Property, 18},
    {"landscape", 1, true, Kind::Property, 19},
    {"par", 0, false, Kind::Character, 10},
    {"\n", 0, false, Kind::Character, 10},
    {"\r", 0, false, Kind::Character, 10},
    {"tab", 0, false, Kind::Character, 9},
    {"ldblquote", 0, false, Kind::Character, '"'},
    {"rdblquote", 0, false, Kind::Character, '"'},
    {"{", 0, false, Kind::Character, '{'},
    {"}", 0, false, Kind::Character, '}'},
    {"\\", 0, false, Kind::Character, '\\'},
    {"bin", 0, false, Kind::Special, 0},
    {"*", 0, false, Kind::Special, 2},
    {"'", 0, false, Kind::Special, 1},
    {"fonttbl", 0, false, Kind::Destination, kFontTable},
    {"colortbl", 0, false, Kind::Destination, kColorTable},
    {"author", 0, false, Kind::Destination, kSkip},
    {"buptim", 0, false, Kind::Destination, kSkip},
    {"comment", 0, false, Kind::Destination, kSkip},
    {"creatim", 0, false, Kind::Destination, kSkip},
    {"doccomm", 0, false, Kind::Destination, kSkip},
    {"footer", 0, false, Kind::Destination, kSkip},
    {"footerf", 0, false, Kind::Destination, kSkip},
    {"footerl", 0, false, Kind::Destination, kSkip},
    {"footerr", 0, false, Kind::Destination, kSkip},
    {"footnote", 0, false, Kind::Destination, kSkip},
    {"ftncn", 0, false, Kind::Destination, kSkip},
    {"ftnsep", 0, false, Kind::Destination, kSkip},
    {"ftnsepc", 0, false, Kind::Destination, kSkip},
    {"header", 0, false, Kind::Destination, kSkip},
    {"headerf", 0, false, Kind::Destination, kSkip},
    {"headerl", 0, false, Kind::Destination, kSkip},
    {"headerr", 0, false, Kind::Destination, kSkip},
    {"info", 0, false, Kind::Destination, kSkip},
    {"keywords", 0, false, Kind::Destination, kSkip},
    {"operator", 0, false, Kind::Destination, kSkip},
    {"pict", 0, false, Kind::Destination, kSkip},
    {"printim", 0, false, Kind::Destination, kSkip},
    {"private1", 0, false, Kind::Destination, kSkip},
    {"revtim", 0, false, Kind::Destination, kSkip},
    {"rxe", 0, false, Kind::Destination, kSkip},
    {"stylesheet", 0, false, Kind::Destination, kSkip},
    {"subject", 0, false, Kind::Destination, kSkip},
    {"tc", 0, false, Kind::Destination, kSkip},
    {"title", 0, false, Kind::Destination, kSkip},
    {"txe", 0, false, Kind::Destination, kSkip},
    {"xe", 0, false, Kind::Destination, kSkip},
};
static_assert(std::size(kKeywords) == 86);

// Special rows go to applySpecialProperty by property number and make no use of record or
// position; Word stores the value whole and Byte stores its low 8 bits.
enum class Action { Special, Byte, Word };
enum class Record { None, Character, Paragraph, Section, Document };

// How one property number is stored. The row's place in kProperties is the property number, so
// rows cannot be reordered or removed without renumbering kKeywords and the cases of
// applySpecialProperty; position indexes the array of the chosen record.
struct PropertyRow {
    Action action;
    Record record;
    int position;
};

// Layout values: character (bold, underline, italic), paragraph (left, right, first indent,
// justification), section (columns, break kind, page-number x, y, format), document (page width, height,
// margins left, top, right, bottom, first page number, facing pages, landscape).
constexpr PropertyRow kProperties[33] = {
    {Action::Special, Record::Character, 0},  {Action::Special, Record::Character, 2},
    {Action::Special, Record::Character, 1},  {Action::Word, Record::Paragraph, 0},
    {Action::Word, Record::Paragraph, 1},     {Action::Word, Record::Paragraph, 2},
    {Action::Word, Record::Section, 0},       {Action::Word, Record::Section, 2},
    {Action::Word, Record::Section, 3},        {Action::Word, Record::Document, 0},
    {Action::Word, Record::Document, 1},      {Action::Word, Record::Document, 2},
    {Action::Word, Record::Document, 4},      {Action::Word, Record::Document, 3},
    {Action::Word, Record::Document, 5},      {Action::Word, Record::Document, 6},
    {Action::Byte, Record::Section, 1},       {Action::Byte, Record::Section, 4},
    {Action::Byte, Record::Document, 7},      {Action::Byte, Record::Document, 8},
    {Action::Byte, Record::Paragraph, 3},     {Action::Special, Record::Paragraph, 0},
    {Action::Special, Record::Character, 0},  {Action::Special, Record::Section, 0},
    {Action::Special, Record::Character, 0},  {Action::Special, Record::Character, 0},
    {Action::Special, Record::Character, 0},  {Action::Special, Record::Character, 0},
    {Action::Special, Record::Character, 0},  {Action::Special, Record::Character, 0},
    {Action::Special, Record::Character, 0},  {Action::Special, Record::Character, 0},
    {Action::Special, Record::Character, 0},
};

// Every layout record as a handful of values; bytes keep their low 8 bits.
struct Records {
    int32_t character[3] = {};
    int32_t paragraph[4] = {};
    int32_t section[5] = {};
    int32_t document[9] = {};
};

// What "{" puts aside and "}" brings back. Run formatting is not part of it, because the reader
// hands that to the converter at once and keeps no copy.
struct Saved {
    Records records;
    int destination;
    int inputState;
};

constexpr int kMaxWord = 31;
constexpr int kMaxDigits = 23;

// Turns the byte stream into converter calls. run() takes one byte at a time and hands control
// words to parseControl, which reads word and number and passes them to dispatchKeyword; the table
// then leads to text, a new destination, a property or a special input state. Each step returns 0
// or a fault code, and the first fault travels back up through run(). The stream and the converter
// are borrowed.
class Reader {
public:
    Reader(std::FILE* stream, TextLayerRtfConverter& sink) : in(stream), sink(sink) {}

    int run() {
        int c;
        while ((c = std::fgetc(in)) != EOF) {
            if (depth < 0) {
                return 1;
            }
            int result = 0;
            // Raw state is tested first so that braces, backslashes and line breaks inside "\bin"
            // data count as data and not as structure.
            if (inputState == kInputRaw) {
                result = emitCharacter(c);
            } else if (c == '\n' || c == '\r') {
                // Bare line breaks in the file only lay it out and are not text; a line break in
                // the text comes from "\par" or from a backslash in front of the break.
                continue;
            } else if (c == '\\') {
                result = parseControl();
            } else if (c == '{') {
                result = pushState();
            } else if (c == '}') {
                result = popState();
            } else if (inputState == kInputNormal) {
                result = emitCharacter(c);
            } else if (inputState == kInputHex) {
                int digit;
                if (c >= '0' && c <= '9') {
                    digit = c - '0';
                } else if (c >= 'a' && c <= 'f') {
                    digit = c - 'a' + 10;
                } else if (c >= 'A' && c <= 'F') {
                    digit = c - 'A' + 10;
                } else {
                    return 4;
                }
                // Two digits make one byte, high digit first: "\'e9" gives 14, then 14 * 16 + 9 =
                // 233, which is emitted as a single character.
                hexValue = hexValue * 16 + digit;
                if (++hexDigits == 2) {
                    inputState = kInputNormal;
                    result = emitCharacter(hexValue);
                }
            } else {
                return 6;
            }
            if (result != 0) {
                return result;
            }
        }
        if (depth < 0) {
            return 1;
        }
        // Input that ends inside a group is a fault even though its text was delivered. An empty
        // stream has no open group and returns 0.
        return depth > 0 ? 3 : 0;
    }

private:
    // Opens a group. The destination is left as it is, so a group inside a skipped one is skipped
    // too, while the input state starts afresh. The 513th nested brace is refused with 2 before
    // anything is stored.
    int pushState() {
        if (static_cast<int>(saved.size()) >= RtfTokenReader::kMaxDepth) {
            return 2;
        }
        saved.push_back({records, destination, inputState});
        ++depth;
        inputState = kInputNormal;
        return 0;
    }

    // Closes a group and thereby ends a skip or table that began inside it: after "{\info x}y"
    // only y is text. A "}" without a partner is refused with 1.
    int popState() {
        if (saved.empty()) {
            return 1;
        }
        const Saved& top = saved.back();
        records = top.records;
        destination = top.destination;
        inputState = top.inputState;
        saved.pop_back();
        --depth;
        return 0;
    }

    // Reads what follows a backslash, which run() has already consumed: a single symbol, or
    // letters with an optional signed number. Input that ends right after the backslash or a minus
    // sign returns 7; ending after letters or digits is accepted.
    int parseControl() {
        int c = std::fgetc(in);
        if (c == EOF) {
            return 7;
        }
        if (!std::isalpha(c)) {
            const char word[2] = {static_cast<char>(c), 0};
            return dispatchKeyword(word, 0, false, false);
        }
        char word[kMaxWord + 1];
        int length = 0;
        bool overlong = false;
        while (c != EOF && std::isalpha(c)) {
            // Letters beyond the buffer are still consumed, so that the tail of a long word does
            // not turn up as text; the flag keeps the cut word from matching a keyword by its
            // first 31 letters.
            if (length < kMaxWord) {
                word[length++] = static_cast<char>(c);
            } else {
                overlong = true;
            }
            c = std::fgetc(in);
        }
        word[length] = 0;
        bool negative = false;
        if (c == '-') {
            negative = true;
            c = std::fgetc(in);
            if (c == EOF) {
                return 7;
            }
        }
        bool hasParameter = false;
        int64_t value = 0;
        int digits = 0;
        while (c != EOF && std::isdigit(c)) {
            hasParameter = true;
            // Saturates instead of overflowing; digits past the limit are read and dropped.
            if (digits < kMaxDigits && value <= std::numeric_limits<int32_t>::max()) {
                value = value * 10 + (c - '0');
            }
            ++digits;
            c = std::fgetc(in);
        }
        // Growth stops once the value has passed the int32 maximum, so it can reach at most about
        // ten times 2147483647, which int64 holds. Clamping before the sign is applied makes
        // -2147483647 the smallest result, so the cast cannot overflow.
        if (value > std::numeric_limits<int32_t>::max()) {
            value = std::numeric_limits<int32_t>::max();
        }
        const int32_t parameter = static_cast<int32_t>(negative ? -value : value);
        // "\bin" takes its byte count from this field, as dispatchKeyword passes no parameter to
        // special keywords.
        if (hasParameter) {
            longParameter = parameter;
        }
        if (!overlong && std::strcmp(word, "u") == 0) {
            if (c == '?') {
                c = std::fgetc(in);
                if (c != ' ' && c != EOF) {
                    std::ungetc(c, in);
                }
            } else if (c != EOF) {
                std::ungetc(c, in);
            }
            // Text only where text goes: a "\u" inside a skipped group or a table is not the layer's.
            if (destination == kNormal) {
                sink.appendCharacter(parameter, true);
            }
            return 0;
        }
        // One space after a control word ends the word and is swallowed, as in "\b text"; any
        // other character belongs to what follows. At most one character is put back, which is all
        // ungetc guarantees.
        if (c != ' ' && c != EOF) {
            std::ungetc(c, in);
        }
        return dispatchKeyword(word, parameter, hasParameter, overlong);
    }

    int dispatchKeyword(const char* word, int32_t parameter, bool hasParameter, bool overlong) {
        const Keyword* row = nullptr;
        if (!overlong) {
            for (const Keyword& k : kKeywords) {
                if (std::strcmp(k.text, word) == 0) {
                    row = &k;
                    break;
                }
            }
        }
        if (row == nullptr) {
            // Unknown words are ignored and the text after them is kept. "\*" marks a group as
            // optional, so "{\*\generator x;}" is skipped until its closing brace.
            if (skipUnrecognised) {
                destination = kSkip;
            }
            skipUnrecognised = false;
            return 0;
        }
        // Cleared before the dispatch and not after it, because "\*" sets the flag during its own
        // dispatch for the next word to see.
        skipUnrecognised = false;
        switch (row->kind) {
            case Kind::Character:
                return emitCharacter(row->index);
            case Kind::Destination:
                return changeDestination(row->index);
            case Kind::Property:
                return applyProperty(row->index, row->useDefault || !hasParameter ? row->defaultValue : parameter);
            case Kind::Special:
                return applySpecialKeyword(row->index);
        }
        return 5;
    }

    int emitCharacter(int c) {
        // Counts down even where the byte is dropped, so binary data in a skipped picture still
        // ends at the right place. With a count of 3 the third byte brings 0 and switches back to
        // normal input.
        if (inputState == kInputRaw && --rawCount <= 0) {
            inputState = kInputNormal;
        }
        if (destination == kNormal) {
            sink.appendCharacter(c & 0xFF, false);
        } else if (destination == kFontTable) {
            sink.appendFontNameByte(c & 0xFF);
        }
        return 0;
    }

    int changeDestination(int index) {
        // Skipping wins over the tables: a font or colour table named inside a skipped group stays
        // skipped until that group ends.
        if (destination == kSkip) {
            return 0;
        }
        destination = index == kFontTable || index == kColorTable ? index : kSkip;
        return 0;
    }

    int applySpecialKeyword(int index) {
        // "\bin" works even in a skipped group, since its bytes may contain braces that would
        // upset the group count. "\'" is ignored there, and its two digits are then dropped as
        // ordinary text.
        if (destination == kSkip && index != 0) {
            return 0;
        }
        switch (index) {
            case 0:
                // A count of nothing reads no raw bytes; the end of the input bounds any other.
                rawCount = longParameter;
                if (rawCount > 0) {
                    inputState = kInputRaw;
                }
                return 0;
            case 1:
                inputState = kInputHex;
                hexValue = 0;
                hexDigits = 0;
                return 0;
            case 2:
                skipUnrecognised = true;
                return 0;
            default:
                return 5;
        }
    }

    // Properties are ignored in skipped groups, so a style sheet cannot change the run formatting.
    // Layout values are stored in the records; the run, font and colour values are passed to the
    // converter.
    int applyProperty(int index, int32_t value) {
        if (destination == kSkip) {
            return 0;
        }
        if (index < 0 || index >= static_cast<int>(std::size(kProperties))) {
            return 5;
        }
        const PropertyRow& row = kProperties[index];
        if (row.action == Action::Special) {
            return applySpecialProperty(index, value);
        }
        int32_t* field = nullptr;
        switch (row.record) {
            case Record::Character: field = &records.character[row.position]; break;
            case Record::Paragraph: field = &records.paragraph[row.position]; break;
            case Record::Section: field = &records.section[row.position]; break;
            case Record::Document: field = &records.document[row.position]; break;
            default: return 5;
        }
        *field = row.action == Action::Byte ? (value & 0xFF) : value;
        return 0;
    }

    int applySpecialProperty(int index, int32_t value) {
        switch (index) {
            case 0: sink.setRunBold(value); return 0;
            case 1: sink.setRunItalic(value); return 0;
            case 2: sink.setRunUnderline(value); return 0;
            case 21: std::memset(records.paragraph, 0, sizeof records.paragraph); return 0;
            case 22: std::memset(records.character, 0, sizeof records.character); return 0;
            case 23: std::memset(records.section, 0, sizeof records.section); return 0;
            case 24:
                // "\f" has two meanings: in the font table it opens the entry that the following
                // name bytes and charset belong to; elsewhere it selects the font of the run.
                if (destination == kFontTable) {
                    sink.beginFont(value);
                } else {
                    sink.setRunFont(value);
                }
                return 0;
            case 25: sink.setRunSize(value); return 0;
            case 26:
                if (destination == kFontTable) {
                    sink.setFontCharset(value);
                }
                return 0;
            case 27: sink.setRunUnderline(0); return 0;
            case 28: sink.setRunStrike(value); return 0;
            case 29: sink.addColorRed(value); return 0;
            case 30: sink.setColorGreen(value); return 0;
            case 31: sink.setColorBlue(value); return 0;
            case 32: sink.setRunColor(value); return 0;
            default: return 5;
        }
    }

    std::FILE* in;
    TextLayerRtfConverter& sink;
    int depth = 0;
    std::vector<Saved> saved;
    Records records;
    int destination = kNormal;
    int inputState = kInputNormal;
    bool skipUnrecognised = false;
    int32_t rawCount = 0;
    int32_t longParameter = 0;
    int hexValue = 0;
    int hexDigits = 0;
};

}  // namespace

// Each call builds its own Reader, so no state carries over between parses. Reading starts at the
// stream's current position, and the stream is neither rewound nor closed.
int RtfTokenReader::parse(std::FILE* stream, TextLayerRtfConverter& sink) {
    Reader reader(stream, sink);
    return reader.run();
}
