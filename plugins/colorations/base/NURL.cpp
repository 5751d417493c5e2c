/*
 * Runs a blocking HTTP request on a fresh libcurl handle and leaves a status, a reply buffer and
 * an error text in the object. A request method resets the per-transfer state through
 * BeginTransfer and then enters Perform, which sets the handle up and loops over redirects. While
 * Perform blocks, libcurl calls WriteReply or ReadBody with the object as user data; they move the
 * bytes and set m_aborted or m_tooLarge when they stop the transfer. The reply buffer outlives the
 * request and is reused, so its valid part is the reply length, not the capacity.
 */
#include "plugins/colorations/base/NURL.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace {

// What a callback answers to make libcurl stop.
constexpr size_t kStop = 0x10000000;

// A body writer that keeps nothing: an upload's reply is not wanted, and libcurl would
// print it on the standard output otherwise.
size_t Discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// The smallest multiple of the capacity step at or above n (saturating).
uint64_t StepCeiling(uint64_t n)
{
    constexpr uint64_t kMax =
        std::numeric_limits<uint64_t>::max() / NURL::kCapacityStep * NURL::kCapacityStep;
    if (n > kMax)
        return kMax;
    return (n + NURL::kCapacityStep - 1) / NURL::kCapacityStep * NURL::kCapacityStep;
}

// A parsed address, freed on every way out.
class ParsedUrl
{
public:
    explicit ParsedUrl(const std::string& url) : m_handle(curl_url())
    {
        // Any scheme is parsed, so that a redirect to one we do not speak can be named.
        m_valid = m_handle != nullptr &&
                  curl_url_set(m_handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    }
    ~ParsedUrl() { curl_url_cleanup(m_handle); }
    ParsedUrl(const ParsedUrl&) = delete;
    ParsedUrl& operator=(const ParsedUrl&) = delete;

    bool Valid() const { return m_valid; }
    CURLU* Handle() const { return m_handle; }
    // The part in lower case (scheme and host), the port with the scheme's default; empty
    // when absent.
    std::string Part(CURLUPart part, unsigned int flags = 0) const
    {
        char* text = nullptr;
        if (!m_valid || curl_url_get(m_handle, part, &text, flags) != CURLUE_OK || text == nullptr)
            return std::string();
        std::string value(text);
        curl_free(text);
        if (part == CURLUPART_SCHEME || part == CURLUPART_HOST)
            std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) {
                return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            });
        return value;
    }

private:
    CURLU* m_handle;
    bool m_valid = false;
};

bool IsWebScheme(const std::string& scheme)
{
    return scheme == "http" || scheme == "https";
}

// Same scheme, host and port (the scheme's own port when none is written).
bool SameOrigin(const ParsedUrl& a, const ParsedUrl& b)
{
    // A host written without a port matches the same host with :80 under http, and http does not
    // match https even on equal hosts. An address that did not parse has an empty scheme and so
    // matches no parsed one.
    return a.Part(CURLUPART_SCHEME) == b.Part(CURLUPART_SCHEME) &&
           a.Part(CURLUPART_HOST) == b.Part(CURLUPART_HOST) &&
           a.Part(CURLUPART_PORT, CURLU_DEFAULT_PORT) == b.Part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

} // namespace

NURL::~NURL()
{
    delete[] m_reply;
}

uint64_t NURL::GrownCapacity(uint64_t capacity, uint64_t length, uint64_t count, uint64_t limit)
{
    // The test avoids length + count, which could wrap; the count test before it keeps capacity -
    // count from wrapping in turn.
    if (capacity != 0 && count <= capacity && length <= capacity - count)
        return capacity;
    const uint64_t needed = length + count;
    // With capacity 10240, length 10000 and count 500, needed is 10500 and both candidates come to
    // 20480. Above half of the 64-bit range doubling would wrap, so the largest multiple of the
    // step stands in. With a limit of 50000, a buffer of 40960 that must hold 41000 bytes grows to
    // 51200 and not to 81920.
    uint64_t grown = capacity == 0
                         ? (count / kCapacityStep + 1) * kCapacityStep
                         : std::max(capacity > std::numeric_limits<uint64_t>::max() / 2
                                        ? std::numeric_limits<uint64_t>::max() / kCapacityStep * kCapacityStep
                                        : 2 * capacity,
                                    (needed / kCapacityStep + 1) * kCapacityStep);
    // Doubling stops at the limit: a reply that may not grow past it never needs more.
    return std::max(std::min(grown, StepCeiling(limit)), StepCeiling(needed));
}

std::string NURL::EscapeBody(const char* body, uint64_t length)
{
    std::string escaped;
    if (body == nullptr)
        return escaped;
    escaped.reserve(static_cast<size_t>(length));
    for (uint64_t i = 0; i < length; ++i) {
        // Form decoders read a bare plus as a space. Nothing else is escaped, so the rest goes out
        // as the caller wrote it: 'a+b' becomes 'a%2Bb', and an existing '%2B' passes unchanged.
        if (body[i] == '+')
            escaped += "%2B";
        else
            escaped += body[i];
    }
    return escaped;
}

