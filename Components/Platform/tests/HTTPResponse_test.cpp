/*
 * Checks who owns a response and its contents, without any network. JSON responses share their
 * value by reference count, text responses copy their body, and a handler decides by keeping or
 * dropping its reference how long a response lives.
 */
#include "Platform/HTTPConnection.h"

#include <gtest/gtest.h>

namespace {

using omString::CString;

TEST(omJSONHTTPResponse, TakesOverTheReferenceAndHandsOutNewOnes) {
    omJSONValuePtr value = new omJSONLongLong(7);
    omJSONValue* raw = value.get();
    const omJSONHTTPResponse response(std::move(value));
    EXPECT_FALSE(value);
    // A count of 1 shows that the pointer was moved in without an extra reference; getValue then
    // raises it to 2 while held exists.
    EXPECT_EQ(raw->referenceCount(), 1);
    {
        const omJSONValuePtr held = response.getValue();
        EXPECT_EQ(held.get(), raw);
        EXPECT_EQ(raw->referenceCount(), 2);
    }
    EXPECT_EQ(raw->referenceCount(), 1);
    EXPECT_FALSE(omJSONHTTPResponse().getValue());
    EXPECT_FALSE(omJSONHTTPResponse(omJSONValue::parse("[1]")).getValue() == nullptr);
}

TEST(omCStringHTTPResponse, HoldsACopyOfTheBody) {
    CString text("body");
    omCStringHTTPResponse response(text);
    text = "changed";
    EXPECT_TRUE(response.getBody() == "body");
    // The explicit length 3 keeps the zero byte inside the body.
    response.setBody(CString("a\0b", 3));
    EXPECT_EQ(response.getBody().length(), 3);
    EXPECT_TRUE(omCStringHTTPResponse().getBody().isEmpty());
}

// A response whose deletion can be seen.
class WatchedResponse : public omJSONHTTPResponse {
public:
    // The flag is held by reference and must outlive the response.
    WatchedResponse(omJSONValuePtr value, bool& deleted)
        : omJSONHTTPResponse(std::move(value)), m_deleted(deleted) {}
    ~WatchedResponse() override { m_deleted = true; }

private:
    bool& m_deleted;
};

// Drops the response on return unless keep is set.
class CountingHandler : public omHTTPConnection::ResponseHandler {
public:
    void handleResponse(std::int32_t status, om::RefPtr<omHTTPResponse> response) override {
        statuses.push_back(status);
        if (keep) {
            kept = std::move(response);
        }
    }
    bool keep = false;
    std::vector<std::int32_t> statuses;
    om::RefPtr<omHTTPResponse> kept;
};

// The delivery contract: the connection holds the response until delivery; the handler owns the
// reference it is given.
TEST(omHTTPConnectionResponseHandler, AResponseLivesOnlyAsLongAsSomeoneHoldsIt) {
    for (const bool keep : {false, true}) {
        bool deleted = false;
        om::RefPtr<CountingHandler> handler = new CountingHandler;
        handler->keep = keep;
        {
            om::RefPtr<omHTTPResponse> held =
                new WatchedResponse(omJSONValue::parse(R"({"a":[1,2]})"), deleted);
            handler->handleResponse(200, held);
        }  // the connection releases the finished request
        // Without keep, the last reference went with held at the brace above; with keep, kept
        // still holds it until the reset.
        EXPECT_EQ(deleted, !keep);
        handler->kept.reset();
        EXPECT_TRUE(deleted);
        EXPECT_EQ(handler->statuses, std::vector<std::int32_t>{200});
    }
}

}  // namespace
