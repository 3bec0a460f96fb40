/*
 * Builds the preset lists from factory tables and carries their values to and from XML text. The
 * constructor fills both lists, so a read adds no presets: it overwrites current values by index
 * and leaves the defaults for the reset methods. Reading runs from readPresets, which checks the
 * file, to the content handler, whose element callbacks turn attribute text into numbers through
 * the scan helpers and hand them to the setters. Writing runs from writePresets through writeXml,
 * whose element order the handler depends on.
 */
#include "Colors/Model/ColorPresets.h"

#include <QtCore/QFileInfo>
#include <QtCore/QString>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "XML/ValueText.h"
#include "XML/XMLWriter.h"

using omString::IString;

namespace {

constexpr qint64 kPresetsMaxBytes = 1 << 20;

// Factory flat colours, ids 1 to 9: opaque greys.
constexpr float kFactoryGreys[TpColorPresets::kPresetCount] = {1.0f, 0.89f, 0.74f, 0.58f, 0.41f,
                                                               0.26f, 0.14f, 0.06f, 0.0f};

struct FactoryStop {
    unsigned rgb;  // 0xRRGGBB
    float alpha;
    float position;
};

// Each channel is shifted to the low byte, masked and divided by 255, so 0xE35858 gives red
// 227/255 (about 0.890) and green and blue 88/255 (about 0.345). Alpha and position are fractions
// already.
TpGradientStop stopFrom(const FactoryStop& stop) {
    return TpGradientStop{float((stop.rgb >> 16) & 0xFFu) / 255.0f, float((stop.rgb >> 8) & 0xFFu) / 255.0f,
                          float(stop.rgb & 0xFFu) / 255.0f, stop.alpha, stop.position};
}

// Keeps the full stop as decimal sign whatever locale the process runs in; with a decimal comma in
// force, strtod would stop after the 0 of "0.5". Made once and kept until exit.
locale_t cNumberLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text as 8-bit characters; a unit beyond ASCII becomes one that no number holds.
std::string asciiOf(const IString& text) {
    std::string ascii;
    ascii.reserve(text.length());
    for (int i = 0; i < text.length(); ++i) {
        const char16_t unit = text.c_str()[i];
        // A zero unit is replaced as well: left in, it would end the C string, and a text starting
        // with one would count as empty (-1) instead of as holding no number (0).
        ascii.push_back(unit != 0 && unit < 0x80 ? char(unit) : '\x7f');
    }
    return ascii;
}

// What swscanf gives for "%f,%f,..." with count conversions in the "C" locale: -1 when the text holds
// only white space, else the number of values stored (the rest of values keeps what it held).
int scanFloats(const IString& text, double* values, int count) {
    const std::string ascii = asciiOf(text);
    const char* p = ascii.c_str();
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // The comma must follow the number directly: "0.5 ,1" stops here with one value
            // stored, while white space after a comma is skipped below.
            if (*p != ',') {
                return i;
            }
            ++p;
        }
        while (isSpace(*p)) {
            ++p;
        }
        if (*p == '\0') {
            // Callers treat only 0 as an error, so blank text (-1) keeps their starting values
            // while "abc" fails. A text that ends after a comma, such as "0.5,", gives 1.
            return i == 0 ? -1 : i;
        }
        char* end = nullptr;
        const double value = strtod_l(p, &end, cNumberLocale());
        if (end == p) {
            return i;
        }
        values[i] = value;
        p = end;
    }
    return count;
}

// swscanf's "%d": -1, 0 or 1; a number beyond 32 bits is the nearest end of the range.
int scanInt(const IString& text, int& value) {
    const std::string ascii = asciiOf(text);
    const char* p = ascii.c_str();
    while (isSpace(*p)) {
        ++p;
    }
    if (*p == '\0') {
        return -1;
    }
    char* end = nullptr;
    const long long number = strtoll_l(p, &end, 10, cNumberLocale());
    if (end == p) {
        return 0;
    }
    // "3000000000" becomes 2147483647. Text beyond 64 bits has already been brought to the long
    // long limits by strtoll_l, so the same clamp covers it.
    value = int(std::clamp<long long>(number, INT_MIN, INT_MAX));
    return 1;
}

// A number of the file held to 0 to 1: a value that is no number is 0, infinities go to their end.
float unitValue(double value) {
    // std::clamp works by comparing, and its comparisons with a NaN are false, so without this
    // test the NaN would come out unchanged.
    if (std::isnan(value)) {
        return 0.0f;
    }
    return float(std::clamp(value, 0.0, 1.0));
}

