#pragma once
// What an HTTP request hands back to the code that made it: reference-counted, read-only once
// delivered. Handlers receive them on the main thread (see omHTTPConnection::ResponseHandler).

#include <utility>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Platform/JSONValue.h"

// The common type that handlers receive.
class omHTTPResponse : public om::ReferenceCount {
public:
    ~omHTTPResponse() override = default;
};

// A body whose content type was JSON, parsed; the value is null when the body did not parse.
class omJSONHTTPResponse : public omHTTPResponse {
public:
    omJSONHTTPResponse() = default;
    // Takes over the caller's reference.
    explicit omJSONHTTPResponse(omJSONValuePtr value) : m_value(std::move(value)) {}
    // A new reference to the value, or null.
    omJSONValuePtr getValue() const { return m_value; }

private:
    omJSONValuePtr m_value;
};

// A body as 8-bit text, the bytes as received.
class omCStringHTTPResponse : public omHTTPResponse {
public:
    omCStringHTTPResponse() = default;
    explicit omCStringHTTPResponse(const omString::CString& body) : m_body(body) {}
    const omString::CString& getBody() const { return m_body; }
    void setBody(const omString::CString& body) { m_body = body; }

private:
    omString::CString m_body;
};
