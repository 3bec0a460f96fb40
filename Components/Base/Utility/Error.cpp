#include "Base/Utility/Error.h"

#include <nlohmann/json.hpp>

#include "Base/String.h"

namespace omUtil {

namespace {

const nlohmann::json& emptyDetails() {
    static const nlohmann::json empty = {{"num", 0}, {"message", ""}};
    return empty;
}

}  // namespace

void Error::destroy(nlohmann::json* details) {
    delete details;
}

void Error::setDetails(int code, const char* utf8Message) {
    m_details = new nlohmann::json{{"num", code}, {"message", utf8Message}};
}

Error::Error(const Error& other)
    : m_details(other.m_details ? new nlohmann::json(*other.m_details) : nullptr) {}

Error::Error(const nlohmann::json& value) : m_details(new nlohmann::json(value)) {}

Error::Error(int code, const omString::IString& message) {
    if (code != 0 || !message.isEmpty()) {
        setDetails(code, message.asUTF8());
    }
}

Error::Error(int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Error made(code, format, args);
    va_end(args);
    swap(made);
}

Error::Error(int code, const char* format, va_list args) {
    const bool hasFormat = format && *format;
    if (code == 0 && !hasFormat) {
        return;
    }
    omString::IString message;
    if (hasFormat) {
        message.vsprintf(format, args);
    }
    setDetails(code, message.asUTF8());
}

Error::Error(int code, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    Error made(code, format, args);
    va_end(args);
    swap(made);
}

Error::Error(int code, const char16_t* format, va_list args) {
    const bool hasFormat = format && *format;
    if (code == 0 && !hasFormat) {
        return;
    }
    omString::IString message;
    if (hasFormat) {
        message.vsprintf(format, args);
    }
    setDetails(code, message.asUTF8());
}

Error& Error::operator=(const Error& other) {
    Error copy(other);
    swap(copy);
    return *this;
}

int Error::code() const {
    if (!m_details) {
        return 0;
    }
    if (!m_details->is_object() || !m_details->contains("num")) {
        return 1;
    }
    return (*m_details)["num"].get<int>();
}

const char* Error::message() const {
    if (!m_details || !m_details->is_object() || !m_details->contains("message")) {
        return "";
    }
    return (*m_details)["message"].get_ref<const std::string&>().c_str();
}

bool Error::operator==(const Error& other) const {
    const nlohmann::json& a = m_details ? *m_details : emptyDetails();
    const nlohmann::json& b = other.m_details ? *other.m_details : emptyDetails();
    return a == b;
}

}  // namespace omUtil
