#pragma once
// The web client's request interface. So far it holds the callback through which a requester
// receives the outcome of a request.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Platform/HTTPResponse.h"

class omHTTPConnection {
public:
    // Implemented by the code that makes a request. Called exactly once per request, on the main
    // thread, with the HTTP status code as the server reported it (500 when the request failed
    // before a status could be read) and the response, or null when there is none. The handler owns
    // the reference it receives and may keep the response as long as it needs.
    class ResponseHandler : public om::ReferenceCount {
    public:
        ~ResponseHandler() override = default;
        virtual void handleResponse(std::int32_t status, om::RefPtr<omHTTPResponse> response) = 0;
    };

    virtual ~omHTTPConnection() = default;
};
