#include "Platform/JSONValue.h"

#include <yajl/yajl_parse.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

#include "Platform/ParseDateTime.h"

using omString::CString;

// ===== Values ====================================================================================

omJSONValuePtr omJSONDouble::clone() const {
    return new omJSONDouble(m_value);
}

omJSONValuePtr omJSONLongLong::clone() const {
    return new omJSONLongLong(m_value);
}

omJSONValuePtr omJSONString::clone() const {
    return new omJSONString(m_value);
}

omJSONValuePtr omJSONBoolean::clone() const {
    return new omJSONBoolean(m_value);
}

omJSONValuePtr omJSONNull::clone() const {
    return new omJSONNull();
}

omJSONArray::omJSONArray(const List& values) : omJSONValue(kArray) {
    m_values.reserve(values.size());
    for (const omJSONValuePtr& value : values) {
        m_values.push_back(value ? value->clone() : omJSONValuePtr());
    }
}

omJSONValuePtr omJSONArray::clone() const {
    return new omJSONArray(m_values);
}

omJSONObject::omJSONObject(const Map& members) : omJSONValue(kObject) {
    for (const auto& [key, value] : members) {
        m_members.emplace_hint(m_members.end(), key, value ? value->clone() : omJSONValuePtr());
    }
}

omJSONValuePtr omJSONObject::clone() const {
    return new omJSONObject(m_members);
}

const omJSONValue* omJSONObject::member(const CString& key, std::int32_t kind) const {
    const auto it = m_members.find(key);
    if (it == m_members.end() || !it->second || it->second->getKind() != kind) {
        return nullptr;
    }
    return it->second.get();
}

const omJSONBoolean* omJSONObject::findBoolean(const CString& key) const {
    return static_cast<const omJSONBoolean*>(member(key, kBoolean));
}

const omJSONDouble* omJSONObject::findDouble(const CString& key) const {
    return static_cast<const omJSONDouble*>(member(key, kDouble));
}

const omJSONLongLong* omJSONObject::findLongLong(const CString& key) const {
    return static_cast<const omJSONLongLong*>(member(key, kLongLong));
}

const omJSONString* omJSONObject::findString(const CString& key) const {
    return static_cast<const omJSONString*>(member(key, kString));
}

bool omJSONObject::getBoolean(const CString& key, bool defaultValue) const {
    if (const omJSONBoolean* value = findBoolean(key)) {
        return value->getValue();
    }
    if (const omJSONLongLong* value = findLongLong(key)) {
        return value->getValue() != 0;
    }
    return defaultValue;
}

double omJSONObject::getDouble(const CString& key, double defaultValue) const {
    const omJSONDouble* value = findDouble(key);
    return value ? value->getValue() : defaultValue;
}

std::int64_t omJSONObject::getLongLong(const CString& key, std::int64_t defaultValue) const {
    const omJSONLongLong* value = findLongLong(key);
    return value ? value->getValue() : defaultValue;
}

CString omJSONObject::getString(const CString& key, const CString& defaultValue) const {
    const omJSONString* value = findString(key);
    return value ? value->getValue() : defaultValue;
}

std::int64_t omJSONObject::getTime(const CString& key, std::int64_t defaultValue) const {
    const omJSONString* value = findString(key);
    return value ? value->toTime() : defaultValue;
}

// The text is read as a UTC time: the local conversion of mktime, taken as standard time, is
// shifted back by the zone's standard offset, so neither the zone nor daylight saving matters.
std::int64_t omJSONString::toTime() const {
    if (m_value.isEmpty()) {
        return -1;
    }
    std::tm broken{};
    omParseDateTime(m_value.c_str(), "%B, %d %Y %H:%M:%S", &broken);
    broken.tm_isdst = 0;
    std::int64_t seconds = std::mktime(&broken);
    if (seconds < 0) {
        omParseDateTime(m_value.c_str(), "%B %d, %Y %H:%M:%S", &broken);
        broken.tm_isdst = 0;
        seconds = std::mktime(&broken);
    }
    if (seconds <= 0) {
        return seconds;
    }
    tzset();
    return seconds - timezone;
}

