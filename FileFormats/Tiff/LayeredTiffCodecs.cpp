// The field codecs of the layered TIFF: attribute texts, names, identifiers, the text-layer block,
// the application-info text and the Software tag. Numbers are written and read in the "C" form
// whatever the process locale.

#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "FileFormats/Tiff/LayeredTiffIO.h"

namespace {

// Converts the fields of a layered TIFF to text or bytes and back. Most functions come in pairs,
// one formatting or writing a field and one parsing or reading it, so a change to the layout on
// one side has to be matched on the other. The helpers at the top split comma-separated text, read
// numbers leniently and move little-endian values. The only changing state kept between calls is
// the application identity, three strings behind one mutex, which setApplicationIdentity()
// replaces and appInfoString() joins.
std::mutex g_identityMutex;
omString::CString g_platform;
omString::CString g_product;
omString::CString g_version;

// Without the locale, at least three decimals and zero-padded to five characters ("%05.3f" for every
// whole thousandth), with as many more as the float needs to read back unchanged: three alone would
// lose opacities such as 254 / 255.
void formatOpacity(float value, char* out, size_t size) {
    char digits[64];
    // Eight bytes are held back for what is appended later: at most a point, three zeros and the
    // terminator.
    auto result = std::to_chars(digits, digits + sizeof(digits) - 8, value, std::chars_format::fixed);
    if (result.ec != std::errc()) {
        result =
            std::to_chars(digits, digits + sizeof(digits) - 8, double(value), std::chars_format::fixed, 3);
    }
    char* end = result.ptr;
    const char* point = std::find(digits, end, '.');
    // A whole number such as "1" has no point yet and gets one. The digit test leaves "inf" and
    // "nan" alone, since they end in a letter.
    if (point == end && end > digits && std::isdigit(static_cast<unsigned char>(end[-1]))) {
        *end++ = '.';
    }
    point = std::find(digits, end, '.');
    // Counts from the point itself, so "1." grows to "1.000" and "0.5" to "0.500", while a longer
    // fraction is left as it is.
    while (point != end && end - point < 4) {
        *end++ = '0';
    }
    *end = '\0';
    const size_t length = size_t(end - digits);
    // Finite values have at least five characters by now, as in "0.500", so they need no padding
    // here.
    size_t pad = length < 5 ? 5 - length : 0;
    const bool negative = digits[0] == '-';
    size_t at = 0;
    if (negative && at + 1 < size) {
        out[at++] = '-';
    }
    while (pad-- > 0 && at + 1 < size) {
        out[at++] = '0';
    }
    // Copying stops one short of size to leave room for the terminator; a longer text is cut. The
    // caller must pass a size of at least 1.
    for (size_t k = negative ? 1 : 0; k < length && at + 1 < size; ++k) {
        out[at++] = digits[k];
    }
    out[at] = '\0';
}

// std::from_chars does not skip white space itself, and the writers put a blank after each comma.
const char* skipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    return text;
}

// The integer at the start of the field (0 when there is none).
int64_t fieldInteger(const char* field, int base) {
    field = skipBlanks(field);
    if (*field == '+') {
        // std::from_chars takes a minus sign but refuses a plus, so the plus is stepped over.
        ++field;
    }
    int64_t value = 0;
    // Parsing stops at the first character that is no digit, so the rest of the text after the
    // comma does no harm. A number too large for 64 bits leaves value at 0.
    std::from_chars(field, field + std::strlen(field), value, base);
    return value;
}

// Limits rather than wraps: 3000000000 becomes 2147483647, not a negative number.
int32_t clampInt(int64_t value) {
    return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, value)));
}

// The start of each comma-separated field; missing trailing fields are null.
void splitFields(const char* text, const char** fields, int count) {
    // Nothing is copied or cut: each pointer runs on to the end of the whole text, so the number
    // parsers must stop at the comma. For "1, 2" and a count of 3 the fields are "1, 2", " 2" and
    // null.
    const char* at = text;
    for (int k = 0; k < count; ++k) {
        fields[k] = at;
        if (at != nullptr) {
            const char* comma = std::strchr(at, ',');
            at = comma != nullptr ? comma + 1 : nullptr;
        }
    }
}

