#pragma once
// The text of a text layer as RTF and back: the runs of a LayerTextObj written in the fixed RTF form of
// the text layers, and RTF read through the token reader into a new LayerTextObj. The action
// properties, the Add Text Layer text and the text editor all go through it. Conversions happen in
// memory; nothing touches the C locale. Main thread only, not re-entrant (the tables are shared).

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

#include "Base/ReferenceCount.h"
#include "Base/String.h"

class LayerTextObj;

class TextLayerRtfConverter {
public:
    static TextLayerRtfConverter& instance();

    omString::IString toRtf(const LayerTextObj& text);
    // A new text object holding the caller's reference, or null for input over the size limit.
    om::RefPtr<LayerTextObj> fromRtf(const omString::IString& rtf);
    // The same from bytes, for callers that hold RTF as bytes.
    om::RefPtr<LayerTextObj> fromRtfBytes(const QByteArray& bytes);

    // Sinks of the token reader.
    void appendCharacter(int32_t value, bool wide);
    void appendFontNameByte(int32_t byte);
    void beginFont(int32_t number);
    void setFontCharset(int32_t charset);
    void addColorRed(int32_t value);
    void setColorGreen(int32_t value);
    void setColorBlue(int32_t value);
    void setRunBold(int32_t value);
    void setRunItalic(int32_t value);
    void setRunUnderline(int32_t value);
    void setRunStrike(int32_t value);
    void setRunFont(int32_t number);
    void setRunSize(int32_t halfPoints);
    void setRunColor(int32_t index);

    // Larger RTF is refused; more runs than this continue the last one.
    static constexpr int kMaxRtfBytes = 4 << 20;
    static constexpr int kMaxRuns = 4096;
    static constexpr int kMaxCharacters = 1 << 20;

private:
    struct RtfFontEntry {
        int32_t number = 0;
        QByteArray name;  // the name's bytes in its charset's codec
        int32_t charset = 0;
        QString family;   // the name the writer was given, empty for names read
    };
    struct RtfColorEntry {
        int32_t red = 0, green = 0, blue = 0;
    };
    struct StringInfo {
        std::vector<uint32_t> characters;
        int32_t fontNumber = 0;
        int32_t size = 0;
        int32_t colorIndex = 0;
        bool bold = false, italic = false, underline = false, strike = false;
        bool wide = false;
    };

    TextLayerRtfConverter() = default;

    void clearTables();
    void addFont(const QString& name, int32_t charset);
    void addColor(int32_t red, int32_t green, int32_t blue);
    void addRun(const QString& text, int32_t fontNumber, int32_t size, int32_t colorIndex, const uint8_t styles[4]);
    int32_t fontNumberOf(const QString& family) const;
    int32_t colorIndexOf(int32_t red, int32_t green, int32_t blue) const;
    QString fontName(const RtfFontEntry& entry) const;
    QByteArray writeRtf() const;

    StringInfo& runForProperty();
    StringInfo newRun() const;
    const RtfFontEntry* fontEntry(int32_t number) const;
    om::RefPtr<LayerTextObj> buildTextObject();
    QByteArray runText(const StringInfo& run) const;

    int32_t currentFontNumber = 0;
    bool runStarted = false;
    int64_t characterCount = 0;
    std::vector<RtfFontEntry> fonts;
    std::vector<StringInfo> runs;
    std::vector<RtfColorEntry> colors;
};

// Fills the text-layer action's RTF seam with this converter.
void installTextLayerRtf();