std::string NURL::ShownAddress(const std::string& url)
{
    ParsedUrl parsed(url);
    if (!parsed.Valid())
        return "(an address that cannot be read)";
    // Either part is enough to hide both: 'user:pw@host' and 'user@host' are both shown as
    // '***@host', the password being removed rather than starred.
    if (!parsed.Part(CURLUPART_USER).empty() || !parsed.Part(CURLUPART_PASSWORD).empty()) {
        curl_url_set(parsed.Handle(), CURLUPART_USER, "***", 0);
        curl_url_set(parsed.Handle(), CURLUPART_PASSWORD, nullptr, 0);
    }
    const std::string shown = parsed.Part(CURLUPART_URL);
    return shown.empty() ? "(an address that cannot be read)" : shown;
}

void NURL::BeginTransfer(AbortCheck abort, void* abortData, Progress progress, void* progressData)
{
    // Only the length goes back to zero; the buffer and its capacity stay for reuse, so
    // GetReplyData can still point at older bytes when no reply follows.
    m_length = 0;
    m_aborted = false;
    m_tooLarge = false;
    m_abort = abort;
    m_abortData = abortData;
    m_progress = progress;
    m_progressData = progressData;
    m_errorText.clear();
}

size_t NURL::WriteReply(char* data, size_t size, size_t count, void* self)
{
    auto* request = static_cast<NURL*>(self);
    if (size == 0 || count == 0 || count > SIZE_MAX / size)
        return 0;
    const uint64_t bytes = uint64_t{size} * count;
    // Asked before the limit check and the copy, so a cancelled piece does not reach the buffer.
    if (request->m_abort != nullptr && request->m_abort(request->m_abortData, bytes, count, request)) {
        request->m_aborted = true;
        return kStop;
    }
    // Testing the length first keeps the subtraction from wrapping. With a limit of 100 and 90
    // bytes held, a piece of 10 is taken and one of 11 stops the transfer.
    if (request->m_length > request->m_replyLimit || bytes > request->m_replyLimit - request->m_length) {
        request->m_tooLarge = true;
        return kStop;
    }
    const uint64_t capacity =
        GrownCapacity(request->m_capacity, request->m_length, bytes, request->m_replyLimit);
    if (capacity != request->m_capacity || request->m_reply == nullptr) {
        // No exception should travel through libcurl's C frames, so a failed allocation becomes a
        // flag and ends up as kReplyTooLarge.
        auto* grown = new (std::nothrow) unsigned char[capacity];
        if (grown == nullptr) {
            request->m_tooLarge = true;
            return kStop;
        }
        // The old bytes must be copied before their buffer goes. Pointers taken earlier from
        // GetReplyData are invalid once it is deleted.
        if (request->m_reply != nullptr && request->m_length > 0)
            std::memcpy(grown, request->m_reply, request->m_length);
        delete[] request->m_reply;
        request->m_reply = grown;
        request->m_capacity = capacity;
    }
    std::memcpy(request->m_reply + request->m_length, data, bytes);
    request->m_length += bytes;
    if (request->m_progress != nullptr)
        request->m_progress(request->m_length, request->m_capacity, request->m_progressData);
    return bytes;
}

size_t NURL::ReadBody(char* data, size_t size, size_t count, void* self)
{
    auto* request = static_cast<NURL*>(self);
    if (size == 0 || count == 0 || count > SIZE_MAX / size)
        return 0;
    const uint64_t room = uint64_t{size} * count;
    if (request->m_abort != nullptr && request->m_abort(request->m_abortData, room, count, request)) {
        request->m_aborted = true;
        // Aborting needs libcurl's own read-abort value, since a plain 0 means the end of the
        // body.
        return CURL_READFUNC_ABORT;
    }
    if (request->m_uploadPosition >= request->m_uploadSize)
        return 0;
    // Sends what is left, at most the room offered: 30 bytes left and room for 100 give 30, and
    // the next call answers 0.
    const uint64_t n = std::min(request->m_uploadSize - request->m_uploadPosition, room);
    std::memcpy(data, request->m_upload + request->m_uploadPosition, n);
    request->m_uploadPosition += n;
    if (request->m_progress != nullptr)
        request->m_progress(request->m_uploadPosition, request->m_uploadSize, request->m_progressData);
    return n;
}

int32_t NURL::Refuse(int32_t status, std::string text)
{
    m_errorText = std::move(text);
    return status;
}

