// The progress line tvrk writes on a terminal: what it shows, that it is rewritten in
// place only when it changes, and that no plug-in text can act on the terminal or push
// the line past its width.
#include "platform/host/tvrk/TerminalProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

namespace tvrk::host::test {
namespace {

using cli::TerminalProgress;

// Each case drives a fresh TerminalProgress through its calls, then checks both the text it says
// is showing and the last redraw it sent to the stream.
TEST(TerminalProgress, TheLineShowsTheStepAndHowFarItIs)
{
    const struct
    {
        const char* what;
        // The text stops one column short of this width, counted in characters and not bytes: 20
        // columns hold the 6 of "tvrk: " and 13 more, 12 columns hold 5 two-byte letters.
        size_t columns;
        std::function<void(TerminalProgress&)> play;
        std::string line;
    } cases[] = {
        {"a step alone", 80, [](TerminalProgress& p) { p.Step("Filtrando..."); }, "tvrk: Filtrando..."},
        {"its amount", 80,
         [](TerminalProgress& p) {
             p.Step("Filtrando...");
             // A third is 33.3 %, shown as 33 in a field three wide, hence the two blanks after
             // the colon; 100 % fills the field.
             p.Amount(1, 3);
         },
         "tvrk:  33% Filtrando..."},
        {"done", 80,
         [](TerminalProgress& p) {
             p.Step("Escribiendo...");
             p.Amount(1, 1);
         },
         "tvrk: 100% Escribiendo..."},
        {"more than the total", 80, [](TerminalProgress& p) { p.Amount(7, 2); }, "tvrk: 100%"},
        {"a new step starts without an amount", 80,
         [](TerminalProgress& p) {
             // The amount belongs to the step before it, so the Step that follows must drop the 50
             // %.
             p.Amount(1, 2);
             p.Step("Escribiendo...");
         },
         "tvrk: Escribiendo..."},
        {"no total", 80,
         [](TerminalProgress& p) {
             p.Step("a");
             // A total of zero gives no percentage, so the call leaves the step's text alone
             // instead of dividing by it.
             p.Amount(5, 0);
         },
         "tvrk: a"},
        {"not a number", 80,
         [](TerminalProgress& p) {
             p.Step("a");
             p.Amount(std::nan(""), 10);
         },
         "tvrk: a"},
        {"an escape sequence and a line feed", 80,
         [](TerminalProgress& p) { p.Step("a\x1b]0;title\x07\nb"); }, "tvrk: a ]0;title  b"},
        {"a C1 control and a broken character", 80,
         [](TerminalProgress& p) {
             // The literal is split because a hex escape takes every hex digit after it, and would
             // swallow the 2. The two bytes of U+009B become one question mark, the two bytes of
             // the unfinished character one each.
             p.Step("a\xc2\x9b"
                    "2J\xe2\x82");
         },
         "tvrk: a?2J??"},
        {"cut to the width", 20, [](TerminalProgress& p) { p.Step("Separación automática"); },
         "tvrk: Separación au"},
        {"cut between characters", 12, [](TerminalProgress& p) { p.Step("ñññññññ"); }, "tvrk: ñññññ"},
        {"a terminal too narrow for any text", 4, [](TerminalProgress& p) { p.Step("abc"); }, "tvrk:"},
        {"a step without text and no amount yet", 80, [](TerminalProgress& p) { p.Step(""); }, ""},
        {"leading blanks", 80, [](TerminalProgress& p) { p.Step("  Rojo"); }, "tvrk: Rojo"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        TerminalProgress progress(out, c.columns);
        c.play(progress);
        EXPECT_EQ(progress.Line(), c.line) << c.what;
        // With nothing to show the stream stays empty, without even a wipe. Otherwise the last
        // carriage return starts the final redraw, which ends by erasing what a longer earlier
        // line left to its right.
        if (c.line.empty())
            EXPECT_EQ(out.str(), "") << c.what;
        else
            EXPECT_EQ(out.str().substr(out.str().rfind('\r')), "\r" + c.line + "\x1b[K") << c.what;
        // The cast matters where char is signed: the bytes of an accented letter would be negative
        // there and fail the lower bound.
        for (const char ch : progress.Line())
            EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F) << c.what;
    }
}

TEST(TerminalProgress, RewrittenOnlyWhenItChangesAndWipedAtTheEnd)
{
    std::ostringstream out;
    {
        // The inner scope ends the object's life before the stream is read for the last time, so
        // that the destructor's wipe can be checked.
        TerminalProgress progress(out, 80);
        progress.Step("Filtrando...");
        // A chain reports every tile: a thousand amounts draw one line per percent.
        for (int i = 0; i <= 1000; ++i)
            progress.Amount(i, 1000);
        std::string text = out.str();
        size_t lines = 0;
        // A redraw begins with one carriage return, so counting them counts redraws: 1001 amounts
        // give 101 different percentages.
        for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u + 101u) << "the step, then 0 % to 100 %";
        EXPECT_EQ(text.find('\n'), std::string::npos) << "one line, rewritten in place";

        progress.End();
        EXPECT_EQ(out.str().substr(text.size()), "\r\x1b[K") << "the line wiped";
        EXPECT_EQ(progress.Line(), "");
        text = out.str();
        progress.End();
        EXPECT_EQ(out.str(), text) << "nothing shows: nothing to wipe";
        progress.Step("Escribiendo...");
        text = out.str();
        progress.Step("");
        EXPECT_EQ(out.str().substr(text.size()), "\r\x1b[K") << "a step without text wipes the line";
        // Left showing on purpose, so that the destructor has a line to wipe.
        progress.Step("Escribiendo...");
    }
    EXPECT_EQ(out.str().substr(out.str().size() - 4), "\r\x1b[K") << "a line left at the end is wiped";

    // A line someone else writes during the run (an answered dialog) starts on a clean
    // line, and the progress comes back below it at its next change.
    std::ostringstream shared;
    {
        TerminalProgress progress(shared, 80);
        progress.Step("Filtrando...");
        progress.Amount(1, 4);
        const size_t drawn = shared.str().size();
        // Lines() hands back the same stream after wiping the progress, so the message starts in
        // the first column.
        progress.Lines() << "tvrk: dialog 16000 answered with item 1\n" << std::flush;
        EXPECT_EQ(shared.str().substr(drawn), "\r\x1b[Ktvrk: dialog 16000 answered with item 1\n");
        progress.Lines() << "tvrk: again\n";
        EXPECT_EQ(shared.str().substr(shared.str().size() - 12), "tvrk: again\n") << "nothing left to wipe";
        // The wipe does not count as a change: the same 25 % again draws nothing, and the stream
        // still ends with the 12 bytes of the message.
        progress.Amount(1, 4);
        EXPECT_EQ(shared.str().substr(shared.str().size() - 12), "tvrk: again\n") << "no change, no line";
        progress.Amount(2, 4);
        EXPECT_EQ(progress.Line(), "tvrk:  50% Filtrando...");
        EXPECT_EQ(shared.str().substr(shared.str().rfind('\n') + 1), "\rtvrk:  50% Filtrando...\x1b[K");
    }

    // Constructing and destroying the object, with no call between, must not touch the terminal.
    std::ostringstream quiet;
    {
        TerminalProgress progress(quiet, 80);
    }
    EXPECT_EQ(quiet.str(), "") << "a run that reported nothing writes nothing";
}

} // namespace
} // namespace tvrk::host::test
