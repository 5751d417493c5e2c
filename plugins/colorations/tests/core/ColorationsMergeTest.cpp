// The merge of a run's colorations by name: the name a kept incoming coloration gets,
// duplicates found without regard to case and settled by a scripted question, "apply to
// all" answering later duplicates without asking, and locked colorations never deleted.
#include "plugins/colorations/core/ColorationsMerge.h"

#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"

#include "plugins/colorations/tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Spec
{
    const char* name;
    const char* location; // null: none
    bool locked;
};

void Fill(NColorations& set, const std::vector<Spec>& specs)
{
    for (const Spec& s : specs) {
        auto* c = new NColoration(0, nullptr);
        c->SetString("Name", NString(s.name, NString::kEncodingUTF8));
        if (s.location)
            c->SetCString("Location", s.location);
        if (s.locked)
            c->SetCString("LockEdit", "Y");
        set.AddColoration(c, false);
    }
}

using colorationstest::ColorationNames;

// Answers from a script, in turn; records what it was asked.
class ScriptedQuestion : public DuplicateQuestion
{
public:
    explicit ScriptedQuestion(std::vector<std::pair<int32_t, bool>> script) : m_script(std::move(script)) {}
    int32_t Ask(const NColoration& found, const NColoration& incoming, bool& applyToAll) override
    {
        NString a, b;
        found.GetString("Name", a);
        incoming.GetString("Name", b);
        asked.push_back(a.GetUtf8() + "|" + b.GetUtf8());
        const auto answer = m_script.at(asked.size() - 1);
        applyToAll = answer.second;
        return answer.first;
    }
    std::vector<std::string> asked;

private:
    std::vector<std::pair<int32_t, bool>> m_script;
};

TEST(ColorationsMerge, TheNameOfAKeptIncomingColoration)
{
    struct Case
    {
        const char* what;
        std::vector<Spec> set;
        const char* name;
        int32_t location;
        const char* expected;
    };
    const Case cases[] = {
        {"local", {{"rojo", "Local", false}}, "rojo", 1, "rojo_Local"},
        {"embedded", {{"Rojo", nullptr, false}}, "Rojo", 0, "Rojo_Incrusrado"},
        {"remote", {{"Rojo", nullptr, false}}, "Rojo", 2, "Rojo_ND"},
        {"binary", {{"Rojo", nullptr, false}}, "Rojo", 4, "Rojo_ND"},
        {"the suffixed name taken, in another case",
         {{"rojo", nullptr, false}, {"ROJO_local", nullptr, false}},
         "rojo",
         1,
         "rojo_Local-1"},
        {"two numbers taken",
         {{"rojo_Local", nullptr, false}, {"rojo_Local-1", nullptr, false}, {"rojo_local-2", nullptr, false}},
         "rojo",
         1,
         "rojo_Local-3"},
        {"accents kept", {{"Añil", nullptr, false}}, "Añil", 1, "Añil_Local"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NColorations set;
        Fill(set, c.set);
        EXPECT_EQ(MergeKeepBothName(set, NString(c.name, NString::kEncodingUTF8), c.location).GetUtf8(),
                  c.expected);
    }
}

TEST(ColorationsMerge, DuplicatesAreSettledByTheAnswer)
{
    struct Case
    {
        const char* what;
        std::vector<Spec> merged;
        std::vector<Spec> incoming;
        std::vector<std::pair<int32_t, bool>> script;
        std::vector<std::string> names;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"no duplicate: appended",
         {{"Rojo", nullptr, false}},
         {{"Azul", "Local", false}},
         {},
         {"Rojo", "Azul"},
         {}},
        {"keep both, names compared without case",
         {{"Rojo", nullptr, false}},
         {{"rojo", "Local", false}},
         {{kKeepBoth, false}},
         {"Rojo", "rojo_Local"},
         {"Rojo|rojo"}},
        {"delete the one in the list",
         {{"Rojo", nullptr, false}, {"Verde", nullptr, false}},
         {{"rojo", "Local", false}},
         {{kDeleteFound, false}},
         {"Verde", "rojo"},
         {"Rojo|rojo"}},
        {"drop the incoming one",
         {{"Rojo", nullptr, false}},
         {{"ROJO", "Local", false}},
         {{kDropIncoming, false}},
         {"Rojo"},
         {"Rojo|ROJO"}},
        {"a locked one in the list is kept",
         {{"Rojo", nullptr, true}},
         {{"rojo", "Local", false}},
         {{kDeleteFound, false}},
         {"Rojo", "rojo_Local"},
         {"Rojo|rojo"}},
        {"a locked incoming one is kept",
         {{"Rojo", nullptr, false}},
         {{"rojo", nullptr, true}},
         {{kDropIncoming, false}},
         {"Rojo", "rojo_Incrusrado"},
         {"Rojo|rojo"}},
        {"apply to all: later duplicates are not asked, locked ones still kept",
         {{"Rojo", nullptr, false}, {"Azul", nullptr, false}, {"Oro", nullptr, false}},
         {{"rojo", "Local", false},
          {"AZUL", "Local", false},
          {"oro", "Local", true},
          {"Nuevo", "Local", false}},
         {{kDropIncoming, true}},
         {"Rojo", "Azul", "Oro", "oro_Local", "Nuevo"},
         {"Rojo|rojo"}},
        {"a second clash on the suffixed name",
         {{"Rojo", nullptr, false}, {"rojo_Local", nullptr, false}},
         {{"rojo", "Local", false}},
         {{kKeepBoth, false}},
         {"Rojo", "rojo_Local", "rojo_Local-1"},
         {"Rojo|rojo"}},
        {"another answer appends it as it is",
         {{"Rojo", nullptr, false}},
         {{"rojo", "Local", false}},
         {{0, false}},
         {"Rojo", "rojo"},
         {"Rojo|rojo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NColorations merged, incoming;
        Fill(merged, c.merged);
        Fill(incoming, c.incoming);
        ScriptedQuestion question(c.script);
        MergeAnswers answers;
        MergeColorations(merged, incoming, question, answers);
        EXPECT_EQ(ColorationNames(merged), c.names);
        EXPECT_EQ(question.asked, c.asked);
        EXPECT_EQ(incoming.GetColorationCount(), c.incoming.size()) << "the incoming set stays as it was";
    }
}

TEST(ColorationsMerge, TheRememberedAnswerCarriesToTheNextSetAndAResultStopsThePass)
{
    NColorations merged, document, local;
    Fill(merged, {{"Rojo", nullptr, false}});
    Fill(document, {{"rojo", nullptr, false}});
    Fill(local, {{"ROJO", "Local", false}});
    ScriptedQuestion question({{kKeepBoth, true}});
    MergeAnswers answers;
    MergeColorations(merged, document, question, answers);
    MergeColorations(merged, local, question, answers);
    EXPECT_EQ(ColorationNames(merged), (std::vector<std::string>{"Rojo", "rojo_Incrusrado", "ROJO_Local"}));
    EXPECT_EQ(question.asked.size(), 1u);

    const int32_t result = -128;
    NColorations none;
    MergeColorations(none, local, question, answers, &result);
    EXPECT_EQ(none.GetColorationCount(), 0u);
}

} // namespace
