#pragma once
// One HTTP request at a time through libcurl's easy interface, the reply kept in memory:
// GET, POST of a text body and a streamed upload, with a time-out, an abort check asked
// for every piece and a progress procedure told after it. Only http and https are spoken,
// for the request and for its redirects (at most 10); peers and host names are always
// verified; a reply past 256 MiB is refused. URLs and bodies are never logged.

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
    static constexpr uint64_t kMaxReply = uint64_t{256} << 20;

    NURL() = default;
    NURL(const NURL&) = delete;
    NURL& operator=(const NURL&) = delete;
    ~NURL() override;

    // 0; libcurl's result; -2 stopped by the abort check; -108 a reply past kMaxReply;
    // 100 libcurl could not be started. A time-out of -1 sets none.
    virtual int32_t Get(std::string url, int32_t timeout, AbortCheck abort, void* abortData,
                        Progress progress, void* progressData);
    // The reply is not kept.
    virtual int32_t Upload(std::string url, const char* body, uint64_t length, int32_t timeout,
                           AbortCheck abort, void* abortData, Progress progress, void* progressData);
    // "+" in the body goes out as "%2B"; an empty body sends a GET. Redirects are followed.
    virtual int32_t Post(std::string url, const char* body, uint64_t length, int32_t timeout,
                         AbortCheck abort, void* abortData, Progress progress, void* progressData);
    virtual const unsigned char* GetReplyData() const { return m_reply; }
    virtual uint64_t GetReplyLength() const { return m_length; }
    uint64_t GetReplyCapacity() const { return m_capacity; }

    // The capacity a reply buffer grows to for a piece of count bytes: the first piece
    // (capacity 0) gives (count / 10240 + 1) x 10240, a piece that does not fit
    // ((count + capacity) / 10240) x 10240 + 10240; capacity itself when it fits.
    static uint64_t GrownCapacity(uint64_t capacity, uint64_t length, uint64_t count);
    // The body with every "+" as "%2B".
    static std::string EscapeBody(const char* body, uint64_t length);

    // libcurl's reply writer and body reader; self is the request.
    static size_t WriteReply(char* data, size_t size, size_t count, void* self);
    static size_t ReadBody(char* data, size_t size, size_t count, void* self);
    // Starts a request's state as a transfer does (reply emptied, callbacks kept).
    void BeginTransfer(AbortCheck abort, void* abortData, Progress progress, void* progressData);

private:
    enum class Kind { Get, Post, Upload };
    int32_t Perform(Kind kind, const std::string& url, const std::string& body, int32_t timeout);

    unsigned char* m_reply = nullptr;
    uint64_t m_length = 0;
    uint64_t m_capacity = 0;
    const char* m_upload = nullptr;
    uint64_t m_uploadPosition = 0;
    uint64_t m_uploadSize = 0;
    bool m_aborted = false;
    bool m_tooLarge = false;
    AbortCheck m_abort = nullptr;
    void* m_abortData = nullptr;
    Progress m_progress = nullptr;
    void* m_progressData = nullptr;
};
