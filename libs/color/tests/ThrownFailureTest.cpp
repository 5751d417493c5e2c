// A failure thrown inside a colour record's call (from the host's callback, the caller's
// substitution callback or the colour engine) comes back as the call's status: the
// exception's own code, the call's fallback when it carries none, the memory code for an
// allocation; its reason is told once, and the gradient stays as it was.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "libs/color/ColorEngineCalls.h"
#include "libs/color/HostCallback.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/StatusCheck.h"

using colortest::Parse;
using colortest::Text;

namespace {

// What the stand-in callbacks and engine throw, set by each row.
std::function<void()> g_raise;

// Fits the host's conversion callback signature. Whatever row is set throws out of g_raise, so the
// return value only satisfies the type and is not reached.
int HostThrows(int, void*, void*)
{
    g_raise();
    return 1;
}

int SubstitutionThrows(float*, unsigned, int*, char*, int, char*, int, int*, uint64_t)
{
    g_raise();
    return 1;
}

// Only its address is used, as a non-null engine handle; no function of the table reads through
// it.
int g_handle = 0;
// Opens minus closes: the table's open function adds one and its close function takes one away, so
// 0 after a call means the two were paired.
int g_engineOpen = 0;

// An engine of four inks whose conversion throws.
const ColorEngineCalls kThrowingEngine = {
    []() -> jovChromux { return nullptr; },
    [](const char*, const char*) -> jovChromux {
        ++g_engineOpen;
        return reinterpret_cast<jovChromux>(&g_handle);
    },
    [](jovChromux, int) -> int { return 0; },
    [](jovChromux) -> int16_t { return 4; },
    [](jovChromux, const uint16_t*, uint16_t*, int32_t) -> int {
        // Raised after the open has been counted, so the exception crosses a call that still holds
        // an engine to close.
        g_raise();
        return 0;
    },
    [](jovChromux) { --g_engineOpen; },
    [](const char*, const char*) -> cmxTransform { return nullptr; },
    [](cmxTransform) -> int { return 0; },
    [](cmxTransform) -> int { return 0; },
    [](cmxTransform) -> int { return 0; },
    [](cmxTransform) -> int { return 0; },
    [](cmxTransform, const void*, void*, int32_t, int32_t, int32_t, int32_t) -> int { return 0; },
    [](cmxTransform* transform) { *transform = nullptr; }};

NGradient RedRamp()
{
    const double red[3] = {1, 0.25, 0};
    return NGradient(256, NColor(kSpaceRGB, 3, red), false, nullptr);
}

} // namespace

TEST(ThrownFailure, ComesBackAsTheCallsStatusWithItsReasonToldOnce)
{
    // Four inks at positions 0 to 3, matching the ink count of 4 that the throwing engine reports.
    const NInkScheme scheme(
        Parse("<PrintScheme><Chromux BaseConfig=\"HUE_PARAM_CMYK\" ExtraParams=\"MAXINK=300;\"/><InkSet>"
              "<Ink ID=\"1\" ChromuxPosition=\"0\"/><Ink ID=\"2\" ChromuxPosition=\"1\"/>"
              "<Ink ID=\"3\" ChromuxPosition=\"2\"/><Ink ID=\"4\" ChromuxPosition=\"3\"/></InkSet>"
              "</PrintScheme>"),
        nullptr, 0);
    // Each entry wraps one call behind the same signature, so a single loop can check them all;
    // fallback is the status expected when the exception's code is 0.
    const struct
    {
        const char* what;
        int fallback;
        std::function<int(NGradient&)> call;
    } entries[] = {
        {"a conversion through the host", -1,
         [](NGradient& g) {
             return g.ConvertThroughHost(NString("Red"), 25, NString("@CIELAB"), HostThrows, nullptr, 0, 1);
         }},
        {"a colour substitution", -1,
         [](NGradient& g) {
             int flags = 0;
             return g.ColorSubstitution(SubstitutionThrows, 0, NString("Red"), flags, 0);
         }},
        {"a conversion through the colour engine", -999,
         [&scheme](NGradient& g) {
             // The table is global, so it is installed round this one call and taken out before
             // the status is returned.
             ColorEngineCalls::Install(&kThrowingEngine);
             const int status = g.ConvertWithColorEngine(&scheme);
             ColorEngineCalls::Install(nullptr);
             return status;
         }},
    };
    const struct
    {
        const char* what;
        std::function<void()> raise;
        int status; // 0: the call's fallback
        const char* reason;
    } thrown[] = {
        {"a failure with its code", [] { tvrk::ThrowStatus(-4242, "the answer could not be read"); }, -4242,
         "the answer could not be read"},
        {"a failure without a code", [] { throw JovRuntimeException("no answer came", 0); }, 0,
         "no answer came"},
        {"no memory", [] { throw std::bad_alloc(); }, tvrk::kMemoryFullStatus, "out of memory"},
    };
    // Three calls by three exceptions, nine cases in all.
    for (const auto& entry : entries) {
        for (const auto& row : thrown) {
            SCOPED_TRACE(std::string(entry.what) + ", " + row.what);
            g_raise = row.raise;
            std::vector<std::string> heard;
            // A fresh gradient for each case, so a change left by one cannot show up in the next.
            NGradient g = RedRamp();
            const std::string before = Text(g.GetXML());
            // 0 is never an expected status, because a row holding 0 is replaced by the entry's
            // fallback; a call that assigns nothing therefore fails the check below.
            int status = 0;
            {
                // Lives for the call alone, so nothing reported by the GetXML calls around it is
                // counted.
                const tvrk::BoundaryListener listener(
                    [&](const std::string& text) { heard.push_back(text); });
                EXPECT_NO_THROW(status = entry.call(g));
            }
            // The exception without a code gives -1 from the host call and -999 from the engine
            // call, while -4242 is expected unchanged from all three.
            EXPECT_EQ(status, row.status != 0 ? row.status : entry.fallback);
            // Asserted rather than expected because the next check reads heard[0].
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_NE(heard[0].find(row.reason), std::string::npos) << heard[0];
            EXPECT_EQ(Text(g.GetXML()), before);
            EXPECT_EQ(g_engineOpen, 0) << "the engine is closed on the way out";
        }
    }
    g_raise = nullptr;
}
