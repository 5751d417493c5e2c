#include "plugins/colorations/base/NURL.h"

#include <curl/curl.h>

#include <cstring>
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

} // namespace

NURL::~NURL()
{
    delete[] m_reply;
}

uint64_t NURL::GrownCapacity(uint64_t capacity, uint64_t length, uint64_t count)
{
    if (capacity == 0)
        return (count / kCapacityStep + 1) * kCapacityStep;
    if (length + count <= capacity)
        return capacity;
    return ((count + capacity) / kCapacityStep) * kCapacityStep + kCapacityStep;
}

std::string NURL::EscapeBody(const char* body, uint64_t length)
{
    std::string escaped;
    if (body == nullptr)
        return escaped;
    escaped.reserve(static_cast<size_t>(length));
    for (uint64_t i = 0; i < length; ++i) {
        if (body[i] == '+')
            escaped += "%2B";
        else
            escaped += body[i];
    }
    return escaped;
}

void NURL::BeginTransfer(AbortCheck abort, void* abortData, Progress progress, void* progressData)
{
    m_length = 0;
    m_aborted = false;
    m_tooLarge = false;
    m_abort = abort;
    m_abortData = abortData;
    m_progress = progress;
    m_progressData = progressData;
}

size_t NURL::WriteReply(char* data, size_t size, size_t count, void* self)
{
    auto* request = static_cast<NURL*>(self);
    if (size == 0 || count == 0 || count > SIZE_MAX / size)
        return 0;
    const uint64_t bytes = uint64_t{size} * count;
    if (request->m_abort != nullptr && request->m_abort(request->m_abortData, bytes, count, request)) {
        request->m_aborted = true;
        return kStop;
    }
    if (request->m_length + bytes > kMaxReply) {
        request->m_tooLarge = true;
        return kStop;
    }
    const uint64_t capacity = GrownCapacity(request->m_capacity, request->m_length, bytes);
    if (capacity != request->m_capacity || request->m_reply == nullptr) {
        auto* grown = new (std::nothrow) unsigned char[capacity];
        if (grown == nullptr) {
            request->m_tooLarge = true;
            return kStop;
        }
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
        return CURL_READFUNC_ABORT;
    }
    if (request->m_uploadPosition >= request->m_uploadSize)
        return 0;
    const uint64_t n = std::min(request->m_uploadSize - request->m_uploadPosition, room);
    std::memcpy(data, request->m_upload + request->m_uploadPosition, n);
    request->m_uploadPosition += n;
    if (request->m_progress != nullptr)
        request->m_progress(request->m_uploadPosition, request->m_uploadSize, request->m_progressData);
    return n;
}

int32_t NURL::Perform(Kind kind, const std::string& url, const std::string& body, int32_t timeout)
{
    if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK)
        return 100;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        curl_global_cleanup();
        return 100;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Only the web protocols, for the request and every redirect.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (timeout != -1)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeout));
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
    if (kind == Kind::Post) {
        if (!body.empty()) {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        }
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    }
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    curl_global_cleanup();
    if (m_aborted)
        return -2;
    if (m_tooLarge)
        return -108;
    return static_cast<int32_t>(code);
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
    const std::string escaped = EscapeBody(body, length);
    m_upload = escaped.data();
    m_uploadPosition = 0;
    m_uploadSize = escaped.size();
    const int32_t result = Perform(Kind::Upload, url, std::string(), timeout);
    m_upload = nullptr;
    m_uploadSize = m_uploadPosition = 0;
    return result;
}
