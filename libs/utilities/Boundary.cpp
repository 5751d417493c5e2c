#include "libs/utilities/Boundary.h"

#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NLog.h"

#include <Poco/Exception.h>

#include <mutex>
#include <new>

namespace tvrk {
namespace {

std::mutex& ListenerLock()
{
    static std::mutex lock;
    return lock;
}

std::function<void(const std::string&)>& Listener()
{
    static std::function<void(const std::string&)> listener;
    return listener;
}

// One sink for both channels: a failure told at a boundary reaches the handler a
// caller installed as well as the log. The default handler is not told: it writes
// what it hears to this same log, which would tell the failure twice.
void TellHandler(std::exception_ptr failure) noexcept
{
    try {
        if (NErrorHandler::Get() == NErrorHandler::GetDefault())
            return;
        try {
            std::rethrow_exception(failure);
        } catch (const NException& e) {
            NErrorHandler::Handle(e);
        } catch (const std::exception& e) {
            NErrorHandler::Handle(e);
        } catch (...) {
            NErrorHandler::Handle();
        }
    } catch (...) { // a handler that cannot be told leaves the code as it is
    }
}

// The reason to the log and its listener, the exception to the handler.
void TellFailure(std::exception_ptr failure, const char* where) noexcept
{
    try {
        LogBoundaryReason(ReasonOf(failure, where));
    } catch (...) { // the reason could not be composed: the code still stands
    }
    TellHandler(failure);
}

} // namespace

std::string ReasonOf(std::exception_ptr failure, const char* where)
{
    std::string reason;
    try {
        std::rethrow_exception(failure);
    } catch (const NException& e) {
        reason = e.GetDisplayText();
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    } catch (const Poco::Exception& e) {
        reason = e.displayText(); // what() is the class's name alone; the text names the file
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) { // nothing more is known of it
        reason = "unknown exception";
    }
    return std::string(where != nullptr ? where : "?") + ": " + reason;
}

int32_t StatusOfFailure(std::exception_ptr failure, const char* where, int32_t otherwise)
{
    int32_t status = otherwise;
    try {
        std::rethrow_exception(failure);
    } catch (const NException& e) {
        status = e.GetCode() != 0 ? e.GetCode() : otherwise;
    } catch (const std::bad_alloc&) {
        status = kMemoryFullStatus;
    } catch (...) { // any other failure keeps the caller's code; TellFailure below tells it
    }
    TellFailure(failure, where);
    return status;
}

void TellCurrentFailure(const char* where) noexcept
{
    if (std::exception_ptr failure = std::current_exception())
        TellFailure(failure, where);
}

void LogBoundaryReason(const std::string& text) noexcept
{
    // Logging must not throw out of a boundary: a reason that cannot be
    // written is dropped, the code still returned.
    try {
        NLog::Error(text);
        const std::lock_guard<std::mutex> lock(ListenerLock());
        if (Listener())
            Listener()(text);
    } catch (...) { // the logging itself failed: telling it again would recurse
    }
}

BoundaryListener::BoundaryListener(std::function<void(const std::string&)> hear)
{
    const std::lock_guard<std::mutex> lock(ListenerLock());
    m_previous = std::exchange(Listener(), std::move(hear));
}

BoundaryListener::~BoundaryListener()
{
    const std::lock_guard<std::mutex> lock(ListenerLock());
    Listener() = std::move(m_previous);
}

} // namespace tvrk