// "%f,%f,%f,%f" of the text over (0, 0, 0, 1), held to 0 to 1 and snapped; false when the text is
// not empty but holds no number at its start.
bool readColor(const IString& text, PaintColor& color) {
    // These stand in for components the text leaves out: "0.2,0.4" gives red 0.2, green 0.4, blue
    // 0 and alpha 1. Blank text gives opaque black and still counts as read.
    double values[4] = {0.0, 0.0, 0.0, 1.0};
    if (scanFloats(text, values, 4) == 0) {
        return false;
    }
    color = PaintColor{unitValue(values[0]), unitValue(values[1]), unitValue(values[2]), unitValue(values[3])};
    color.clamp();
    return true;
}

// Six decimals in the "C" form; the value is held to 0 to 1 first (what a read would make of it), so
// the text never outgrows its buffer.
void appendNumber(std::string& text, float value) {
    // The longest text is "1.000000", eight characters. to_chars ignores the locale and adds no
    // terminating zero, hence the append up to result.ptr.
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, double(unitValue(value)), std::chars_format::fixed, 6);
    text.append(buffer, result.ptr);
}

// Red, green, blue, alpha is the order readColor expects. Six decimals lose a little: 227/255 is
// written as 0.890196, so a value read back may differ slightly from the one in memory.
IString colorText(float red, float green, float blue, float alpha) {
    std::string text;
    appendNumber(text, red);
    text.push_back(',');
    appendNumber(text, green);
    text.push_back(',');
    appendNumber(text, blue);
    text.push_back(',');
    appendNumber(text, alpha);
    return IString(text.c_str(), omString::kUTF8Encoding);
}

IString colorText(const PaintColor& color) { return colorText(color.red, color.green, color.blue, color.alpha); }

IString numberText(float value) {
    std::string text;
    appendNumber(text, value);
    return IString(text.c_str(), omString::kUTF8Encoding);
}

void writeStops(omXML::XMLWriter& writer, const TpGradientStops& stops) {
    for (const TpGradientStop& stop : stops) {
        writer.startElement(u"color");
        writer.writeAttribute(u"position", numberText(stop.position));
        writer.writeAttribute(u"value", colorText(stop.red, stop.green, stop.blue, stop.alpha));
        writer.endElement();
    }
}

}  // namespace

// ---- TpColorPresets ---------------------------------------------------------------------------------

TpColorPresets::TpColorPresets() {
    // Virtual calls made in a constructor reach this class's versions, so an override in a derived
    // class has no part in filling the lists.
    createDefaultFlatColors();
    createDefaultGradients();
}

TpColorPresets& TpColorPresets::instance() {
    static TpColorPresets presets;
    return presets;
}

void TpColorPresets::setFlatColor(int index, const PaintColor color) {
    if (index >= 0 && std::size_t(index) < m_flatPresets.size()) {
        // Only the current colour changes; resetFlatColors relies on defaultColor staying as it
        // was made.
        m_flatPresets[index]->color = color;
    }
}

void TpColorPresets::createDefaultFlatColors() {
    for (int i = 0; i < kPresetCount; ++i) {
        const float grey = kFactoryGreys[i];
        om::RefPtr<TpFlatColorPreset> preset(new TpFlatColorPreset);
        preset->id = i + 1;
        preset->color = PaintColor{grey, grey, grey, 1.0f};
        preset->defaultColor = preset->color;
        m_flatPresets.push_back(preset);
    }
}

void TpColorPresets::createDefaultGradients() {
    for (int i = 0; i < kPresetCount; ++i) {
        om::RefPtr<TpGradientColorPreset> preset(new TpGradientColorPreset);
        preset->id = i + 1;
        preset->stops = defaultGradientStops(i + 1);
        preset->defaultStops = preset->stops;
        m_gradientPresets.push_back(preset);
    }
}

void TpColorPresets::resetFlatColors() {
    for (const om::RefPtr<TpFlatColorPreset>& preset : m_flatPresets) {
        preset->color = preset->defaultColor;
    }
}

void TpColorPresets::resetGradients() {
    for (const om::RefPtr<TpGradientColorPreset>& preset : m_gradientPresets) {
        preset->stops = preset->defaultStops;
    }
}

