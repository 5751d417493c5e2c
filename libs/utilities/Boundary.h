#pragma once
// One error channel where a call leaves C++ for a status code: the body runs,
// whatever it throws becomes a code, and the reason is logged once, here, so
// callers further out never log it again.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace tvrk {

// The status of a failed allocation ("memory full").
inline constexpr int32_t kMemoryFullStatus = -108;

// The code for a failure caught at `where`: std::bad_alloc gives the memory
// code, an NException its own code (`otherwise` when it carries none), anything
// else `otherwise`. The reason is logged as an error naming `where`, and the
// installed error handler hears the failure (see TellCurrentFailure).
int32_t StatusOfFailure(std::exception_ptr failure, const char* where, int32_t otherwise);

// The text logged for a failure: "<where>: <reason>".
std::string ReasonOf(std::exception_ptr failure, const char* where);

// Logs a reason as a boundary does, for a fault a caller recovers from and
// still must tell (a listener hears it too). Never throws.
void LogBoundaryReason(const std::string& text) noexcept;

// Tells the failure being handled, inside a catch block, once: its reason
// "<where>: <reason>" to the boundary log and its listener, and the exception to
// the installed error handler (NErrorHandler), for a catch-all that keeps a code
// of its own. Never throws.
void TellCurrentFailure(const char* where) noexcept;

// Runs `body` at a boundary. A body returning nothing gives 0; one returning a
// number gives that number, a bool its value. A throw gives the code above,
// false for a bool body; for a narrower number, a code it cannot hold gives
// `otherwise`, never a truncated one.
template <typename Body> auto AtBoundary(const char* where, int32_t otherwise, Body&& body)
{
    using Result = std::invoke_result_t<Body&>;
    if constexpr (std::is_void_v<Result>) {
        try {
            body();
            return int32_t{0};
        } catch (...) {
            return StatusOfFailure(std::current_exception(), where, otherwise);
        }
    } else if constexpr (std::is_same_v<Result, bool>) {
        try {
            return body();
        } catch (...) {
            StatusOfFailure(std::current_exception(), where, otherwise);
            return false;
        }
    } else {
        try {
            return body();
        } catch (...) {
            const int32_t status = StatusOfFailure(std::current_exception(), where, otherwise);
            if (std::in_range<Result>(status))
                return static_cast<Result>(status);
            return static_cast<Result>(otherwise);
        }
    }
}

// While one lives, every reason logged at a boundary is also handed to it
// (one at a time, the latest made wins), for whoever must show or check it.
class BoundaryListener
{
public:
    explicit BoundaryListener(std::function<void(const std::string&)> hear);
    ~BoundaryListener();
    BoundaryListener(const BoundaryListener&) = delete;
    BoundaryListener& operator=(const BoundaryListener&) = delete;

private:
    std::function<void(const std::string&)> m_previous;
};

} // namespace tvrk