int32_t NURL::Perform(Kind kind, const std::string& url, const std::string& body, int32_t timeout)
{
    // Every successful global init needs its own cleanup, which is why the early return below and
    // the normal way out both call it.
    if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK)
        return Refuse(kNotStarted, "The transfer library could not be started");
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        curl_global_cleanup();
        return Refuse(kNotStarted, "The transfer library could not be started");
    }
    // libcurl keeps this pointer, so the buffer must live until curl_easy_cleanup.
    char curlError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    // Turns HTTP statuses of 400 and above into a libcurl error; an error page would otherwise
    // pass as a reply.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Only the web protocols; redirects are followed below, each one looked at first.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl reads 0 as no limit at all.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeout >= 1 ? timeout : kDefaultTimeout));
    bool sendsBody = false;
    if (kind == Kind::Upload) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &NURL::ReadBody);
        curl_easy_setopt(curl, CURLOPT_READDATA, this);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_uploadSize));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    } else {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &NURL::WriteReply);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    }
    // Without a body the handle keeps its default method, a GET. libcurl does not copy POSTFIELDS,
    // so body has to outlive the loop; a 307 sends it again from the same memory.
    if (kind == Kind::Post && !body.empty()) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        sendsBody = true;
    }
    // Only a POST follows redirects; one that sends a body keeps to its server, whatever
    // the redirect's code.
    const bool followsRedirects = kind == Kind::Post;
    // Fixed here because sendsBody turns false once a redirect asks for a GET, while the tie to
    // the server must hold to the end.
    const bool keepsToItsServer = sendsBody;

    std::string current = url;
    CURLcode code = CURLE_OK;
    int32_t refused = 0;
    for (int redirects = 0;; ++redirects) {
        curl_easy_setopt(curl, CURLOPT_URL, current.c_str());
        curlError[0] = '\0';
        code = curl_easy_perform(curl);
        if (code != CURLE_OK || m_aborted || m_tooLarge || !followsRedirects)
            break;
        long status = 0;
        char* location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // With FOLLOWLOCATION off, libcurl still resolves the Location header against the current
        // address, so a relative one arrives here as a full address. The string belongs to the
        // handle and is copied before the next transfer.
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        if (status < 300 || status > 399 || location == nullptr)
            break;
        const std::string target(location);
        const ParsedUrl from(current), to(target);
        if (!to.Valid() || !IsWebScheme(to.Part(CURLUPART_SCHEME))) {
            refused = Refuse(kRedirectRefused, "Redirect to an address that is not http or https refused: " +
                                                   ShownAddress(target));
            break;
        }
        // Each hop is compared with the one before; as none may leave, the whole chain stays at
        // the first server.
        if (keepsToItsServer && !SameOrigin(from, to)) {
            refused =
                Refuse(kRedirectRefused, "Redirect of a request with a body to another server refused: " +
                                             ShownAddress(target));
            break;
        }
        // The eleventh request is the last: if it too asks for a redirect, the transfer fails with
        // libcurl's status 47.
        if (redirects == kMaxRedirects) {
            code = CURLE_TOO_MANY_REDIRECTS;
            std::snprintf(curlError, sizeof curlError, "More than %d redirects", kMaxRedirects);
            break;
        }
        // 307 and 308 repeat the request with its body; 301, 302 and 303 ask for a GET,
        // as browsers and libcurl treat them.
        if (sendsBody && (status == 301 || status == 302 || status == 303)) {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
            sendsBody = false;
        }
        m_length = 0; // the redirect's own body is not the reply
        current = target;
    }
    curl_easy_cleanup(curl);
    curl_global_cleanup();
    // The flags come first because libcurl's code would only say that a callback failed. The
    // length received so far is kept, so the status decides whether the reply is whole.
    if (m_aborted)
        return Refuse(kAborted, "The transfer was cancelled");
    if (m_tooLarge)
        return Refuse(kReplyTooLarge, "The reply is larger than " + std::to_string(m_replyLimit) + " bytes");
    if (refused != 0) {
        m_length = 0;
        return refused;
    }
    if (code != CURLE_OK)
        return Refuse(static_cast<int32_t>(code),
                      curlError[0] != '\0' ? curlError : curl_easy_strerror(code));
    return 0;
}

int32_t NURL::Get(std::string url, int32_t timeout, AbortCheck abort, void* abortData, Progress progress,
                  void* progressData)
{
    BeginTransfer(abort, abortData, progress, progressData);
    return Perform(Kind::Get, url, std::string(), timeout);
}

int32_t NURL::Post(std::string url, const char* body, uint64_t length, int32_t timeout, AbortCheck abort,
                   void* abortData, Progress progress, void* progressData)
{
    BeginTransfer(abort, abortData, progress, progressData);
    return Perform(Kind::Post, url, EscapeBody(body, length), timeout);
}

int32_t NURL::Upload(std::string url, const char* body, uint64_t length, int32_t timeout, AbortCheck abort,
                     void* abortData, Progress progress, void* progressData)
{
    BeginTransfer(abort, abortData, progress, progressData);
    // Perform's callbacks read this local string through m_upload, so it must live until Perform
    // returns, and the pointer is cleared afterwards. Progress totals count escaped bytes: 'a+b'
    // is 5.
    const std::string escaped = EscapeBody(body, length);
    m_upload = escaped.data();
    m_uploadPosition = 0;
    m_uploadSize = escaped.size();
    const int32_t result = Perform(Kind::Upload, url, std::string(), timeout);
    m_upload = nullptr;
    m_uploadSize = m_uploadPosition = 0;
    return result;
}
