#pragma once
// One HTTP request at a time through libcurl's easy interface, the reply kept in memory:
// GET, POST of a text body and a streamed upload, with a time-out, an abort check asked
// for every piece and a progress procedure told after it. Only http and https are spoken,
// for the request and for the redirects a POST follows (at most 10); peers and host names
// are always verified; a reply past the caller's limit (256 MiB unless set) is refused.
// URLs and bodies are never logged.
//
// A POST's redirects are followed by NURL itself, each one looked at first: a redirect
// to any scheme but http and https is refused, and so is a redirect of a POST with a body
// to another scheme, host or port, which would send the body to a server it was not meant
// for; 307 and 308 send the body again, 301, 302 and 303 go on as a GET (and still keep to
// the server). A refused redirect names its target (credentials shown as "***") in
// GetErrorText. A GET and an upload take a redirect as their answer.

#include "libs/utilities/NBaseObject.h"

#include <cstddef>
#include <cstdint>
#include <string>

class NURL : public NBaseObject
{
public:
    // (abort data, piece bytes, piece bytes, request) -> true stops the transfer.
    using AbortCheck = bool (*)(void* data, uint64_t bytes, uint64_t count, NURL* request);
    // (bytes done, bytes total or the reply's capacity, progress data).
    using Progress = void (*)(uint64_t done, uint64_t total, void* data);

    static constexpr uint64_t kCapacityStep = 10240;
    // The reply limit unless the caller sets one.
    static constexpr uint64_t kDefaultReplyLimit = uint64_t{256} << 20;
    // Seconds for a whole transfer when the caller gives none (a time-out below 1).
    static constexpr int32_t kDefaultTimeout = 10;
    static constexpr int kMaxRedirects = 10;

    // Statuses of NURL's own; any other non-zero one is libcurl's (28 timed out, 47 too
    // many redirects).
    static constexpr int32_t kAborted = -2;
    static constexpr int32_t kReplyTooLarge = -108;
    static constexpr int32_t kRedirectRefused = -3604;
    static constexpr int32_t kNotStarted = 100;

    NURL() = default;
    NURL(const NURL&) = delete;
    NURL& operator=(const NURL&) = delete;
    ~NURL() override;

    // 0 or a status above. A time-out (seconds) below 1 takes kDefaultTimeout: a server
    // that never answers never holds the caller for ever.
    virtual int32_t Get(std::string url, int32_t timeout, AbortCheck abort, void* abortData,
                        Progress progress, void* progressData);
    // The reply is not kept.
    virtual int32_t Upload(std::string url, const char* body, uint64_t length, int32_t timeout,
                           AbortCheck abort, void* abortData, Progress progress, void* progressData);
    // "+" in the body goes out as "%2B"; an empty body sends a GET.
    virtual int32_t Post(std::string url, const char* body, uint64_t length, int32_t timeout,
                         AbortCheck abort, void* abortData, Progress progress, void* progressData);
    virtual const unsigned char* GetReplyData() const { return m_reply; }
    virtual uint64_t GetReplyLength() const { return m_length; }
    uint64_t GetReplyCapacity() const { return m_capacity; }

    // The largest reply taken, in bytes; a longer one ends the transfer with
    // kReplyTooLarge. 0 restores kDefaultReplyLimit. Kept for later requests.
    void SetReplyLimit(uint64_t bytes) { m_replyLimit = bytes != 0 ? bytes : kDefaultReplyLimit; }
    uint64_t GetReplyLimit() const { return m_replyLimit; }
    // Why the last request failed, for the user; empty after a success.
    const std::string& GetErrorText() const { return m_errorText; }

    // The capacity a reply buffer grows to for a piece of count bytes: the first piece
    // (capacity 0) gives (count / 10240 + 1) x 10240; a piece that does not fit at least
    // doubles the capacity, to ((length + count) / 10240 + 1) x 10240 when that is more,
    // so that a long reply is copied a bounded number of times; never past the limit
    // rounded up to 10240 (length + count within the limit); capacity itself when the
    // piece fits.
    static uint64_t GrownCapacity(uint64_t capacity, uint64_t length, uint64_t count,
                                  uint64_t limit = kDefaultReplyLimit);
    // The body with every "+" as "%2B".
    static std::string EscapeBody(const char* body, uint64_t length);
    // The address as it may be shown: a user name and password become "***".
    static std::string ShownAddress(const std::string& url);

    // libcurl's reply writer and body reader; self is the request.
    static size_t WriteReply(char* data, size_t size, size_t count, void* self);
    static size_t ReadBody(char* data, size_t size, size_t count, void* self);
    // Starts a request's state as a transfer does (reply emptied, callbacks kept).
    void BeginTransfer(AbortCheck abort, void* abortData, Progress progress, void* progressData);

private:
    enum class Kind { Get, Post, Upload };
    int32_t Perform(Kind kind, const std::string& url, const std::string& body, int32_t timeout);
    int32_t Refuse(int32_t status, std::string text);

    unsigned char* m_reply = nullptr;
    uint64_t m_length = 0;
    uint64_t m_capacity = 0;
    uint64_t m_replyLimit = kDefaultReplyLimit;
    const char* m_upload = nullptr;
    uint64_t m_uploadPosition = 0;
    uint64_t m_uploadSize = 0;
    bool m_aborted = false;
    bool m_tooLarge = false;
    AbortCheck m_abort = nullptr;
    void* m_abortData = nullptr;
    Progress m_progress = nullptr;
    void* m_progressData = nullptr;
    std::string m_errorText;
};