TpGradientStops TpColorPresets::defaultGradientStops(int type) {
    // Indexed by type minus one. Positions rise from 0 to 1 within each type; the last two types
    // keep one colour and fade its alpha from 1 to 0.
    static const std::vector<FactoryStop> kTypes[kPresetCount] = {
        {{0x000000, 1.0f, 0.0f}, {0xFFFFFF, 1.0f, 1.0f}},
        {{0x999999, 1.0f, 0.0f}, {0xFFFFFF, 1.0f, 1.0f}},
        {{0xE35858, 1.0f, 0.0f}, {0xFAE384, 1.0f, 0.25f}, {0x70BF9B, 1.0f, 0.5f}, {0x20C2F0, 1.0f, 0.75f},
         {0x9A7DB9, 1.0f, 1.0f}},
        {{0x13365F, 1.0f, 0.0f}, {0x37AAB8, 1.0f, 0.5f}, {0xE0C8B1, 1.0f, 1.0f}},
        {{0x4B4BC8, 1.0f, 0.0f}, {0xFA8484, 1.0f, 0.5f}, {0xFFF47E, 1.0f, 1.0f}},
        {{0x413E49, 1.0f, 0.0f}, {0x74626E, 1.0f, 0.25f}, {0xB58386, 1.0f, 0.5f}, {0xF1B49F, 1.0f, 0.75f},
         {0xF8E4BE, 1.0f, 1.0f}},
        {{0x5F7287, 1.0f, 0.0f}, {0xE6D9CC, 1.0f, 0.3f}, {0x77A9A6, 1.0f, 1.0f}},
        {{0x000000, 1.0f, 0.0f}, {0x000000, 0.0f, 1.0f}},
        {{0xFFFFFF, 1.0f, 0.0f}, {0xFFFFFF, 0.0f, 1.0f}},
    };
    TpGradientStops stops;
    if (type < 1 || type > kPresetCount) {
        return stops;
    }
    for (const FactoryStop& stop : kTypes[type - 1]) {
        stops.push_back(stopFrom(stop));
    }
    if (type == 2) {
        // A grey of exactly 0.6 rather than 153/255.
        stops[0].red = stops[0].green = stops[0].blue = 0.6f;
    }
    return stops;
}

void TpColorPresets::setGradientStops(int index, const TpGradientStops& stops) {
    if (index >= 0 && std::size_t(index) < m_gradientPresets.size()) {
        m_gradientPresets[index]->stops = stops;
    }
}

void TpColorPresets::resetAll() {
    resetFlatColors();
    resetGradients();
}

void TpColorPresets::writeXml(omXML::XMLWriter& writer) const {
    writer.startElement(u"flatColors");
    for (std::size_t i = 0; i < m_flatPresets.size(); ++i) {
        writer.startElement(u"flatColor");
        // The id is the place in the list plus one, which the handler turns back into an index:
        // the third preset is written as 3 and read into index 2.
        writer.writeAttribute(u"id", omXML::formatInt(std::int32_t(i + 1)));
        writer.writeAttribute(u"value", colorText(m_flatPresets[i]->color));
        writer.writeAttribute(u"default", colorText(m_flatPresets[i]->defaultColor));
        writer.endElement();
    }
    writer.endElement();
    writer.startElement(u"gradientColors");
    for (std::size_t i = 0; i < m_gradientPresets.size(); ++i) {
        writer.startElement(u"gradientColor");
        writer.writeAttribute(u"id", omXML::formatInt(std::int32_t(i + 1)));
        writeStops(writer, m_gradientPresets[i]->stops);
        // Must come after the current stops: when this element opens, the handler takes the stops
        // collected so far as the current ones.
        writer.startElement(u"default");
        writeStops(writer, m_gradientPresets[i]->defaultStops);
        writer.endElement();
        writer.endElement();
    }
    writer.endElement();
}

// ---- TpColorPresetIO --------------------------------------------------------------------------------

TpColorPresetIO::TpColorPresetIO() { setFileName(u"colorPresets.xml"); }

bool TpColorPresetIO::readPresets(TpColorPresets& presets) {
    const IString& path = file().path();
    if (path.length() == 0) {
        return false;
    }
    // Refused before the parser opens it: a FIFO would block, a link to a device never end.
    const QFileInfo info(QString::fromUtf16(path.c_str(), path.length()));
    if (!info.isFile() || info.size() > kPresetsMaxBytes) {
        return false;
    }
    TpColorPresetContentHandler handler(presets);
    return readWith(handler);
}

bool TpColorPresetIO::writePresets(TpColorPresets& presets) {
    omXML::XMLWriter writer;
    if (!beginWrite(writer, u"colorPresets", u"1.1")) {
        return false;
    }
    presets.writeXml(writer);
    return endWrite(writer);
}

