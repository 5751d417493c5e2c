// The answers for missing files: asked once per path, the chosen file returned for every
// later request of that path, a cancel never asked again, all forgotten by Clear.
#include "plugins/colorations/core/MissingFileAnswers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MissingFileAnswers, EachPathIsAskedOnceAndAnsweredWithTheChosenFile)
{
    MissingFileAnswers answers;
    std::vector<std::string> asked;
    std::string reply = "/elegido/perfil.icc";
    const MissingFileAnswers::Ask ask = [&](const std::string& missing, std::string& chosen) {
        asked.push_back(missing);
        chosen = reply;
        return !reply.empty();
    };
    struct Step
    {
        const char* what;
        const char* missing;
        const char* reply; // what the user would answer if asked
        bool found;
        const char* out;
        size_t askedSoFar;
    };
    const Step steps[] = {
        {"first request: asked, the chosen path", "/falta/a.icc", "/elegido/a.icc", true, "/elegido/a.icc",
         1},
        {"the same path again: not asked, the same answer", "/falta/a.icc", "/otro.icc", true,
         "/elegido/a.icc", 1},
        {"another path, cancelled", "/falta/b.icc", "", false, "", 2},
        {"the cancelled path: not asked again", "/falta/b.icc", "/ahora.icc", false, "", 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        reply = s.reply;
        std::string out;
        EXPECT_EQ(answers.Locate(s.missing, out, ask), s.found);
        EXPECT_EQ(out, s.out);
        EXPECT_EQ(asked.size(), s.askedSoFar);
    }
    // A new load forgets them: both paths are asked again.
    answers.Clear();
    reply = "/nuevo.icc";
    std::string out;
    EXPECT_TRUE(answers.Locate("/falta/b.icc", out, ask));
    EXPECT_EQ(out, "/nuevo.icc");
    EXPECT_EQ(asked.size(), 3u);
    // Nobody to ask: no answer, and the path counts as cancelled.
    EXPECT_FALSE(answers.Locate("/falta/c.icc", out, nullptr));
    EXPECT_EQ(answers.Count(), 2u);
}

} // namespace
