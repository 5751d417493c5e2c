#include "libs/utilities/Boundary.h"
#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NException.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Heard
{
    std::vector<std::string> reasons;
    tvrk::BoundaryListener listener{[this](const std::string& text) { reasons.push_back(text); }};
};

} // namespace

// What a body throws becomes one code and one logged reason naming the place.
TEST(Boundary, ThrownFailuresBecomeOneCodeAndOneLoggedReason)
{
    struct Case
    {
        const char* name;
        std::function<int32_t()> body;
        int32_t otherwise;
        int32_t status;
        std::string reason; // empty: nothing logged
    };
    const std::vector<Case> cases = {
        {"result passes", [] { return int32_t{7}; }, -1, 7, ""},
        {"memory", []() -> int32_t { throw std::bad_alloc(); }, -1, tvrk::kMemoryFullStatus,
         "Load: out of memory"},
        {"coded", []() -> int32_t { throw JovDataFormatException("bad key", -42); }, -1, -42,
         "Load: Bad data format:bad key Code:-42"},
        {"uncoded takes the caller's", []() -> int32_t { throw NException("no code"); }, -5, -5,
         "Load: NException:no code"},
        // A logic error is not "memory full": it keeps the caller's code, its text logged.
        {"logic error", []() -> int32_t { throw std::logic_error("index past end"); }, -1, -1,
         "Load: index past end"},
        {"anything", []() -> int32_t { throw 3; }, -108, -108, "Load: unknown exception"},
    };
    for (const Case& c : cases) {
        Heard heard;
        EXPECT_EQ(tvrk::AtBoundary("Load", c.otherwise, c.body), c.status) << c.name;
        if (c.reason.empty()) {
            EXPECT_TRUE(heard.reasons.empty()) << c.name;
        } else {
            ASSERT_EQ(heard.reasons.size(), 1u) << c.name;
            EXPECT_EQ(heard.reasons[0], c.reason) << c.name;
        }
    }
}

TEST(Boundary, VoidAndBoolBodies)
{
    Heard heard;
    EXPECT_EQ(tvrk::AtBoundary("Run", -1, [] {}), 0);
    EXPECT_EQ(tvrk::AtBoundary("Run", -1, [] { throw std::runtime_error("disk gone"); }), -1);
    EXPECT_TRUE(tvrk::AtBoundary("Ask", -1, [] { return true; }));
    EXPECT_FALSE(tvrk::AtBoundary("Ask", -1, []() -> bool { throw std::bad_alloc(); }));
    EXPECT_EQ(heard.reasons, (std::vector<std::string>{"Run: disk gone", "Ask: out of memory"}));
}

// A narrower result never carries a truncated code: one it cannot hold is the caller's.
TEST(Boundary, NarrowResultsTakeTheCallersCodeForOnesTheyCannotHold)
{
    Heard heard;
    EXPECT_EQ(tvrk::AtBoundary("Tile", int16_t{-108}, []() -> int16_t { throw NException("coded", -4322); }),
              int16_t{-4322});
    EXPECT_EQ(tvrk::AtBoundary("Tile", int16_t{-108},
                               []() -> int16_t { throw NException("host code", 0x50617261); }),
              int16_t{-108});
    EXPECT_EQ(tvrk::AtBoundary("Tile", int16_t{-1}, []() -> int16_t { throw std::bad_alloc(); }),
              int16_t{-108});
    EXPECT_EQ(heard.reasons.size(), 3u);
}

// The latest listener hears; the one before it hears again once it is gone.
TEST(Boundary, ListenersNest)
{
    Heard outer;
    {
        Heard inner;
        tvrk::AtBoundary("A", -1, [] { throw std::runtime_error("x"); });
        EXPECT_EQ(inner.reasons.size(), 1u);
    }
    tvrk::AtBoundary("B", -1, [] { throw std::runtime_error("y"); });
    EXPECT_EQ(outer.reasons, std::vector<std::string>{"B: y"});
}

namespace {

// A handler a caller installs, put back afterwards.
struct RecordingHandler : NErrorHandler
{
    std::vector<std::string> heard;
    NErrorHandler* previous = NErrorHandler::Set(this);
    ~RecordingHandler() override { NErrorHandler::Set(previous); }
    void OnException() override { heard.push_back("unknown"); }
    void OnException(const NException& e) override { heard.push_back(e.GetMessage()); }
    void OnException(const std::exception& e) override { heard.push_back(e.what()); }
};

} // namespace

// One sink: a failure caught at a boundary, or told by a catch-all that keeps its own
// code, reaches the installed error handler once and the log once; a failure handed
// to the default handler reaches the same log.
TEST(Boundary, FailuresReachTheInstalledHandlerAndTheLogOnce)
{
    Heard heard;
    {
        RecordingHandler handler;
        EXPECT_EQ(tvrk::AtBoundary("Load", -1, [] { throw NException("no such scheme", -43); }), -43);
        try {
            throw std::runtime_error("bad curve");
        } catch (...) {
            tvrk::TellCurrentFailure("Curve");
        }
        tvrk::AtBoundary("Odd", -1, [] { throw 7; });
        EXPECT_EQ(handler.heard, (std::vector<std::string>{"no such scheme", "bad curve", "unknown"}));
    }
    ASSERT_EQ(heard.reasons.size(), 3u);
    EXPECT_EQ(heard.reasons[1], "Curve: bad curve");
    tvrk::TellCurrentFailure("Nothing"); // outside a catch block: nothing to tell
    EXPECT_EQ(heard.reasons.size(), 3u);

    // The default handler (installed again above) writes to the boundary log.
    std::ostringstream captured;
    std::streambuf* previous = std::cerr.rdbuf(captured.rdbuf());
    NErrorHandler::Handle(std::runtime_error("handed over"));
    std::cerr.rdbuf(previous);
    EXPECT_EQ(heard.reasons.back(), "handed over");
    EXPECT_EQ(captured.str(), "handed over\n");
}