bool TpColorPresetIO::readPresets(TpColorPresetsBase& presets) {
    auto* colorPresets = dynamic_cast<TpColorPresets*>(&presets);
    // The dereferenced pointer selects the TpColorPresets overload, so this does not call itself.
    // Presets of another class give a null cast and false.
    return colorPresets != nullptr && readPresets(*colorPresets);
}

bool TpColorPresetIO::writePresets(TpColorPresetsBase& presets) {
    auto* colorPresets = dynamic_cast<TpColorPresets*>(&presets);
    return colorPresets != nullptr && writePresets(*colorPresets);
}

// ---- TpColorPresetContentHandler --------------------------------------------------------------------

TpColorPresetContentHandler::TpColorPresetContentHandler(TpColorPresets& presets) : m_presets(presets) {}

bool TpColorPresetContentHandler::startDocument() { return true; }

bool TpColorPresetContentHandler::endDocument() { return true; }

bool TpColorPresetContentHandler::startElement(const IString&, const IString& localName, const IString&,
                                               const omXML::SAXAttributes& attributes) {
    if (omXML::equalsIgnoreCase(localName, u"flatColor")) {
        int id = 0;
        PaintColor color{0.0f, 0.0f, 0.0f, 1.0f};
        PaintColor defaultColor{0.0f, 0.0f, 0.0f, 1.0f};
        // A blank id answers -1 and leaves id at 0, so the element is ignored below without an
        // error. The default must parse too, although its value goes no further.
        if (scanInt(attributes.value(u"id"), id) == 0 || !readColor(attributes.value(u"value"), color) ||
            !readColor(attributes.value(u"default"), defaultColor)) {
            setErrorText(u"a flatColor number does not parse");
            return false;
        }
        // Zero and negative ids become -1, which setFlatColor ignores. Testing before subtracting
        // also keeps INT_MIN, a possible result of scanInt, from overflowing.
        m_presets.setFlatColor(id > 0 ? id - 1 : -1, color);
    } else if (omXML::equalsIgnoreCase(localName, u"gradientColor")) {
        if (scanInt(attributes.value(u"id"), m_gradientId) == 0) {
            setErrorText(u"a gradientColor id does not parse");
            return false;
        }
    } else if (omXML::equalsIgnoreCase(localName, u"color")) {
        double position = 0.0;
        PaintColor color{0.0f, 0.0f, 0.0f, 1.0f};
        if (scanFloats(attributes.value(u"position"), &position, 1) == 0 ||
            !readColor(attributes.value(u"value"), color)) {
            setErrorText(u"a gradient color number does not parse");
            return false;
        }
        // Tested before adding, so the 256th stop fits and the 257th ends the read. The list is
        // emptied when default opens, so current and default stops are counted apart.
        if (m_stopsBeingRead.size() >= kMaxStops) {
            setErrorText(u"a gradient holds too many colors");
            return false;
        }
        m_stopsBeingRead.push_back(TpGradientStop{color.red, color.green, color.blue, color.alpha, unitValue(position)});
    } else if (omXML::equalsIgnoreCase(localName, u"default")) {
        // With current stops A and B followed by default stops C and D, A and B are set aside
        // here; C and D then collect in the emptied list and are dropped when default closes.
        m_stops = m_stopsBeingRead;
        m_stopsBeingRead.clear();
    }
    return true;
}

bool TpColorPresetContentHandler::endElement(const IString&, const IString& localName, const IString&) {
    if (omXML::equalsIgnoreCase(localName, u"default")) {
        m_stopsBeingRead.clear();
    } else if (omXML::equalsIgnoreCase(localName, u"gradientColor")) {
        m_presets.setGradientStops(m_gradientId > 0 ? m_gradientId - 1 : -1, m_stops);
        // Cleared so that nothing of this gradient reaches the next: a blank id there leaves
        // m_gradientId at 0 and so selects no preset.
        m_gradientId = 0;
        m_stopsBeingRead.clear();
        m_stops.clear();
    }
    return true;
}

void installColorPresetOwners() {
    // The first maker hands out the address of a static object, which must never be deleted; the
    // second makes a new object at each call and keeps no pointer to it.
    TpColorPresetsBase::installMaker([]() -> TpColorPresetsBase* { return &TpColorPresets::instance(); });
    TpColorPresetIOBase::installMaker([]() -> TpColorPresetIOBase* { return new TpColorPresetIO; });
}
