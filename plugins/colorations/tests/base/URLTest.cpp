// URL requests against HTTP servers of the test's own on 127.0.0.1: bodies, methods,
// error statuses, aborts and uploads, redirects within and out of a server, a server that
// never answers, large and over-limit replies; the reply buffer's growth as a pure function.

#include "plugins/colorations/base/NURL.h"

#include "plugins/colorations/tests/base/LocalHttpServer.h"

#include <Poco/Net/ServerSocket.h>
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a server last received.
struct Seen
{
    std::mutex lock;
    std::string method, body, uri;
    int requests = 0;
};

// A server that takes connections and never answers: the kernel completes the
// handshake and keeps the request, nobody reads it. It lets go of them at the latest
// after 60 s, so that a client without a time-out fails instead of waiting for ever.
class SilentServer
{
public:
    SilentServer() : m_socket(Poco::Net::SocketAddress("127.0.0.1", 0))
    {
        m_closer = std::thread([this] {
            std::unique_lock<std::mutex> guard(m_lock);
            m_done.wait_for(guard, std::chrono::seconds(60), [this] { return m_stop; });
            m_socket.close();
        });
    }
    ~SilentServer()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_done.notify_all();
        m_closer.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_socket.address().port()) + "/"; }

private:
    Poco::Net::ServerSocket m_socket;
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_stop = false;
    std::thread m_closer;
};

