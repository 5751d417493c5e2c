// A command's work: what it throws becomes its answer; what it did not mean to
// throw is logged.
#include "framework/host/CommandRoad.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"
#include "platform/psapi/PSCodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

TEST(CommandRoad, WhatTheWorkThrowsIsTheAnswer)
{
    // One row per way the work can end: a returned value, no work at all, a thrown integer code,
    // or a thrown exception object. Only the exception objects expect a logged line.
    struct Case
    {
        const char* name;
        std::function<int32_t()> work;
        int32_t answer;
        std::string logged; // empty: nothing logged
    };
    // The rows pass no command name, so the logged lines carry the default prefix "command".
    // FourCC codes are cast to int32_t because the answer is signed even when the thrown code is
    // unsigned.
    const std::vector<Case> cases = {
        {"answer", [] { return int32_t{5}; }, 5, ""},
        {"null work", nullptr, int32_t(FourCC("Parm")), ""},
        {"signed code", []() -> int32_t { throw int32_t{-128}; }, -128, ""},
        {"unsigned code", []() -> int32_t { throw uint32_t(FourCC("Rng ")); }, int32_t(FourCC("Rng ")), ""},
        {"memory", []() -> int32_t { throw std::bad_alloc(); }, -108, "command: out of memory"},
        {"exception code", []() -> int32_t { throw JovRangeException("row 9", -20); }, -20,
         "command: Out of range:row 9 Code:-20"},
        {"logic error", []() -> int32_t { throw std::out_of_range("channel 7"); }, int32_t(FourCC("fbar")),
         "command: channel 7"},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so one row's messages cannot satisfy the next. It is declared before
        // the listener, whose callback refers to it, and so outlives it.
        std::vector<std::string> heard;
        const tvrk::BoundaryListener listener([&](const std::string& text) { heard.push_back(text); });
        EXPECT_EQ(RunCommandWork(c.work), c.answer) << c.name;
        // Comparing whole vectors also catches a message logged twice, which a search for the text
        // would miss.
        EXPECT_EQ(heard, c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged})
            << c.name;
    }
}

// A command names itself in what is logged of its failures; a code it raises on purpose
// is not logged.
TEST(CommandRoad, TheLoggedReasonNamesTheCommand)
{
    std::vector<std::string> heard;
    const tvrk::BoundaryListener listener([&](const std::string& text) { heard.push_back(text); });
    // A plain runtime_error carries no code, so the answer falls back to 'fbar'; the name passed
    // in replaces the default prefix.
    EXPECT_EQ(RunCommandWork([]() -> int32_t { throw std::runtime_error("boom"); }, "the separation command"),
              int32_t(FourCC("fbar")));
    EXPECT_EQ(RunCommandWork([]() -> int32_t { throw uint32_t(FourCC("!MEM")); }, "the separation command"),
              int32_t(FourCC("!MEM")));
    // Both calls share this listener, so a single entry proves that the thrown '!MEM' code added
    // nothing.
    EXPECT_EQ(heard, std::vector<std::string>{"the separation command: boom"});
}