// Shifts make the result independent of the host's byte order. The caller must have sized the
// vector to hold at + 4 bytes.
void putLE32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        out[at + size_t(k)] = uint8_t(value >> (8 * k));
    }
}

void putFloat(std::vector<uint8_t>& out, size_t at, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    putLE32(out, at, bits);
}

// Each byte is widened before the shift, since a value of 0x80 or more shifted by 24 would not fit
// a signed int. The caller checks that four bytes are there.
uint32_t getLE32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

float getFloat(const uint8_t* at) {
    const uint32_t bits = getLE32(at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Adding 0.5 rounds to the nearest byte, so 0.5 gives 128. Values outside 0 to 1 are limited to 0
// and 255.
uint8_t colourByte(float c) {
    const float v = c * 255.0f + 0.5f;
    return v <= 0 ? 0 : v >= 255 ? 255 : uint8_t(v);
}

// The inverse of colourByte(): 128 becomes about 0.50196, which rounds to 128 again. The limits
// pin 0 and 255 to exactly 0 and 1; 254 / 255 is about 0.996 and stays as it is.
float byteColour(uint8_t b) {
    const float v = float(b) / 255.0f;
    return v < 0.0001f ? 0.0f : v > 0.9999f ? 1.0f : v;
}

}  // namespace

// The buffer must hold kAttributeTextSize bytes. The text's order is not that of the parameters:
// isGroup stands before flags. A visible layer at half opacity with blend mode 3 and zeros
// elsewhere gives "0.500, 00000000, 1, 0, 0, 0, 0, 3, 0, 0, 00000, 0". The widths are minimums, so
// a mode of 65535 is written in full.
void omLayeredTiffIO::formatLayerAttributes(float opacity, uint32_t fill, int32_t visible, int32_t locked,
                                            int32_t hasLabelPage, int32_t flags, int32_t blendMode, uint8_t isGroup,
                                            uint8_t collapsed, int32_t preserveTransparency, int32_t parentPosition,
                                            uint8_t clipping, char* buffer) {
    if (buffer == nullptr) {
        return;
    }
    char opacityText[32];
    formatOpacity(opacity, opacityText, sizeof(opacityText));
    std::snprintf(buffer, kAttributeTextSize, "%s, %08x, %1d, %1d, %1d, %1d, %1d, %1d, %1d, %1d, %05d, %1d",
                  opacityText, fill, visible, locked, hasLabelPage, int(isGroup), flags, blendMode, int(collapsed),
                  preserveTransparency, parentPosition, int(clipping));
}

void omLayeredTiffIO::parseLayerAttributes(const char* text, float& opacity, uint32_t& fill, bool& visible,
                                           bool& locked, bool& hasLabelPage, int32_t& flags, int32_t& blendMode,
                                           bool& isGroup, bool& collapsed, int32_t& preserveTransparency,
                                           int32_t& parentPosition, bool& clipping) {
    // These defaults stand only when there is no text at all.
    opacity = 1.0f;
    fill = 0;
    visible = true;
    locked = hasLabelPage = isGroup = collapsed = clipping = false;
    flags = blendMode = preserveTransparency = parentPosition = 0;
    if (text == nullptr) {
        return;
    }
    const char* f[12];
    splitFields(text, f, 12);
    // Once there is a text, an opacity field without a number means 0, not the default of 1.
    opacity = 0;
    if (f[0] != nullptr) {
        const char* start = skipBlanks(f[0]);
        // Read as a float, not through a double, so that the writer's shortest digits give its value back.
        float value = 0;
        std::from_chars(start, start + std::strlen(start), value, std::chars_format::general);
        opacity = value;
    }
    // A missing field counts as 0, so a text that ends before the third field gives an invisible
    // layer. The base is passed explicitly, which keeps the zero-padded parent position decimal:
    // "00012" is 12.
    auto integer = [&](int k, int base = 10) { return f[k] != nullptr ? fieldInteger(f[k], base) : 0; };
    // Parsed in 64 bits, so ffffffff fits before it is narrowed to 32 bits unsigned.
    fill = uint32_t(integer(1, 16));
    visible = integer(2) != 0;
    locked = integer(3) != 0;
    hasLabelPage = integer(4) != 0;
    // Group, collapsed and clipping require exactly 1, whereas visible, locked and the label page
    // accept any value other than 0.
    isGroup = integer(5) == 1;
    flags = clampInt(integer(6));
    blendMode = clampInt(integer(7));
    collapsed = integer(8) == 1;
    preserveTransparency = clampInt(integer(9));
    parentPosition = clampInt(integer(10));
    clipping = integer(11) == 1;
}

// Writes eight fields, of which the last six are zero: label 4 and kind 1 give "4, 1, 0, 0, 0, 0,
// 0, 0".
void omLayeredTiffIO::formatLayerAdditionalData(int32_t colourLabel, char* buffer, int32_t layerKind) {
    if (buffer != nullptr) {
        std::snprintf(buffer, kAttributeTextSize, "%1d, %1d, %1d, %1d, %1d, %1d, %1d, %1d", colourLabel, layerKind, 0,
                      0, 0, 0, 0, 0);
    }
}

// The kind is the second field; a text with the label alone gives 0.
int32_t omLayeredTiffIO::parseLayerKind(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    const char* f[2];
    splitFields(text, f, 2);
    return f[1] != nullptr ? clampInt(fieldInteger(f[1], 10)) : 0;
}

// Without a text the caller's label is kept. The label is the first field, so no splitting is
// needed: the number ends at the comma.
void omLayeredTiffIO::parseLayerAdditionalData(const char* text, int32_t& colourLabel) {
    if (text != nullptr) {
        colourLabel = clampInt(fieldInteger(text, 10));
    }
}

void omLayeredTiffIO::formatCanvasData(int32_t a, int32_t b, char* buffer) {
    if (buffer != nullptr) {
        std::snprintf(buffer, kAttributeTextSize, "%1d, %1d", a, b);
    }
}

// A null text leaves both values as the caller set them, while a text with one number sets b to 0.
void omLayeredTiffIO::parseCanvasData(const char* text, int32_t& a, int32_t& b) {
    if (text == nullptr) {
        return;
    }
    const char* f[2];
    splitFields(text, f, 2);
    a = clampInt(fieldInteger(f[0], 10));
    b = f[1] != nullptr ? clampInt(fieldInteger(f[1], 10)) : 0;
}

// An empty name writes no tag and still counts as success; the reader returns an empty string when
// the tag is absent.
bool omLayeredTiffIO::writeLayerUnicodeName(TIFF* tiff, const omString::IString& name) {
    if (tiff == nullptr || name.isEmpty()) {
        return true;
    }
    // The extra unit is the terminating zero, and it is included in the stored count: "Mask" is
    // written as 5 units.
    std::vector<uint16_t> units(size_t(name.length()) + 1, 0);
    std::memcpy(units.data(), name.c_str(), size_t(name.length()) * 2);
    return TIFFSetField(tiff, kLayerUnicodeNameTag, uint32_t(units.size()), units.data()) == 1;
}

omString::IString omLayeredTiffIO::readLayerUnicodeName(TIFF* tiff) {
    uint32_t count = 0;
    const uint16_t* units = nullptr;
    if (tiff == nullptr || TIFFGetField(tiff, kLayerUnicodeNameTag, &count, &units) != 1 || count == 0 ||
        units == nullptr) {
        return omString::IString();
    }
    std::vector<char16_t> copy(units, units + count);
    // Forces a terminator even if the file's array has none, in which case its last unit is lost.
    // The count of 0 was refused above, so back() has an element.
    copy.back() = 0;
    return omString::IString(copy.data());
}

bool omLayeredTiffIO::writeLayerUuid(TIFF* tiff, const omUUID& uuid) {
    uint8_t bytes[16];
    uuid.toBigEndianBytes(bytes);
    return tiff != nullptr && TIFFSetField(tiff, kLayerUuidTag, uint32_t(16), bytes) == 1;
}

// A missing tag or one of the wrong length yields a newly generated identifier, so the result is
// not proof that the file held one.
omUUID omLayeredTiffIO::readLayerUuid(TIFF* tiff) {
    uint16_t count = 0;
    const uint8_t* bytes = nullptr;
    if (tiff != nullptr && TIFFGetField(tiff, kLayerUuidTag, &count, &bytes) == 1 && count == 16 &&
        bytes != nullptr) {
        return omUUID::fromBigEndianBytes(bytes);
    }
    omUUID fresh;
    fresh.generate();
    return fresh;
}

// Lays out a 20-byte header, the runs and seven floats, and returns the size, or 0 with an empty
// block. The first loop measures and the second fills, so both must compute lengths alike. One run
// with a five-letter font name and the text "Hi" takes 48 + 24 + 6 + 3 = 81 bytes.
size_t omLayeredTiffIO::packTextObject(const omTextLayerRecord* text, int32_t dx, int32_t dy, int32_t canvasOriginX,
                                       int32_t canvasOriginY, std::vector<uint8_t>& block) {
    block.clear();
    if (text == nullptr) {
        return 0;
    }
    // A text without a style, or a style without a text, is dropped.
    const size_t runs = std::min(text->texts.size(), text->styles.size());
    size_t total = 20 + 28;
    for (size_t k = 0; k < runs; ++k) {
        const size_t font = strnlen(text->styles[k].fontName, sizeof(text->styles[k].fontName) - 1) + 1;
        total += 24 + font + size_t(text->texts[k].length()) + 1;
    }
    // The total is stored in 32 bits at the start of the block, so a larger one cannot be written.
    if (total > UINT32_MAX) {
        return 0;
    }
    // The zero fill supplies the terminators after each font name and text, because the copies
    // below leave them out.
    block.assign(total, 0);
    putLE32(block, 0, uint32_t(total));
    block[4] = 0x01;
    block[5] = 0xAA;
    // Version 3 tells unpackTextObject() that offsets and the seven layout floats are present.
    block[6] = 3;
    block[7] = 0;
    putLE32(block, 8, uint32_t(dx));
    putLE32(block, 12, uint32_t(dy));
    putLE32(block, 16, uint32_t(runs));
    size_t at = 20;
    for (size_t k = 0; k < runs; ++k) {
        const omTextRunStyle& style = text->styles[k];
        for (int c = 0; c < 4; ++c) {
            block[at + size_t(c)] = colourByte(style.color[c]);
        }
        putFloat(block, at + 4, style.size);
        std::memcpy(&block[at + 8], style.styles, 4);
        putLE32(block, at + 12, uint32_t(style.value));
        const size_t font = strnlen(style.fontName, sizeof(style.fontName) - 1) + 1;
        putLE32(block, at + 16, uint32_t(font));
        std::memcpy(&block[at + 20], style.fontName, font - 1);
        at += 20 + font;
        const size_t length = size_t(text->texts[k].length()) + 1;
        putLE32(block, at, uint32_t(length));
        std::memcpy(&block[at + 4], text->texts[k].c_str(), length - 1);
        at += 4 + length;
    }
    const float layout[7] = {text->scaleX,
                             text->scaleY,
                             text->rotation,
                             text->positionX + float(canvasOriginX),
                             text->positionY + float(canvasOriginY),
                             text->width,
                             text->height};
    for (int k = 0; k < 7; ++k) {
        putFloat(block, at + size_t(4 * k), layout[k]);
    }
    return total;
}

bool omLayeredTiffIO::unpackTextObject(const uint8_t* block, size_t byteCount, int32_t& dx, int32_t& dy,
                                       int32_t& version, omTextLayerRecord& text) {
    version = 0;
    if (block == nullptr) {
        return false;
    }
    std::printf("Loading text object for text layer!\n");
    std::fflush(stdout);
    // The length is tested first so that the size field can be read at all. The stored size must
    // then equal the block's size exactly.
    if (byteCount < 8 || getLE32(block) != byteCount) {
        return false;
    }
    const uint32_t magic = uint32_t(block[4]) | uint32_t(block[5]) << 8;
    version = int32_t(uint32_t(block[6]) | uint32_t(block[7]) << 8);
    if (magic != 0xAA01 || version == 0) {
        return false;
    }
    size_t at;
    uint32_t announced;
    // From version 2 on, dx and dy stand before the run count and the runs start at byte 20. In
    // version 1 the count follows the version directly, the runs start at byte 12, and dx and dy
    // stay as the caller set them.
    if (version >= 2) {
        if (byteCount < 20) {
            return false;
        }
        // The reader moves the layer by these: held to the range of page positions.
        dx = std::clamp(int32_t(getLE32(block + 8)), -kMaxPosition, kMaxPosition);
        dy = std::clamp(int32_t(getLE32(block + 12)), -kMaxPosition, kMaxPosition);
        announced = getLE32(block + 16);
        at = 20;
    } else {
        if (byteCount < 12) {
            return false;
        }
        announced = getLE32(block + 8);
        at = 12;
    }
    // Reset only after the header is accepted, so an earlier refusal leaves the caller's record
    // alone.
    text = omTextLayerRecord();
    uint32_t read = 0;
    // Every length is checked against the block before it is used; a run that does not fit ends the
    // runs as the block's end would.
    while (read < announced && at + 16 < byteCount) {
        // A run has at least 24 fixed bytes: 20 up to the font name and 4 for the text length.
        if (byteCount - at < 24) {
            break;
        }
        omTextRunStyle style;
        for (int c = 0; c < 4; ++c) {
            style.color[c] = byteColour(block[at + size_t(c)]);
        }
        style.size = getFloat(block + at + 4);
        for (int c = 0; c < 4; ++c) {
            style.styles[c] = block[at + 8 + size_t(c)] != 0 ? 1 : 0;
        }
        style.value = int32_t(getLE32(block + at + 12));
        const size_t font = getLE32(block + at + 16);
        // The order of the tests matters: the second ensures that the subtraction in the third
        // cannot wrap below zero. With 30 bytes left, a font field of 6 leaves exactly the 4 bytes
        // of the text length, and one of 7 is refused. Zero is refused because the length counts
        // the terminator.
        if (font == 0 || font > byteCount - at - 20 || byteCount - at - 20 - font < 4) {
            break;
        }
        const size_t fontLength = strnlen(reinterpret_cast<const char*>(block + at + 20), font);
        std::memcpy(style.fontName, block + at + 20, std::min<size_t>(fontLength, sizeof(style.fontName) - 1));
        const size_t next = at + 20 + font;
        const size_t length = getLE32(block + next);
        if (length == 0 || length > byteCount - next - 4) {
            break;
        }
        const char* runText = reinterpret_cast<const char*>(block + next + 4);
        // The stored length includes the terminator, and strnlen() drops it without reading past
        // the run if it is absent.
        text.texts.emplace_back(runText, unsigned(strnlen(runText, length)));
        text.styles.push_back(style);
        at = next + 4 + length;
        ++read;
    }
    // Fewer runs than announced is reported but not treated as failure: the runs read so far are
    // kept and the result is still true.
    if (read < announced) {
        std::printf("Loading Text Object -- not as many strings as expected %d, %d\n", int(read), int(announced));
        std::fflush(stdout);
    }
    if (version >= 3 && byteCount - at >= 28) {
        text.scaleX = getFloat(block + at);
        text.scaleY = getFloat(block + at + 4);
        text.rotation = getFloat(block + at + 8);
        text.positionX = getFloat(block + at + 12);
        text.positionY = getFloat(block + at + 16);
        text.width = getFloat(block + at + 20);
        text.height = getFloat(block + at + 24);
    }
    return true;
}

// Gives "V1_", then platform, product and version joined by underscores. The lock keeps the parts
// of one identity together while another thread sets a new one.
omString::CString omLayeredTiffIO::appInfoString() {
    std::lock_guard<std::mutex> lock(g_identityMutex);
    omString::CString text("V1_");
    text += g_platform;
    text += "_";
    text += g_product;
    text += "_";
    text += g_version;
    return text;
}

// All three parts are replaced together or, if any is null, none. They should contain no
// underscore, since parseAppInfo() splits there: a product "a_b" would read back as product "a"
// and version "b".
void omLayeredTiffIO::setApplicationIdentity(const char* platform, const char* product, const char* version) {
    if (platform == nullptr || product == nullptr || version == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(g_identityMutex);
    g_platform = platform;
    g_product = product;
    g_version = version;
}

bool omLayeredTiffIO::parseAppInfo(const char* text, omString::CString& platform, omString::CString& product,
                                   omString::CString& version) {
    // Cleared first, so a refused text leaves no values from an earlier call.
    platform = product = version = omString::CString();
    if (text == nullptr) {
        return false;
    }
    std::vector<std::string> tokens;
    std::string all(text);
    size_t start = 0;
    for (;;) {
        const size_t end = all.find('_', start);
        tokens.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // Requires a V with at least one character after it and three parts that are not empty;
    // anything after the fourth part is ignored. "V1_x_y_2" gives platform x, product y and
    // version 2.
    if (tokens.size() < 4 || tokens[0].size() < 2 || tokens[0][0] != 'V' || tokens[1].empty() || tokens[2].empty() ||
        tokens[3].empty()) {
        return false;
    }
    platform = tokens[1].c_str();
    product = tokens[2].c_str();
    version = tokens[3].c_str();
    return true;
}

// The version comes back as ten times the major number plus the minor, and is left unchanged when
// the result is false.
bool omLayeredTiffIO::parseSoftwareTag(const char* text, int32_t& version) {
    static const char kPrefix[] = "Ormel MultiLayer TIFF ";
    if (text == nullptr) {
        return false;
    }
    if (std::strcmp(text, "Ormel MultiLayer TIFF V1.0") == 0) {
        version = 10;
        return true;
    }
    if (std::strcmp(text, "Ormel MultiLayer TIFF V1.1") == 0) {
        version = 11;
        return true;
    }
    // The prefix may stand anywhere in the text, unlike the two exact matches above.
    const char* found = std::strstr(text, kPrefix);
    if (found == nullptr) {
        return false;
    }
    const char* rest = found + sizeof(kPrefix) - 1;
    if (std::strlen(rest) <= 3 || rest[0] != 'V') {
        return false;
    }
    const char* end = rest + std::strlen(rest);
    int major = 0;
    int minor = 0;
    auto parsed = std::from_chars(rest + 1, end, major);
    if (parsed.ec != std::errc() || parsed.ptr == end || *parsed.ptr != '.') {
        return false;
    }
    parsed = std::from_chars(parsed.ptr + 1, end, minor);
    // The minor number is held to one digit because 2.10 would otherwise give 30, the same as 3.0.
    // The limit on the major number keeps the multiplication by ten within an int.
    if (parsed.ec != std::errc() || major < 1 || minor < 0 || minor > 9 || major > 100000) {
        return false;
    }
    version = major * 10 + minor;
    return true;
}

// The inverse of the number from parseSoftwareTag(): 23 becomes "V2.3".
omString::CString omLayeredTiffIO::versionString(int32_t version) {
    char text[32];
    std::snprintf(text, sizeof(text), "V%d.%d", version / 10, version % 10);
    return omString::CString(text);
}

int32_t omLayeredTiffIO::writtenBlendMode(int32_t mode) {
    // The brush engine's modes, and those without a blender of their own that a PSD brings (7 Exclusion,
    // 12 Difference, 17 to 20): the reader keeps them, and a document saved and opened again must too.
    const bool valid =
        (mode >= 0 && mode <= 30) || (mode >= 32 && mode <= 35) || mode == 99 || mode == 100 || mode == 65535;
    return valid ? mode : 0;
}

// A narrower set than writtenBlendMode() accepts: 24 to 30, for example, become 0 here. Any
// unknown number from a file also falls back to 0.
int32_t omLayeredTiffIO::readBlendMode(int32_t mode) {
    return (mode >= 0 && mode <= 23) || mode == 34 || mode == 35 || mode == 65535 ? mode : 0;
}