// A reply of that many bytes whose every byte depends on its place.
std::string Pattern(size_t bytes)
{
    std::string text(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
    return text;
}

class URLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server = std::make_unique<colorationstest::LocalHttpServer>(
            [this](const std::string& body, Poco::Net::HTTPServerRequest& request,
                   Poco::Net::HTTPServerResponse& response) { Answer(m_seen, body, request, response); });
        m_other = std::make_unique<colorationstest::LocalHttpServer>(
            [this](const std::string& body, Poco::Net::HTTPServerRequest& request,
                   Poco::Net::HTTPServerResponse& response) {
                Answer(m_otherSeen, body, request, response);
            });
    }
    void TearDown() override
    {
        m_server.reset();
        m_other.reset();
    }
    // "/redirect/<code>?<target>" answers that redirect, "/loop" redirects to itself,
    // "/bytes/<n>" answers n pattern bytes.
    void Answer(Seen& seen, const std::string& body, Poco::Net::HTTPServerRequest& request,
                Poco::Net::HTTPServerResponse& response)
    {
        {
            std::lock_guard<std::mutex> guard(seen.lock);
            seen.method = request.getMethod();
            seen.body = body;
            seen.uri = request.getURI();
            ++seen.requests;
        }
        const std::string uri = request.getURI();
        if (uri == "/loop") {
            response.setStatus(Poco::Net::HTTPResponse::HTTP_TEMPORARY_REDIRECT);
            response.set("Location", "/loop");
            response.send() << "again";
            return;
        }
        if (uri.rfind("/redirect/", 0) == 0) {
            const size_t query = uri.find('?');
            response.setStatus(
                static_cast<Poco::Net::HTTPResponse::HTTPStatus>(std::stoi(uri.substr(10, 3))));
            response.set("Location", uri.substr(query + 1));
            response.send() << "moved";
            return;
        }
        if (uri.rfind("/bytes/", 0) == 0) {
            const std::string reply = Pattern(std::stoull(uri.substr(7)));
            response.setContentLength64(reply.size());
            response.send().write(reply.data(), static_cast<std::streamsize>(reply.size()));
            return;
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

    Seen m_seen, m_otherSeen;
    std::unique_ptr<colorationstest::LocalHttpServer> m_server;
    std::unique_ptr<colorationstest::LocalHttpServer> m_other; // another port of the same host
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

// A long reply in small pieces is copied a bounded number of times: the capacity at
// least doubles, and stops at the limit.
TEST(URLCapacity, GrowsGeometricallyUpToTheLimit)
{
    const uint64_t piece = 16384;
    const uint64_t limit = uint64_t{64} << 20;
    const uint64_t ceiling = (limit + NURL::kCapacityStep - 1) / NURL::kCapacityStep * NURL::kCapacityStep;
    uint64_t capacity = 0, length = 0;
    int grown = 0;
    while (length + piece <= limit) {
        const uint64_t next = NURL::GrownCapacity(capacity, length, piece, limit);
        ASSERT_GE(next, length + piece);
        ASSERT_EQ(next % NURL::kCapacityStep, 0u);
        ASSERT_LE(next, ceiling);
        if (next != capacity) {
            if (capacity != 0) {
                EXPECT_GE(next, std::min<uint64_t>(2 * capacity, limit));
            }
            ++grown;
        }
        capacity = next;
        length += piece;
    }
    EXPECT_LE(grown, 20);
    // The limit itself, when it is no multiple of the step, is rounded up to one.
    EXPECT_EQ(NURL::GrownCapacity(20480, 20480, 5000, 25000), 30720u);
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

// A POST is redirected only within its server: any other redirect is refused, naming
// the target, and the body goes nowhere else; 307 and 308 post it again, 301, 302 and
// 303 go on as a GET.
TEST_F(URLTest, PostRedirectsStayOnTheirServer)
{
    const std::string otherPort = m_other->Url("/landing");
    std::string otherHost = Url("/landing");
    otherHost.replace(otherHost.find("127.0.0.1"), 9, "localhost");
    struct Case
    {
        std::string path;     // on the first server
        int32_t status;       // of the Post
        std::string landedOn; // method and body the first server saw last, "" when refused
        std::string named;    // in the error text when refused
    };
    const std::vector<Case> cases = {
        {"/redirect/307?/landing", 0, "POST a%2Bb", ""},
        {"/redirect/308?" + Url("/landing"), 0, "POST a%2Bb", ""},
        {"/redirect/303?/landing", 0, "GET ", ""},
        {"/redirect/302?/landing", 0, "GET ", ""},
        {"/redirect/307?" + otherPort, NURL::kRedirectRefused, "", otherPort},
        {"/redirect/302?" + otherPort, NURL::kRedirectRefused, "", otherPort},
        {"/redirect/307?" + otherHost, NURL::kRedirectRefused, "", otherHost},
        {"/redirect/307?https" + Url("/landing").substr(4), NURL::kRedirectRefused, "", "https://127.0.0.1:"},
        {"/redirect/307?file:///etc/hostname", NURL::kRedirectRefused, "", "file:///etc/hostname"},
        {"/redirect/301?ftp://127.0.0.1/x", NURL::kRedirectRefused, "", "ftp://127.0.0.1/x"},
        {"/redirect/307?http://user:secret@127.0.0.1:" + otherPort.substr(17), NURL::kRedirectRefused, "",
         "http://***@127.0.0.1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        NURL url;
        const int32_t status = url.Post(Url(c.path), "a+b", 3, 10, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(status, c.status) << url.GetErrorText();
        {
            std::lock_guard<std::mutex> guard(m_otherSeen.lock);
            EXPECT_EQ(m_otherSeen.requests, 0) << "the body went to " << m_otherSeen.uri;
        }
        if (c.status == 0) {
            std::lock_guard<std::mutex> guard(m_seen.lock);
            EXPECT_EQ(m_seen.uri, "/landing");
            EXPECT_EQ(m_seen.method + " " + m_seen.body, c.landedOn);
            EXPECT_EQ(Reply(url), "reply:" + m_seen.body);
            EXPECT_TRUE(url.GetErrorText().empty());
        } else {
            EXPECT_EQ(url.GetReplyLength(), 0u);
            EXPECT_NE(url.GetErrorText().find(c.named), std::string::npos) << url.GetErrorText();
            EXPECT_EQ(url.GetErrorText().find("secret"), std::string::npos) << url.GetErrorText();
        }
    }

    // Without a body there is nothing to keep from another server.
    NURL url;
    ASSERT_EQ(url.Post(Url("/redirect/302?" + otherPort), "", 0, 10, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Reply(url), "reply:");
    EXPECT_EQ(
        url.Post(Url("/redirect/302?file:///etc/hostname"), "", 0, 10, nullptr, nullptr, nullptr, nullptr),
        NURL::kRedirectRefused);
    // Redirects in a row are followed up to ten; one that comes back to itself ends.
    ASSERT_EQ(
        url.Post(Url("/redirect/307?/redirect/308?/landing"), "a", 1, 10, nullptr, nullptr, nullptr, nullptr),
        0);
    EXPECT_EQ(Reply(url), "reply:a");
    EXPECT_EQ(url.Post(Url("/loop"), "a", 1, 10, nullptr, nullptr, nullptr, nullptr),
              CURLE_TOO_MANY_REDIRECTS);
    EXPECT_NE(url.GetErrorText().find("redirects"), std::string::npos) << url.GetErrorText();
    std::lock_guard<std::mutex> guard(m_seen.lock);
    EXPECT_EQ(m_seen.uri, "/loop");
}

// A server that never answers holds a request no longer than its time-out; a time-out
// below 1 is not "no limit" but the default.
TEST_F(URLTest, ServerThatNeverAnswersTimesOut)
{
    SilentServer silent;
    for (const int32_t timeout : {1, 0}) {
        SCOPED_TRACE(timeout);
        NURL url;
        EXPECT_EQ(url.Post(silent.Url(), "a", 1, timeout, nullptr, nullptr, nullptr, nullptr),
                  CURLE_OPERATION_TIMEDOUT)
            << url.GetErrorText();
        EXPECT_FALSE(url.GetErrorText().empty());
    }
}

// A large reply arrives whole (in time linear in its size); one past the caller's limit
// is an error, and so is one past the default limit.
TEST_F(URLTest, LargeRepliesArriveWholeUpToTheirLimit)
{
    const uint64_t large = uint64_t{64} << 20;
    {
        NURL url;
        ASSERT_EQ(url.Get(Url("/bytes/" + std::to_string(large)), 60, nullptr, nullptr, nullptr, nullptr), 0)
            << url.GetErrorText();
        ASSERT_EQ(url.GetReplyLength(), large);
        EXPECT_TRUE(Reply(url) == Pattern(large)) << "the reply differs from what was sent";
    }
    struct Case
    {
        uint64_t limit, size;
        int32_t status;
    };
    const Case cases[] = {
        {1u << 20, 1u << 20, 0},
        {1u << 20, (1u << 20) + 1, NURL::kReplyTooLarge},
        {100000, 2u << 20, NURL::kReplyTooLarge},
        {0, 1000, 0}, // the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " " + std::to_string(c.size));
        NURL url;
        url.SetReplyLimit(c.limit);
        EXPECT_EQ(url.GetReplyLimit(), c.limit != 0 ? c.limit : NURL::kDefaultReplyLimit);
        const int32_t status =
            url.Post(Url("/bytes/" + std::to_string(c.size)), "", 0, 30, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(status, c.status) << url.GetErrorText();
        EXPECT_LE(url.GetReplyLength(), url.GetReplyLimit());
        EXPECT_LE(url.GetReplyCapacity(),
                  (url.GetReplyLimit() / NURL::kCapacityStep + 1) * NURL::kCapacityStep);
        if (status == 0) {
            EXPECT_TRUE(Reply(url) == Pattern(c.size));
        } else {
            EXPECT_NE(url.GetErrorText().find(std::to_string(c.limit)), std::string::npos)
                << url.GetErrorText();
        }
    }
}

} // namespace
