// URL requests against an HTTP server of the test's own on 127.0.0.1: bodies, methods,
// error statuses, aborts and uploads; the reply buffer's growth as a pure function.

#include "plugins/colorations/base/NURL.h"

#include "plugins/colorations/tests/base/LocalHttpServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <mutex>
#include <sstream>
#include <string>

namespace {

// What the server last received.
struct Seen
{
    std::mutex lock;
    std::string method, body, uri;
};

class URLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server = std::make_unique<colorationstest::LocalHttpServer>(
            [this](const std::string& body, Poco::Net::HTTPServerRequest& request,
                   Poco::Net::HTTPServerResponse& response) { Answer(body, request, response); });
    }
    void TearDown() override { m_server.reset(); }
    void Answer(const std::string& body, Poco::Net::HTTPServerRequest& request,
                Poco::Net::HTTPServerResponse& response)
    {
        {
            std::lock_guard<std::mutex> guard(m_seen.lock);
            m_seen.method = request.getMethod();
            m_seen.body = body;
            m_seen.uri = request.getURI();
        }
        if (request.getURI() == "/missing") {
            response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
            response.send() << "no";
            return;
        }
        if (request.getURI() == "/big") {
            response.send() << std::string(50000, 'z');
            return;
        }
        response.send() << "reply:" << body;
    }
    std::string Url(const std::string& path) const { return m_server->Url(path); }
    std::string Reply(const NURL& url) const
    {
        return std::string(reinterpret_cast<const char*>(url.GetReplyData()), url.GetReplyLength());
    }

    Seen m_seen;
    std::unique_ptr<colorationstest::LocalHttpServer> m_server;
};

TEST(URLCapacity, GrowsInStepsOf10240)
{
    struct Case
    {
        uint64_t capacity, length, count, expected;
    };
    const Case cases[] = {
        {0, 0, 100, 10240},       {0, 0, 10240, 20480},         {10240, 10000, 500, 20480},
        {10240, 100, 500, 10240}, {20480, 20000, 30000, 51200}, {0, 0, 1, 10240},
    };
    for (const Case& c : cases) {
        const uint64_t grown = NURL::GrownCapacity(c.capacity, c.length, c.count);
        EXPECT_EQ(grown, c.expected) << c.capacity << " " << c.length << " " << c.count;
        EXPECT_GE(grown, c.length + c.count);
    }
}

TEST(URLBody, PlusSignsAreEscaped)
{
    EXPECT_EQ(NURL::EscapeBody("a+b", 3), "a%2Bb");
    EXPECT_EQ(NURL::EscapeBody("++", 2), "%2B%2B");
    EXPECT_EQ(NURL::EscapeBody("abc", 3), "abc");
    EXPECT_EQ(NURL::EscapeBody(nullptr, 0), "");
}

TEST_F(URLTest, PostSendsTheEscapedBodyAndKeepsTheReply)
{
    NURL url;
    ASSERT_EQ(url.Post(Url("/post"), "a+b", 3, 10, nullptr, nullptr, nullptr, nullptr), 0);
    {
        std::lock_guard<std::mutex> guard(m_seen.lock);
        EXPECT_EQ(m_seen.method, "POST");
        EXPECT_EQ(m_seen.body, "a%2Bb");
    }
    EXPECT_EQ(Reply(url), "reply:a%2Bb");
    EXPECT_EQ(url.GetReplyCapacity(), 10240u);

    ASSERT_EQ(url.Post(Url("/empty"), "", 0, -1, nullptr, nullptr, nullptr, nullptr), 0);
    std::lock_guard<std::mutex> guard(m_seen.lock);
    EXPECT_EQ(m_seen.method, "GET") << "an empty body goes out as a GET";
    EXPECT_EQ(Reply(url), "reply:");
}

TEST_F(URLTest, ErrorsAbortsAndProgress)
{
    NURL url;
    EXPECT_EQ(url.Get(Url("/missing"), 10, nullptr, nullptr, nullptr, nullptr), CURLE_HTTP_RETURNED_ERROR);

    auto yes = [](void*, uint64_t, uint64_t, NURL*) { return true; };
    EXPECT_EQ(url.Get(Url("/big"), 10, yes, nullptr, nullptr, nullptr), -2);
    EXPECT_EQ(url.GetReplyLength(), 0u);

    uint64_t last = 0;
    auto progress = [](uint64_t done, uint64_t, void* data) { *static_cast<uint64_t*>(data) = done; };
    ASSERT_EQ(url.Get(Url("/big"), 10, nullptr, nullptr, progress, &last), 0);
    EXPECT_EQ(url.GetReplyLength(), 50000u);
    EXPECT_EQ(last, 50000u);
    EXPECT_EQ(url.GetReplyCapacity() % NURL::kCapacityStep, 0u);

    // Only http and https are spoken.
    EXPECT_EQ(url.Get("file:///etc/hostname", 10, nullptr, nullptr, nullptr, nullptr),
              CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(url.Get("ftp://127.0.0.1/x", 10, nullptr, nullptr, nullptr, nullptr),
              CURLE_UNSUPPORTED_PROTOCOL);
}

TEST_F(URLTest, UploadStreamsTheBodyAndKeepsNoReply)
{
    NURL url;
    const std::string body(30000, 'u');
    uint64_t last = 0;
    auto progress = [](uint64_t done, uint64_t, void* data) { *static_cast<uint64_t*>(data) = done; };
    ASSERT_EQ(url.Upload(Url("/upload"), body.data(), body.size(), 10, nullptr, nullptr, progress, &last), 0);
    EXPECT_EQ(last, body.size());
    EXPECT_EQ(url.GetReplyLength(), 0u);
    std::lock_guard<std::mutex> guard(m_seen.lock);
    EXPECT_EQ(m_seen.method, "POST");
    EXPECT_EQ(m_seen.body, body);
}

} // namespace
