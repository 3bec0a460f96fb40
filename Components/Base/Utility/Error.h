#pragma once
// omUtil::Error: the foundation's failure value. An empty error (no details) means success and
// costs nothing; a failure carries a small JSON object with "num" (the code) and "message"
// (UTF-8 text). A caller treats a result as a failure when it has details and its code is not 0.

#include <cstdarg>
#include <nlohmann/json_fwd.hpp>

namespace omString {
class IString;
}

namespace omUtil {

class Error {
public:
    Error() noexcept = default;
    Error(const Error& other);
    Error(Error&& other) noexcept : m_details(other.m_details) { other.m_details = nullptr; }
    // Details become a copy of value.
    explicit Error(const nlohmann::json& value);
    // Empty when code is 0 and the message is empty.
    Error(int code, const omString::IString& message);
    // The message is formatted with the om conventions (Base/StringFormat.h); an 8-bit format is
    // decoded in the locale encoding. Empty when code is 0 and the format is null or empty.
    Error(int code, const char* format, ...);
    Error(int code, const char* format, va_list args);
    Error(int code, const char16_t* format, ...);
    Error(int code, const char16_t* format, va_list args);
    virtual ~Error() {
        if (m_details) {
            destroy(m_details);
        }
    }

    Error& operator=(const Error& other);
    Error& operator=(Error&& other) noexcept {
        swap(other);
        return *this;
    }
    void swap(Error& other) noexcept {
        nlohmann::json* t = m_details;
        m_details = other.m_details;
        other.m_details = t;
    }

    // 0 for an empty error, 1 when the details lack "num". Throws the JSON library's type error
    // when "num" is not a number.
    int code() const;
    // "" for an empty error or details without "message"; valid while the error lives unchanged.
    // Throws the JSON library's type error when "message" is not a string.
    const char* message() const;
    // The JSON object, or null for an empty error.
    const nlohmann::json* details() const { return m_details; }
    nlohmann::json* details() { return m_details; }

    // Equal details; an empty error compares as {"num": 0, "message": ""}.
    bool operator==(const Error& other) const;
    bool operator!=(const Error& other) const { return !(*this == other); }

private:
    static void destroy(nlohmann::json* details);
    void setDetails(int code, const char* utf8Message);

    nlohmann::json* m_details = nullptr;  // owned
};

}  // namespace omUtil