// ===== Parsing ===================================================================================

namespace {

// Whether a JSON number (the grammar checked by yajl) that a double cannot hold lies below the
// smallest magnitude rather than above the largest: the decimal exponent of its first non-zero
// digit is negative. Counts saturate, far beyond where the answer could change.
bool isBelowDoubleRange(const char* text, const char* end) {
    constexpr std::int64_t kSaturated = std::int64_t(1) << 60;
    const char* p = text;
    if (p != end && *p == '-') {
        ++p;
    }
    std::int64_t lead = 0;  // the decimal exponent of the first non-zero digit, without the exponent part
    bool found = false;
    bool fraction = false;
    for (; p != end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            fraction = true;
        } else if (!fraction && found) {
            lead = std::min(lead + 1, kSaturated);
        } else if (fraction && !found) {
            lead = std::max(lead - 1, -kSaturated);
        }
        found = found || (*p >= '1' && *p <= '9');
    }
    std::int64_t exponent = 0;
    bool negative = false;
    if (p != end) {
        ++p;
        if (p != end && (*p == '+' || *p == '-')) {
            negative = *p == '-';
            ++p;
        }
        for (; p != end; ++p) {
            exponent = exponent >= kSaturated / 10 ? kSaturated : exponent * 10 + (*p - '0');
        }
    }
    return lead + (negative ? -exponent : exponent) < 0;
}

}  // namespace

// Builds the value tree straight from yajl's parse events. Containers under construction sit on an
// explicit stack, so neither building nor failing recurses, and the nesting depth is checked before
// a container is opened.
class omJSONTreeBuilder {
public:
    omJSONValuePtr parse(const char* text, std::size_t length);

private:
    struct Frame {
        bool isObject;
        omJSONArray::List values;
        omJSONObject::Map members;
        CString key;  // of the next member
    };

    static omJSONTreeBuilder& self(void* context) { return *static_cast<omJSONTreeBuilder*>(context); }

    int add(omJSONValuePtr value) {
        if (m_depth == 0) {
            m_root = std::move(value);
            return 1;
        }
        Frame& top = m_frames[m_depth - 1];
        if (top.isObject) {
            top.members.insert_or_assign(std::move(top.key), std::move(value));  // the last duplicate wins
            top.key = CString();
        } else {
            top.values.push_back(std::move(value));
        }
        return 1;
    }

    int open(bool isObject) {
        if (m_depth == omJSONValue::kMaxDepth) {
            std::snprintf(m_error, sizeof m_error, "JSON text nested deeper than %d levels",
                          omJSONValue::kMaxDepth);
            return 0;
        }
        if (m_frames.size() == static_cast<std::size_t>(m_depth)) {
            m_frames.emplace_back();
        }
        m_frames[m_depth].isObject = isObject;
        ++m_depth;
        return 1;
    }

    // Frames are kept for reuse by later containers at the same depth: an array gets a list of its
    // exact size, and the frame keeps its grown buffer for the next one.
    int closeArray() {
        Frame& top = m_frames[--m_depth];
        omJSONArray::List values;
        values.reserve(top.values.size());
        std::move(top.values.begin(), top.values.end(), std::back_inserter(values));
        top.values.clear();
        return add(new omJSONArray(std::move(values), omJSONArray::Adopt{}));
    }

    int closeObject() {
        Frame& top = m_frames[--m_depth];
        omJSONValuePtr object = new omJSONObject(std::move(top.members), omJSONObject::Adopt{});
        top.members.clear();
        return add(std::move(object));
    }

