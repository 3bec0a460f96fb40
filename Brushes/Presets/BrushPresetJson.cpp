// The JSON texts of a preset: its own map (extraParams) and its media parameter values (metaParams), one
// compact object of numbers printed as "%.20g" of the float widened to double, always with a full stop.

#include <charconv>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "Brushes/Presets/BrushPreset.h"
#include "Brushes/Presets/MediaParameterSet.h"

using omString::IString;

namespace {

// The member name in UTF-8 with JSON escapes for the quote, the backslash and the control characters.
void appendName(std::string& out, const IString& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '"';
    for (const char* p = name.asUTF8(); *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

// Builds the object member by member. A value that is not finite has no JSON form and is left out, so
// the rest of the text still parses.
class ObjectWriter {
public:
    void add(const IString& name, float value) {
        if (!std::isfinite(value)) {
            return;
        }
        m_text += m_text.empty() ? '{' : ',';
        appendName(m_text, name);
        m_text += ':';
        char number[64];
        // Printf's %.20g in the C locale, whatever the user's locale.
        const auto result = std::to_chars(number, number + sizeof number, static_cast<double>(value),
                                          std::chars_format::general, 20);
        m_text.append(number, result.ptr);
    }
    // The empty text when no member was written.
    IString text() {
        if (m_text.empty()) {
            return IString();
        }
        m_text += '}';
        return IString(m_text.c_str(), omString::kUTF8Encoding);
    }

private:
    std::string m_text;
};

// The members of a JSON object text, or an empty object when the text does not parse, is not an object or
// has no members.
nlohmann::json parseObject(const IString& text) {
    if (text.length() == 0) {
        return nlohmann::json::object();
    }
    nlohmann::json root = nlohmann::json::parse(text.asUTF8(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        return nlohmann::json::object();
    }
    return root;
}

float numberValue(const nlohmann::json& value) {
    return static_cast<float>(value.get<double>());
}

}  // namespace

void BrushPreset::writeExtraParams() {
    ObjectWriter writer;
    for (const auto& [name, value] : m_fields.parameters) {
        writer.add(name, value);
    }
    m_fields.extraParams = writer.text();
}

void BrushPreset::writeMetaParams() {
    ObjectWriter writer;
    if (m_mediaParameters) {
        for (const auto& parameter : m_mediaParameters->parameters) {
            writer.add(parameter->key, parameter->value);
        }
    }
    m_fields.metaParams = writer.text();
}

void BrushPreset::readExtraParams() {
    const nlohmann::json root = parseObject(m_fields.extraParams);
    if (root.empty()) {
        return;
    }
    m_fields.parameters.clear();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.value().is_number()) {
            m_fields.parameters[IString(it.key().c_str(), omString::kUTF8Encoding)] = numberValue(it.value());
        }
    }
}

void BrushPreset::readMetaParams() {
    const nlohmann::json root = parseObject(m_fields.metaParams);
    if (root.empty()) {
        return;
    }
    const MediaParameterSet* set = mediaTypeParameterSet(m_fields.mediaType);
    if (set == nullptr) {
        return;
    }
    m_mediaParameters = std::make_unique<MediaParameterSet>(*set);
    for (auto it = root.begin(); it != root.end(); ++it) {
        MediaParameter* parameter = m_mediaParameters->find(IString(it.key().c_str(), omString::kUTF8Encoding));
        if (parameter != nullptr && it.value().is_number()) {
            parameter->value = numberValue(it.value());
        }
    }
}