    // An integer when the text is one that fits 64 bits, else a double. A number below the double
    // range reads as zero of its sign; one beyond it cannot be represented and fails the parse.
    int number(const char* text, std::size_t length) {
        const char* end = text + length;
        std::int64_t integer = 0;
        const auto asInteger = std::from_chars(text, end, integer);
        if (asInteger.ec == std::errc() && asInteger.ptr == end) {
            return add(new omJSONLongLong(integer));
        }
        double real = 0;
        const auto asDouble = std::from_chars(text, end, real);
        if (asDouble.ec == std::errc() && asDouble.ptr == end) {
            return add(new omJSONDouble(real));
        }
        if (asDouble.ec == std::errc::result_out_of_range && isBelowDoubleRange(text, end)) {
            return add(new omJSONDouble(text[0] == '-' ? -0.0 : 0.0));
        }
        std::snprintf(m_error, sizeof m_error, "number beyond the double range: %.*s",
                      static_cast<int>(length < 64 ? length : 64), text);
        return 0;
    }

    static int onNull(void* context) { return self(context).add(new omJSONNull()); }
    static int onBoolean(void* context, int value) {
        return self(context).add(new omJSONBoolean(value != 0));
    }
    static int onNumber(void* context, const char* text, std::size_t length) {
        return self(context).number(text, length);
    }
    static int onString(void* context, const unsigned char* bytes, std::size_t length) {
        return self(context).add(
            new omJSONString(CString(reinterpret_cast<const char*>(bytes), static_cast<unsigned>(length))));
    }
    static int onStartMap(void* context) { return self(context).open(true); }
    static int onMapKey(void* context, const unsigned char* bytes, std::size_t length) {
        omJSONTreeBuilder& builder = self(context);
        builder.m_frames[builder.m_depth - 1].key =
            CString(reinterpret_cast<const char*>(bytes), static_cast<unsigned>(length));
        return 1;
    }
    static int onEndMap(void* context) { return self(context).closeObject(); }
    static int onStartArray(void* context) { return self(context).open(false); }
    static int onEndArray(void* context) { return self(context).closeArray(); }

    static constexpr yajl_callbacks kCallbacks = {
        onNull,     onBoolean, nullptr,  nullptr,      onNumber,   onString,
        onStartMap, onMapKey,  onEndMap, onStartArray, onEndArray,
    };

    std::vector<Frame> m_frames;
    int m_depth = 0;
    omJSONValuePtr m_root;
    char m_error[1024] = "";  // as much of a message as the diagnostic line carries
};

omJSONValuePtr omJSONTreeBuilder::parse(const char* text, std::size_t length) {
    // yajl skips comments without looking at their bytes: a zero byte would pass inside one.
    if (std::memchr(text, 0, length) != nullptr) {
        std::fputs("parse_error:  zero byte in the JSON text\n", stderr);
        return nullptr;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    yajl_handle handle = yajl_alloc(&kCallbacks, nullptr, this);
    if (handle == nullptr) {
        std::fputs("parse_error: unknown error\n", stderr);
        return nullptr;
    }
    yajl_config(handle, yajl_allow_comments, 1);
    yajl_status status = yajl_parse(handle, bytes, length);
    if (status == yajl_status_ok) {
        status = yajl_complete_parse(handle);
    }
    if (status == yajl_status_ok && m_root) {
        yajl_free(handle);
        return std::move(m_root);
    }
    if (m_error[0] == '\0' && status == yajl_status_error) {
        unsigned char* message = yajl_get_error(handle, 1, bytes, length);
        if (message != nullptr) {
            std::snprintf(m_error, sizeof m_error, "%s", reinterpret_cast<const char*>(message));
            yajl_free_error(handle, message);
        }
    }
    yajl_free(handle);
    if (m_error[0] != '\0') {
        std::fprintf(stderr, "parse_error:  %s\n", m_error);
    } else {
        std::fputs("parse_error: unknown error\n", stderr);
    }
    return nullptr;
}

omJSONValuePtr omJSONValue::parse(const char* text) {
    if (text == nullptr) {
        text = "";
    }
    omJSONTreeBuilder builder;
    return builder.parse(text, std::strlen(text));
}

omJSONValuePtr omJSONValue::parse(const omString::CString& text) {
    omJSONTreeBuilder builder;
    return builder.parse(text.c_str(), static_cast<std::size_t>(text.length()));
}
